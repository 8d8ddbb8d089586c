// The sidebar's transitions: each row starts from a state, applies messages without a time and
// compares every field but the search box against the start with the row's changes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rag_sidebar/state.hpp"
#include "text_editor_core/clipboard.hpp"

namespace rag_sidebar::test {
namespace {

using text_editor_core::MemClipboard;
using text_input::TextInputEvent;
using vistral_entrada::Key;
using vistral_entrada::KeyEvent;
using U64 = std::optional<std::uint64_t>;

// The search box is represented by its text alone, so caret and selection are not compared.
// Equality is exact, floats included, which suits widths such as 239.5 that a float holds without
// rounding.
struct Fields {
  U64 open_tooth;
  U64 last_tooth;
  std::string query;
  std::string search_text;
  float width;
  std::uint8_t rail_mode, space_mode, hide_mode, teeth_mode, background;
  bool options_open, search_open, hovering;
  bool operator==(const Fields&) const = default;
};

// The values are matched to Fields by position, so both orders must change together; several
// neighbours share a type, and a swap among them would still compile.
Fields fields(const RagSidebarState& s) {
  return {s.open_tooth, s.last_tooth,   s.query,      s.search.text(), s.width,
          s.rail_mode,  s.space_mode,   s.hide_mode,  s.teeth_mode,    s.background,
          s.options_open, s.search_open, s.hovering};
}

// GoogleTest finds this by argument lookup when a comparison fails. The mode bytes are cast to int
// because a stream would print a uint8_t as a character.
void PrintTo(const Fields& f, std::ostream* os) {
  auto tooth = [](U64 t) { return t ? std::to_string(*t) : std::string("none"); };
  *os << "open=" << tooth(f.open_tooth) << " last=" << tooth(f.last_tooth) << " query='"
      << f.query << "' box='" << f.search_text << "' width=" << f.width
      << " modes=" << int(f.rail_mode) << int(f.space_mode) << int(f.hide_mode)
      << int(f.teeth_mode) << int(f.background) << " options=" << f.options_open
      << " search=" << f.search_open << " hovering=" << f.hovering;
}

TEST(RagSidebarState, DefaultsAreTheDocumentedOnes) {
  const RagSidebarState s;
  // In member order the numbers are width 260, then rail 0, space 1, hide 0, teeth 0 and
  // background 0. A new sidebar is therefore fixed and never hides, which is where rows without a
  // start begin.
  EXPECT_EQ(fields(s), (Fields{std::nullopt, std::nullopt, "", "", 260.f, 0, 1, 0, 0, 0, false,
                               false, false}));
}

// An empty start means the default state. The changes function is called without a check, so each
// row must supply one, even if it does nothing.
struct Row {
  const char* name;
  std::function<void(RagSidebarState&)> start;
  std::vector<RagSidebarMsg> messages;
  std::function<void(Fields&)> changes;  // applied to the start's fields
};

// Key and text get the same string, as for an ordinary printable key press with no modifiers.
KeyEvent typed(const char* s) { return {.key = Key::character(s), .text = s}; }

// Built once, on the first call. Fields that a row's changes leave out are thereby expected to
// stay as they were. The pair open_tooth and last_tooth carries most of the rules: in one-step
// mode, clicking 3 twice ends with both empty, so a later hover has nothing to restore; in
// two-step mode, the first click on 3 sets just last_tooth, the second opens it, and a third would
// close it while last_tooth stays 3.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // One step: open, switch, close forgetting the tooth.
      {"one step opens", {}, {msg::SelectTooth{3}},
       [](Fields& f) { f.open_tooth = f.last_tooth = 3; f.hovering = true; }},
      {"one step switches", [](auto& s) { s.open_tooth = s.last_tooth = 3; },
       {msg::SelectTooth{5}},
       [](Fields& f) { f.open_tooth = f.last_tooth = 5; f.hovering = true; }},
      {"one step closes and forgets", {}, {msg::SelectTooth{3}, msg::SelectTooth{3}},
       [](Fields& f) { f.hovering = true; }},
      {"one-step close then auto-hide hover restores nothing",
       [](auto& s) { s.hide_mode = 1; },
       {msg::SelectTooth{3}, msg::SelectTooth{3}, msg::Hover{false}, msg::Hover{true}},
       [](Fields& f) { f.hovering = true; }},
      // Two steps: select, open, switch, close keeping the tooth.
      {"two steps: first click selects", [](auto& s) { s.teeth_mode = 1; },
       {msg::SelectTooth{3}}, [](Fields& f) { f.last_tooth = 3; f.hovering = true; }},
      {"two steps: second click opens", [](auto& s) { s.teeth_mode = 1; },
       {msg::SelectTooth{3}, msg::SelectTooth{3}},
       [](Fields& f) { f.open_tooth = f.last_tooth = 3; f.hovering = true; }},
      {"two steps: another tooth while open switches",
       [](auto& s) { s.teeth_mode = 1; s.open_tooth = s.last_tooth = 3; },
       {msg::SelectTooth{5}},
       [](Fields& f) { f.open_tooth = f.last_tooth = 5; f.hovering = true; }},
      {"two steps: another tooth while closed only selects",
       [](auto& s) { s.teeth_mode = 1; s.last_tooth = 3; },
       {msg::SelectTooth{5}}, [](Fields& f) { f.last_tooth = 5; f.hovering = true; }},
      {"two steps: the open tooth closes and stays selected",
       [](auto& s) { s.teeth_mode = 1; s.open_tooth = s.last_tooth = 3; },
       {msg::SelectTooth{3}},
       [](Fields& f) { f.open_tooth.reset(); f.hovering = true; }},
      // Layout bytes; values beyond 0 and 1 are stored as given.
      {"layout bytes", {},
       {msg::SetRailMode{1}, msg::SetSpaceMode{7}, msg::SetTeethMode{1}, msg::SetBackground{2}},
       [](Fields& f) { f.rail_mode = 1; f.space_mode = 7; f.teeth_mode = 1; f.background = 2; }},
      {"toggle space mode", {}, {msg::ToggleSpaceMode{}}, [](Fields& f) { f.space_mode = 0; }},
      {"toggle space mode twice", {}, {msg::ToggleSpaceMode{}, msg::ToggleSpaceMode{}},
       [](Fields&) {}},
      // SetHideMode both ways.
      {"auto-hide closes the drawer and clears hovering",
       [](auto& s) { s.open_tooth = s.last_tooth = 3; s.hovering = true; },
       {msg::SetHideMode{1}},
       [](Fields& f) { f.hide_mode = 1; f.open_tooth.reset(); f.hovering = false; }},
      {"never-hide sets hovering", [](auto& s) { s.hide_mode = 1; }, {msg::SetHideMode{0}},
       [](Fields& f) { f.hide_mode = 0; f.hovering = true; }},
      // Hover(true).
      {"hover in fixed + auto-hide restores the last tooth",
       [](auto& s) { s.hide_mode = 1; s.last_tooth = 4; }, {msg::Hover{true}},
       [](Fields& f) { f.open_tooth = 4; f.hovering = true; }},
      {"hover in floating + auto-hide restores nothing",
       [](auto& s) { s.space_mode = 0; s.hide_mode = 1; s.last_tooth = 4; }, {msg::Hover{true}},
       [](Fields& f) { f.hovering = true; }},
      {"hover keeps an open drawer",
       [](auto& s) { s.hide_mode = 1; s.last_tooth = 4; s.open_tooth = 2; }, {msg::Hover{true}},
       [](Fields& f) { f.hovering = true; }},
      // Hover(false) and the close rule.
      {"leave in fixed + never keeps the drawer",
       [](auto& s) { s.open_tooth = s.last_tooth = 3; s.hovering = true; }, {msg::Hover{false}},
       [](Fields& f) { f.hovering = false; }},
      {"leave in floating closes the drawer, keeps the tooth",
       [](auto& s) { s.space_mode = 0; s.open_tooth = s.last_tooth = 3; s.hovering = true; },
       {msg::Hover{false}}, [](Fields& f) { f.hovering = false; f.open_tooth.reset(); }},
      {"leave in floating with the search open keeps the drawer",
       [](auto& s) {
         // The open search is the one thing that sets this start apart from a floating sidebar
         // that closes on leave. Hovering is already false, so the row expects no change at all.
         s.space_mode = 0; s.search_open = true; s.open_tooth = s.last_tooth = 3;
       },
       {msg::Hover{false}}, [](Fields&) {}},
      {"leave in fixed + auto-hide closes", [](auto& s) { s.hide_mode = 1; s.open_tooth = 3; },
       {msg::Hover{false}}, [](Fields& f) { f.open_tooth.reset(); }},
      {"the close rule wants hide mode 1 exactly",
       [](auto& s) { s.hide_mode = 2; s.open_tooth = 3; }, {msg::Hover{false}}, [](Fields&) {}},
      // Dismiss.
      {"dismiss in fixed + never closes only the options",
       [](auto& s) { s.options_open = true; s.hovering = true; s.open_tooth = 3; },
       {msg::Dismiss{}}, [](Fields& f) { f.options_open = false; f.hovering = false; }},
      {"dismiss in floating closes the drawer too",
       [](auto& s) { s.space_mode = 0; s.options_open = true; s.open_tooth = s.last_tooth = 3; },
       {msg::Dismiss{}}, [](Fields& f) { f.options_open = false; f.open_tooth.reset(); }},
      // Width.
      {"resize within range", {}, {msg::ResizeBy{-20.5f}}, [](Fields& f) { f.width = 239.5f; }},
      {"resize +1000 stops at 680", [](auto& s) { s.width = 600.f; }, {msg::ResizeBy{1000.f}},
       [](Fields& f) { f.width = 680.f; }},
      {"resize -1000 stops at 150", [](auto& s) { s.width = 600.f; }, {msg::ResizeBy{-1000.f}},
       [](Fields& f) { f.width = 150.f; }},
      {"toggle options", {}, {msg::ToggleOptions{}}, [](Fields& f) { f.options_open = true; }},
      // Search.
      {"set query", {}, {msg::SetQuery{"bajo"}},
       [](Fields& f) { f.query = f.search_text = "bajo"; }},
      {"closing the search keeps the query", [](auto& s) { s.search_open = true; },
       {msg::SetQuery{"bajo"}, msg::SetSearchOpen{false}},
       [](Fields& f) { f.query = f.search_text = "bajo"; f.search_open = false; }},
      {"close search empties box and query", [](auto& s) { s.search_open = true; },
       {msg::SetQuery{"bajo"}, msg::CloseSearch{}},
       [](Fields& f) { f.search_open = false; }},
      {"a key without a time is typed", {},
       {msg::SetQuery{"baj"}, msg::SearchInput{{TextInputEvent::Key{typed("o")}}}},
       [](Fields& f) { f.query = f.search_text = "bajo"; }},
      {"an input-method commit without a time is typed", {},
       {msg::SearchInput{{TextInputEvent::Ime{{vistral_entrada::ImeEvent::Commit{"ñ"}}}}}},
       [](Fields& f) { f.query = f.search_text = "ñ"; }},
      {"a click without a time changes nothing", {},
       {msg::SetQuery{"bajo"}, msg::SearchInput{{TextInputEvent::Click{.x = 0.f}}},
        msg::SearchInput{{TextInputEvent::Key{typed("s")}}}},
       [](Fields& f) { f.query = f.search_text = "bajos"; }},
  };
  return table;
}

TEST(RagSidebarState, TransitionTable) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    RagSidebarState s;
    // The guard is needed because calling an empty std::function throws.
    if (row.start) row.start(s);
    // The expectation is taken after start and before any message, so changes describes what the
    // messages do and not how the row was set up.
    Fields want = fields(s);
    row.changes(want);
    // A new clipboard for each row keeps one row's contents from reaching the next.
    MemClipboard clip;
    // With no time, a click does not move the caret: in the last row the "s" still lands at the
    // end and gives "bajos", not "sbajo".
    for (const RagSidebarMsg& m : row.messages) s.update_en(m, clip, std::nullopt);
    EXPECT_EQ(fields(s), want);
  }
}

TEST(RagSidebarState, SearchInputRefreshesQueryFromTheBox) {
  // The query follows the box even when the event changes nothing.
  RagSidebarState s;
  // Writing to the box directly leaves the query behind it, still empty, so the two differ before
  // the event arrives.
  s.search.set_text("bajo");
  MemClipboard clip;
  // DragEnd alters no text, so a query of "bajo" afterwards can come only from copying the box's
  // text after the event.
  s.update_en(msg::SearchInput{{TextInputEvent::DragEnd{}}}, clip, std::nullopt);
  EXPECT_EQ(s.query, "bajo");
}

TEST(RagSidebarState, ClipboardAndTimeReachTheSearchBox) {
  plat::sys::ManualClock manual;
  RagSidebarState s;
  s.update(msg::SetQuery{"bajo"}, manual.clock());
  MemClipboard clip;
  // Neither shortcut event carries text; the key and the ctrl modifier alone identify it.
  const KeyEvent select_all{.key = Key::character("a"), .modifiers = {.ctrl = true}};
  const KeyEvent cut{.key = Key::character("x"), .modifiers = {.ctrl = true}};
  // Selecting has to come first, since it is the selection that the cut then takes: all of "bajo"
  // moves to clip and the box is left empty.
  s.update_con_portapapeles(msg::SearchInput{{TextInputEvent::Key{select_all}}}, clip,
                            manual.clock());
  s.update_con_portapapeles(msg::SearchInput{{TextInputEvent::Key{cut}}}, clip, manual.clock());
  // The text arriving in the caller's clip shows that the clipboard passed in reaches the box and
  // is not replaced by a private one.
  EXPECT_EQ(clip.get(), "bajo");
  EXPECT_EQ(s.query, "");
  // update's own clipboard is a fresh one: pasting from it gives nothing.
  const KeyEvent paste{.key = Key::character("v"), .modifiers = {.ctrl = true}};
  // At this point clip still holds "bajo", so a paste that reached it would refill the query.
  s.update(msg::SearchInput{{TextInputEvent::Key{paste}}}, manual.clock());
  EXPECT_EQ(s.query, "");
}

TEST(RagSidebarState, AClickWithATimeMovesTheCaret) {
  // 10 px a character; the field's text starts 11 px into its box.
  text_input::MedidorEnAlcance mono([](std::string_view s, const text_input::Metricas&) {
    // The size is in bytes, which equals characters for the ASCII text used here: "bajo" measures
    // 40 px. A two-byte letter such as ñ would count as 20.
    return 10.f * static_cast<float>(s.size());
  });
  plat::sys::ManualClock manual;
  RagSidebarState s;
  s.update(msg::SetQuery{"bajo"}, manual.clock());
  // An x of 11 is 0 px into the text, so the caret goes before the "b".
  s.update(msg::SearchInput{{TextInputEvent::Click{.x = 11.f}}}, manual.clock());
  // Typing reveals where the caret is: "sbajo" means it moved to the front, while an unmoved caret
  // would have given "bajos".
  s.update(msg::SearchInput{{TextInputEvent::Key{typed("s")}}}, manual.clock());
  EXPECT_EQ(s.query, "sbajo");
}

// The indices pin the order of the variant's alternatives, so inserting or moving a message type
// fails here. Dismiss at 14 is the last of 15.
TEST(RagSidebarMsg, TagOrderAndOwnedCopies) {
  EXPECT_EQ(RagSidebarMsg(msg::SelectTooth{}).index(), 0u);
  EXPECT_EQ(RagSidebarMsg(msg::ResizeBy{}).index(), 7u);
  EXPECT_EQ(RagSidebarMsg(msg::SetQuery{}).index(), 10u);
  EXPECT_EQ(RagSidebarMsg(msg::SearchInput{}).index(), 11u);
  EXPECT_EQ(RagSidebarMsg(msg::Dismiss{}).index(), 14u);
  EXPECT_EQ(std::variant_size_v<RagSidebarMsg>, 15u);

  RagSidebarMsg query = msg::SetQuery{"bajo"};
  const RagSidebarMsg query_copy = query;
  // The source is changed after copying; if the two shared their text, the copy would now read
  // "cambiado".
  std::get<msg::SetQuery>(query).text.assign("cambiado");
  EXPECT_EQ(std::get<msg::SetQuery>(query_copy).text, "bajo");

  RagSidebarMsg input = msg::SearchInput{{TextInputEvent::Key{typed("a")}}};
  const RagSidebarMsg input_copy = input;
  // The same check one level deeper: the text sits inside a key event, inside the input event's
  // own variant, inside the message. Changing it to "z" must leave the copy's "a" alone.
  std::get<TextInputEvent::Key>(std::get<msg::SearchInput>(input).event.value).event.text = "z";
  // The copy is compared with a message built afresh, as the source no longer holds the original
  // text.
  EXPECT_EQ(input_copy, (RagSidebarMsg{msg::SearchInput{{TextInputEvent::Key{typed("a")}}}}));
}

}  // namespace
}  // namespace rag_sidebar::test

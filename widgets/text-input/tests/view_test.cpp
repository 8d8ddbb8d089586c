// The field's view, mounted, laid out and painted through the shared view probe. The state's own
// measuring goes through an embedded-fonts engine like the probe's, so scroll and painter agree.
#include "text_input/view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mono.hpp"
#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"
#include "support/view_probe.hpp"
#include "text_editor_core/clipboard.hpp"

namespace text_input::test {
namespace {

using vistral_compositor::CursorKind;
using vistral_compositor::DragPhase;
using vistral_compositor::SemanticRole;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

using E = TextInputEvent;

// The application's message: a tag with heap memory, and the field's event.
struct Msg {
  std::string what;
  TextInputEvent event;
  // Lets whole gestures be compared with the expected messages, tag included.
  bool operator==(const Msg&) const = default;
};

// Given to the view as its event constructor, and used again by the tests to build the messages
// they expect.
Msg wrap(TextInputEvent e) {
  return {"el campo del formulario", std::move(e)};
}

// The state measures with an engine of the embedded fonts, as the probe's painters do.
struct EmbeddedMeasure {
  // Declared before the slot so that it outlives the function measuring with it. The tests also
  // use it directly to compute expected positions.
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  MedidorEnAlcance slot{
      [this](std::string_view s, const Metricas& m) { return medir_con(engine, s, m); }};
};

// Building the view is not free of effects on s, although s is const: it records the scroll used
// in drawn_scroll. When two probes share a state, the one built last decides that value.
ViewProbe probe_of(const TextInputState& s, bool focused, float width = 300.f,
                   std::string_view placeholder = "Buscar…", const TextInputPalette& palette = {}) {
  return ViewProbe(text_input_view_full<Msg>(s, placeholder, focused, palette, wrap), width, 34.f);
}

// Node order in the mounted tree: the frame, the clipped fill inside it, then the text.
constexpr std::size_t kOuter = 0, kInner = 1, kText = 2;

TEST(TextInputView, FrameShadowAndFillFollowFocus) {
  EmbeddedMeasure measure;
  const TextInputPalette pal;
  for (const bool focused : {false, true}) {
    TextInputState s;
    s.set_text("hola");
    ViewProbe p = probe_of(s, focused);
    ASSERT_EQ(p.size(), 3u);
    // The frame grows inwards: the outer box stays 34 px high and the inner one loses twice the
    // frame, 32 px high unfocused and 30 focused.
    const float frame = focused ? 2.f : 1.f;
    EXPECT_EQ(p.rect(kInner).x - p.rect(kOuter).x, frame) << focused;
    EXPECT_EQ(p.rect(kOuter).h - p.rect(kInner).h, 2 * frame) << focused;
    EXPECT_EQ(p.rect(kOuter).h, 34.f);
    EXPECT_EQ(p.node(kOuter).fill, focused ? pal.border_focus : pal.border);
    EXPECT_EQ(p.node(kInner).fill, focused ? pal.bg_focus : pal.bg);
    EXPECT_TRUE(p.node(kInner).clip);
    const auto& shadow = p.node(kOuter).raro().shadow;
    ASSERT_TRUE(shadow);
    EXPECT_FLOAT_EQ(shadow->color.a, (focused ? 60.f : 44.f) / 255.f);
    EXPECT_EQ(shadow->blur, focused ? 6.0 : 4.0);
    EXPECT_EQ(shadow->offset_y, 1.5);
    EXPECT_EQ(shadow->spread, -1.0);
    EXPECT_EQ(p.node(kOuter).raro().cursor, CursorKind::Text);
    EXPECT_EQ(static_cast<bool>(p.node(kInner).raro().paint_over), focused)
        << "caret and band only while focused";
    // The text starts 11 px into the unfocused box.
    if (!focused) {
      // 1 px of frame plus 10 px of padding, the same 11 px that the click tests add to their x.
      EXPECT_EQ(p.rect(kText).x - p.rect(kOuter).x, 11.f);
    }
  }
  TextInputPalette flat;
  // One switch removes both the shadow and the sheen.
  flat.elevated = false;
  ViewProbe p = probe_of(TextInputState(), false, 300.f, "x", flat);
  EXPECT_FALSE(p.node(kOuter).raro().shadow);
  EXPECT_FALSE(p.node(kInner).paint_with) << "no sheen either";
}

TEST(TextInputView, TheSheenFadesFromTheTopByTheInnerFillsLuminance) {
  EmbeddedMeasure measure;
  ViewProbe p = probe_of(TextInputState(), false);
  const plat::vector::Scene scene = p.paint();
  const auto& stops = scene.encoding().resources.color_stops;
  // The sheen is the one gradient in this scene, so the list holds its three stops and nothing
  // else: faint at the start, clear at the middle, faint again at the end.
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_NEAR(stops[0].color.a, 0.152f, 0.001f);
  EXPECT_EQ(stops[1].color.a, 0.f);
  EXPECT_EQ(stops[1].offset, 0.5f);
  EXPECT_FLOAT_EQ(stops[2].color.a, 20.f / 255.f);
}

TEST(TextInputView, AccessibilityRecord) {
  EmbeddedMeasure measure;
  struct Case {
    std::string name;
    TextInputState state;
    std::string value;
    std::string description;
  };
  TextInputState plain;
  plain.set_text("hola");
  TextInputState secret = TextInputState::masked();
  secret.set_text("clave");
  const std::vector<Case> cases = {
      {"empty: the placeholder describes it", TextInputState(), "", "Buscar…"},
      {"with text: its value, no description", plain, "hola", ""},
      {"masked: no value", secret, "", ""},
  };
  for (const Case& c : cases) {
    ViewProbe p = probe_of(c.state, true);
    const auto& sem = p.node(kOuter).semantics;
    ASSERT_TRUE(sem) << c.name;
    EXPECT_EQ(sem->role, SemanticRole::TextInput) << c.name;
    EXPECT_EQ(sem->focused, true) << c.name;
    // An absent value is compared as an empty string.
    EXPECT_EQ(sem->value ? *sem->value : "", c.value) << c.name;
    EXPECT_EQ(sem->description ? *sem->description : "", c.description) << c.name;
  }
  TextInputState empty;
  ViewProbe p = probe_of(empty, false);
  EXPECT_EQ(p.node(kText).text->text, "Buscar…");
  EXPECT_EQ(p.node(kText).text->color, TextInputPalette{}.placeholder);
  // One bullet for each of the five letters.
  EXPECT_EQ(probe_of(secret, false).node(kText).text->text, "•••••");
}

TEST(TextInputView, PointerInputBecomesFieldEvents) {
  EmbeddedMeasure measure;
  ViewProbe p = probe_of(TextInputState(), true);
  const std::vector<Msg> gesture =
      p.press_drag_release<Msg>(kOuter, 40.f, 17.f, {{5.f, 0.f}, {0.f, 0.f}, {-2.f, 3.f}});
  const std::vector<Msg> expected = {
      wrap(E{E::Click{40.f, 17.f}}),
      wrap(E{E::Drag{.x0 = 40.f, .y0 = 17.f, .dx = 5.f, .dy = 0.f}}),
      wrap(E{E::Drag{.x0 = 40.f, .y0 = 17.f, .dx = -2.f, .dy = 3.f}}),
      wrap(E{E::DragEnd{}}),
  };
  EXPECT_EQ(gesture, expected) << "press, a step per movement, one end";
  // The context menu gets screen coordinates, which may lie outside the 300 by 34 px field, as
  // here.
  EXPECT_EQ(p.right_click_screen<Msg>(kOuter, 500.f, 60.f), wrap(E{E::ContextMenu{500.f, 60.f}}));

  // The ready-message form: a press sends exactly the message, and nothing else reports.
  const Msg open{"abrir el diálogo", E{E::DragEnd{}}};
  ViewProbe q(build_input<Msg>(TextInputState(), "", false, {}, TextInputHandler::message(open)),
              300.f, 34.f);
  EXPECT_EQ(q.press_drag_release<Msg>(kOuter, 40.f, 17.f, {{5.f, 0.f}}), std::vector<Msg>{open});
  EXPECT_FALSE(q.right_click_screen<Msg>(kOuter, 1.f, 1.f));
  EXPECT_FALSE(q.click_at<Msg>(kOuter, 1.f, 1.f));

  // Routed back, the gesture selects and ends the drag.
  TextInputState s;
  s.set_text("hola mundo");
  text_editor_core::MemClipboard clip;
  // The messages hold coordinates and no reference to a field, so those from the empty field's
  // view can drive another state. The press is 1 px into the text, which anchors at column 0, and
  // the 30 px step extends from there.
  for (const Msg& m : p.press_drag_release<Msg>(kOuter, 12.f, 17.f, {{30.f, 0.f}}))
    s.handle(m.event, clip);
  EXPECT_TRUE(s.editor.has_selection());
  EXPECT_FALSE(s.dragging) << "the release's DragEnd resets the drag";
}

// The rectangles of the fills the over-layer pass drew, in order.
std::vector<plat::vector::Rect> over_fills(ViewProbe& p) {
  // Runs the over-layer painters, which also write the inner width into the state's box_width. The
  // order is kept because the tests tell band from caret by position: band first, caret last.
  std::vector<plat::vector::Rect> out;
  for (const Cmd& c :
       vistral_test::of_kind(vistral_test::commands(p.paint_over()), Cmd::Kind::Fill))
    out.push_back(*c.bounds);
  return out;
}

TEST(TextInputView, TheBandRunsBetweenTwoColumnsOfAScrolledTextClippedToTheTextArea) {
  EmbeddedMeasure measure;
  TextInputState s;
  s.set_text("palabras que no caben");
  s.editor.set_caret_at(0, 5);
  s.editor.extend_selection_to(0, 2);  // from column 5 to column 2
  // 44 less a 2 px focused frame on each side is 40, and 10 px of padding on each side leaves 20
  // px for the text.
  const float width = 44.f;            // inner box 40: text area x + 10 .. x + 30
  // Painted for its side effect alone. Scrolling needs the box width, which is 0 before the first
  // paint, so the probe examined below has to be a second one.
  probe_of(s, true, width).paint_over();
  EXPECT_EQ(s.box_width.get(), 40.f) << "the painter wrote the inner box's width";

  ViewProbe p = probe_of(s, true, width);
  const float scroll = s.scroll_x(s.text());
  // Without a scroll the checks below would hold for an unscrolled text too and show little.
  ASSERT_GT(scroll, 0.f);
  EXPECT_EQ(s.drawn_scroll.get(), scroll);
  const auto transform = p.node(kText).raro().transform;
  ASSERT_TRUE(transform);
  // The text node is moved left by the scroll. The band and the caret are drawn outside that
  // transform and must subtract it themselves, as W does.
  EXPECT_EQ(transform->e, -double{scroll});

  const auto fills = over_fills(p);
  ASSERT_EQ(fills.size(), 2u) << "the band, then the caret";
  const auto inner = p.rect(kInner);
  const float left = inner.x + 10.f, right = inner.x + inner.w - 10.f;
  // Where column k falls in the probe's coordinates, before clipping to the text area.
  const auto W = [&](std::uint64_t k) {
    return left - scroll + measure_prefix(measure.engine, s.text(), k, Metricas{});
  };
  EXPECT_FLOAT_EQ(static_cast<float>(fills[0].x0), std::clamp(W(2), left, right));
  EXPECT_FLOAT_EQ(static_cast<float>(fills[0].x1), std::clamp(W(5), left, right));
  EXPECT_EQ(fills[0].y1 - fills[0].y0, 16.0);
  // The selection was extended backwards, so the caret is at its left end, column 2, and not at
  // the anchor in column 5.
  EXPECT_FLOAT_EQ(static_cast<float>(fills[1].x0), std::clamp(W(2), left, right))
      << "the caret at column 2";
  // Read again as full commands, since over_fills keeps the rectangles and drops the colours.
  const auto cmds = vistral_test::of_kind(vistral_test::commands(p.paint_over()), Cmd::Kind::Fill);
  EXPECT_FLOAT_EQ(cmds[0].color.a, 0.4f);
}

TEST(TextInputView, TheCaretAfterATrailingSpaceIsRightOfTheSpace) {
  EmbeddedMeasure measure;
  TextInputState s;
  s.set_text("ab ");
  ViewProbe p = probe_of(s, true);
  const auto fills = over_fills(p);
  // Nothing is selected, so the single fill is the caret.
  ASSERT_EQ(fills.size(), 1u);
  const float left = p.rect(kInner).x + 10.f;
  const float after_b = left + measure_prefix(measure.engine, "ab ", 2, Metricas{});
  // The engine drops trailing spaces, so a caret placed by its plain width would sit right after
  // the b. The 1 px margin rules out a rounding difference.
  EXPECT_GT(fills[0].x0, double{after_b} + 1.0);
  EXPECT_FLOAT_EQ(static_cast<float>(fills[0].x0),
                  left + measure_prefix(measure.engine, "ab ", 3, Metricas{}));
}

TEST(TextInputView, ABoxNarrowerThanItsPaddingDrawsNoBandAndTheCaretAtItsLeftEdge) {
  EmbeddedMeasure measure;
  TextInputState s;
  s.set_text("abc");
  s.select_all();
  // 16 less 4 px of frame is 12, so the text area would run from 10 to 2: its edges are crossed. A
  // selection covering all the text still yields no band, and the caret falls back to the left
  // edge.
  ViewProbe p = probe_of(s, true, 16.f);  // inner box 12 px: right < left
  const auto fills = over_fills(p);
  ASSERT_EQ(fills.size(), 1u) << "no band";
  EXPECT_EQ(fills[0].x0, double{p.rect(kInner).x} + 10.0);
}

TEST(TextInputView, AClickOnAnUnfocusedFieldLandsUnderThePointer) {
  // The fake fixes the state's measuring at 10 px a character, so the columns below can be worked
  // out by hand.
  Mono mono;
  TextInputState s;
  s.set_text(std::string(30, 'x'));
  s.editor.set_caret_at(0, 19);
  s.box_width.set(100.f);  // as the last focused paint left it
  text_editor_core::MemClipboard clip;
  ViewProbe focused = probe_of(s, true);
  // The caret is at 190 and the available width is 78, so the scroll is 190 − 78 + 8 = 120. It is
  // already recorded here, with the view built but not yet painted.
  EXPECT_EQ(s.drawn_scroll.get(), 120.f);
  s.handle(focused.click_at<Msg>(kOuter, 11.f + 35.f, 17.f)->event, clip);
  // 35 + 120 = 155 px into the text, a tie between columns 15 and 16 that goes right.
  EXPECT_EQ(s.editor.cursor.head.col, 16u) << "focused: the scrolled text";

  // Built after the first click was handled, because this view replaces the recorded scroll.
  ViewProbe unfocused = probe_of(s, false);
  EXPECT_FALSE(unfocused.node(kText).rare && unfocused.node(kText).rare->transform)
      << "an unfocused field is drawn from its start";
  s.handle(unfocused.click_at<Msg>(kOuter, 11.f + 35.f, 17.f)->event, clip);
  // 35 px from the start is a tie that goes to column 4. The caret at column 16 would still give a
  // computed scroll of 90 and so column 13, which is why the click has to follow the scroll as
  // drawn.
  EXPECT_EQ(s.editor.cursor.head.col, 4u) << "the character drawn under the pointer";
}

}  // namespace
}  // namespace text_input::test

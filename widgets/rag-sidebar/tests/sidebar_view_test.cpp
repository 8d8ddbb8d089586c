// The whole sidebar laid out through the view probe: collapsed strip, closed rail with its
// options button, open drawer on either side with its divider, and the hover reporting.
#include <gtest/gtest.h>

#include "views.hpp"

namespace rag_sidebar::test {
namespace {

constexpr float kRail = 46.f;

// The ids 1 and 2 matter: a state opened on any other id matches no tooth. Messages come back
// wrapped by on_msg, so clicks can be compared with side_msg.
RagSidebarView two_teeth() {
  RagSidebarView v;
  v.teeth.emplace_back(1, "Uno", labelled_icon("icono 1"));
  v.teeth.emplace_back(2, "Dos", labelled_icon("icono 2"));
  v.on_msg = on_msg();
  v.rail_width = kRail;
  return v;
}

// The drawer's 244 px plus the 46 px rail make the 290 px row that the divider positions are
// worked out from.
RagSidebarState open_on(std::uint64_t id, std::uint8_t rail_mode = 1) {
  RagSidebarState s;
  s.open_tooth = id;
  s.last_tooth = id;
  s.rail_mode = rail_mode;
  s.width = 244.f;
  return s;
}

// Handlers sit in a node's optional rare part, so n.rare is tested before raro() is read.
bool any_hover_handler(const ViewProbe& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& n = p.node(i);
    if (n.rare && (n.raro().on_pointer_enter || n.raro().on_pointer_leave)) return true;
  }
  return false;
}

// The divider is recognised by being the first draggable node in tree order; nullopt means that
// nothing can be dragged, as with a closed drawer.
std::optional<std::size_t> divider(const ViewProbe& p) {
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p.node(i).rare && p.node(i).raro().draggable) return i;
  return std::nullopt;
}

// Auto-hide leaves just the strip when no tooth is open and hovering is false; both are the
// defaults of a new state. Entering the strip reports Hover{true}, the message that brings the
// rail back.
TEST(RagSidebarView, HiddenAndAwayIsOnlyTheStripWhoseEntryShowsTheSidebar) {
  RagSidebarState s;
  s.hide_mode = 1;
  ViewProbe p(rag_sidebar_view<Msg>(s, two_teeth(), 0, palette()), 800.f, 600.f);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_FLOAT_EQ(p.rect(0).w, 5.f);
  EXPECT_FLOAT_EQ(p.rect(0).h, 600.f);
  EXPECT_EQ(p.node(0).fill, palette().line);
  EXPECT_EQ(p.node(0).hover_fill, palette().accent);
  EXPECT_EQ(p.pointer_enter<Msg>(0), side_msg(msg::Hover{true}));

  // Hovering, or a drawer open, shows the rail again.
  for (auto change : {+[](RagSidebarState& st) { st.hovering = true; },
                      +[](RagSidebarState& st) { st.open_tooth = 2; }}) {
    // Each change starts from its own copy of the hidden state, so hovering and an open drawer are
    // shown to suffice separately.
    RagSidebarState shown = s;
    change(shown);
    ViewProbe q(rag_sidebar_view<Msg>(shown, two_teeth(), 0, palette()), 800.f, 600.f);
    EXPECT_EQ(with_role(q, vc::SemanticRole::Tab).size(), 2u);
  }
}

TEST(RagSidebarView, HoverIsReportedOnlyWhenTheSidebarCanHideOrFloat) {
  struct Case {
    std::uint8_t space, hide;
    bool reports;
  };
  // Space mode 0 floats and hide mode 1 hides, and either one is enough for reporting; fixed and
  // never hidden (1, 0) needs no handlers at all.
  for (const Case c : {Case{1, 0, false}, Case{0, 0, true}, Case{1, 1, true}}) {
    for (const bool open : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(c.space) << int(c.hide) << open);
      RagSidebarState s = open ? open_on(1) : RagSidebarState{};
      s.space_mode = c.space;
      s.hide_mode = c.hide;
      // Without hovering, the closed row with hide mode 1 would lay out just the strip instead of
      // the rail.
      s.hovering = true;
      ViewProbe p(rag_sidebar_view<Msg>(s, two_teeth(), 0, palette()), 800.f, 600.f);
      EXPECT_EQ(any_hover_handler(p), c.reports);
      if (c.reports) {
        EXPECT_EQ(p.pointer_enter<Msg>(0), side_msg(msg::Hover{true}));
        EXPECT_EQ(p.pointer_leave<Msg>(0), side_msg(msg::Hover{false}));
      }
    }
  }
}

TEST(RagSidebarView, ClosedShowsTheOptionsButtonAboveTheRailInTheGumStrip) {
  RagSidebarState s;
  // This flag is what makes the button read as pressed below; the drawer stays closed.
  s.options_open = true;
  ViewProbe p(rag_sidebar_view<Msg>(s, two_teeth(), 0, palette()), 800.f, 600.f);
  EXPECT_FLOAT_EQ(p.rect(0).w, kRail);
  EXPECT_FLOAT_EQ(p.rect(0).h, 600.f);
  EXPECT_EQ(p.node(0).fill, palette().header_bg);
  const auto button = p.find_label("Opciones de disposición");
  ASSERT_TRUE(button);
  const auto teeth = with_role(p, vc::SemanticRole::Tab);
  ASSERT_EQ(teeth.size(), 2u);
  EXPECT_FLOAT_EQ(p.rect(*button).h, 11.f);
  EXPECT_FLOAT_EQ(p.rect(*button).w, kRail);
  // The button's bottom edge, its y plus its height of 11, may touch the first tooth but not
  // overlap it.
  EXPECT_LE(p.rect(*button).y + 11.f, p.rect(teeth[0]).y);
  EXPECT_TRUE(pressed(p, *button));
  EXPECT_EQ(p.click<Msg>(*button), side_msg(msg::ToggleOptions{}));
  // The search button and the divider belong to the open drawer, so neither may appear here.
  EXPECT_FALSE(p.find_label("Buscar"));
  EXPECT_FALSE(divider(p));
}

TEST(RagSidebarView, AnOpenIdNoToothHasGivesAnEmptyTitleAndANormalHeader) {
  RagSidebarView v = two_teeth();
  v.teeth[0].compact_head = true;  // not the open one: ignored
  ViewProbe p(rag_sidebar_view<Msg>(open_on(9), std::move(v), 0, palette()), 800.f, 600.f);
  // Checking every text node ensures that neither "Uno" nor "Dos" stands in for the missing title.
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p.node(i).text) {
      EXPECT_EQ(p.node(i).text->text, "") << "node " << i;
    }
  const auto title = p.find_text("");
  ASSERT_TRUE(title);
  // Nodes are stored parent first, so the index just before the title is its enclosing area when
  // the title is the first child.
  EXPECT_FLOAT_EQ(p.rect(*title - 1).h, 39.f);  // the title area of a normal header
  const auto search = p.find_label("Buscar");
  ASSERT_TRUE(search);
  EXPECT_FLOAT_EQ(p.rect(*search).h, 26.f);
}

TEST(RagSidebarView, SidesOrderRailDrawerAndDivider) {
  struct Case {
    std::uint8_t side, rail_mode;
    bool drawer_first;
    float pad_right;
    float divider_x;  // in the 290 px row
  };
  // The drawer comes first exactly when side and rail_mode are equal. The divider follows side
  // alone: on the right edge for side 0, at 290 - 6 = 284, and at 0 for side 1. Right padding is
  // needed only in the first case, where the divider covers the drawer's own right edge.
  for (const Case c : {Case{0, 1, false, 6.f, 284.f}, Case{1, 1, true, 0.f, 0.f},
                       Case{0, 0, true, 0.f, 284.f}, Case{1, 0, false, 0.f, 0.f}}) {
    SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " rail " << int(c.rail_mode));
    ViewProbe p(rag_sidebar_view<Msg>(open_on(1, c.rail_mode), two_teeth(), c.side, palette()),
                800.f, 600.f);
    EXPECT_FLOAT_EQ(p.rect(0).w, kRail + 244.f);
    EXPECT_FLOAT_EQ(p.rect(0).h, 600.f);
    const auto kids = children(p, 0);
    // Rail and drawer already fill the 290 px, so the divider, last of the three children, lies
    // over them instead of taking width of its own.
    ASSERT_EQ(kids.size(), 3u);
    const std::size_t strip = c.drawer_first ? kids[1] : kids[0];
    const std::size_t drawer = c.drawer_first ? kids[0] : kids[1];
    EXPECT_EQ(p.node(strip).fill, palette().header_bg);
    EXPECT_FLOAT_EQ(p.rect(strip).w, kRail);
    EXPECT_FLOAT_EQ(p.rect(drawer).x, c.drawer_first ? 0.f : kRail);
    EXPECT_FLOAT_EQ(p.rect(drawer).w, 244.f);
    EXPECT_FALSE(p.node(drawer).fill);
    const auto inner = children(p, drawer);
    ASSERT_EQ(inner.size(), 1u);
    // With side 0 and rail mode 1 the content is 244 - 6 = 238 px wide; in the other cases it
    // keeps the full 244.
    EXPECT_FLOAT_EQ(p.rect(inner[0]).w, 244.f - c.pad_right);
    ASSERT_EQ(divider(p), kids[2]);
    EXPECT_FLOAT_EQ(p.rect(kids[2]).x, c.divider_x);
    EXPECT_FLOAT_EQ(p.rect(kids[2]).w, 6.f);
    EXPECT_FLOAT_EQ(p.rect(kids[2]).h, 600.f);
    EXPECT_EQ(p.node(kids[2]).hover_fill, palette().accent);
    EXPECT_EQ(p.find_text("Uno").has_value(), true);  // the open tooth's title
  }
}

TEST(RagSidebarView, DraggingTheDividerResizesTowardsTheContent) {
  using vc::DragPhase;
  for (const std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int(side));
    ViewProbe p(rag_sidebar_view<Msg>(open_on(1), two_teeth(), side, palette()), 800.f, 600.f);
    const auto d = divider(p);
    ASSERT_TRUE(d);
    // On side 1 the divider is at the left edge, so moving 10 px left must widen the drawer and
    // the sign flips to +10. The vertical 3 px are ignored.
    EXPECT_EQ(p.drag<Msg>(*d, DragPhase::Move, -10.f, 3.f),
              side_msg(msg::ResizeBy{side == 0 ? -10.f : 10.f}));
    // Ending the drag sends nothing, as the moves have already carried the whole change.
    EXPECT_EQ(p.drag<Msg>(*d, DragPhase::End, 0.f, 0.f), std::nullopt);
  }
}

TEST(RagSidebarView, TheOpenToothsCompactHeadAndTheStatesSearchReachTheDrawer) {
  RagSidebarView v = two_teeth();
  // Index 1 holds the tooth with id 2, the one opened below, so this time its compact head
  // applies.
  v.teeth[1].compact_head = true;
  RagSidebarState s = open_on(2);
  s.search_open = true;
  s.update(msg::SetQuery{"ab"});
  ViewProbe p(rag_sidebar_view<Msg>(s, std::move(v), 0, palette()), 800.f, 600.f);
  const auto field = p.find_role(vc::SemanticRole::TextInput);
  ASSERT_TRUE(field);
  // A compact head gives 22 px controls, against the 26 px search button of a normal header.
  EXPECT_FLOAT_EQ(p.rect(*field).h, 22.f);
  const auto close = p.find_label("Cerrar el buscador");
  ASSERT_TRUE(close);
  EXPECT_FLOAT_EQ(p.rect(*close).h, 22.f);
  EXPECT_EQ(p.click<Msg>(*close), side_msg(msg::CloseSearch{}));
}

}  // namespace
}  // namespace rag_sidebar::test

// The rail of teeth through the view probe: the rows around teeth, highlighting, the messages
// teeth carry, first-id lookups; the dotted line's dots.
#include <gtest/gtest.h>

#include "support/scene_commands.hpp"
#include "views.hpp"

namespace rag_sidebar::test {
namespace {

using vistral_test::Cmd;

// Builds a rail with defaults for whatever a test does not care about, so the calls below show
// just the width, state or bottom chip that matters to them.
ViewCore rail_of(const std::vector<RagTooth>& teeth, float width = 46.f,
                 const RagSidebarState& state = {},
                 const std::optional<RagChip>& bottom = std::nullopt) {
  return build_rail(state, teeth, {width, 0}, palette(), on_msg(), {}, {}, bottom);
}

// Derives label and icon label from the id, so a test can find a tooth by its number. Repeated ids
// are allowed and are used below.
std::vector<RagTooth> numbered(std::initializer_list<std::uint64_t> ids) {
  std::vector<RagTooth> out;
  for (std::uint64_t id : ids)
    out.emplace_back(id, "diente " + std::to_string(id),
                     labelled_icon("icono " + std::to_string(id)));
  return out;
}

TEST(BuildRail, NoTeethIsTheBareRailWithOrWithoutTheBottomChip) {
  ViewProbe bare(rail_of({}), 46.f, 300.f);
  // Without a chip the rail is itself the root, a single node; with one, the root becomes a
  // container holding first the rail and then the chip.
  EXPECT_EQ(bare.size(), 1u);
  EXPECT_FLOAT_EQ(bare.rect(0).w, 46.f);

  ViewProbe chip(rail_of({}, 46.f, {}, RagChip{"＋", "Nuevo proyecto", other("nuevo")}), 46.f,
                 300.f);
  const auto kids = children(chip, 0);
  ASSERT_EQ(kids.size(), 2u);
  // Nodes are numbered depth first, so a sibling with the very next index means the first one has
  // no descendants.
  EXPECT_EQ(kids[1], kids[0] + 1);  // the rail holds nothing
  EXPECT_EQ(chip.node(kids[1]).semantics->label ? *chip.node(kids[1]).semantics->label : "",
            "Nuevo proyecto");
  EXPECT_FLOAT_EQ(chip.rect(kids[1]).w, 30.f);
  EXPECT_FLOAT_EQ(chip.rect(kids[1]).h, 18.f);
  EXPECT_FLOAT_EQ(chip.rect(kids[1]).y, chip.rect(kids[0]).h + 4.f);
  // (46 - 30) / 2 = 8.
  EXPECT_FLOAT_EQ(chip.rect(kids[1]).x, 8.f);  // centred
  // The host's own message comes back as it was given, not wrapped in a sidebar message.
  EXPECT_EQ(chip.click<Msg>(kids[1]), (Msg{std::nullopt, "nuevo"}));
}

TEST(BuildRail, SeparatorsStandBeforeTheirToothButNeverTheFirst) {
  auto teeth = numbered({1, 2, 3});
  // The first tooth asks for a separator too and must not get one, so just one of the two requests
  // adds a row.
  teeth[0].separator = true;
  teeth[2].separator = true;
  teeth[1].chip = RagChip{"a", "chip", other("chip")};
  ViewProbe p(rail_of(teeth), 46.f, 400.f);
  const auto kids = children(p, 0);
  // The chip belongs to the second tooth and stays with it, so the third tooth's separator comes
  // after the chip row and not before it.
  ASSERT_EQ(kids.size(), 5u);  // entry, entry, chip row, separator, entry
  const auto tabs = with_role(p, vc::SemanticRole::Tab);
  EXPECT_EQ(kids[0], tabs[0]);
  EXPECT_EQ(kids[1], tabs[1]);
  EXPECT_EQ(kids[4], tabs[2]);
  EXPECT_FLOAT_EQ(p.rect(kids[3]).h, 7.f);
  EXPECT_FLOAT_EQ(p.rect(kids[3]).w, 46.f);
  const auto line = children(p, kids[3]);
  ASSERT_EQ(line.size(), 1u);
  // The separator row spans the rail, but its line is 14 px shorter: 46 - 14 = 32.
  EXPECT_FLOAT_EQ(p.rect(line[0]).w, 46.f - 14.f);
  EXPECT_FLOAT_EQ(p.rect(line[0]).h, 1.f);
  EXPECT_EQ(p.node(line[0]).fill, palette().line);
}

TEST(BuildRail, RowsHangUnderTheirToothInOrder) {
  auto teeth = numbered({1, 2});
  RagSubTooth sub{.label = "sub",
                  .message = other("sub"),
                  .context = other("sub menú"),
                  .icon = labelled_icon("icono sub"),
                  .active = true};
  // The same sub-tooth twice has to give two cells in one row, not two rows.
  teeth[0].sub_teeth = {sub, sub};
  teeth[0].chip = RagChip{"c", "chip", other("chip")};
  teeth[0].group_chip = RagChip{"g", "grupo", other("grupo")};
  ViewProbe p(rail_of(teeth), 46.f, 400.f);
  const auto kids = children(p, 0);
  // The order under a tooth is fixed: its entry, the row of sub-teeth, the chip, the group chip.
  // The next tooth's entry follows as the fifth child.
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_EQ(p.node(kids[0]).semantics->role, vc::SemanticRole::Tab);
  EXPECT_EQ(children(p, kids[1]).size(), 2u);
  EXPECT_EQ(*p.node(children(p, kids[1])[0]).semantics->label, "sub");
  EXPECT_EQ(*p.node(children(p, kids[2])[0]).semantics->label, "chip");
  EXPECT_EQ(*p.node(children(p, kids[3])[0]).semantics->label, "grupo");
  EXPECT_FLOAT_EQ(p.rect(children(p, kids[3])[0]).w, 40.f);
  EXPECT_FLOAT_EQ(p.rect(children(p, kids[3])[0]).h, 20.f);
  EXPECT_EQ(p.node(children(p, kids[3])[0]).rare->border->color, palette().dock.accent);
  EXPECT_EQ(*p.node(kids[4]).semantics->label, "diente 2");
  // The sub-tooth's messages.
  const std::size_t s = children(p, kids[1])[0];
  EXPECT_EQ(p.click<Msg>(s), (Msg{std::nullopt, "sub"}));
  EXPECT_EQ(p.node(s).raro().on_right_click.copy<Msg>(), (Msg{std::nullopt, "sub menú"}));
  // A middle click sends the same context message as a right click.
  EXPECT_EQ(p.node(s).raro().on_middle_click.copy<Msg>(), (Msg{std::nullopt, "sub menú"}));
  EXPECT_TRUE(pressed(p, s));
  EXPECT_EQ(p.node(s).fill, palette().dock.active_bg);
}

TEST(BuildRail, SubTeethShrinkWithTheRailDownToSixteen) {
  struct Case {
    float rail, side, icon;
  };
  // A rail of 46 px gives sub-teeth of 28 px, while one of 30 px reaches the lower limit of 16.
  // The icon is 6 px smaller than its sub-tooth in both cases, 22 and 10.
  for (const Case c : {Case{46.f, 28.f, 22.f}, Case{30.f, 16.f, 10.f}}) {
    SCOPED_TRACE(c.rail);
    auto teeth = numbered({1});
    teeth[0].sub_teeth = {RagSubTooth{.label = "sub", .icon = labelled_icon("icono sub")}};
    ViewProbe p(rail_of(teeth, c.rail), c.rail, 400.f);
    const auto sub = p.find_label("sub");
    const auto icon = p.find_label("icono sub");
    ASSERT_TRUE(sub && icon);
    EXPECT_FLOAT_EQ(p.rect(*sub).w, c.side);
    EXPECT_FLOAT_EQ(p.rect(*sub).h, c.side);
    EXPECT_FLOAT_EQ(p.rect(*icon).w, c.icon);
    EXPECT_EQ(p.node(*icon).fill, palette().dock.muted);  // not active
  }
}

// A tooth lights up when its id is the open or the last one in the state, so two can be lit
// together. A value set on the tooth itself overrides that in either direction.
TEST(BuildRail, OpenAndLastToothAreBothHighlightedUnlessForcedOff) {
  RagSidebarState s;
  s.open_tooth = 3;
  s.last_tooth = 5;
  for (const bool force : {false, true}) {
    auto teeth = numbered({1, 2, 3, 4, 5, 6});
    if (force) teeth[4].active = false;
    // In the unforced round this sets false on a tooth that would be unlit anyway, so the
    // expectations there rest on the state alone.
    teeth[0].active = force;  // forced on while forcing the other off
    ViewProbe p(rail_of(teeth, 46.f, s), 46.f, 400.f);
    const auto tabs = with_role(p, vc::SemanticRole::Tab);
    ASSERT_EQ(tabs.size(), 6u);
    // By position: ids 3 and 5 sit at indices 2 and 4. Forcing swaps tooth 5 for tooth 1 and
    // leaves tooth 3, the open one, lit.
    const std::vector<bool> want{force, false, true, false, !force, false};
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(pressed(p, tabs[i]), want[i]) << "tooth " << i + 1 << " force " << force;
  }
}

TEST(BuildRail, ToothMessagesGoThroughTheSidebarOrTheTooth) {
  auto teeth = numbered({4, 7});
  // Just the second tooth gets messages of its own, so the first serves as the counterpart without
  // them in the same rail.
  teeth[1].context = other("menú 7");
  teeth[1].hover_msgs = std::pair{other("entra 7"), other("sale 7")};
  // Puts the sum of the coordinates into the text, so the message itself shows that the position
  // arrived: 10 + 20 gives 30.
  teeth[1].context_at = vc::SharedFn<MsgBox(float, float)>(
      [](float x, float y) { return other("menú en " + std::to_string(int(x + y))); });
  ViewProbe p(rail_of(teeth), 46.f, 400.f);
  const auto tabs = with_role(p, vc::SemanticRole::Tab);
  ASSERT_EQ(tabs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::uint64_t id = i == 0 ? 4 : 7;
    // A click carries the id of the tooth; a double tap sends the same message whichever tooth it
    // lands on.
    EXPECT_EQ(p.click_at<Msg>(tabs[i], 5.f, 5.f), side_msg(msg::SelectTooth{id}));
    EXPECT_EQ(p.double_tap<Msg>(tabs[i]), side_msg(msg::ToggleSpaceMode{}));
    EXPECT_TRUE(p.node(tabs[i]).raro().double_tap_exclusive);
  }
  EXPECT_FALSE(p.node(tabs[0]).raro().on_right_click);
  EXPECT_EQ(p.node(tabs[1]).raro().on_right_click.copy<Msg>(), (Msg{std::nullopt, "menú 7"}));
  EXPECT_FALSE(p.pointer_enter<Msg>(tabs[0]));
  EXPECT_EQ(p.pointer_enter<Msg>(tabs[1]), (Msg{std::nullopt, "entra 7"}));
  EXPECT_EQ(p.pointer_leave<Msg>(tabs[1]), (Msg{std::nullopt, "sale 7"}));
  EXPECT_EQ(p.right_click_screen<Msg>(tabs[1], 10.f, 20.f), (Msg{std::nullopt, "menú en 30"}));
  // The first tooth has nothing for a right click at a position, and so no message comes out even
  // though its neighbour has.
  EXPECT_EQ(p.right_click_screen<Msg>(tabs[0], 10.f, 20.f), std::nullopt);

  // A rail whose teeth carry none of these attaches none of their handlers.
  ViewProbe plain(rail_of(numbered({4, 7})), 46.f, 400.f);
  // Looks for the handlers themselves and not just for missing messages, since a handler that
  // returned nothing would still be attached.
  for (std::size_t t : with_role(plain, vc::SemanticRole::Tab)) {
    EXPECT_FALSE(plain.node(t).raro().on_right_click);
    EXPECT_FALSE(plain.node(t).raro().on_right_click_screen);
    EXPECT_FALSE(plain.node(t).raro().on_pointer_enter);
    EXPECT_FALSE(plain.node(t).raro().on_drop_hover);
  }
}

// Details of a tooth are looked up by id and the first match wins, so with a repeated id the
// second tooth's own menu and badge do not show. Ids should therefore be unique within a rail.
TEST(BuildRail, TwoTeethWithOneIdBothShowTheFirst) {
  auto teeth = numbered({5, 5});
  teeth[0].context = other("menú del primero");
  teeth[1].context = other("menú del segundo");
  // Set on the second tooth alone: if the lookup went by position, that tooth would have a fourth
  // child below.
  teeth[1].badge = dock_rail::DockBadge{dock_rail::DockBadge::Dot{}};
  teeth[0].on_drop = vc::SharedFn<MsgBox(std::uint64_t)>(
      [](std::uint64_t) { return other("soltado en el primero"); });
  ViewProbe p(rail_of(teeth), 46.f, 400.f);
  EXPECT_EQ(with_label(p, "icono 5").size(), 2u);
  const auto tabs = with_role(p, vc::SemanticRole::Tab);
  ASSERT_EQ(tabs.size(), 2u);
  // Both entries are held to the first tooth's data, the one at index 1 included.
  for (std::size_t t : tabs) {
    EXPECT_EQ(p.node(t).raro().on_right_click.copy<Msg>(), (Msg{std::nullopt, "menú del primero"}));
    EXPECT_EQ(p.drop<Msg>(t, 99), (Msg{std::nullopt, "soltado en el primero"}));
    EXPECT_EQ(children(p, t).size(), 3u);  // strip, icon row, spacer: the first has no badge
  }
  // Each keeps its own label.
  EXPECT_EQ(*p.node(tabs[1]).semantics->label, "diente 5");
}

TEST(PaintDottedLine, DotsEveryFivePixelsInsideSixPixelMargins) {
  struct Case {
    float w;
    std::vector<double> xs;  // dot left edges, from the rect's x
  };
  // Dots are 2 px wide, start 6 px in and must end 6 px before the right edge. At 46 the limit is
  // 40: the dot at 36 ends at 38, the next would end at 43. At 14 one dot ends exactly on the
  // limit of 8; at 13.9 the limit is 7.9 and none fits.
  const std::vector<Case> cases{
      {46.f, {6, 11, 16, 21, 26, 31, 36}}, {14.f, {6}}, {13.9f, {}}, {0.f, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    plat::vector::Scene scene;
    const Color ink{0.2f, 0.4f, 0.6f, 1.f};
    // A rect away from the origin shows that the dots are placed relative to it.
    paint_dotted_line(scene, {100.f, 50.f, c.w, 11.f}, ink);
    const auto cmds = vistral_test::commands(scene);
    ASSERT_EQ(cmds.size(), c.xs.size());
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      EXPECT_EQ(cmds[i].kind, Cmd::Kind::Fill);
      EXPECT_FALSE(cmds[i].even_odd);
      EXPECT_EQ(cmds[i].color, ink);
      ASSERT_TRUE(cmds[i].bounds);
      EXPECT_NEAR(cmds[i].bounds->x0, 100.0 + c.xs[i], 1e-4);
      EXPECT_NEAR(cmds[i].bounds->x1, 102.0 + c.xs[i], 1e-4);
      // Centred in the height: 50 + 11 / 2 = 55.5, with 1 px of dot to either side.
      EXPECT_NEAR(cmds[i].bounds->y0, 54.5, 1e-4);
      EXPECT_NEAR(cmds[i].bounds->y1, 56.5, 1e-4);
    }
  }
}

TEST(ControlDottedButton, PaintsMutedDotsOrAccentWhileTheCardIsOpen) {
  for (const bool open : {false, true}) {
    ViewProbe p(control_dotted_button(46.f, open, palette(), on_msg()), 46.f, 11.f);
    EXPECT_EQ(*p.node(0).raro().tooltip, "Opciones de disposición");
    plat::vector::Scene scene;
    // Runs the node's own painter directly, over the size the button was built for.
    p.node(0).paint_with(scene, p.text_engine(), {0.f, 0.f, 46.f, 11.f});
    const auto cmds = vistral_test::commands(scene);
    // The same seven dots as for a 46 px line in the test above; the open card changes their
    // colour, not their number.
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].color, open ? palette().accent : palette().muted);
  }
}

}  // namespace
}  // namespace rag_sidebar::test

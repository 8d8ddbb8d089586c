// The layout-options card through the view probe, and the sheen and halo painters read back from
// their scenes and rasterized.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "plat/vector/raster.hpp"
#include "support/scene_commands.hpp"
#include "views.hpp"

namespace rag_sidebar::test {
namespace {

using vistral_test::Cmd;

// Walks the nodes by index and keeps the ones that carry text, so comparing the result pins the
// order of the texts as well as their wording.
std::vector<std::string> texts(const ViewProbe& p) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p.node(i).text) out.push_back(p.node(i).text->text);
  return out;
}

// Other nodes may carry the same label, so the role decides: the first match that is a Tab wins.
// On a miss it records a failure and returns 0, which lets the calling test run on against the
// root node instead of stopping.
std::size_t segment(const ViewProbe& p, std::string_view label) {
  for (std::size_t i : with_label(p, label))
    if (p.node(i).semantics->role == vc::SemanticRole::Tab) return i;
  ADD_FAILURE() << "no segment " << label;
  return 0;
}

TEST(RagMultiselectView, ShowsTheChosenGroupsUnderTheHeading) {
  using V = std::vector<std::string>;
  struct Case {
    LayoutGroups groups;
    V texts;
  };
  // The expected lists follow one pattern: the heading, then three texts per chosen group, its
  // title and its two options. No chosen group leaves the heading alone.
  const std::vector<Case> cases{
      {{.teeth = true}, V{"Disposición", "Dientes", "Un paso", "Dos pasos"}},
      {{}, V{"Disposición"}},
      {{.rail = true, .space = true, .hide = true, .teeth = true},
       V{"Disposición", "Rail", "Adentro", "Afuera", "Espacio", "Flota", "Fijo", "Ocultar", "Nunca",
         "Autoesconde", "Dientes", "Un paso", "Dos pasos"}},
  };
  for (const Case& c : cases) {
    ViewProbe p(rag_multiselect_view<Msg>(RagSidebarState{}, c.groups, on_msg(), palette()), 400.f,
                400.f);
    EXPECT_EQ(texts(p), c.texts);
    // Turns the text count into a child count: one heading row plus one row per group of three
    // texts. Four texts give (4 - 1) / 3 + 1 = 2 children, thirteen give 12 / 3 + 1 = 5.
    EXPECT_EQ(children(p, 0).size(), c.texts.size() == 1 ? 1u : (c.texts.size() - 1) / 3 + 1);
    // The probe offers 400 px, so 238 shows that the card keeps its own width instead of filling
    // the space.
    EXPECT_FLOAT_EQ(p.rect(0).w, 238.f);
    EXPECT_EQ(p.node(0).fill, palette().header_bg);
    EXPECT_EQ(p.node(0).rare->border->color, palette().line);
  }
}

TEST(RagMultiselectView, RowsAreLaidOutAsTitleAndControl) {
  ViewProbe p(rag_multiselect_view<Msg>(RagSidebarState{}, {.rail = true}, on_msg(), palette()),
              400.f, 400.f);
  const auto rows = children(p, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FLOAT_EQ(p.rect(rows[0]).h, 18.f);
  EXPECT_FLOAT_EQ(p.rect(rows[1]).h, 22.f);
  // The control row starts below 8 px of top padding, the 18 px heading and a 7 px gap, so at 33.
  EXPECT_FLOAT_EQ(p.rect(rows[1]).y, 8.f + 18.f + 7.f);
  EXPECT_FLOAT_EQ(p.rect(rows[1]).w, 238.f - 20.f);
  const auto cells = children(p, rows[1]);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_FLOAT_EQ(p.rect(cells[0]).w, 60.f);
  EXPECT_FLOAT_EQ(p.rect(cells[1]).x, p.rect(cells[0]).x + 60.f + 8.f);
  // What is left for the control: 238 less 20 of horizontal padding is 218, less the 60 px title
  // cell and the 8 px gap is 150.
  EXPECT_FLOAT_EQ(p.rect(cells[1]).w, 238.f - 20.f - 68.f);
  // The height follows the content: the row ends at 33 + 22 = 55, and 10 px of bottom padding make
  // 65, although 400 px were on offer.
  EXPECT_FLOAT_EQ(p.rect(0).h, 8.f + 18.f + 7.f + 22.f + 10.f);
}

TEST(RagMultiselectView, SelectsTheStateByteAndSendsTheChosenOption) {
  RagSidebarState s;
  // The two groups start on different options, rail on 1 and background on 0, so a view that used
  // one byte for both would fail.
  s.rail_mode = 1;
  s.background = 0;
  ViewProbe p(rag_multiselect_view<Msg>(s, {.rail = true, .background = true}, on_msg(), palette()),
              400.f, 400.f);
  EXPECT_FALSE(pressed(p, segment(p, "Adentro")));
  EXPECT_TRUE(pressed(p, segment(p, "Afuera")));
  EXPECT_EQ(p.click<Msg>(segment(p, "Adentro")), side_msg(msg::SetRailMode{0}));
  // "Afuera" is already selected, yet clicking it still sends its message; the view does not
  // filter out a choice that changes nothing.
  EXPECT_EQ(p.click<Msg>(segment(p, "Afuera")), side_msg(msg::SetRailMode{1}));
  EXPECT_TRUE(pressed(p, segment(p, "Sólido")));
  EXPECT_EQ(p.click<Msg>(segment(p, "Vidrio")), side_msg(msg::SetBackground{1}));
}

TEST(DispoGroups, IndexOneSendsOneAndAnyOtherZero) {
  // The makers come back in a fixed order, rail, space, hide, teeth, background, and the two
  // arrays below must list their messages in that same order because they are matched by index.
  const auto g = dispo_groups(on_msg());
  const std::array<RagSidebarMsg, 5> ones{msg::SetRailMode{1}, msg::SetSpaceMode{1},
                                          msg::SetHideMode{1}, msg::SetTeethMode{1},
                                          msg::SetBackground{1}};
  const std::array<RagSidebarMsg, 5> zeros{msg::SetRailMode{0}, msg::SetSpaceMode{0},
                                           msg::SetHideMode{0}, msg::SetTeethMode{0},
                                           msg::SetBackground{0}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g[i](1).copy<Msg>(), side_msg(ones[i])) << i;
    EXPECT_EQ(g[i](0).copy<Msg>(), side_msg(zeros[i])) << i;
    // An index outside the two options, here 7, falls back to 0 and is not passed on as a mode
    // byte.
    EXPECT_EQ(g[i](7).copy<Msg>(), side_msg(zeros[i])) << i;
  }
}

TEST(MultiswitchCard, AsksEachGroupForEveryOptionOncePerBuild) {
  // The counters sit behind a shared pointer because the lambdas capture by value: copies of a
  // maker still add to the same two numbers that the test reads at the end.
  auto calls = std::make_shared<std::array<int, 2>>();
  std::vector<RagSwitchGroup> groups;
  for (int k = 0; k < 2; ++k) {
    groups.emplace_back("g", std::vector<std::string_view>{"a", "b"}, 0,
                        MsgMaker<std::uint64_t>([calls, k](std::uint64_t i) {
                          ++(*calls)[static_cast<std::size_t>(k)];
                          return other(std::to_string(i));
                        }));
  }
  const ViewCore card = multiswitch_card(std::move(groups), palette());
  // Two options in each group make two calls per maker, all during the build. A card that asked
  // again for the same option would raise the count above 2.
  EXPECT_EQ(*calls, (std::array<int, 2>{2, 2}));
}

TEST(PaintPulseHalo, AtTimeZeroADiscOfAQuarterAndABitAtAlpha49) {
  plat::vector::Scene scene;
  const Color c{0.2f, 0.4f, 0.8f, 1.f};
  paint_pulse_halo(scene, {10.f, 20.f, 40.f, 26.f}, 0.0, c);
  const auto cmds = vistral_test::commands(scene);
  ASSERT_EQ(cmds.size(), 1u);
  ASSERT_TRUE(cmds[0].bounds);
  // The radius comes from the 26 px height: 0.275 * 26 = 7.15. The centre is that of the rect, x =
  // 10 + 40 / 2 = 30 and y = 20 + 26 / 2 = 33, so the disc runs from 22.85 to 37.15 across.
  const double r = 0.275 * 26.0;
  EXPECT_NEAR(cmds[0].bounds->x0, 30.0 - r, 1e-3);
  EXPECT_NEAR(cmds[0].bounds->x1, 30.0 + r, 1e-3);
  EXPECT_NEAR(cmds[0].bounds->y0, 33.0 - r, 1e-3);
  // The alpha is an 8-bit step, 49 of 255 or about 0.192, while the red channel of the given
  // colour passes through unchanged.
  EXPECT_NEAR(cmds[0].color.a, 49.f / 255.f, 1e-6);
  EXPECT_EQ(cmds[0].color.r, c.r);
  // Half a second later it is at its widest: k = 0.75, alpha trunc(67.5) = 67.
  plat::vector::Scene later;
  paint_pulse_halo(later, {10.f, 20.f, 40.f, 26.f}, 0.5, c);
  EXPECT_NEAR(vistral_test::commands(later)[0].color.a, 67.f / 255.f, 1e-6);
  // A zero width and a negative height are tried separately: either one is enough for the painter
  // to add no command at all.
  for (const vc::PaintRect empty : {vc::PaintRect{0, 0, 0, 5}, vc::PaintRect{0, 0, 5, -1}}) {
    plat::vector::Scene none;
    paint_pulse_halo(none, empty, 0.0, c);
    EXPECT_TRUE(vistral_test::commands(none).empty());
  }
}

TEST(PaintSheen, LightensTheTopDarkensTheBottomInsideTheRoundedBox) {
  plat::vector::Scene scene;
  paint_sheen(scene, {0.f, 0.f, 100.f, 60.f}, 10.0, 14, 16);
  plat::vector::Rasterizer raster;
  // The background is exactly 128 in 8-bit terms, so the pixels can be compared with whole numbers
  // and there is room to go both lighter and darker.
  const float grey = 128.f / 255.f;
  auto px = raster.render(scene, 100, 60, {grey, grey, grey, 1.f});
  ASSERT_TRUE(px);
  // In integer arithmetic the top is expected at 128 + 127 * 14 / 255 = 134 and the bottom at 128
  // - 128 * 16 / 255 = 120. The tolerance of 2 absorbs rounding and the fact that a pixel row is
  // sampled a little inside the edge. Column 50 keeps clear of the rounded corners.
  const int base = 128;
  // Top: white at 14/255 over grey ≈ +7; middle: untouched; bottom: black at 16/255 ≈ −8.
  EXPECT_NEAR(px->pixel(50, 0)[0], base + 127 * 14 / 255, 2);
  EXPECT_NEAR(px->pixel(50, 30)[0], base, 1);
  EXPECT_NEAR(px->pixel(50, 59)[0], base - 128 * 16 / 255, 2);
  // The corners are rounded off with radius 10.
  EXPECT_EQ(px->pixel(0, 0)[0], base);
  // The centre of a corner pixel lies about 13.4 px from the centre of the corner's arc, beyond
  // the radius of 10, so it must keep the background value exactly.
  EXPECT_EQ(px->pixel(99, 59)[0], base);

  plat::vector::Scene none;
  paint_sheen(none, {0.f, 0.f, -3.f, 10.f}, 10.0, 14, 16);
  EXPECT_TRUE(vistral_test::commands(none).empty());
}

TEST(RagEncia, ChipsAreSmallBorderedButtons) {
  struct Case {
    bool group;
    float w, h;
    double radius;
    Color edge;
  };
  // The plain chip and the group chip share all the checks below; they differ in size, corner
  // radius and the colour of edge and text.
  for (const Case c : {Case{false, 30.f, 18.f, 5.0, palette().line},
                       Case{true, 40.f, 20.f, 6.0, palette().dock.accent}}) {
    ViewCore v = c.group ? rag_encia_grupo_view("3", "Grupo", other("g"), palette())
                         : rag_encia_view("＋", "Nuevo", other("n"), palette());
    ViewProbe p(std::move(v), 100.f, 100.f);
    EXPECT_FLOAT_EQ(p.rect(0).w, c.w);
    EXPECT_FLOAT_EQ(p.rect(0).h, c.h);
    EXPECT_EQ(p.node(0).radius, c.radius);
    EXPECT_EQ(p.node(0).rare->border->color, c.edge);
    // At rest the chip has no fill and shows what is behind it; a fill is set for hovering alone.
    EXPECT_FALSE(p.node(0).fill);
    EXPECT_EQ(p.node(0).hover_fill, palette().button_hover);
    EXPECT_EQ(p.node(0).semantics->role, vc::SemanticRole::Button);
    EXPECT_EQ(*p.node(0).raro().tooltip, c.group ? "Grupo" : "Nuevo");
    EXPECT_EQ(p.node(0).text->color, c.group ? palette().dock.accent : palette().muted);
    EXPECT_EQ(p.node(0).text->size, 13.f);
  }
}

}  // namespace
}  // namespace rag_sidebar::test

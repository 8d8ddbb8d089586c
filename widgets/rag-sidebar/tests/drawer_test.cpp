// The drawer's content through the view probe: header sizes, the search field and buttons in
// each search state, the two sides' orders and the card overlay; and the header button size.
#include <gtest/gtest.h>

#include "support/scene_commands.hpp"
#include "views.hpp"

namespace rag_sidebar::test {
namespace {

using vistral_test::Cmd;

// Holds the search state that the specs point to. A Drawer has to outlive the specs it hands out,
// which is why the tests keep one as a local next to the probe.
struct Drawer {
  text_input::TextInputState search;
  // Fills in a spec with recognisable content: a body labelled "cuerpo", the title "Proyecto" and
  // real sidebar messages. The query is separate from the text in the search state, so a test that
  // needs both has to set both.
  PanelSpec spec(bool compact, bool search_open, std::string query, std::uint8_t side = 0) {
    PanelSpec s;
    s.body = ViewCore().aria_label("cuerpo");
    s.title = "Proyecto";
    s.query = std::move(query);
    s.close_search = MsgBox::of(side_msg(msg::CloseSearch{}));
    s.options = MsgBox::of(side_msg(msg::ToggleOptions{}));
    // A pointer to the member, not a copy: text set on the Drawer before the view is built is what
    // the field reads.
    s.search = &search;
    s.on_search_event = MsgMaker<text_input::TextInputEvent>(
        [](text_input::TextInputEvent e) { return MsgBox::of(side_msg(msg::SearchInput{e})); });
    s.on_search_open =
        MsgMaker<bool>([](bool b) { return MsgBox::of(side_msg(msg::SetSearchOpen{b})); });
    s.compact_head = compact;
    s.search_open = search_open;
    s.side = side;
    return s;
  }
};

// The stroke colours the icon under a button paints.
std::vector<Color> icon_strokes(ViewProbe& p, std::size_t button) {
  plat::vector::Scene scene;
  // A node's descendants follow it directly and end before subtree_end, so this range covers
  // everything under the button and nothing beside it. The 18 by 18 rect is arbitrary, as just the
  // colours are read.
  for (std::size_t i = button + 1; i < p.node(button).subtree_end; ++i)
    if (p.node(i).paint_with) p.node(i).paint_with(scene, p.text_engine(), {0, 0, 18, 18});
  std::vector<Color> out;
  // Fill commands are left out, so a background painted under the icon does not mix with its line
  // colours.
  for (const Cmd& c : vistral_test::commands(scene))
    if (c.kind == Cmd::Kind::Stroke) out.push_back(c.color);
  return out;
}

TEST(DrawerInner, HeaderButtonsAndFieldSizesFollowTheHead) {
  struct Case {
    bool compact;
    float header, button, field;
  };
  // The full head first, then the compact one: header height, button side and field height. In the
  // compact head button and field are both 22 px.
  for (const Case c : {Case{false, 40.f, 26.f, 28.f}, Case{true, 28.f, 22.f, 22.f}}) {
    SCOPED_TRACE(c.compact);
    Drawer d;
    ViewProbe p(drawer_inner(d.spec(c.compact, true, ""), std::nullopt, palette()), 300.f, 400.f);
    const auto kids = children(p, 0);
    ASSERT_EQ(kids.size(), 2u);  // header block, body
    EXPECT_FLOAT_EQ(p.rect(kids[0]).h, c.header);
    const auto head = children(p, kids[0]);
    ASSERT_EQ(head.size(), 2u);  // header row, line
    // The 1 px line counts as part of the header height, which leaves 39 px for the row in the
    // full head and 27 px in the compact one.
    EXPECT_FLOAT_EQ(p.rect(head[0]).h, c.header - 1.f);
    EXPECT_FLOAT_EQ(p.rect(head[1]).h, 1.f);
    EXPECT_EQ(p.node(head[1]).fill, palette().line);
    EXPECT_EQ(p.node(head[0]).fill, palette().header_bg);
    // With the search open its button is labelled for closing, so this is the search button and
    // the options button.
    for (const char* label : {"Cerrar el buscador", "Opciones de disposición"}) {
      const auto b = p.find_label(label);
      ASSERT_TRUE(b) << label;
      EXPECT_FLOAT_EQ(p.rect(*b).w, c.button);
      EXPECT_FLOAT_EQ(p.rect(*b).h, c.button);
    }
    const auto field = p.find_role(vc::SemanticRole::TextInput);
    ASSERT_TRUE(field);
    EXPECT_FLOAT_EQ(p.rect(*field).h, c.field);
    EXPECT_FLOAT_EQ(p.rect(kids[1]).y, c.header);
    // The body takes all that the header leaves: 400 - 40 = 360 px, or 400 - 28 = 372 px in the
    // compact head.
    EXPECT_FLOAT_EQ(p.rect(kids[1]).h, 400.f - c.header);
    EXPECT_EQ(p.node(kids[1]).fill, palette().panel_bg);
    EXPECT_TRUE(p.find_label("cuerpo"));
    EXPECT_EQ(p.find_text("Proyecto").has_value(), false);  // the field stands in its place
  }
}

// The third case is the subtle one: the search is closed but "do" is still in the query. The
// button then behaves as if the search were open, pressed and offering to close it, and the field
// stays visible but without focus.
TEST(DrawerInner, SearchButtonFollowsTheSearchAndAQueryLeftBehind) {
  struct Case {
    bool open;
    std::string query;
    std::string label;
    bool on;  // pressed, accent icon, active fill
    std::optional<RagSidebarMsg> click;
    bool field_shown, field_focused;
  };
  const std::vector<Case> cases{
      {false, "", "Buscar", false, msg::SetSearchOpen{true}, false, false},
      {true, "", "Cerrar el buscador", true, msg::CloseSearch{}, true, true},
      {false, "do", "Cerrar el buscador", true, msg::CloseSearch{}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + " / " + c.query);
    Drawer d;
    // The field's text and the query in the spec are two inputs to the view and are kept equal
    // here.
    d.search.set_text(c.query);
    ViewProbe p(drawer_inner(d.spec(false, c.open, c.query), std::nullopt, palette()), 300.f,
                400.f);
    // The field's wrapper is labelled "Buscar" too: the button is the one with the role.
    std::optional<std::size_t> button;
    for (std::size_t i : with_label(p, c.label))
      if (p.node(i).semantics->role == vc::SemanticRole::Button) button = i;
    ASSERT_TRUE(button);
    EXPECT_EQ(pressed(p, *button), c.on);
    EXPECT_EQ(p.node(*button).fill, c.on ? palette().button_active : palette().button_bg);
    EXPECT_EQ(p.node(*button).hover_fill, palette().button_hover);
    EXPECT_EQ(p.click<Msg>(*button), side_msg(*c.click));
    for (const Color& stroke : icon_strokes(p, *button))
      EXPECT_EQ(stroke, c.on ? palette().accent : palette().muted);
    const auto field = p.find_role(vc::SemanticRole::TextInput);
    ASSERT_EQ(field.has_value(), c.field_shown);
    // Without a field the title is back in the header, and the remaining checks have nothing to
    // look at.
    if (!c.field_shown) {
      EXPECT_TRUE(p.find_text("Proyecto"));
      continue;
    }
    const auto& sem = p.node(*field).semantics;
    // A node without a focus value counts as not focused.
    EXPECT_EQ(sem->focused.value_or(false), c.field_focused);
    if (!c.field_focused) {
      // Pressing the unfocused field must open the search before anything else, hence the check on
      // the first message. Others may follow it from the same gesture.
      const auto all = p.press_drag_release<Msg>(*field, 10.f, 10.f, {});
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(all.front(), side_msg(msg::SetSearchOpen{true}));
    }
  }
}

TEST(DrawerInner, OptionsButtonShowsAttentionAndTheOpenCard) {
  struct Case {
    bool attention, options_open;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    Drawer d;
    PanelSpec s = d.spec(false, false, "");
    s.attention = c.attention;
    s.options_open = c.options_open;
    ViewProbe p(drawer_inner(std::move(s), std::nullopt, palette()), 300.f, 400.f);
    const auto b = p.find_label("Opciones de disposición");
    ASSERT_TRUE(b);
    // Attention and an open card both light the icon, but pressed state and active fill follow the
    // open card alone.
    const bool lit = c.attention || c.options_open;
    EXPECT_EQ(pressed(p, *b), c.options_open);
    EXPECT_EQ(p.node(*b).fill, c.options_open ? palette().button_active : palette().button_bg);
    EXPECT_EQ(p.click<Msg>(*b), side_msg(msg::ToggleOptions{}));
    const auto strokes = icon_strokes(p, *b);
    // An empty list would let the loop below pass without checking a single colour.
    ASSERT_FALSE(strokes.empty());
    for (const Color& stroke : strokes)
      EXPECT_EQ(stroke, lit ? palette().accent : palette().muted);
  }
}

// Side 1 is not a plain mirror image of side 0. The buttons move to the front and swap places, but
// the title still comes before the extra content: title, extra, search, options against options,
// search, title, extra.
TEST(DrawerInner, ChildrenFollowTheSidesOrder) {
  for (const std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int(side));
    Drawer d;
    PanelSpec s = d.spec(false, false, "", side);
    // The explicit size gives the otherwise empty node a place of its own in the row, so its x can
    // be compared.
    s.header_extra = ViewCore().size({vc::px(20.f), vc::px(20.f)}).aria_label("extra");
    ViewProbe p(drawer_inner(std::move(s), std::nullopt, palette()), 300.f, 400.f);
    const float title = p.rect(*p.find_text("Proyecto")).x;
    const float extra = p.rect(*p.find_label("extra")).x;
    const float search = p.rect(*p.find_label("Buscar")).x;
    const float options = p.rect(*p.find_label("Opciones de disposición")).x;
    if (side == 0) {
      EXPECT_LT(title, extra);
      EXPECT_LT(extra, search);
      EXPECT_LT(search, options);
    } else {
      EXPECT_LT(options, search);
      EXPECT_LT(search, title);
      EXPECT_LT(title, extra);
    }
  }
  // While searching the extra content gives way to the field.
  Drawer d;
  PanelSpec s = d.spec(false, true, "");
  s.header_extra = ViewCore().aria_label("extra");
  ViewProbe p(drawer_inner(std::move(s), std::nullopt, palette()), 300.f, 400.f);
  EXPECT_FALSE(p.find_label("extra"));
}

TEST(DrawerInner, TheCardOverlayNeedsGroups) {
  Drawer d;
  PanelSpec s = d.spec(false, false, "");
  s.options_open = true;
  // The card is asked for but there are no groups to show, so the root keeps its two children,
  // header and body.
  ViewProbe none(drawer_inner(std::move(s), std::nullopt, palette()), 300.f, 400.f);
  EXPECT_FALSE(none.find_text("Disposición"));
  EXPECT_EQ(children(none, 0).size(), 2u);

  // The spec was moved into the first view, so it is assigned afresh before any field is set
  // again.
  s = d.spec(false, false, "");
  s.options_open = true;
  s.groups.emplace_back("Rail", std::vector<std::string_view>{"Adentro", "Afuera"}, 0,
                        dispo_groups(on_msg())[0]);
  ViewProbe with(drawer_inner(std::move(s), std::nullopt, palette()), 300.f, 400.f);
  const auto kids = children(with, 0);
  // The card comes as a third child after header and body, so the two layouts can be compared by
  // child count.
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_FLOAT_EQ(with.rect(kids[2]).y, 42.f);
  // The card hangs 2 px below the 40 px header and 8 px from the right edge: it ends at 292 and,
  // being 238 wide, starts at 54.
  EXPECT_FLOAT_EQ(with.rect(kids[2]).x + with.rect(kids[2]).w, 300.f - 8.f);
  EXPECT_FLOAT_EQ(with.rect(kids[2]).w, 238.f);
  EXPECT_TRUE(with.find_text("Disposición"));
}

TEST(DrawerInner, AGivenSizeSizesTheRootAndTheBody) {
  Drawer d;
  // The given size is smaller than the 400 by 400 probe, which shows that it wins over the space
  // on offer. The compact header takes 28 px of it and leaves 122 px for the body.
  ViewProbe p(drawer_inner(d.spec(true, false, ""), DrawerSize{200.f, 150.f}, palette()), 400.f,
              400.f);
  EXPECT_FLOAT_EQ(p.rect(0).w, 200.f);
  EXPECT_FLOAT_EQ(p.rect(0).h, 150.f);
  EXPECT_FLOAT_EQ(p.rect(children(p, 0)[1]).h, 150.f - 28.f);
}

TEST(BotonLado, ClampsTheButtonSide) {
  // The result stays between 20 and 26. Heights 39 and 27 are the header rows of the full and the
  // compact head, and give the 26 and 22 px buttons checked above; 10 and 100 run into the two
  // limits.
  for (const auto& [h, side] : {std::pair{39.f, 26.f}, {27.f, 22.f}, {10.f, 20.f}, {100.f, 26.f}})
    EXPECT_FLOAT_EQ(boton_lado(h), side) << h;
}

}  // namespace
}  // namespace rag_sidebar::test

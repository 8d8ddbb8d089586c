/*
 * Checks how labels, click targets and direct children are derived from a mounted view. Each view
 * is mounted into a flat list in which a parent comes before its descendants, and the tests
 * address nodes by their index in that list, with the root at 0.
 */
#include "vistral_compositor/accesible.hpp"

#include <gtest/gtest.h>

#include "mensajes.hpp"

namespace vistral_compositor::test {
namespace {

Mounted mounted(V view) {
  LayoutTree tree = LayoutTree::make();
  return render::montaje::mount(tree, std::move(view));
}

V clickable() {
  return V().on_click(Ev::Guardar);
}
V clickable_at() {
  // The handler yields no event; what counts is that one is present.
  return V().on_click_at([](float, float, float, float) { return std::optional<Ev>(); });
}

TEST(Accesible, Etiqueta) {
  struct Case {
    const char* what;
    V view;
    std::optional<std::string> label;
  };
  // Not const, because each view is moved out when its case runs.
  Case cases[] = {
      {"semantics without label or text: the tooltip",
       V().role(SemanticRole::Button).tooltip("Guardar"), "Guardar"},
      {"no semantics: the tooltip does not count", V().tooltip("Guardar"), std::nullopt},
      {"no semantics: the text", V().text("Abrir", 12, {}).tooltip("x"), "Abrir"},
      {"the label wins", V().text("Abrir", 12, {}).aria_label("Abrir archivo").tooltip("x"),
       "Abrir archivo"},
      {"the text before the tooltip", V().role(SemanticRole::Label).text("a", 9, {}).tooltip("b"),
       "a"},
      {"descendants do not count", V().role(SemanticRole::Button).child(V().text("hijo", 9, {})),
       std::nullopt},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Index 0 is the view under test. The mounted temporary lives to the end of the statement, so
    // the node is still valid during the comparison.
    EXPECT_EQ(accesible::etiqueta(mounted(std::move(c.view)).nodes[0]), c.label);
  }
}

// A node with its own message is a target. A button without one qualifies through a single
// clickable descendant that has no role: two such descendants leave the choice open, and a generic
// container does not stand in for its child. In the nested case the label is passed over for its
// role, which leaves one candidate.
TEST(Accesible, ClickTarget) {
  struct Case {
    const char* what;
    V view;
    std::size_t index;
    bool target;
  };
  Case cases[] = {
      {"a button whose only clickable descendant is a plain box",
       V().role(SemanticRole::Button).child(V().child(clickable())), 0, true},
      {"a closure handler counts too", V().role(SemanticRole::Button).child(clickable_at()), 0,
       true},
      {"two plain clickable descendants",
       V().role(SemanticRole::Button).children(views(clickable(), clickable())), 0, false},
      {"a descendant with a role is no candidate, but its own descendants are",
       V().role(SemanticRole::Button)
           .child(V().role(SemanticRole::Label).on_click(Ev::Abrir).child(clickable())),
       0, true},
      {"a generic container with a clickable child", V().child(clickable()), 0, false},
      {"its child is one", V().child(clickable()), 1, true},
      {"a node with its own message", V().role(SemanticRole::Button).on_click(Ev::Abrir), 0, true},
      {"an index equal to the length", V().child(clickable()), 2, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mounted m = mounted(std::move(c.view));
    EXPECT_EQ(accesible::click_target(m.nodes, c.index), c.target);
  }
}

TEST(Accesible, DirectChildrenLeaveHiddenSubtreesOut) {
  const Mounted m = mounted(
      V().children(views(V().aria_hidden(true).child(V()), V().children(views(V().child(V()), V())),
                         V().aria_hidden(false))));
  // 0 root, 1 hidden, 2 its child, 3 second, 4, 5, 6 its descendants, 7 third.
  EXPECT_EQ(accesible::direct_children(m.nodes, 0), (std::vector<std::size_t>{3, 7}));
  // Node 5 is missing because it is a child of 4; the walk goes from 4 past its subtree to 6.
  EXPECT_EQ(accesible::direct_children(m.nodes, 3), (std::vector<std::size_t>{4, 6}));
  EXPECT_TRUE(accesible::direct_children(m.nodes, 7).empty());
}

TEST(AccesibleDeathTest, DirectChildrenOfAMissingNodeStop) {
  const Mounted m = mounted(V());
  // One node is mounted, so index 1 is already outside. The call runs in a child process, which
  // has to die with this text on standard error.
  EXPECT_DEATH(accesible::direct_children(m.nodes, 1), "fuera de la lista");
}

}  // namespace
}  // namespace vistral_compositor::test

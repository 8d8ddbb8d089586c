/*
 * Checks how mount turns a tree of views into a flat pre-order list of nodes plus a matching
 * layout tree. The layout id in each list entry ties the two together, and subtree_end marks where
 * a node's descendants stop. Leaves that need measuring are also entered in maps keyed by layout
 * id, for the layout pass to consult. The later tests follow attributes, closures and messages as
 * they move from the view into the node and then into a clone.
 */
#include "vistral_compositor/render/montaje.hpp"

#include <gtest/gtest.h>

#include "mensajes.hpp"

namespace vistral_compositor::test {
namespace {

using render::montaje::mount;

// A subtree_end is the index one past the node's last descendant, so a leaf at index i has i + 1.
std::vector<std::size_t> ends(const Mounted& m) {
  std::vector<std::size_t> out;
  for (const MountedNode& n : m.nodes)
    out.push_back(n.subtree_end);
  return out;
}

TEST(Mount, SingleLeaf) {
  LayoutTree tree = LayoutTree::make();
  const Mounted m = mount(tree, V().fill({1, 0, 0, 1}));
  ASSERT_EQ(m.nodes.size(), 1u);
  EXPECT_EQ(m.nodes[0].subtree_end, 1u);
  EXPECT_EQ(m.root, m.nodes[0].layout_node);
  EXPECT_TRUE(tree.engine().children(m.root).empty());
  EXPECT_EQ(m.nodes[0].fill, (Color{1, 0, 0, 1}));
}

TEST(Mount, PreOrderListWithSubtreeEnds) {
  LayoutTree tree = LayoutTree::make();
  // A(B(C), D), told apart by their tooltips.
  const Mounted m = mount(tree, V().tooltip("A").children(views(
                                    V().tooltip("B").child(V().tooltip("C")), V().tooltip("D"))));
  std::vector<std::string> order;
  for (const MountedNode& n : m.nodes)
    order.push_back(*n.raro().tooltip);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
  // A covers indices 0 to 3, B covers 1 and 2, C and D just themselves. Jumping from B to its end,
  // 3, lands on its sibling D.
  EXPECT_EQ(ends(m), (std::vector<std::size_t>{4, 3, 3, 4}));
  const auto kids = tree.engine().children(m.root);
  // The layout tree holds direct children, so A has B and D, at list indices 1 and 3, while C
  // belongs to B.
  EXPECT_EQ(std::vector<NodeId>(kids.begin(), kids.end()),
            (std::vector<NodeId>{m.nodes[1].layout_node, m.nodes[3].layout_node}));
}

TEST(Mount, AMemoViewIsALeafSlotWithoutItsChildren) {
  LayoutTree tree = LayoutTree::make();
  int built = 0;
  const Mounted m = mount(tree, V().children(views(V().memo(42, 1,
                                                            [&built] {
                                                              ++built;
                                                              return V();
                                                            })
                                                       .children(views(V(), V())),
                                                   V())));
  // Root, memo slot and sibling: the two children given to the memo view are left out.
  ASSERT_EQ(m.nodes.size(), 3u);
  EXPECT_EQ(m.nodes[1].memo_key, 42u);
  EXPECT_EQ(m.nodes[1].subtree_end, 2u);
  EXPECT_FALSE(m.nodes[1].raro().memo) << "the builder is dropped, only the key is kept";
  EXPECT_TRUE(tree.engine().children(m.nodes[1].layout_node).empty());
  // Mounting does not run the builder; the slot stays empty until a splice fills it.
  EXPECT_EQ(built, 0);
}

TEST(Mount, WhichLeavesEnterTheMeasuringMaps) {
  // The two flags say whether the root's id must be in text_measures and in intrinsic.
  struct Case {
    const char* what;
    V view;
    bool text_measure;
    bool intrinsic;
  };
  std::vector<Case> cases;
  cases.push_back({"a leaf text", V().text("hola", 12, {}), true, false});
  cases.push_back({"a text with children", V().text("hola", 12, {}).child(V()), false, false});
  cases.push_back({"a leaf text with runs",
                   [] {
                     V v = V().text("hola", 12, {});
                     // Runs are written straight into the view's data. A leaf text that has them
                     // stays out of the text map, unlike the same text without them.
                     data(v).text->runs = std::vector<TextRun>{{0, 2, {}}};
                     return v;
                   }(),
                   false, false});
  cases.push_back({"a leaf with text and an intrinsic size",
                   V().text("hola", 12, {}).intrinsic_size(40, 20), true, true});
  cases.push_back({"an image leaf", V().intrinsic_size(400, 200), false, true});
  cases.push_back(
      {"an inner node with an intrinsic size", V().intrinsic_size(4, 2).child(V()), false, false});
  cases.push_back({"a plain box", V(), false, false});
  // Not const, because the view is moved out of the case into mount.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutTree tree = LayoutTree::make();
    const Mounted m = mount(tree, std::move(c.view));
    EXPECT_EQ(m.text_measures.contains(m.root), c.text_measure);
    EXPECT_EQ(m.intrinsic.contains(m.root), c.intrinsic);
    // With the two checks above, the total shows that no other node, such as the child of an inner
    // case, entered either map.
    EXPECT_EQ(m.text_measures.size() + m.intrinsic.size(), int(c.text_measure) + int(c.intrinsic));
    EXPECT_FALSE(m.nodes[0].raro().intrinsic_size) << "the size lives in the map only";
  }
}

TEST(Mount, TextMeasureIsTheLeafsSpec) {
  LayoutTree tree = LayoutTree::make();
  // ellipsis(2) sets two fields, the line limit and the ellipsis flag, both checked below.
  V v = V().text_aligned("dos líneas", 13.f, {1, 0, 0, 1}, TextAlign::End).ellipsis(2);
  data(v).text->family = "Inter";
  data(v).text->letter_spacing = 0.5f;
  const Mounted m = mount(tree, std::move(v));
  // Compares pointers: the map shares the node's spec instead of holding a copy of it.
  EXPECT_EQ(m.text_measures.at(m.root), m.nodes[0].text);
  const TextSpec& t = *m.text_measures.at(m.root);
  EXPECT_EQ(t.text, "dos líneas");
  EXPECT_EQ(t.size, 13.f);
  EXPECT_EQ(t.align, TextAlign::End);
  EXPECT_EQ(t.max_lines, 2u);
  EXPECT_TRUE(t.ellipsis);
  EXPECT_EQ(t.family, "Inter");
  EXPECT_EQ(t.letter_spacing, 0.5f);
}

TEST(Mount, AttributesMoveIntoTheNode) {
  LayoutTree tree = LayoutTree::make();
  auto carga = CargaArrastre{"dos notas", 2, std::nullopt};
  const Mounted m = mount(tree, VN().on_click(nota(1))
                                    .cursor(CursorKind::Pointer)
                                    .carga_arrastre(carga)
                                    .layout_builder([](Constraints) { return VN(); })
                                    .child(VN().alpha(0.5f).role(SemanticRole::Button)));
  const MountedNode& root = m.nodes[0];
  EXPECT_EQ(root.raro().cursor, CursorKind::Pointer);
  EXPECT_TRUE(root.has_layout_builder);
  // The flag outlives the closure, so a node can still be recognised as having had a layout
  // builder.
  EXPECT_FALSE(root.raro().layout_builder) << "only the flag is kept";
  EXPECT_EQ(root.raro().carga_arrastre->label, "dos notas");
  // A fired ready message is a copy; the stored one stays for the next time.
  std::optional<Nota> fired = root.on_click.copy<Nota>();
  EXPECT_EQ(fired, nota(1));
  // Emptying the copy's vector must leave the stored message whole, which shows that the copy is
  // deep.
  fired->datos.clear();
  EXPECT_EQ(*root.on_click.get<Nota>(), nota(1));

  const MountedNode& child = m.nodes[1];
  // Alpha and semantics sit in the node itself, so setting them creates no rare record.
  EXPECT_EQ(child.rare, nullptr);
  EXPECT_FALSE(child.raro().cursor) << "no rare record: the defaults";
  EXPECT_EQ(child.raro().image_fit, ImageFit::Default);
  // Unlike the cursor and image fit, these values are read without going through raro().
  EXPECT_EQ(child.alpha, 0.5f);
  EXPECT_EQ(child.semantics->role, SemanticRole::Button);
}

TEST(Mount, CloneSharesClosuresAndCopiesMessages) {
  LayoutTree tree = LayoutTree::make();
  const Mounted m = mount(
      tree,
      VN().text("t", 10, {}).on_right_click(nota(3)).on_click_at([](float, float, float, float) {
        return std::optional<Nota>();
      }));
  const MountedNode copy = m.nodes[0].clone();
  // The closure is shared, so the clone and its source refer to the same one.
  EXPECT_TRUE(copy.raro().on_click_at.same_as(m.nodes[0].raro().on_click_at));
  // The message is duplicated: the addresses differ here while the contents match below. Each node
  // can then destroy its own without touching the other's.
  EXPECT_NE(copy.raro().on_right_click.get<Nota>(), m.nodes[0].raro().on_right_click.get<Nota>());
  EXPECT_EQ(*copy.raro().on_right_click.get<Nota>(), nota(3));
  EXPECT_EQ(copy.text->text, "t");
}

}  // namespace
}  // namespace vistral_compositor::test

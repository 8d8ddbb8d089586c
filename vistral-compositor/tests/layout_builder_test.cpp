/*
 * Checks how views whose content depends on their laid out size are expanded. `resolve` gets a
 * function that makes the view, because with a builder present it calls it twice: the first tree
 * yields the sizes, the second receives the builders' results. Sizes and builders are matched by
 * their position in pre-order, so several tests change or nest builders to see that the matching
 * holds. The last test checks the collected sizes on their own.
 */
#include "vistral_compositor/layout_builder.hpp"

#include <gtest/gtest.h>

#include "mensajes.hpp"
#include "support/text_engine.hpp"

namespace vistral_compositor::test {
namespace {

using layout_builder::resolve;

// A builder view of a fixed size that records the constraints it is called with.
V builder(float w, float h, std::vector<Constraints>* seen, std::string tag = "hecho") {
  // `seen` is copied as a pointer, so the builders of both passes log to the same vector, which
  // must outlive them. A single entry after a run therefore shows that only one pass called the
  // builder.
  return V().size(px(w, h)).layout_builder([seen, tag](Constraints c) {
    seen->push_back(c);
    // The tag ends up as a tooltip, by which a test can recognise the builder's result in the
    // final tree.
    return V().tooltip(tag);
  });
}

class LayoutBuilders : public ::testing::Test {
 protected:
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  int view_calls = 0;

  template <class F>
  V run(F view_fn) {
    return resolve<Ev>(
        [&] {
          // Counted before `view_fn` runs, so the function itself reads 1 in the first pass and 2
          // in the second.
          ++view_calls;
          return view_fn();
        },
        {600, 400}, engine);
  }
};

TEST_F(LayoutBuilders, WithoutBuilderTheViewIsUsedOnce) {
  const V v = run([] { return V().tooltip("raíz").child(V()); });
  EXPECT_EQ(view_calls, 1);
  EXPECT_EQ(*data(v).rare->tooltip, "raíz");
  EXPECT_EQ(data(v).children.size(), 1u);
}

TEST_F(LayoutBuilders, ABuilderGetsItsSizeAndReplacesItsChildren) {
  std::vector<Constraints> seen;
  // The two children given here must give way to the single view the builder returns.
  const V v = run([&] { return V().child(builder(300, 40, &seen).children(views(V(), V()))); });
  EXPECT_EQ(view_calls, 2);
  EXPECT_EQ(seen, (std::vector<Constraints>{{300, 40}}));
  const ViewData& b = data(data(v).children[0]);
  ASSERT_EQ(b.children.size(), 1u);
  EXPECT_EQ(*data(b.children[0]).rare->tooltip, "hecho");
  EXPECT_FALSE(b.rare->layout_builder) << "the builder was taken out";
  EXPECT_FALSE(layout_builder::has_layout_builder(core(v)));
}

TEST_F(LayoutBuilders, SurplusBuildersGetZero) {
  std::vector<Constraints> seen;
  const V v = run([&] {
    std::vector<V> kids;
    kids.push_back(builder(100, 10, &seen));
    // Added only in the second pass, so the first pass measured one builder and there is no size
    // for this one. It is still called, with 0 × 0.
    if (view_calls == 2) kids.push_back(builder(200, 20, &seen));
    return V().children(std::move(kids));
  });
  EXPECT_EQ(seen, (std::vector<Constraints>{{100, 10}, {0, 0}}));
}

TEST_F(LayoutBuilders, ABuilderInABuildersResultIsNotExpanded) {
  std::vector<Constraints> seen;
  std::vector<Constraints> inner;
  V v = run([&] {
    return V().child(V().size(px(300, 40)).layout_builder([&](Constraints c) {
      seen.push_back(c);
      // Returned by a builder, this one appears only after the sizes were taken. It must stay
      // unexpanded, so `inner` remains empty.
      return builder(50, 5, &inner);
    }));
  });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(inner.empty());
  LayoutTree tree = LayoutTree::make();
  const Mounted m = render::montaje::mount(tree, std::move(v));
  ASSERT_EQ(m.nodes.size(), 3u);
  EXPECT_TRUE(m.nodes[2].has_layout_builder);
  // Equal to its own index plus one, so its subtree holds nothing but itself.
  EXPECT_EQ(m.nodes[2].subtree_end, 3u) << "it shows no content";
}

TEST_F(LayoutBuilders, ABuilderAmongABuilderViewsChildrenDoesNotShiftThePairing) {
  std::vector<Constraints> outer;
  std::vector<Constraints> nested;
  std::vector<Constraints> later;
  run([&] {
    // In pre-order the sizes are 100 × 10, 50 × 5 and 200 × 20. If the nested builder were counted
    // on one side of the matching only, `later` could receive 50 × 5.
    return V().children(
        views(builder(100, 10, &outer).child(builder(50, 5, &nested)), builder(200, 20, &later)));
  });
  EXPECT_EQ(outer, (std::vector<Constraints>{{100, 10}}));
  EXPECT_TRUE(nested.empty()) << "dropped with its builder view's children";
  EXPECT_EQ(later, (std::vector<Constraints>{{200, 20}}));
}

TEST(CollectBuilderConstraints, InPreOrderWithZerosWithoutARect) {
  LayoutTree tree = LayoutTree::make();
  std::vector<Constraints> unused;
  const Mounted m = render::montaje::mount(
      tree, V().children(views(builder(10, 20, &unused), V().child(builder(30, 40, &unused)))));
  ComputedLayout layout = *tree.compute(m.root, 500, 500);
  // The root and the plain wrapper add no entries; only nodes with a builder do.
  EXPECT_EQ(layout_builder::collect_builder_constraints(m.nodes, layout),
            (std::vector<Constraints>{{10, 20}, {30, 40}}));
  // Once the rectangles are gone each builder still gets an entry, as zeros. Leaving entries out
  // would shift the sizes of the builders after them.
  layout.limpiar();
  EXPECT_EQ(layout_builder::collect_builder_constraints(m.nodes, layout),
            (std::vector<Constraints>{{0, 0}, {0, 0}}));
}

}  // namespace
}  // namespace vistral_compositor::test

/*
 * Checks that a memoised subtree is built once, kept in a registry between frames and spliced into
 * the mounted list behind its slot. MemoFrames runs one frame: the builders are taken out of the
 * view, the view is mounted and laid out, then the splice adds nodes and rectangles to both
 * results. The registry outlives the frames of a test, so a second call to frame() can reuse
 * entries. The tests read the outcome from builder call counts, list indices, subtree ends and
 * rectangles.
 */
#include "vistral_compositor/render/memo.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "mensajes.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/medicion.hpp"

namespace vistral_compositor::test {
namespace {

namespace lay = plat::layout;

using render::memo::MemoRegistry;
using render::memo::TakenMemo;

// Spliced nodes get layout ids counted down from the largest NodeId: the first is kTop, the fourth
// kTop - 3.
constexpr NodeId kTop = std::numeric_limits<NodeId>::max();

// The runtime's order: builders taken, the frame mounted and laid out, memos spliced.
struct MemoFrames {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  MemoRegistry registry;
  LayoutTree tree = LayoutTree::make();
  Mounted mounted;
  ComputedLayout layout;

  void frame(VN view, bool rounding = true) {
    std::vector<TakenMemo> taken;
    // Must come before mount, which consumes the view and drops its builders.
    render::memo::take_memo_builders(core(view), taken);
    tree.clear();
    tree.engine().set_rounding(rounding);
    mounted = render::montaje::mount(tree, std::move(view));
    auto out = render::medicion::compute_layout(tree, mounted, 400, 300, engine);
    // On failure this returns from frame() alone; the calling test goes on.
    ASSERT_TRUE(out);
    layout = std::move(*out);
    // With nothing taken the splice is skipped, so such a frame leaves the registry as it was.
    if (!taken.empty()) render::memo::splice_memos(mounted.nodes, layout, taken, registry, engine);
  }
  // Looks the rectangle up by layout id, so it serves spliced nodes as well as those of the tree.
  // The id must have a rectangle, since the result is dereferenced unchecked.
  Rect rect(std::size_t i) const { return *layout.get(mounted.nodes[i].layout_node); }
  std::vector<std::size_t> ends() const {
    std::vector<std::size_t> out;
    for (const MountedNode& n : mounted.nodes)
      out.push_back(n.subtree_end);
    return out;
  }
};

// A memo view at (10, 20) of 100 × 50 whose subtree is a column of a padded box holding a
// clickable 30 × 10 box, and a 400 × 200 image.
VN slot(std::uint64_t key, std::uint64_t hash, int* calls, float width = 100) {
  // The builder keeps the raw calls pointer, so the counter must outlive the frame that runs it.
  return VN()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(20), .left = lay::px(10)})
      .size({lay::LengthOrAuto::length(width), lay::LengthOrAuto::length(50)})
      .memo(key, hash, [calls] {
        ++*calls;
        return VN()
            .flex_direction(lay::FlexDirection::Column)
            .align_items(lay::AlignItems::Start)
            .children(views(
                VN().padding({.left = lay::px(5)}).child(VN().size(px(30, 10)).on_click(nota(1))),
                VN().intrinsic_size(400, 200)));
      });
}

TEST(Memo, FirstFrameSplicesTheBuiltSubtreeAfterTheSlot) {
  MemoFrames f;
  int calls = 0;
  f.frame(VN().children(views(slot(1, 1, &calls), VN())));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f.registry.entries.size(), 1u);
  // root, slot, column, padded box, click box, image, sibling.
  ASSERT_EQ(f.mounted.nodes.size(), 7u);
  // Before the splice the ends are 3, 2, 3 for root, slot and sibling. Four nodes go in after the
  // slot, so each of these grows by 4, to 7, 6 and 7.
  EXPECT_EQ(f.ends(), (std::vector<std::size_t>{7, 6, 6, 5, 5, 6, 7}));
  EXPECT_EQ(f.mounted.nodes[2].layout_node, kTop);
  EXPECT_EQ(f.mounted.nodes[5].layout_node, kTop - 3);
  // The built view's corner sits at the slot's corner.
  EXPECT_EQ(f.rect(1), (Rect{10, 20, 100, 50}));
  EXPECT_EQ(f.rect(2), (Rect{10, 20, 100, 50}));
  // The left padding of 5 moves the box from x 10 to 15. Its height of 10 puts the image at y 30,
  // where 400 × 200 scaled to a width of 100 is 50 tall.
  EXPECT_EQ(f.rect(4), (Rect{15, 20, 30, 10}));
  // Memo subtrees consult intrinsic sizes too: the image fits the slot's width.
  EXPECT_EQ(f.rect(5), (Rect{10, 30, 100, 50}));
}

TEST(Memo, AnUnchangedMemoIsReusedWithoutCallingItsBuilder) {
  MemoFrames f;
  int calls = 0;
  f.frame(VN().child(slot(1, 1, &calls)));
  std::vector<Rect> first;
  for (std::size_t i = 0; i < f.mounted.nodes.size(); ++i)
    first.push_back(f.rect(i));
  f.frame(VN().child(slot(1, 1, &calls)));
  EXPECT_EQ(calls, 1);
  std::vector<Rect> second;
  for (std::size_t i = 0; i < f.mounted.nodes.size(); ++i)
    second.push_back(f.rect(i));
  EXPECT_EQ(first, second);
  // Each frame holds its own copy of the messages, apart from the entry's.
  const Nota* now = f.mounted.nodes[4].on_click.get<Nota>();
  EXPECT_NE(now, f.registry.entries.at(1).nodes[3].on_click.get<Nota>());
  EXPECT_EQ(*now, nota(1));
}

TEST(Memo, RebuildsOnANewHashOrAResize) {
  // The calls field totals both frames: 1 means the second frame reused the entry, 2 that it built
  // again.
  struct Case {
    const char* what;
    std::uint64_t hash;
    float width;
    int calls;
  };
  const Case cases[] = {
      {"same hash and size", 1, 100, 1},
      {"new hash", 2, 100, 2},
      {"half a pixel wider", 1, 100.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoFrames f;
    int calls = 0;
    // Rounding is off in both frames, or the width of 100.5 would be snapped to a whole pixel.
    f.frame(VN().child(slot(1, 1, &calls)), false);
    f.frame(VN().child(slot(1, c.hash, &calls, c.width)), false);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(f.rect(1).w, c.width);
  }
}

TEST(Memo, EntriesAreDroppedOrKept) {
  MemoFrames f;
  int calls = 0;
  f.frame(VN().children(views(slot(1, 1, &calls), slot(2, 1, &calls))));
  EXPECT_EQ(f.registry.entries.size(), 2u);

  // Key 2 is taken but has no slot in the list: nothing spliced, its builder not called, its
  // entry kept. Key 1 is not taken at all: dropped.
  VN orphan = slot(2, 1, &calls);
  // The steps of frame() are written out here because the builders come from one view and the
  // mounted list from another.
  std::vector<TakenMemo> taken;
  render::memo::take_memo_builders(core(orphan), taken);
  f.tree.clear();
  f.mounted = render::montaje::mount(f.tree, VN().child(VN()));
  f.layout = *render::medicion::compute_layout(f.tree, f.mounted, 400, 300, f.engine);
  render::memo::splice_memos(f.mounted.nodes, f.layout, taken, f.registry, f.engine);
  // Both calls date from the first frame.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(f.mounted.nodes.size(), 2u);
  EXPECT_FALSE(f.registry.entries.contains(1));
  EXPECT_TRUE(f.registry.entries.contains(2));
}

TEST(Memo, TwoMemosShiftTheSecondAndContinueTheSyntheticIds) {
  MemoFrames f;
  int calls = 0;
  f.frame(VN().children(views(slot(1, 1, &calls), VN(), slot(2, 1, &calls))));
  // root, slot 1 + 4, plain, slot 2 + 4.
  ASSERT_EQ(f.mounted.nodes.size(), 12u);
  EXPECT_EQ(f.mounted.nodes[7].memo_key, 2u);
  // The second subtree repeats the first one's ends shifted by 6, the distance between the slots
  // at 1 and 7.
  EXPECT_EQ(f.ends(), (std::vector<std::size_t>{12, 6, 6, 5, 5, 6, 7, 12, 12, 11, 11, 12}));
  // The first memo used kTop to kTop - 3, so the count goes on from there and ids stay distinct
  // within the frame.
  EXPECT_EQ(f.mounted.nodes[8].layout_node, kTop - 4);
  EXPECT_EQ(f.mounted.nodes[11].layout_node, kTop - 7);
  EXPECT_EQ(f.rect(8), f.rect(2)) << "both slots sit at the same place";
}

TEST(Memo, AMemoInsideAMemoStaysAnEmptySlot) {
  MemoFrames f;
  int inner_calls = 0;
  f.frame(VN().child(VN().size(px(50, 50)).memo(1, 1, [&inner_calls] {
    return VN().child(slot(2, 1, &inner_calls).child(VN()));
  })));
  // Builders are taken before the outer one runs, so the memo inside its result is not among them.
  EXPECT_EQ(inner_calls, 0);
  // root, outer slot, built view, nested slot (a leaf).
  ASSERT_EQ(f.mounted.nodes.size(), 4u);
  EXPECT_EQ(f.mounted.nodes[3].memo_key, 2u);
  EXPECT_EQ(f.mounted.nodes[3].subtree_end, 4u);
}

TEST(Memo, TakingBuildersTwiceTakesEachOnce) {
  int calls = 0;
  VN view = VN().children(views(slot(1, 1, &calls), VN().child(slot(2, 5, &calls))));
  std::vector<TakenMemo> taken;
  render::memo::take_memo_builders(core(view), taken);
  // The first call moved the builders out, so the second finds nothing to add.
  render::memo::take_memo_builders(core(view), taken);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].key, 2u);
  EXPECT_EQ(taken[1].hash, 5u);
  EXPECT_EQ(taken[1].slot_style.size.width, lay::LengthOrAuto::length(100));
  EXPECT_EQ(data(data(view).children[0]).rare->memo->key, 1u) << "the memo keeps its key";
}

}  // namespace
}  // namespace vistral_compositor::test

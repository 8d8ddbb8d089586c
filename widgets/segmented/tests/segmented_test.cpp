// The segmented control laid out through the view probe.
#include "segmented/segmented.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace segmented::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::ViewProbe;

// The equality operator lets a clicked message be compared whole, text and index together.
struct Msg {
  std::string what;
  std::uint64_t index = 0;
  bool operator==(const Msg&) const = default;
};

// The five colours all differ, so a palette field used in the wrong place fails a comparison.
const SegmentedPalette kPal{.track = {0.1f, 0.1f, 0.1f, 1.f},
                            .selected = {0.3f, 0.4f, 0.8f, 1.f},
                            .selected_text = {1.f, 1.f, 1.f, 1.f},
                            .text = {0.7f, 0.7f, 0.7f, 1.f},
                            .hover = {0.2f, 0.2f, 0.2f, 1.f}};

const std::vector<std::string> kThree{"Do", "Re", "Mi"};

TEST(SegmentedView, ThreeSegmentsShare300PxAndKeepTheirMessages) {
  // Records the indices passed to the callback, which shows both how often it ran and in what
  // order.
  std::vector<std::uint64_t> asked;
  ViewProbe p(segmented_view<Msg>(
                  kThree, 1,
                  [&](std::uint64_t i) {
                    asked.push_back(i);
                    return Msg{"tono", i};
                  },
                  kPal),
              300.f, 100.f);
  // Called once per option while building, in order.
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{0, 1, 2}));
  // The track is node 0 and the segments follow as 1 to 3, so node i belongs to option i - 1.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p.rect(0).h, 28.f);
  EXPECT_EQ(p.node(0).fill, kPal.track);
  // Only the segments carry a role and a label; the track has neither.
  EXPECT_FALSE(p.node(0).semantics);
  for (std::size_t i = 1; i <= 3; ++i) {
    // (300 − 2 × 2 − 2 × 2) / 3 = 97.33, snapped to whole pixels by the layout.
    EXPECT_NEAR(p.rect(i).w, 292.f / 3.f, 0.7f) << i;
    // The track's 28 px less 2 px of padding at the top and bottom.
    EXPECT_EQ(p.rect(i).h, 24.f);
    EXPECT_EQ(p.click<Msg>(i), (Msg{"tono", i - 1}));
    EXPECT_EQ(p.node(i).text->text, kThree[i - 1]);
    EXPECT_EQ(p.node(i).semantics->role, vc::SemanticRole::Tab);
    // Option 1 is selected, which is node 2.
    EXPECT_EQ(p.node(i).semantics->pressed, i == 2);
  }
  // The padding insets the row by 2 px on both sides, so it runs from 2 to 300 - 2 = 298.
  EXPECT_EQ(p.rect(1).x, 2.f);
  EXPECT_NEAR(p.rect(3).x + p.rect(3).w, 298.f, 0.5f);
  // The selected segment is filled and glossed; the others only hover.
  EXPECT_EQ(p.node(2).fill, kPal.selected);
  EXPECT_EQ(p.node(2).text->color, kPal.selected_text);
  EXPECT_TRUE(p.node(2).paint_with);
  // Hover and selected fill exclude each other: node 2 has only the fill, node 1 only the hover.
  EXPECT_FALSE(p.node(2).hover_fill);
  EXPECT_FALSE(p.node(1).fill);
  EXPECT_EQ(p.node(1).hover_fill, kPal.hover);
  EXPECT_EQ(p.node(1).text->color, kPal.text);
}

TEST(SegmentedView, SelectedPastTheEndSelectsNothing) {
  // 3 is the first index past the end and ~0 the largest a std::uint64_t holds. Neither equals an
  // option's index, so all three segments must take the unselected look.
  for (const std::uint64_t selected : {3ull, 99ull, ~0ull}) {
    ViewProbe p(segmented_view<Msg>(kThree, selected, [](std::uint64_t i) { return Msg{"x", i}; },
                                    kPal),
                300.f, 100.f);
    for (std::size_t i = 1; i <= 3; ++i) {
      EXPECT_FALSE(p.node(i).fill);
      EXPECT_EQ(p.node(i).hover_fill, kPal.hover);
      EXPECT_EQ(p.node(i).text->color, kPal.text);
      EXPECT_EQ(p.node(i).semantics->pressed, false);
    }
  }
}

TEST(SegmentedView, NoOptionsGiveABareTrackAndNoCallback) {
  // With an empty list the building loop has no rounds, so the count must stay 0 and the track is
  // the only node. It keeps its height, which is fixed and does not depend on the segments.
  int calls = 0;
  ViewProbe p(segmented_view<Msg>({}, 0,
                                  [&](std::uint64_t i) {
                                    ++calls;
                                    return Msg{"x", i};
                                  },
                                  kPal),
              300.f, 100.f);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p.rect(0).h, 28.f);
  EXPECT_EQ(p.node(0).fill, kPal.track);
}

TEST(SegmentView, StandsAlone) {
  // Without a track around it the segment is the root, so the label, click and style are all
  // looked up at node 0.
  ViewProbe p(segment_view<Msg>("Solo", true, Msg{"solo"}, kPal), 120.f, 30.f);
  EXPECT_EQ(p.find_label("Solo"), 0u);
  // The message is built without an index, so the comparison also expects the default of 0.
  EXPECT_EQ(p.click<Msg>(0), Msg{"solo"});
  EXPECT_EQ(p.node(0).radius, 2.0);
  EXPECT_EQ(p.node(0).text->size, 11.5f);
}

}  // namespace
}  // namespace segmented::test

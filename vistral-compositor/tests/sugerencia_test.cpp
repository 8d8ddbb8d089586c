/*
 * Feeds a detector the same small scene frame after frame and checks when it suggests a still
 * subtree as a repaint boundary. Panel describes the scene, and observe rebuilds it for each
 * frame, applies an optional change and hover, and notes the frames that brought suggestions. The
 * detector lives for one whole observe call, since streaks build up across frames. The last test
 * checks the text line that describes a suggestion.
 */
#include "vistral_compositor/sugerencia.hpp"

#include <gtest/gtest.h>

#include "escena.hpp"

namespace vistral_compositor::test {
namespace {

using sugerencia::DetectorBoundaries;
using sugerencia::SugerenciaBoundary;

// A panel of `leaves` leaves after an optional group of `group` nodes, the root unless it is
// wrapped; the first leaf says "Mezclador".
struct Panel {
  // Counts the group node itself, so 20 means the group and 19 leaves. The panel subtree has 1 +
  // group + leaves nodes: 40 by default, and also 40 with group 20 and leaves 19.
  int group = 0;
  int leaves = 39;
  std::function<void(MountedNode&)> panel_set;
  std::function<void(MountedNode&)> group_set;
  bool wrapped = false;
  std::optional<float> wrapper_alpha;

  // Nodes are added parent first, so the panel is node 0, or node 1 when wrapped. With a group of
  // 20, the group takes 1 to 20 and the panel's own leaves start at 21. Each open needs its close,
  // in reverse order.
  Arbol build() const {
    Arbol a;
    if (wrapped) a.open(Rect{0, 0, 400, 300}, [&](MountedNode& n) { n.alpha = wrapper_alpha; });
    a.open(Rect{10, 20, 300, 200}, panel_set);
    if (group > 0) {
      a.open(Rect{10, 20, 300, 100}, group_set);
      for (int i = 1; i < group; ++i)
        a.leaf(Rect{10, 20, 10, 10}, [](MountedNode& n) { n.fill = kGreen; });
      a.close();
    }
    for (int i = 0; i < leaves; ++i)
      a.leaf(Rect{10.f + static_cast<float>(i), 130, 10, 10}, [i](MountedNode& n) {
        n.fill = kBlue;
        // Only this leaf has text, so it is where the label of a suggestion comes from.
        if (i == 0) {
          auto t = std::make_shared<TextSpec>();
          t->text = "Mezclador";
          n.text = t;
        }
      });
    a.close();
    if (wrapped) a.close();
    return a;
  }
};

// Frame numbers (from 1) at which something was suggested, and what the last suggestion was.
struct Observed {
  std::vector<int> frames;
  std::vector<SugerenciaBoundary> last;
};

// hover gives the hovered node's index for a frame, and change edits the tree after it is built
// and before the detector sees it. Either may be left empty. Frame numbers start at 1.
Observed observe(const Panel& p, int frames,
                 std::function<std::optional<std::size_t>(int)> hover = {},
                 std::function<void(Arbol&, int)> change = {}) {
  DetectorBoundaries detector;
  Observed out;
  for (int f = 1; f <= frames; ++f) {
    Arbol a = p.build();
    if (change) change(a, f);
    auto s = detector.observar(a.nodes, a.layout, hover ? hover(f) : std::nullopt, std::nullopt);
    if (!s.empty()) {
      out.frames.push_back(f);
      // Frames without a suggestion leave last as it was, so it may be older than the final frame.
      out.last = std::move(s);
    }
  }
  return out;
}

// Both ends are included; the list is empty if last is below first.
std::vector<int> from_to(int first, int last) {
  std::vector<int> v;
  for (int f = first; f <= last; ++f)
    v.push_back(f);
  return v;
}

TEST(Sugerencias, AStaticPanelIsSuggestedFromItsThirtiethFrame) {
  const Observed o = observe(Panel{.group = 20, .leaves = 19}, 35);
  // The suggestion is repeated in each frame from the 30th on, not made just once.
  EXPECT_EQ(o.frames, from_to(30, 35));
  ASSERT_EQ(o.last.size(), 1u) << "its static group is not suggested while it is";
  const SugerenciaBoundary& s = o.last[0];
  EXPECT_EQ(s.index, 0u);
  EXPECT_EQ(s.node_count, 40u);
  // The streak counts from the first frame, so after 35 still frames it is 35.
  EXPECT_EQ(s.frames, 35u);
  EXPECT_EQ(s.label, "Mezclador");
  EXPECT_EQ(s.rect, (Rect{10, 20, 300, 200}));
}

TEST(Sugerencias, WhatIsNeverSuggestedOrStartsAgain) {
  struct Case {
    const char* what;
    Panel panel;
    std::function<std::optional<std::size_t>(int)> hover;
    std::function<void(Arbol&, int)> change;
    std::vector<int> suggested;
  };
  // Only frame numbers are compared, not which node was suggested. The panel counts as a node, so
  // 14 leaves make 15 nodes and 15 make 16. A hover in frame 5 lets the streak start at frame 6,
  // and its 30th frame is 35. Hovering node 0 of a wrapped scene touches the wrapper, not the
  // panel; node 30 is a leaf of the panel outside the group.
  const Case cases[] = {
      {"15 nodes", Panel{.leaves = 14}, {}, {}, {}},
      {"16 nodes, the smallest worth it", Panel{.leaves = 15}, {}, {}, from_to(30, 40)},
      {"hovered in frame 5: the streak restarts",
       Panel{},
       [](int f) { return f == 5 ? std::optional<std::size_t>(7) : std::nullopt; },
       {},
       from_to(35, 40)},
      {"a fill that changes every frame",
       Panel{},
       {},
       [](Arbol& a, int f) {
         // The red value grows by 0.01 per frame, so no two frames in a row have equal fills.
         a.nodes[3].fill = Color{static_cast<float>(f) / 100.f, 0, 0, 1};
       },
       {}},
      {"a repaint boundary",
       Panel{.group = 20,
             .leaves = 19,
             .panel_set = [](MountedNode& n) { n.raro_mut().repaint_boundary = 1; }},
       {},
       {},
       {}},
      {"under an effect (the wrapper hovered)",
       Panel{.wrapped = true, .wrapper_alpha = 0.5f},
       [](int) { return std::optional<std::size_t>(0); },
       {},
       {}},
      {"under a plain wrapper (hovered)",
       Panel{.wrapped = true},
       [](int) { return std::optional<std::size_t>(0); },
       {},
       from_to(30, 40)},
      {"a group while the panel is hovered",
       Panel{.group = 20, .leaves = 19},
       [](int) { return std::optional<std::size_t>(30); },
       {},
       from_to(30, 40)},
      {"a boundary group while the panel is hovered",
       Panel{.group = 20,
             .leaves = 19,
             .group_set = [](MountedNode& n) { n.raro_mut().repaint_boundary = 2; }},
       [](int) { return std::optional<std::size_t>(30); },
       {},
       {}},
      {"holding a live node",
       Panel{},
       {},
       [](Arbol& a, int) { a.nodes[4].raro_mut().ripple = RippleSpec{}; },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 40 frames, a streak unbroken from the start is suggested in frames 30 to 40.
    EXPECT_EQ(observe(c.panel, 40, c.hover, c.change).frames, c.suggested);
  }
}

TEST(Sugerencias, Describir) {
  struct Case {
    std::optional<std::string> label;
    const char* line;
  };
  // The position is rounded to whole numbers: 10.4 gives 10 and 20.6 gives 21. Without a label the
  // quotes go too. The long label keeps its first 28 characters, counting "ó" as one, and ends
  // without a trailing space.
  const Case cases[] = {
      {"Mezclador", "  nodo 3 · 40 nodos · (10,21 300×200) · 30 cuadros quieto «Mezclador»"},
      {std::nullopt, "  nodo 3 · 40 nodos · (10,21 300×200) · 30 cuadros quieto"},
      {"Sección de cuerdas y metales del final",
       "  nodo 3 · 40 nodos · (10,21 300×200) · 30 cuadros quieto «Sección de cuerdas y metales»"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sugerencia::describir({.label = c.label,
                                     .index = 3,
                                     .node_count = 40,
                                     .rect = {10.4f, 20.6f, 300, 200},
                                     .frames = 30}),
              c.line);
}

}  // namespace
}  // namespace vistral_compositor::test

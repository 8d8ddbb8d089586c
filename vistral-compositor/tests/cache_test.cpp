/*
 * Paints small node lists through a RepaintCache and checks that the pixels match the same list
 * painted without it. A test builds an Arbol, sends it through cached() one or more times,
 * rasterizes the scene and compares it with direct(), then reads the counters or the kept entries.
 * The fixture's cache lives for a whole test, so the order of frames matters: an earlier frame
 * records what a later one may append. Table tests therefore reset the cache before each row. The
 * last test does the opposite and drives 120 random frames through one cache.
 */
#include "vistral_compositor/render/cache.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "escena.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

constexpr std::uint64_t kPanel = 7;
using Counts = std::pair<std::uint64_t, std::uint64_t>;  // hits, misses

// Makes a new TextSpec on each call, so two builds of the same screen hold equal text behind
// different pointers. A hit between two such builds therefore shows that the contents are
// compared, not the address.
std::shared_ptr<TextSpec> label(std::string s) {
  auto t = std::make_shared<TextSpec>();
  t->text = std::move(s);
  t->size = 12.f;
  t->color = kInk;
  t->align = TextAlign::Start;
  return t;
}

// A window with one boundary panel at (20 + dx, 20) holding a swatch and a label.
struct PanelScreen {
  std::function<void(MountedNode& panel, MountedNode& swatch, MountedNode& text)> change;
  float dx = 0.f;
  bool clipped_window = false;

  // Node order is fixed: 0 the window, 1 the panel, 2 the swatch, 3 the label. Tests that hover
  // index 2 rely on it. dx is added to the panel and to both its children, so a move leaves their
  // places relative to each other as they were.
  Arbol build() const {
    Arbol a;
    a.open(Rect{0, 0, 200, 100}, [&](MountedNode& n) {
      n.fill = Color{0.9f, 0.9f, 0.9f, 1.f};
      n.clip = clipped_window;
    });
    a.open(Rect{20 + dx, 20, 120, 60}, [](MountedNode& n) {
      n.fill = kBlue;
      n.radius = 6;
      n.raro_mut().repaint_boundary = kPanel;
    });
    a.leaf(Rect{30 + dx, 30, 20, 20}, [](MountedNode& n) { n.fill = kRed; });
    a.leaf(Rect{60 + dx, 30, 70, 20}, [](MountedNode& n) { n.text = label("Pista"); });
    a.close();
    a.close();
    // Runs after the last close(), when no more nodes are pushed and references into the vector
    // stay valid. It can change attributes, but the rectangles and subtree ends are already set.
    if (change) change(a.nodes[1], a.nodes[2], a.nodes[3]);
    return a;
  }
};

// Passes when no channel differs by more than 1, and reports just the first pixel that does. The
// ASSERT lines leave this helper but not the calling test, which goes on to its next check.
void expect_alike(const plat::vector::Pixmap& a, const plat::vector::Pixmap& b,
                  const std::string& what) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.data.size(), b.data.size());
  for (std::size_t i = 0; i < a.data.size(); ++i)
    if (std::abs(int{a.data[i]} - int{b.data[i]}) > 1) {
      // Four bytes to a pixel, rows from the top: in a 200 wide image i = 32181 gives px = 8045,
      // which is pixel (45, 40), channel 1.
      const std::size_t px = i / 4;
      ADD_FAILURE() << what << ": pixel (" << px % a.width << ", " << px / a.width << ") channel "
                    << i % 4 << ": " << int{a.data[i]} << " vs " << int{b.data[i]};
      return;
    }
}

class RepaintCacheTest : public ::testing::Test {
 protected:
  // Starts from an empty scene, so on a hit whatever shows up in it was put there from the cache.
  // hovered is an index into the node list.
  plat::vector::Scene cached(const Arbol& a, std::optional<std::size_t> hovered = {}) {
    plat::vector::Scene scene;
    render::cache::paint_cached(scene, a.frame(hovered), engine, cache);
    return scene;
  }
  // The reference picture: paints the full index range with the same engine and leaves the cache
  // and its counters alone.
  plat::vector::Scene direct(const Arbol& a, std::optional<std::size_t> hovered = {}) {
    plat::vector::Scene scene;
    render::rango::paint_range(scene, a.frame(hovered), engine, 0, a.nodes.size());
    return scene;
  }
  Counts counts() const { return {cache.hits, cache.misses}; }

  vistral_text::TypesetterProsa engine = vistral_test::engine();
  render::cache::RepaintCache cache;
};

TEST_F(RepaintCacheTest, AnUnchangedBoundaryIsRecordedOnceThenAppended) {
  const Arbol a = PanelScreen{}.build();
  const auto first = rasterize(cached(a), 200, 100);
  EXPECT_EQ(counts(), (Counts{0, 1}));
  const auto second = rasterize(cached(a), 200, 100);
  EXPECT_EQ(counts(), (Counts{1, 1}));
  EXPECT_EQ(cache.entries.size(), 1u);
  expect_alike(first, second, "second frame");
  expect_alike(first, rasterize(direct(a), 200, 100), "painted directly");
}

TEST_F(RepaintCacheTest, AMovedBoundaryIsAHitDrawnAtItsNewPlace) {
  cached(PanelScreen{}.build());
  const Arbol moved = PanelScreen{.dx = 10}.build();
  const auto pixels = rasterize(cached(moved), 200, 100);
  EXPECT_EQ(counts(), (Counts{1, 1}));
  expect_alike(pixels, rasterize(direct(moved), 200, 100), "moved");
  // The red swatch now starts at x = 40.
  EXPECT_EQ(pixels.pixel(45, 40)[0], 255);
  // This is the pixel that tells the two places apart. At x = 35 the old swatch (30 to 50) was
  // red, while the moved one (40 to 60) leaves the blue panel showing; x = 45 is red in both.
  EXPECT_EQ(pixels.pixel(35, 40)[0], 0);
}

// Each row changes one attribute inside the boundary in the second frame.
TEST_F(RepaintCacheTest, WhatTheFingerprintSees) {
  using Change = std::function<void(MountedNode&, MountedNode&, MountedNode&)>;
  auto text_with = [](auto edit) {
    return Change([edit](MountedNode&, MountedNode&, MountedNode& t) {
      // Edits a copy and swaps the pointer, so the label changes by getting a new spec rather than
      // by a write into the one it shares.
      auto spec = std::make_shared<TextSpec>(*t.text);
      edit(*spec);
      t.text = spec;
    });
  };
  struct Case {
    const char* what;
    Change change;
    bool hit;
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}, true},
      {"the text", text_with([](TextSpec& t) { t.text = "Bajo"; }), false},
      {"the fill", [](auto&, MountedNode& s, auto&) { s.fill = kGreen; }, false},
      {"a hover fill (never shown unhovered)",
       [](auto&, MountedNode& s, auto&) { s.hover_fill = kGreen; }, true},
      {"the text's family", text_with([](TextSpec& t) { t.family = "monospace"; }), false},
      {"a span's colour", text_with([](TextSpec& t) {
         t.spans = std::vector<TextSpan>{{.color = kRed, .range = {0, 2}}};
       }),
       false},
      {"a run", text_with([](TextSpec& t) {
         t.runs = std::vector<TextRun>{{.start = 0, .end = 2, .color = kRed}};
       }),
       false},
      {"the blend mode",
       [](auto&, MountedNode& s, auto&) {
         s.raro_mut().blend = plat::vector::BlendMode{plat::vector::Mix::Multiply};
       },
       false},
      {"a clip shape",
       [](MountedNode& p, auto&, auto&) {
         p.raro_mut().clip_ellipse = ClipEllipse{.cx_percent = 50, .cy_percent = 50};
       },
       false},
      {"the transform origin",
       [](auto&, MountedNode& s, auto&) {
         s.raro_mut().transform_origin = TransformOrigin{.fraction = {0, 0}};
       },
       false},
      {"a drop-shadow filter",
       [](auto&, MountedNode& s, auto&) {
         s.raro_mut().filters.push_back({FilterOp::DropShadow{Shadow{kInk, 2, 1, 1, 0}}});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::cache::RepaintCache fresh;
    // A new cache per row sets the counters back to zero; without it the exact counts below would
    // add up from row to row.
    cache = std::move(fresh);
    cached(PanelScreen{}.build());
    const Arbol changed = PanelScreen{.change = c.change}.build();
    const auto pixels = rasterize(cached(changed), 200, 100);
    // The unchanged first frame is one miss. The second adds either a hit, giving {1, 1}, or
    // another miss, giving {0, 2}.
    EXPECT_EQ(counts(), (c.hit ? Counts{1, 1} : Counts{0, 2}));
    expect_alike(pixels, rasterize(direct(changed), 200, 100), c.what);
  }
}

TEST_F(RepaintCacheTest, HoverPaintsTheBoundaryDirectlyAndTheNextFrameRecordsIt) {
  const Arbol a =
      PanelScreen{.change = [](auto&, MountedNode& s, auto&) { s.hover_fill = kGreen; }}.build();
  cached(a);
  // Index 2 is the swatch inside the boundary. This frame counts neither as a hit nor as a miss,
  // and it drops the entry recorded before, so the same screen has to be recorded again once the
  // pointer is gone.
  const auto hovered = rasterize(cached(a, std::size_t{2}), 200, 100);
  EXPECT_EQ(counts(), (Counts{0, 1}));
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(hovered.pixel(40, 40)[1], 255) << "the hover fill shows";
  cached(a);
  EXPECT_EQ(counts(), (Counts{0, 2}));
  EXPECT_EQ(cache.entries.size(), 1u);
}

TEST_F(RepaintCacheTest, BoundariesThatAreNotCached) {
  struct Case {
    const char* what;
    Arbol screen;
  };
  Arbol nested = PanelScreen{.change = [](auto&, MountedNode& s, auto&) {
                   s.raro_mut().repaint_boundary = 8;
                 }}.build();
  Arbol live = PanelScreen{.change = [](auto&, MountedNode& s, auto&) {
                 s.paint_with = Painter([](auto&, auto&, PaintRect) {});
               }}.build();
  Arbol plain;
  plain.leaf(Rect{0, 0, 50, 50}, [](MountedNode& n) { n.fill = kRed; });
  const Case cases[] = {
      {"under a clipping node", PanelScreen{.clipped_window = true}.build()},
      {"holding a painter", std::move(live)},
      {"none at all", std::move(plain)},
  };
  // Two frames per row, because a boundary wrongly accepted on the first would show as a hit on
  // the second. In the clipped row the panel itself is unchanged: a clip on its parent is enough
  // to keep it out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cache = {};
    for (int frame = 0; frame < 2; ++frame) {
      const auto pixels = rasterize(cached(c.screen), 200, 100);
      expect_alike(pixels, rasterize(direct(c.screen), 200, 100), c.what);
    }
    EXPECT_TRUE(cache.entries.empty());
    EXPECT_EQ(counts(), (Counts{0, 0}));
  }

  cache = {};
  cached(nested);
  cached(nested);
  // Two keys over two frames still give one miss and one hit: the swatch's key 8 gets no entry or
  // count of its own while it sits inside the panel.
  EXPECT_EQ(counts(), (Counts{1, 1})) << "the nested boundary is part of the outer one";
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_TRUE(cache.entries.contains(kPanel));
}

TEST_F(RepaintCacheTest, ABoundaryThatLeavesIsForgotten) {
  cached(PanelScreen{}.build());
  const Arbol without = PanelScreen{.change = [](MountedNode& p, auto&, auto&) {
                          p.raro_mut().repaint_boundary.reset();
                        }}.build();
  // One frame without the key is enough to drop the entry, even though the panel is still there
  // with the same look.
  cached(without);
  EXPECT_TRUE(cache.entries.empty());
}

// Without a key the panel is kept by its look: the second frame appends what the first
// recorded, unless it changed or shows state.
TEST_F(RepaintCacheTest, SubtreesWithoutAKeyAreKeptByTheirLook) {
  auto no_key = [](MountedNode& p) { p.raro_mut().repaint_boundary.reset(); };
  struct Case {
    const char* what;
    std::function<void(MountedNode&, MountedNode&, MountedNode&)> second;
    std::optional<std::size_t> hovered;
    bool appended;  // the second frame drew the first frame's recording
  };
  const Case cases[] = {
      {"unchanged", [&](MountedNode& p, auto&, auto&) { no_key(p); }, {}, true},
      {"its label changed",
       [&](MountedNode& p, auto&, MountedNode& t) {
         no_key(p);
         t.text = label("Bajo");
       },
       {},
       false},
      {"its swatch hovered",
       [&](MountedNode& p, MountedNode& s, auto&) {
         no_key(p);
         s.hover_fill = kGreen;
       },
       std::size_t{2}, false},
  };
  for (const Case& c : cases) {
    // Unlike a keyed boundary, a subtree kept by its look is appended inside a clipping window
    // too, so both variants expect the same result.
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (clipped ? ", in a clipped window" : ""));
      cache = {};
      cached(PanelScreen{.change = [&](MountedNode& p, auto&, auto&) { no_key(p); },
                         .clipped_window = clipped}
                 .build());
      const Arbol second = PanelScreen{.change = c.second, .clipped_window = clipped}.build();
      // Read after the first frame, whose own misses are not fixed here; an unchanged second frame
      // must add none.
      const std::uint64_t misses = cache.subtree_misses;
      const auto pixels = rasterize(cached(second, c.hovered), 200, 100);
      EXPECT_EQ(cache.subtree_hits, c.appended ? 1u : 0u);
      if (c.appended) {
        EXPECT_EQ(cache.subtree_misses, misses);
      }
      EXPECT_EQ(counts(), (Counts{0, 0})) << "keyed boundaries count apart";
      expect_alike(pixels, rasterize(direct(second, c.hovered), 200, 100), "painted directly");
    }
  }
  // Takes the hovered row by its position, so a row inserted before it in the table would change
  // what is checked here.
  EXPECT_EQ(rasterize(cached(PanelScreen{.change = cases[2].second}.build(), 2), 200, 100)
                .pixel(40, 40)[1],
            255)
      << "the hover fill shows";
}

// Random frames over one cache: attribute changes, moves, hover, boundaries coming, going and
// nesting. Each frame through the cache must look like the same frame painted directly.
struct RandomScreen {
  struct Node {
    int parent = -1;
    float x = 0, y = 0, w = 0, h = 0;  // relative to the parent
    Color fill;
    double radius = 0;
    bool boundary = false;
    bool clip = false;
    std::optional<float> alpha;
    bool border = false;
    std::string text;
    bool hover_fill = false;
  };
  std::vector<Node> nodes;  // pre-order, children after their parent
  // A fixed seed, so with the same standard library a failing frame number leads back to the same
  // screen.
  std::mt19937 rng{20261216};

  // Gives 0 to n - 1. n must be at least 1, since the distribution needs a range that is not
  // reversed.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  Color colour() {
    static constexpr Color palette[] = {
        kRed, kGreen, kBlue, kInk, {0.5f, 0.3f, 0.8f, 1.f}, {1.f, 0.8f, 0.2f, 0.6f}};
    return palette[pick(6)];
  }

  RandomScreen() {
    nodes.push_back({.w = 240, .h = 160, .fill = {1, 1, 1, 1}});
    // Four panels in a 2 by 2 grid; p = 3 lands at (125, 85). Those with an even p, the left
    // column, start as boundaries. With three strips and one label per panel the list has 1 + 4 *
    // 5 = 21 nodes.
    for (int p = 0; p < 4; ++p) {
      const int panel = static_cast<int>(nodes.size());
      nodes.push_back({.parent = 0,
                       .x = 10.f + 115.f * static_cast<float>(p % 2),
                       .y = 10.f + 75.f * static_cast<float>(p / 2),
                       .w = 105,
                       .h = 65,
                       .fill = colour(),
                       .boundary = p % 2 == 0});
      for (int c = 0; c < 3; ++c) {
        const int child = static_cast<int>(nodes.size());
        nodes.push_back({.parent = panel,
                         .x = 5,
                         .y = 5.f + 20.f * static_cast<float>(c),
                         .w = 95,
                         .h = 16,
                         .fill = colour()});
        if (c == 1)
          nodes.push_back({.parent = child, .x = 4, .y = 2, .w = 60, .h = 12, .text = "Pista"});
      }
    }
  }

  void mutate() {
    // Leaves out node 0: with 21 nodes the index is 1 + (0 to 19), so the window never changes.
    Node& n = nodes[static_cast<std::size_t>(1 + pick(static_cast<int>(nodes.size()) - 1))];
    switch (pick(9)) {
      case 0:
        n.fill = colour();
        break;
      case 1:
        // Moves by -6, -3, 0, 3 or 6. The steps add up over the frames, and the node's children
        // move along because their places are relative.
        n.x += static_cast<float>(pick(5) - 2) * 3.f;
        break;
      case 2:
        n.boundary = !n.boundary;
        break;
      case 3:
        n.radius = n.radius > 0 ? 0 : 5;
        break;
      case 4:
        n.alpha = n.alpha ? std::nullopt : std::optional<float>(0.5f);
        break;
      case 5:
        n.clip = !n.clip;
        break;
      case 6:
        n.border = !n.border;
        break;
      case 7:
        // Cycles from empty to "Bajo" to "Pista" and back to empty, so any node can gain or lose a
        // text.
        n.text = n.text.empty() ? "Bajo" : (n.text == "Bajo" ? "Pista" : "");
        break;
      case 8:
        n.hover_fill = !n.hover_fill;
        break;
    }
  }

  Arbol build() const {
    Arbol a;
    std::vector<int> open;
    std::vector<std::pair<float, float>> origin(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      // Closes nodes until the parent is on top. For node 6, the second panel, the stack is 0, 1,
      // 5: 5 and 1 are closed and 0 remains. This needs the pre-order list; a parent missing from
      // the stack would close everything.
      while (!open.empty() && open.back() != n.parent) {
        a.close();
        open.pop_back();
      }
      const auto [px, py] =
          n.parent < 0 ? std::pair(0.f, 0.f) : origin[static_cast<std::size_t>(n.parent)];
      origin[i] = {px + n.x, py + n.y};
      a.open(Rect{px + n.x, py + n.y, n.w, n.h}, [&](MountedNode& m) {
        m.fill = n.fill;
        m.radius = n.radius;
        m.clip = n.clip;
        m.alpha = n.alpha;
        if (n.hover_fill) m.hover_fill = kGreen;
        // The key follows the index. The list never grows or changes order after the constructor,
        // so a node has the same key in every frame and no two share one.
        if (n.boundary) m.raro_mut().repaint_boundary = 100 + i;
        if (n.border) m.raro_mut().border = Border{kInk, 2};
        if (!n.text.empty()) m.text = label(n.text);
      });
      open.push_back(static_cast<int>(i));
    }
    while (!open.empty()) {
      a.close();
      open.pop_back();
    }
    return a;
  }
};

TEST_F(RepaintCacheTest, RandomFramesLookAsIfPaintedDirectly) {
  RandomScreen screen;
  for (int frame = 0; frame < 120; ++frame) {
    // Zero, one or two changes; the frames with none give the cache something to reuse.
    const int changes = screen.pick(3);
    for (int c = 0; c < changes; ++c)
      screen.mutate();
    const Arbol a = screen.build();
    std::optional<std::size_t> hovered;
    if (screen.pick(4) == 0)
      hovered = static_cast<std::size_t>(screen.pick(static_cast<int>(a.nodes.size())));
    const auto through = rasterize(cached(a, hovered), 240, 160);
    expect_alike(through, rasterize(direct(a, hovered), 240, 160),
                 "frame " + std::to_string(frame));
    if (HasFailure()) break;
  }
  // Without these floors the loop would also pass if nothing were ever cached. They are bounds
  // rather than exact counts because the totals depend on the random sequence.
  EXPECT_GT(cache.hits, 50u) << "the frames exercise the cache";
  EXPECT_GT(cache.misses, 10u);
}

}  // namespace
}  // namespace vistral_compositor::test

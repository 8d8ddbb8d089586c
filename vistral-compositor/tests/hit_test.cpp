/*
 * Checks which node a pointer position picks, in what order focus keys are visited, and how a
 * scroll delta travels along a chain of handlers. Trees are written by hand with `Arbol`: `open`
 * and `leaf` append a node with an optional rectangle and a setter, and `close` ends the node
 * opened last. The tree's `nodes` and `layout` then go to the function under test, which mostly
 * answers with an index into the node list. In the scroll tests the fixture's handlers log their
 * calls, so both the messages returned and the deltas handed on can be compared.
 */
#include "vistral_compositor/render/hit.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "escena.hpp"
#include "mensajes.hpp"
#include "support/floats.hpp"

namespace vistral_compositor::test {
namespace {

using namespace render::hit;

// The id is captured by value because the setter is kept in the table and runs long after this
// call has returned.
auto clicks(int id) {
  return [id](MountedNode& n) { n.on_click = MsgBox::of(id); };
}

// Turns the winning index into the id its click message carries. The message is dereferenced
// without a check, so a node that can win here must have an `on_click` holding an int; a node with
// only a drag handler would not do.
int clicked(const Arbol& a, float x, float y) {
  const auto i = hit_test_click(a.nodes, a.layout, x, y);
  return i ? *a.nodes[*i].on_click.get<int>() : -1;
}

TEST(HitTest, ClickTable) {
  struct Case {
    const char* what;
    // Runs on a fresh tree for each row. A `std::function` is needed rather than a function
    // pointer because `sticking_out` returns a lambda with a capture.
    std::function<void(Arbol&)> build;
    float x, y;
    int want;  // the winner's click id; -1 none
  };
  auto rotated = [](Arbol& a) {
    // 100 × 20 turned a quarter about its centre (50, 10): it covers x 40..60, y -40..60.
    a.leaf(Rect{0, 0, 100, 20}, [](MountedNode& n) {
      n.on_click = MsgBox::of(1);
      // The half sizes 50 and 10 swap axes. The point (50, 50) is 40 below the centre and now
      // hits, while (90, 10) is 40 to its right, inside the laid out box but outside the drawn
      // one.
      n.raro_mut().transform = Affine::rotate(std::numbers::pi / 2);
    });
  };
  auto scaled_parent = [](Arbol& a) {
    a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) {
      n.raro_mut().transform = Affine::scale(0.5);  // about (50, 50): covers 25..75
    });
    // Laid out as large as its parent but drawn at half size. The point (30, 30) maps back to 50 +
    // (30 - 50) / 0.5 = 10 on both axes and hits; (20, 20) maps back to -10 and misses.
    a.leaf(Rect{0, 0, 100, 100}, clicks(1));
    a.close();
    // A sibling after `close`, so the parent's scale must no longer apply: it is hit at (205, 5),
    // just where it is laid out.
    a.leaf(Rect{200, 0, 10, 10}, clicks(2));
  };
  auto collapsed = [](Arbol& a) {
    a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) {
      n.on_click = MsgBox::of(1);
      // A zero x scale has no inverse, so no point can be mapped back. Neither the node's own
      // click 1 nor the child's click 2 may answer, although (50, 50) lies in both rectangles.
      n.raro_mut().transform = Affine::scale(0.0, 1.0);
    });
    a.leaf(Rect{0, 0, 100, 100}, clicks(2));
    a.close();
  };
  auto sticking_out = [](bool clip) {
    // `clip` is copied into both lambdas, as they run after `sticking_out` has returned.
    return [clip](Arbol& a) {
      a.open(Rect{0, 0, 50, 50}, [clip](MountedNode& n) { n.clip = clip; });
      // Covers 40..70 on both axes while the parent ends at 50. The point (65, 65) is in the child
      // alone, so clipping decides it; (45, 45) is in both and hits even with clipping.
      a.leaf(Rect{40, 40, 30, 30}, clicks(1));
      a.close();
    };
  };
  auto siblings = [](Arbol& a) {
    a.open(Rect{0, 0, 100, 100}, clicks(1));
    a.leaf(Rect{0, 0, 60, 60}, clicks(2));
    // Overlaps the sibling before it in 40..60, so at (50, 50) all three nodes qualify and the
    // last in the list wins. At (10, 10) only the parent and the first child do.
    a.leaf(Rect{40, 40, 60, 60}, clicks(3));
    a.close();
  };
  auto over_first = [](Arbol& a) {
    a.open(Rect{0, 0, 100, 100});
    // Carries no click of its own, so covering the whole area does not make it win. Only its 50 ×
    // 50 leaf takes precedence over the later node; at (70, 70) that leaf is missed and click 2
    // answers.
    a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.over_layer = true; });
    a.leaf(Rect{0, 0, 50, 50}, clicks(1));
    a.close();
    a.leaf(Rect{0, 0, 100, 100}, clicks(2));
    a.close();
  };
  auto unlaid_parent = [](Arbol& a) {
    // Without a rectangle the node cannot be hit, so its click 1 must not answer, yet the walk
    // still has to go down to its child.
    a.open(std::nullopt, clicks(1));
    a.leaf(Rect{0, 0, 10, 10}, clicks(2));
    a.close();
  };
  // The edge rows pin half-open rectangles: a box at 10 with size 20 contains 10 but not 30, so
  // two boxes that touch never both claim the shared edge.
  const Case cases[] = {
      {"left edge inside",
       [](Arbol& a) {
         a.leaf(Rect{10, 10, 20, 20}, clicks(1));
       },
       10, 10, 1},
      {"right edge outside",
       [](Arbol& a) {
         a.leaf(Rect{10, 10, 20, 20}, clicks(1));
       },
       30, 15, -1},
      {"bottom edge outside",
       [](Arbol& a) {
         a.leaf(Rect{10, 10, 20, 20}, clicks(1));
       },
       15, 30, -1},
      {"NaN is never inside",
       [](Arbol& a) {
         // A comparison with NaN is false, so an inside test written as "not outside" would
         // wrongly accept this point.
         a.leaf(Rect{0, 0, 20, 20}, clicks(1));
       },
       korin_test::kNaN, 5, -1},
      {"child outside a non-clipping parent", sticking_out(false), 65, 65, 1},
      {"child outside a clipping parent", sticking_out(true), 65, 65, -1},
      {"child inside a clipping parent", sticking_out(true), 45, 45, 1},
      {"rotated: hit where drawn", rotated, 50, 50, 1},
      {"rotated: not where laid out", rotated, 90, 10, -1},
      {"scaled ancestor shrinks the child", scaled_parent, 20, 20, -1},
      {"scaled ancestor: inside the drawn part", scaled_parent, 30, 30, 1},
      {"the ancestor's transform ends with its subtree", scaled_parent, 205, 5, 2},
      {"a collapsed transform hides the subtree", collapsed, 50, 50, -1},
      {"the later sibling wins", siblings, 50, 50, 3},
      {"a child beats its parent", siblings, 10, 10, 2},
      {"over-layer content beats later nodes", over_first, 10, 10, 1},
      {"outside the over-layer's hit, the later node", over_first, 70, 70, 2},
      {"an unlaid node is not hit, its children are", unlaid_parent, 5, 5, 2},
      {"nothing", [](Arbol&) {}, 5, 5, -1},
  };
  for (const Case& c : cases) {
    Arbol a;
    c.build(a);
    EXPECT_EQ(clicked(a, c.x, c.y), c.want) << c.what;
  }
}

// The leaf lies on top at (5, 5) but sets no cursor, so the search goes on to the parent's. At x
// 500 no node is under the point and the answer is 21.
TEST(HitTest, CursorFallsBackToTheParentsAnd21WithoutOne) {
  Arbol a;
  a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.raro_mut().cursor = CursorKind::Pointer; });
  a.leaf(Rect{0, 0, 10, 10});
  a.close();
  EXPECT_EQ(hit_test_cursor(a.nodes, a.layout, 5, 5),
            static_cast<std::uint8_t>(CursorKind::Pointer));
  EXPECT_EQ(hit_test_cursor(a.nodes, a.layout, 500, 5), 21);
}

TEST(HitTest, EachPredicate) {
  using Test = std::optional<std::size_t> (*)(Nodes, const ComputedLayout&, float, float);
  // These handlers return empty messages because only their presence on a node matters to the
  // expected results.
  const RectHandler rect([](float, float, float, float) { return MsgBox{}; });
  const DragHandler drag([](DragPhase, float, float) { return MsgBox{}; });
  const DragAtHandler drag_at([](DragPhase, float, float, float, float) { return MsgBox{}; });
  const GestureHandler gesture([](GesturePhase, float, float, float) { return MsgBox{}; });
  struct Case {
    const char* what;
    Test test;
    Arbol::Set set;
  };
  const MsgBox msg = MsgBox::of(1);
  // Several attributes share one function: messages, positional handlers, drags and flings all
  // make a node a click target. Each row sets a single attribute, so a condition dropped from a
  // shared predicate fails its own row.
  const Case cases[] = {
      {"drop", hit_test_drop,
       [](MountedNode& n) {
         n.raro_mut().on_drop = DropHandler([](std::uint64_t) { return MsgBox{}; });
       }},
      {"click message", hit_test_click, [&](MountedNode& n) { n.on_click = msg; }},
      {"click at", hit_test_click, [&](MountedNode& n) { n.raro_mut().on_click_at = rect; }},
      {"click screen", hit_test_click,
       [&](MountedNode& n) { n.raro_mut().on_click_screen = rect; }},
      {"draggable", hit_test_click, [&](MountedNode& n) { n.raro_mut().draggable = drag; }},
      {"draggable at", hit_test_click,
       [&](MountedNode& n) { n.raro_mut().draggable_at = drag_at; }},
      {"fling", hit_test_click, [&](MountedNode& n) { n.raro_mut().on_drag_fling = drag_at; }},
      {"hover", hit_test_hover, [](MountedNode& n) { n.hover_fill = Color{}; }},
      {"scale", hit_test_scale, [&](MountedNode& n) { n.raro_mut().on_scale = gesture; }},
      {"ripple", hit_test_ripple, [](MountedNode& n) { n.raro_mut().ripple = RippleSpec{}; }},
      {"rotate", hit_test_rotate, [&](MountedNode& n) { n.raro_mut().on_rotate = gesture; }},
      {"double tap", hit_test_double_tap,
       [&](MountedNode& n) { n.raro_mut().on_double_tap = msg; }},
      {"double tap at", hit_test_double_tap,
       [&](MountedNode& n) { n.raro_mut().on_double_tap_at = rect; }},
      {"long press", hit_test_long_press,
       [&](MountedNode& n) { n.raro_mut().on_long_press = msg; }},
      {"long press at", hit_test_long_press,
       [&](MountedNode& n) { n.raro_mut().on_long_press_at = rect; }},
      {"selectable", hit_test_selectable, [](MountedNode& n) { n.raro_mut().selectable = 3; }},
      {"right click", hit_test_right_click,
       [&](MountedNode& n) { n.raro_mut().on_right_click = msg; }},
      {"right click at", hit_test_right_click,
       [&](MountedNode& n) { n.raro_mut().on_right_click_at = rect; }},
      {"right click screen", hit_test_right_click,
       [&](MountedNode& n) { n.raro_mut().on_right_click_screen = rect; }},
      {"middle click", hit_test_middle_click,
       [&](MountedNode& n) { n.raro_mut().on_middle_click = msg; }},
      {"pointer move", hit_test_pointer_move,
       [&](MountedNode& n) { n.raro_mut().on_pointer_move = rect; }},
  };
  for (const Case& c : cases) {
    Arbol a;
    // The node that should be found is index 0. The leaf at index 1 comes later and also covers
    // (5, 5), so answering 0 shows that it was passed over for lack of the attribute.
    a.open(Rect{0, 0, 100, 100}, c.set);
    // A child with every other attribute but this one's does not qualify.
    a.leaf(Rect{0, 0, 10, 10}, [](MountedNode& n) {
      n.raro_mut().cursor = CursorKind::Text;
      n.raro_mut().focus_key = 9;
    });
    a.close();
    EXPECT_EQ(c.test(a.nodes, a.layout, 5, 5), std::optional<std::size_t>(0)) << c.what;
    // The counterpart: with no attribute set the same function finds nothing, so it does not
    // simply accept whatever node is under the point.
    Arbol bare;
    bare.leaf(Rect{0, 0, 100, 100});
    EXPECT_EQ(c.test(bare.nodes, bare.layout, 5, 5), std::nullopt) << c.what;
  }
  Arbol f;
  f.leaf(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.raro_mut().focus_key = 7; });
  // The answer here is the focus key 7, not the node's index, which would be 0.
  EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 5, 5), 7u);
  EXPECT_EQ(hit_test_focusable(f.nodes, f.layout, 500, 5), std::nullopt);
}

TEST(Focus, OrderSkipsUnlaidNodesAndNextWraps) {
  Arbol a;
  a.open(Rect{0, 0, 100, 100});
  a.leaf(Rect{0, 0, 1, 1}, [](MountedNode& n) { n.raro_mut().focus_key = 1; });
  // Key 9 must be missing from the order, since this node has no rectangle.
  a.leaf(std::nullopt, [](MountedNode& n) { n.raro_mut().focus_key = 9; });
  // Off screen and clipped away still counts.
  a.open(Rect{0, 0, 10, 10}, [](MountedNode& n) { n.clip = true; });
  a.leaf(Rect{5000, 0, 1, 1}, [](MountedNode& n) { n.raro_mut().focus_key = 2; });
  a.close();
  a.leaf(Rect{0, 0, 1, 1}, [](MountedNode& n) { n.raro_mut().focus_key = 3; });
  a.close();
  const auto order = focus_order(a.nodes, a.layout);
  // An `ASSERT`, as the table below only makes sense for the order 1, 2, 3.
  ASSERT_EQ(order, (std::vector<std::uint64_t>{1, 2, 3}));

  struct Case {
    std::optional<std::uint64_t> current;
    bool reverse;
    std::optional<std::uint64_t> want;
  };
  // Stepping wraps at both ends: forward from 3 gives 1, back from 1 gives 3. A key that is not in
  // the order, such as 42, behaves like no current key: the first going forward, the last going
  // back.
  const Case cases[] = {
      {3, false, 1}, {1, true, 3}, {std::nullopt, false, 1}, {std::nullopt, true, 3},
      {2, false, 3}, {2, true, 1}, {42, false, 1},           {42, true, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_focus(order, c.current, c.reverse), c.want)
        << c.current.value_or(0) << " " << c.reverse;
  // An empty order has nothing to wrap to, so the result is empty even with a current key.
  EXPECT_EQ(next_focus({}, 1, false), std::nullopt);
}

// `consuming` and `plain` open a node and leave it open, so two calls in a row nest the second in
// the first and the test must close both. Handlers get ids from 0 in the order they are created.
// An id equals the node's index only while no other nodes are opened in between.
class ScrollChain : public ::testing::Test {
 protected:
  // Records each handler's call; a consuming area takes up to `room` of dy.
  std::size_t consuming(std::optional<Rect> r, float room, float extra_rest = 0.f,
                        float rest_x = 0.f) {
    // Taken when the node is built and copied into the handler, so later calls do not change what
    // it logs.
    const std::size_t id = ids_++;
    return a.open(r, [=, this](MountedNode& n) {
      n.raro_mut().on_scroll_consume = ScrollConsumeHandler([=, this](float dx, float dy) {
        calls.push_back({id, dx, dy});
        // Clamping on both sides lets `room` limit either scroll direction. With room 7.5 a dy of
        // 20 uses 7.5 and reports a rest of 12.5; `extra_rest` and `rest_x` are there to report a
        // wrong rest on purpose.
        const float used = std::clamp(dy, -room, room);
        return ScrollConsumed{MsgBox::of(static_cast<int>(id)), rest_x, dy - used + extra_rest};
      });
    });
  }
  std::size_t plain(std::optional<Rect> r, bool answers) {
    const std::size_t id = ids_++;
    return a.open(r, [=, this](MountedNode& n) {
      n.raro_mut().on_scroll = ScrollHandler([=, this](float dx, float dy) {
        calls.push_back({id, dx, dy});
        // An empty message counts as no answer, which lets the delta go on to the next handler.
        return answers ? MsgBox::of(static_cast<int>(id)) : MsgBox{};
      });
    });
  }
  // Finds the chain at (50, 50), feeds it the delta and returns the ids of the handlers whose
  // messages came back, in that order. Handlers that ran without answering show up only in
  // `calls`.
  std::vector<int> run(float dx, float dy) {
    const auto chain = hit_test_scroll_chain(a.nodes, a.layout, 50, 50);
    std::vector<int> ids;
    for (const MsgBox& m : consume_scroll_chain(a.nodes, chain, dx, dy))
      ids.push_back(*m.get<int>());
    return ids;
  }

  struct Call {
    std::size_t id;
    float dx, dy;
    bool operator==(const Call&) const = default;
  };
  Arbol a;
  std::vector<Call> calls;

 private:
  std::size_t ids_ = 0;
};

// The chain lists the innermost node first. It takes 7.5 of 20, so the outer one must receive
// exactly 12.5.
TEST_F(ScrollChain, InnerHandsItsExactRestToOuter) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  consuming(Rect{0, 0, 100, 100}, 7.5f);
  a.close();
  a.close();
  EXPECT_EQ(hit_test_scroll_chain(a.nodes, a.layout, 50, 50), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(run(0, 20), (std::vector<int>{1, 0}));
  EXPECT_EQ(calls, (std::vector<Call>{{1, 0, 20}, {0, 0, 12.5f}}));
}

TEST_F(ScrollChain, OverLargeAndOppositeRestsAreClamped) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  consuming(Rect{0, 0, 100, 100}, 0.f, 50.f, -3.f);  // reports 50 more than given, x reversed
  a.close();
  a.close();
  run(4, 20);
  // The inner area reports 20 + 50 = 70 for y and -3 for x. A rest may not exceed the delta given
  // nor change its sign, so the outer area gets 20 and 0.
  EXPECT_EQ(calls, (std::vector<Call>{{1, 4, 20}, {0, 0, 20}}));
  EXPECT_EQ(clamp_rest(5, -10), 0.f);
  EXPECT_EQ(clamp_rest(-15, -10), -10.f);
  EXPECT_EQ(clamp_rest(15, 10), 10.f);
}

// The area that returned the NaN still has its message delivered; the rest counts as 0 on both
// axes, so the outer handler is not called.
TEST_F(ScrollChain, ANaNRestPassesNothingOn) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  consuming(Rect{0, 0, 100, 100}, 0.f, korin_test::kNaN);
  a.close();
  a.close();
  EXPECT_EQ(run(0, 20), (std::vector<int>{1}));
  EXPECT_EQ(calls, (std::vector<Call>{{1, 0, 20}}));
  EXPECT_EQ(clamp_rest(korin_test::kNaN, 5), 0.f);
  // Infinity also gives 0 rather than being limited to 5: a rest that is not finite is dropped,
  // not clamped.
  EXPECT_EQ(clamp_rest(korin_test::kInf, 5), 0.f);
  EXPECT_EQ(clamp_rest(3, korin_test::kNaN), 0.f);
}

TEST_F(ScrollChain, APlainHandlerThatAnswersEndsTheChain) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  plain(Rect{0, 0, 100, 100}, true);
  a.close();
  a.close();
  EXPECT_EQ(run(0, 20), (std::vector<int>{1}));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ScrollChain, APlainHandlerWithoutAnswerPassesTheWholeDelta) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  plain(Rect{0, 0, 100, 100}, false);
  a.close();
  a.close();
  // Handler 1 ran, as `calls` shows, but its empty message is left out of the result.
  EXPECT_EQ(run(0, 20), (std::vector<int>{0}));
  EXPECT_EQ(calls, (std::vector<Call>{{1, 0, 20}, {0, 0, 20}}));
}

// The area has plenty of room, so only the size of the delta can keep its handler from being
// called.
TEST_F(ScrollChain, ATinyDeltaCallsNothing) {
  consuming(Rect{0, 0, 100, 100}, 100.f);
  a.close();
  EXPECT_TRUE(run(0, 0.00005f).empty());
  EXPECT_TRUE(calls.empty());
}

// Unlike in the click test, list order alone decides here. The nodes are root 0, over-layer 1 and
// the areas 2 and 3, so the chain is 3 then 2, although the two areas are in separate branches.
// The later one takes all 20 and leaves nothing for the other.
TEST_F(ScrollChain, OverLayersGetNoPrecedence) {
  a.open(Rect{0, 0, 100, 100});
  a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.over_layer = true; });
  consuming(Rect{0, 0, 100, 100}, 100.f);  // id 0
  a.close();
  a.close();
  consuming(Rect{0, 0, 100, 100}, 100.f);  // id 1, later in the list: innermost
  a.close();
  a.close();
  EXPECT_EQ(hit_test_scroll_chain(a.nodes, a.layout, 50, 50), (std::vector<std::size_t>{3, 2}));
  EXPECT_EQ(run(0, 20), (std::vector<int>{1}));
}

}  // namespace
}  // namespace vistral_compositor::test

// What a widget builds views with: the untyped builders its compiled code uses, the message
// constructor it is handed, and the typed facade the application sees.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "mensajes.hpp"
#include "support/counting_new.hpp"
#include "tabs_widget.hpp"
#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::test {
namespace {

// The application's message, with heap memory so that a wrong copy shows under the sanitizers.
struct Pick {
  std::string what;
  std::size_t tab = 0;
  bool operator==(const Pick&) const = default;
};

Pick pick(std::size_t tab) {
  // The text is longer than the small-string buffer of the common standard libraries, so the
  // string allocates.
  return {"la pestaña elegida por la aplicación", tab};
}

TEST(WidgetContract, ACompiledWidgetsHandlersYieldTheApplicationsMessage) {
  const std::vector<std::string> labels{"uno", "dos", "tres"};
  LayoutTree tree = LayoutTree::make();
  const Mounted m = render::montaje::mount(
      tree, tabs_widget::tabs<Pick>(labels, 1, [](std::size_t i) { return pick(i); }));
  // Node 0 is the row and its tabs follow in label order, hence 1 + 3 nodes and the 1 + i below.
  ASSERT_EQ(m.nodes.size(), 4u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const MountedNode& tab = m.nodes[1 + i];
    EXPECT_EQ(tab.on_click.copy<Pick>(), pick(i)) << "the ready message of tab " << i;
    EXPECT_EQ(tab.text->text, labels[i]);
    EXPECT_EQ(tab.fill, i == 1 ? std::optional(tabs_widget::kSelected) : std::nullopt)
        << "only the selected tab is filled";
  }
  const ViewRare& row = m.nodes[0].raro();
  // The row is 3 * 60 = 180 wide and the handler reads only x, its first argument: 130 / 60
  // truncates to tab 2, and 200 / 60 to 3, which is not below the count.
  EXPECT_EQ(row.on_click_at(130, 5, 180, 24).copy<Pick>(), pick(2));
  EXPECT_FALSE(row.on_click_at(200, 5, 180, 24).has_value()) << "past the last tab: nothing";
  // Tab 1 is selected, so the handler captured 1 and asks for 1 + 1 = 2 or 1 - 1 = 0.
  EXPECT_EQ(row.on_scroll(0, 1).copy<Pick>(), pick(2));
  EXPECT_EQ(row.on_scroll(0, -1).copy<Pick>(), pick(0));
}

TEST(WidgetContract, AMessageConstructorMayDeclineAPayload) {
  // The callable returns an optional here, and msg_maker turns an empty one into an empty box: 3 %
  // 2 is 1 and yields a message, 2 % 2 is 0 and yields none.
  const MsgMaker<std::size_t> odd_only = msg_maker<Pick, std::size_t>(
      [](std::size_t i) { return i % 2 ? std::optional(pick(i)) : std::nullopt; });
  EXPECT_EQ(odd_only(3).copy<Pick>(), pick(3));
  EXPECT_FALSE(odd_only(2).has_value());

  LayoutTree tree = LayoutTree::make();
  const Mounted m =
      render::montaje::mount(tree, tabs_widget::tabs<Pick>({"a", "b"}, 0, [](std::size_t i) {
                               // tabs_core calls this once per tab while building, so the refusal
                               // for tab 1 is stored as an empty on_click instead of being decided
                               // at the click.
                               return i == 0 ? std::optional(pick(0)) : std::nullopt;
                             }));
  EXPECT_EQ(m.nodes[1].on_click.copy<Pick>(), pick(0));
  EXPECT_FALSE(m.nodes[2].on_click.has_value()) << "a declined payload sends nothing";
}

// One row per handler kind: the same handler written to return Ev, and to return
// std::optional<Ev>, stored on a typed view and fired.
struct HandlerCase {
  std::string name;
  V view;
  // Calls the one handler its row is about, with arguments chosen to make it answer Ev::Abrir; a
  // wrapper is needed because the handlers take different parameters.
  std::function<MsgBox(const ViewRare&)> fire;
};

TEST(WidgetContract, HandlersReturnMsgOrOptionalMsg) {
  std::vector<HandlerCase> cases;
  cases.push_back(
      {"a click handler returning Ev",
       V().on_click_at([](float x, float, float, float) { return x > 5 ? Ev::Abrir : Ev::Cerrar; }),
       [](const ViewRare& r) { return r.on_click_at(9, 0, 0, 0); }});
  cases.push_back({"a click handler returning std::optional<Ev>",
                   V().on_click_at([](float x, float, float, float) {
                     return x > 5 ? std::optional(Ev::Abrir) : std::nullopt;
                   }),
                   [](const ViewRare& r) { return r.on_click_at(9, 0, 0, 0); }});
  cases.push_back({"a drag handler returning Ev",
                   V().draggable([](DragPhase, float, float) { return Ev::Abrir; }),
                   [](const ViewRare& r) { return r.draggable(DragPhase::Move, 1, 1); }});
  cases.push_back({"a drop handler returning std::optional<Ev>", V().on_drop([](std::uint64_t p) {
                     return p == 4 ? std::optional(Ev::Abrir) : std::nullopt;
                   }),
                   [](const ViewRare& r) { return r.on_drop(4); }});
  cases.push_back(
      {"a consuming scroll handler returning Ev",
       V().on_scroll_consume([](float dx, float dy) { return std::tuple(Ev::Abrir, dx, dy); }),
       [](const ViewRare& r) { return r.on_scroll_consume(1, 1).msg; }});
  cases.push_back({"a consuming scroll handler returning std::optional<Ev>",
                   V().on_scroll_consume([](float dx, float dy) {
                     // Only the message in the tuple is optional; the remaining scroll is returned
                     // either way.
                     return std::tuple(std::optional(Ev::Abrir), dx, dy);
                   }),
                   [](const ViewRare& r) { return r.on_scroll_consume(1, 1).msg; }});
  for (HandlerCase& c : cases) {
    // Asserted first because the next line dereferences the record; a failure ends the test and
    // skips the later rows.
    ASSERT_TRUE(data(c.view).rare) << c.name;
    EXPECT_EQ(c.fire(*data(c.view).rare).copy<Ev>(), Ev::Abrir) << c.name;
  }
  // The declared return type is needed, since a bare {} gives the compiler nothing to deduce from.
  const V declining =
      V().on_click_at([](float, float, float, float) -> std::optional<Ev> { return {}; });
  EXPECT_FALSE(data(declining).rare->on_click_at(0, 0, 0, 0).has_value());
}

TEST(WidgetContract, UntypedBuildersFollowTheSameRules) {
  ViewCore core =
      ViewCore()
          .alpha(1.7f)
          .text("hola", 14.f, {})
          .weight(700)
          .no_wrap()
          .on_click(MsgBox::of(Ev::Guardar))
          .on_scroll([](float, float dy) { return dy > 0 ? MsgBox::of(Ev::Abrir) : MsgBox{}; })
          .on_scroll_consume([](float dx, float dy) {
            // Untyped handlers build their box and ScrollConsumed themselves, where a typed view's
            // builder converts an Ev, an optional or a tuple.
            return ScrollConsumed{MsgBox::of(Ev::Cerrar), dx / 2, dy / 2};
          })
          .children(views(ViewCore().tooltip("x"), ViewCore()));
  // d refers into core, so the reads through it have to come before core is moved into the typed
  // view.
  const ViewData& d = data(core);
  EXPECT_EQ(d.alpha, 1.f) << "clamped as a typed view's is";
  EXPECT_EQ(d.text->weight, 700.f);
  EXPECT_TRUE(d.text->no_wrap);
  EXPECT_EQ(d.text->line_height, 1.2f) << "the text builder's defaults";
  EXPECT_EQ(d.on_click.copy<Ev>(), Ev::Guardar);
  EXPECT_EQ(d.rare->on_scroll(0, 1).copy<Ev>(), Ev::Abrir);
  EXPECT_FALSE(d.rare->on_scroll(0, -1).has_value());
  EXPECT_EQ(d.rare->on_scroll_consume(4, 2).rest_x, 2.f);
  EXPECT_EQ(d.children.size(), 2u);

  // Text attributes change an existing text only.
  EXPECT_EQ(data(ViewCore().weight(700).italic()).text, nullptr);
  // A typed view takes an untyped one in and hands it back whole.
  V typed(std::move(core));
  EXPECT_EQ(data(typed).on_click.copy<Ev>(), Ev::Guardar);
  EXPECT_EQ(data(V().child(std::move(typed))).children.size(), 1u);
}

TEST(WidgetContract, ConditionalAttributesWithoutReassigning) {
  auto filled = [](bool on) {
    // The inner lambda hands back the same view by reference; the outer one has a deduced return
    // type and so returns by value, which keeps the reference from outliving the temporary.
    return V().radius(3).when(on, [](V&& v) -> V&& { return std::move(v).fill({1, 0, 0, 1}); });
  };
  EXPECT_EQ(data(filled(true)).fill, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(data(filled(false)).fill);
  EXPECT_EQ(data(filled(false)).radius, 3.0) << "the view goes on either way";
  // A callable that returns the view by value works the same.
  const V by_value = V().children(views(V(), V())).when(true, [](auto&& v) {
    // With a deduced return type the lambda yields a new view moved from the old one, so the two
    // children must survive the extra move.
    return std::move(v).hover_fill({});
  });
  EXPECT_TRUE(data(by_value).hover_fill);
  EXPECT_EQ(data(by_value).children.size(), 2u);
}

// The typed facade adds nothing: no bytes, and no allocation its untyped build does not make.
static_assert(sizeof(View<Nota>) == sizeof(ViewCore));

// typed and untyped build the same view, and news is the exact number of allocations expected of
// either.
struct CostCase {
  std::string name;
  std::function<void()> typed;
  std::function<void()> untyped;
  std::size_t news;
};

TEST(WidgetContract, TheTypedFacadeCostsNoAllocation) {
  const std::vector<CostCase> cases = {
      {"a plain box with a fill, a radius and a small ready message",
       [] { V v = V().fill({}).radius(4).clip().on_click(Ev::Abrir); },
       [] { ViewCore v = ViewCore().fill({}).radius(4).clip().on_click(MsgBox::of(Ev::Abrir)); },
       0},
      {"a sized box: its style",
       [] {
         // size and padding share one style allocation, so the second call adds none.
         V v = V().size({px(10), px(10)}).padding(px(2));
       },
       [] {
         ViewCore v = ViewCore().size({px(10), px(10)}).padding(px(2));
       },
       1},
      {"a closure handler: its shared holder and the rare record",
       [] { V v = V().on_click_at([](float, float, float, float) { return Ev::Abrir; }); },
       [] {
         // Capturing nothing does not spare the closure its holder.
         ViewCore v = ViewCore().on_click_at(
             [](float, float, float, float) { return MsgBox::of(Ev::Abrir); });
       },
       2},
  };
  for (const CostCase& c : cases) {
    // The std::function objects were built with the table, so their own storage is not counted
    // here. An allocation too few fails as well as one too many.
    EXPECT_EQ(korin_test::count_allocations(c.typed).news, c.news) << c.name;
    EXPECT_EQ(korin_test::count_allocations(c.untyped).news, c.news) << c.name;
  }
}

}  // namespace
}  // namespace vistral_compositor::test

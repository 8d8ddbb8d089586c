// The view record: one node of the tree an application describes on every redraw, built by
// chaining builders. Two kinds of view share one vocabulary (view_builders.hpp):
// - `ViewCore`, untyped: ready messages are `MsgBox`, closures return `MsgBox`. Code compiled
//   once, as a widget's .cpp, builds its nodes with it, through the same rules as everyone else.
// - `View<Msg>`, a zero-cost typed facade over a ViewCore: ready messages are `Msg`, closures
//   return `Msg` or `std::optional<Msg>`.
//
//   View<Msg> row = View<Msg>()
//                       .flex_direction(plat::layout::FlexDirection::Row)
//                       .padding(px(8), px(4))
//                       .when(selected, [&](auto&& v) { return std::move(v).fill(theme.accent); })
//                       .children(views(View<Msg>().text("Guardar", 14.f, theme.fg),
//                                       View<Msg>().on_click(Msg::Save).size({px(18), px(18)})));
//
// A widget keeps its body in a .cpp and hands its typed callers a thin template; what it reports
// reaches the application through a message constructor, erased once:
//
//   ViewCore tabs_core(const Tabs& tabs, MsgMaker<std::size_t> on_select);  // tabs.cpp:
//       // ... ViewCore().text(label, 13.f, fg).on_click(on_select(i)) ...
//   template <class Msg, class F>
//   View<Msg> tabs(const Tabs& tabs, F on_select) {  // on_select: std::size_t → Msg
//     return View<Msg>(tabs_core(tabs, msg_maker<Msg, std::size_t>(std::move(on_select))));
//   }
//
// Builders consume the view and return it; each replaces its attribute and releases what was
// there. Builders of rare attributes make the `ViewRare` on first use; accessibility builders
// make the `SemanticsSpec` (role `GenericContainer`, nothing else set). What a view holds is out
// of reach of widgets and applications; the compositor and the runtime read it through
// `ViewAccess`.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "vistral_compositor/view_builders.hpp"

namespace vistral_compositor {

// The untyped view.
class ViewCore : public ViewBuilders<ViewCore, MsgBox> {
 public:
  ViewCore() = default;
  ViewCore(ViewCore&&) noexcept = default;
  // `v = std::move(v).fill(c)` assigns a view to itself: keep it whole.
  ViewCore& operator=(ViewCore&& other) noexcept {
    if (this != &other) d_ = std::move(other.d_);
    return *this;
  }

 private:
  template <class, class>
  friend class ViewBuilders;
  template <class>
  friend class View;
  friend struct ViewAccess;
  ViewData d_;
};

// Node and rare-record counts of a tree, for the frame statistics.
struct Census {
  std::size_t nodes = 0;
  std::size_t rare_records = 0;
};
void censo_rec(const ViewCore& view, Census& counters);

template <class Msg>
class Views;

// The typed view: a ViewCore whose messages are Msg.
template <class Msg>
class View : public ViewBuilders<View<Msg>, Msg> {
  using Builders = ViewBuilders<View<Msg>, Msg>;

 public:
  View() = default;
  // A view built by compiled-once code (a widget's `..._core`) with messages of type Msg.
  explicit View(ViewCore core) : core_(std::move(core)) {}
  View(View&&) noexcept = default;
  View& operator=(View&& other) noexcept {
    if (this != &other) core_ = std::move(other.core_);
    return *this;
  }
  // The untyped view, for compiled-once code that takes this one in.
  ViewCore&& take_core() && { return std::move(core_); }

  using Builders::children;
  // Siblings gathered with `views` or `Views::push_back`, taken over without moving each one again.
  View&& children(Views<Msg> kids) && {
    core_.d_.children = std::move(kids.cores_);
    return std::move(*this);
  }
  friend void censo_rec(const View& view, Census& counters) { censo_rec(view.core_, counters); }

 private:
  friend Builders;
  friend struct ViewAccess;
  ViewCore core_;
};

// Sibling views, kept as the cores their parent will hold.
template <class Msg>
class Views {
 public:
  Views() = default;
  void push_back(View<Msg>&& view) { cores_.push_back(std::move(view).take_core()); }
  void reserve(std::size_t n) { cores_.reserve(n); }
  std::size_t size() const { return cores_.size(); }
  bool empty() const { return cores_.empty(); }

 private:
  friend class View<Msg>;
  std::vector<ViewCore> cores_;
};

// The siblings in order (views are moved, never copied).
template <class Msg, class... Rest>
Views<Msg> views(View<Msg>&& first, Rest&&... rest) {
  Views<Msg> out;
  out.reserve(1 + sizeof...(rest));
  out.push_back(std::move(first));
  (out.push_back(std::forward<Rest>(rest)), ...);
  return out;
}
template <class... Rest>
std::vector<ViewCore> views(ViewCore&& first, Rest&&... rest) {
  std::vector<ViewCore> out;
  out.reserve(1 + sizeof...(rest));
  out.push_back(std::move(first));
  (out.push_back(std::forward<Rest>(rest)), ...);
  return out;
}

// A widget's message constructor: what the widget reports (an index, an id, an amount, a field
// event) turned into the application's message. Shared, so the widget's closures can all hold it.
template <class Payload>
using MsgMaker = SharedFn<MsgBox(Payload)>;

// The message constructor of `f` (Payload → Msg or std::optional<Msg>), made once where a typed
// facade hands the application's callable to a widget's compiled code.
template <class Msg, class Payload, class F>
MsgMaker<Payload> msg_maker(F f) {
  using R = std::invoke_result_t<const F&, Payload>;
  static_assert(std::is_same_v<R, Msg> || std::is_same_v<R, std::optional<Msg>>,
                "a message constructor returns Msg or std::optional<Msg>");
  return MsgMaker<Payload>([f = std::move(f)](Payload p) { return MsgBox::of(f(std::move(p))); });
}

}  // namespace vistral_compositor

// What a view holds, for the compositor and the runtime only: this folder is on the include path
// of `vistral_compositor`, of the targets that link `vistral_compositor_internal` (the runtime,
// tests and benchmarks), and of nothing a widget or an application builds on.
//
//   ViewData& d = ViewAccess::data(view);
//   for (ViewCore& child : d.children) ...
#pragma once

#include "vistral_compositor/view.hpp"

namespace vistral_compositor {

struct ViewAccess {
  static ViewData& data(ViewCore& view) { return view.d_; }
  static const ViewData& data(const ViewCore& view) { return view.d_; }
  template <class Msg>
  static ViewData& data(View<Msg>& view) {
    return view.core_.d_;
  }
  template <class Msg>
  static const ViewData& data(const View<Msg>& view) {
    return view.core_.d_;
  }
  template <class Msg>
  static ViewCore& core(View<Msg>& view) {
    return view.core_;
  }
  template <class Msg>
  static const ViewCore& core(const View<Msg>& view) {
    return view.core_;
  }
};

// The view's layout style, the default one when it set none.
const Style& style_of(const ViewCore& view);

}  // namespace vistral_compositor

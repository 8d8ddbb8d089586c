// One frame of the primary window. An unchanged window re-presents its retained scene (the
// fast path); otherwise the frame asks the application for its views, mounts and lays them out
// recycling the last frame's work, paints, rasterizes, runs the GPU passes and presents, then
// publishes geometry and keeps the result for hit testing. A full frame whose scene is the one
// the window shows, with nothing animating, presents nothing. Under a Fifo surface (and
// VISTRAL_VSYNC_FRAMES on) each present holds the window's next redraw for one display refresh.
//
//   redraw::handle_redraw(state, {.loop = loop, .app = app, .clock = clock});
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"
#include "vistral_compositor/view_records.hpp"
#include "vistral_hal/pases.hpp"
#include "vistral_text/typesetter.hpp"
#include "vistral_ui/envolver.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

// What a frame needs besides the window state.
struct FrameContext {
  plat::window::ActiveLoop& loop;
  const AppOps& app;
  plat::sys::MonotonicClock clock;
  bool exposed = false;  // the window lost what it showed: present even an unchanged frame
};

namespace redraw {

// Frames that took the fast path, and frames skipped because the window was covered; both only
// grow, process-wide.
std::uint64_t retenidos();
std::uint64_t ocluidos();

// True when a full frame stored a fresh hit-test cache (the fast path keeps the old one).
bool handle_redraw(RuntimeState& state, const FrameContext& frame);

// The GPU effects of the main tree: backdrop blurs, then blur and colour-matrix filters (drop
// shadows are painted, not passes), each from the outermost node of a nesting only, in pre-order.
struct Efectos {
  std::vector<std::pair<vistral_hal::Rect, float>> blurs;
  std::vector<std::pair<vistral_hal::Rect, vistral_compositor::FilterOp>> filtros;
};
Efectos recoger_efectos(const Mounted& mounted, const ComputedLayout& layout);

}  // namespace redraw

// The frame's main view: the application's view, called twice when it holds layout builders
// (the second time with each builder's size from a first layout at width × height).
ViewCore resolve_layout_builders(const AppOps& app, const Estado& model, float width, float height,
                                 vistral_text::TypesetterProsa& typesetter,
                                 const plat::sys::MonotonicClock& clock);

// A text node's text laid out exactly as painting lays it out (width limit node width + 1, none
// with no_wrap), with the offset from the node's origin at which painting puts it.
struct SelectableLayout {
  vistral_text::PlainLayout layout;
  float dy = 0.f;  // the painter's vertical centring
};
SelectableLayout build_selectable_layout(vistral_text::TypesetterProsa& typesetter,
                                         const vistral_compositor::TextSpec& text, float width,
                                         float height);

}  // namespace vistral_ui

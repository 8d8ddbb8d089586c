// Everything the runtime keeps for the primary window: the window and its GPU stack, the state
// slot, the layout trees, the retained frame and the input state. Built by start-up, dropped as
// a whole on suspension; the window is declared first, so it is also dropped first.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "plat/text/cursor.hpp"
#include "plat/vector/scene.hpp"
#include "plat/window/event_loop.hpp"
#include "plat/window/events.hpp"
#include "plat/window/pacing.hpp"
#include "plat/window/window.hpp"
#include "vistral_compositor/anim.hpp"
#include "vistral_compositor/hero.hpp"
#include "vistral_compositor/render/cache.hpp"
#include "vistral_compositor/render/memo.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/retenido.hpp"
#include "vistral_compositor/ripple.hpp"
#include "vistral_compositor/sugerencia.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/color_filter.hpp"
#include "vistral_hal/hal.hpp"
#include "vistral_hal/overlay.hpp"
#include "vistral_hal/surface.hpp"
#include "vistral_raster/renderer.hpp"
#include "vistral_text/typesetter.hpp"
#include "vistral_ui/a11y.hpp"
#include "vistral_ui/envolver.hpp"

namespace vistral_ui {

using vistral_compositor::ComputedLayout;
using vistral_compositor::Mounted;
using vistral_layout::LayoutTree;

// The overlay tree of the last full frame.
struct OverlayCache {
  Mounted mounted;
  ComputedLayout layout;
};

// The retained result of the last full frame; pointer lookups and the accessibility tree read it.
struct RenderCache {
  std::optional<std::size_t> drop_target;
  std::optional<OverlayCache> overlay;
  Mounted mounted;
  ComputedLayout layout;
};

// What the last full frame found; the fast path needs all four flags down and the same size.
struct LastFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool animating = false;
  bool ripples = false;
  bool overlay = false;
  bool gpu_work = false;
};

struct FrameFingerprint {
  bool valid = false;
  std::uint64_t value = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What the surface's intermediate still holds: the raster of a scene with this fingerprint, and
// nothing drawn over it since. Such a scene is not rasterized again.
struct RetainedRaster {
  plat::gpu::TextureView view;
  std::uint64_t fingerprint = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The over-layers' scratch texture, sized to their damaged tiles, and what it holds.
struct OverScratch {
  plat::gpu::Texture texture;
  plat::gpu::TextureView view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool valid = false;  // holds the raster of a scene with this fingerprint
  std::uint64_t fingerprint = 0;
  // What the last scene was made of; read and written only for the debug lines.
  std::array<std::uint64_t, 6> stream_fingerprints{};
  std::vector<float> path_coords;
};

// A failed GPU rebuild waits before it is tried again: the spacing doubles after each failure
// up to a ceiling, so a machine without a device neither spins nor floods its log.
struct RebuildRetry {
  static constexpr std::chrono::milliseconds kFirst{100};
  static constexpr std::chrono::milliseconds kMax{2000};
  std::optional<std::chrono::steady_clock::time_point> due;  // none: try at the next redraw
  std::chrono::milliseconds spacing = kFirst;
  bool requested = false;  // the redraw that runs the due attempt was asked for
};

// ---- Input state; later handlers give these behaviour --------------------------------------

// The left click of a press, waiting for its release or for the end of a double-tap deferral.
struct PendingClick {
  MsgBox message;
  std::optional<std::chrono::steady_clock::time_point> deadline;  // none: due at the release
  double x = 0.0;                                                 // the press position
  double y = 0.0;
  bool released = false;
};

// A right click waits for its release.
struct PendingRightClick {
  MsgBox message;
  double x = 0.0;
  double y = 0.0;
};

// Declared by the hit-test cache, which builds on this header.
struct GestureResolved;

// A long press fires at its deadline while the button is still down.
struct PendingLongPress {
  std::shared_ptr<const GestureResolved> gesture;
  std::chrono::steady_clock::time_point deadline;
  double x = 0.0;
  double y = 0.0;
};

// The last press on a double-tap node that did not complete a double tap.
struct LastTap {
  std::chrono::steady_clock::time_point at;
  double x = 0.0;
  double y = 0.0;
};

// The software repeat of a held key: due at `next_at`; `primed` once that instant was reached
// and a polling pass lets a queued release cancel it first.
struct KeyRepeat {
  plat::window::Instant next_at;
  plat::window::KeyInput event;  // the press that armed it
  bool primed = false;
};

// The handler a drag feeds, by the kind of drag the press started.
struct DragPlain {
  vistral_compositor::DragHandler handler;  // (phase, dx, dy)
};
struct DragAt {
  vistral_compositor::DragAtHandler handler;  // (phase, dx, dy, x0, y0)
  float x0 = 0.f;                             // the press point relative to the node
  float y0 = 0.f;
};
struct DragVelocity {
  vistral_compositor::DragAtHandler handler;  // (phase, dx, dy, vx, vy)
};
using DragHandlerKind = std::variant<DragPlain, DragAt, DragVelocity>;

// One pointer move of a velocity drag.
struct DragSample {
  std::chrono::steady_clock::time_point at;
  double dx = 0.0;
  double dy = 0.0;
};

// At most this many samples are kept; the release velocity reads the newest.
inline constexpr std::size_t kDragSamples = 8;

// Opens a spring-loaded drop target once the pointer has hovered it long enough.
struct SpringTimer {
  std::optional<std::chrono::steady_clock::time_point> since;
  std::size_t target = 0;
  bool fired = false;
};

// A drag in progress: the handler it feeds, the payload a drop target takes and the load its
// ghost shows.
struct DragState {
  std::optional<std::uint64_t> payload;
  std::vector<DragSample> samples;  // ring order, oldest first; velocity drags only
  DragHandlerKind handler;
  SpringTimer spring;
  double last_x = 0.0;
  double last_y = 0.0;
  std::shared_ptr<const vistral_compositor::CargaArrastre> load;
};

// The runtime's text selection: the text engine's anchor and focus in the node's laid-out text.
struct TextSelection {
  plat::text::Selection range;  // anchor and focus
  std::uint64_t key = 0;  // the node's selection key
  bool dragging = false;
};

struct WheelDelta {
  float dx = 0.f;
  float dy = 0.f;
};

struct InputState {
  std::optional<std::size_t> hovered;
  std::optional<std::uint64_t> focused_key;
  std::optional<DragState> drag;
  std::optional<TextSelection> selection;
  std::optional<PendingClick> pending_click;
  std::optional<PendingRightClick> pending_right_click;
  bool press_pending = false;  // a press handler waits for its release
  std::optional<PendingLongPress> pending_long_press;
  std::optional<LastTap> last_tap;
  std::optional<KeyRepeat> key_repeat;
  bool os_repeat_seen = false;  // the system repeats keys: never arm a software repeat again
  vistral_entrada::Modifiers modifiers;
  double pointer_x = 0.0;
  double pointer_y = 0.0;
  vistral_compositor::ripple::RippleRegistry ripples;
  bool drag_handoff = false;  // this drag's files went to the desktop
  std::optional<vistral_compositor::CursorKind> drag_cursor;  // the cursor a drag last set
  std::optional<plat::window::CursorIcon> cursor;
};

// ---- The window state ---------------------------------------------------------------------

struct RuntimeState {
  // Window and GPU, dropped in this order.
  std::shared_ptr<plat::window::Window> window;
  vistral_hal::Hal hal;
  vistral_hal::WindowSurface surface;
  vistral_raster::Renderer renderer;
  plat::vector::Scene main_scene;
  vistral_hal::OverlayCompositor overlay_compositor;
  std::optional<OverScratch> over_scratch;
  vistral_hal::BlurCompositor blur;
  vistral_hal::ColorFilterCompositor color_filter;

  bool gpu_rebuild_pending = false;
  std::uint32_t acquire_failures = 0;
  RebuildRetry rebuild_retry;

  // The application's state; empty only while an update runs.
  Estado model;

  vistral_text::TypesetterProsa typesetter;
  LayoutTree main_tree = LayoutTree::make();
  LayoutTree overlay_tree = LayoutTree::make();
  std::optional<vistral_compositor::render::retenido::RetainedLayout> retained_layout;
  vistral_compositor::render::memo::MemoRegistry memos;

  std::optional<RenderCache> render_cache;
  std::optional<Mounted> prev_mounted;
  std::optional<ComputedLayout> prev_rects;
  vistral_compositor::render::cache::RepaintCache repaint_cache;
  vistral_compositor::anim::AnimRegistry anims;
  vistral_compositor::anim::SizeAnimRegistry size_anims;
  vistral_compositor::hero::HeroRegistry heroes;
  std::optional<vistral_compositor::sugerencia::DetectorBoundaries> boundaries;

  FrameFingerprint frame_fingerprint;
  std::optional<RetainedRaster> retained_raster;
  std::optional<std::uint64_t> scene_fingerprint;  // of main_scene as the last full frame left it
  std::optional<LastFrame> last_frame;
  std::optional<WheelDelta> wheel_pending;
  // What the window shows: the last presented scene, when nothing was drawn over its raster. A
  // full frame that would show it again presents nothing.
  std::optional<FrameFingerprint> presented;
  plat::window::FramePacer pacer;  // under Fifo, presents one refresh apart

  InputState input;
  std::unique_ptr<a11y::Adaptador> a11y_adapter;

  // Forgets the retained frame, keeping its tree and rectangles for the next mount to recycle.
  // Called after every change of the state.
  void invalidar_render();
};

// ---- Secondary windows --------------------------------------------------------------------

// The retained tree of a secondary window's last render.
struct SecondaryCache {
  Mounted mounted;
  ComputedLayout layout;
};

// A drag inside a secondary window, fed straight to the pressed node's drag handler.
struct SecondaryDrag {
  struct Plain {
    vistral_compositor::DragHandler handler;
  };
  struct At {
    vistral_compositor::DragAtHandler handler;
    float x0 = 0.f;  // the press point relative to the node
    float y0 = 0.f;
  };
  struct Velocity {
    vistral_compositor::DragAtHandler handler;
    std::vector<DragSample> samples;  // the last moves, oldest first
  };
  std::optional<std::uint64_t> payload;
  std::variant<Plain, At, Velocity> kind;
};

// One further top-level window: its own surface, text engine, layout tree and pointer state,
// drawn with the primary window's GPU stack. The window is declared first, so it goes first.
struct SecondaryState {
  std::shared_ptr<plat::window::Window> window;
  vistral_hal::WindowSurface surface;
  plat::vector::Scene scene;
  vistral_text::TypesetterProsa typesetter;
  LayoutTree layout = LayoutTree::make();
  std::optional<SecondaryCache> render_cache;
  std::optional<SecondaryDrag> drag;
  std::uint64_t id = 0;
  std::optional<std::size_t> hover;
  double pointer_x = 0.0;
  double pointer_y = 0.0;
  vistral_entrada::Modifiers modifiers;
};

}  // namespace vistral_ui

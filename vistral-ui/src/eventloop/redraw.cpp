// One frame of the primary window; see redraw.hpp for the shape of it.
#include "vistral_ui/redraw.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>
#include <variant>

#include "vistral_compositor/render/capas.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/rango.hpp"
#include "vistral_raster/huella.hpp"
#include "vistral_ui/alloc.hpp"
#include "vistral_ui/arranque.hpp"
#include "vistral_ui/fantasma.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/geometria.hpp"
#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/over.hpp"
#include "vistral_ui/perf.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui::redraw {

namespace {

namespace vc = vistral_compositor;
namespace vec = plat::vector;
using vc::MountedNode;
using vistral_hal::SurfaceError;

// Counted acquire failures in a row before the GPU stack is rebuilt. With 8, failures 1 to 3 are
// logged and retried, 4 to 7 are retried silently, and the eighth is logged and sets
// gpu_rebuild_pending.
constexpr std::uint32_t kMaxFallos = 8;
constexpr vec::Color kNegro{0.f, 0.f, 0.f, 1.f};
constexpr vec::Color kTransparente{0.f, 0.f, 0.f, 0.f};
// Alpha 80/255 is about 0.31: the highlight is filled after the text is painted, so the glyphs
// must show through it.
constexpr vec::Color kResaltado{86.f / 255.f, 148.f / 255.f, 246.f / 255.f, 80.f / 255.f};

// Both counters are atomic and only ever grow. This one counts entries into the fast path,
// including those that then fall back to a full frame.
std::atomic<std::uint64_t> g_retenidos{0};
std::atomic<std::uint64_t> g_ocluidos{0};

// The window's current pixel size as the surface is configured.
std::pair<std::uint32_t, std::uint32_t> tam_configurado(const RuntimeState& s) {
  return {s.surface.config().width, s.surface.config().height};
}

// Decides from the last full frame whether its scene can be shown again without building a view.
// It needs a stored render cache, no press or drag in progress, and a last frame that was pure
// raster: an animation or ripple would freeze, and an overlay or GPU pass is not reproduced by
// rasterizing main_scene alone. A resize changes the configured size, so the comparison with it
// fails and forces a full frame.
bool puede_retener(const RuntimeState& s) {
  if (!s.render_cache || s.input.press_pending || s.input.drag || !s.last_frame) return false;
  const LastFrame& f = *s.last_frame;
  if (f.animating || f.ripples || f.overlay || f.gpu_work) return false;
  return std::pair{f.width, f.height} == tam_configurado(s);
}

// The frame's intermediate already holds the raster of a scene with this fingerprint.
bool retiene(const RuntimeState& s, const vistral_hal::Frame& frame,
             std::optional<std::uint64_t> huella) {
  const auto& r = s.retained_raster;
  // The view is compared as well as the fingerprint because the pixels live in that one texture
  // view: an equal scene drawn into another view, or at another size, still has to be rasterized.
  // A scene without a fingerprint never matches.
  return r && huella && r->view == frame.intermediate_view && r->fingerprint == *huella &&
         r->width == frame.width && r->height == frame.height;
}

// After a present of the primary window: under Fifo or FifoRelaxed (and VISTRAL_VSYNC_FRAMES on)
// the window's next redraw waits for the display's next refresh, while events are still taken.
void pace(RuntimeState& s, const FrameContext& fc) {
  using plat::gpu::PresentMode;
  const PresentMode mode = s.surface.config().present_mode;
  // Outside the paced modes the pacer is reset, so a later switch back to Fifo starts without the
  // timing of earlier presents.
  if (!modo_vsync_activo() || (mode != PresentMode::Fifo && mode != PresentMode::FifoRelaxed)) {
    s.pacer.reset();
    return;
  }
  fc.loop.hold_redraws_until(
      s.window->id(), s.pacer.presented(fc.loop.now(), plat::window::refresh_period(*s.window)));
}

// Re-presents the retained scene. False when the frame must be built in full after all.
bool camino_rapido(RuntimeState& s, const FrameContext& fc) {
  // Returning true means the frame is finished, even if nothing reached the screen. Returning
  // false drops any acquired frame, and handle_redraw goes on to cuadro_completo, which acquires
  // its own.
  g_retenidos.fetch_add(1);
  perf::contar_retenido();
  s.frame_fingerprint.valid = false;
  auto frame = s.surface.acquire();
  if (!frame) {
    if (frame.error().kind == SurfaceError::Kind::DeviceLost) {
      // Counts as handled: a full frame would meet the same lost device. The caller of
      // handle_redraw sees the flag and starts the rebuild.
      s.gpu_rebuild_pending = true;
      return true;
    }
    // Occlusion and the other errors are not counted here. The full path acquires again, and
    // adquirir does the counting, logging and retrying, so one redraw adds at most one failure.
    return false;
  }
  // main_scene still holds the last full frame's scene: the case where it is reused for a separate
  // overlay layer has last_frame.overlay set, which puede_retener refuses.
  if (!retiene(s, *frame, s.scene_fingerprint)) {
    // Forgotten before rendering, so a render that fails midway leaves no record claiming that the
    // view holds a good raster.
    s.retained_raster.reset();
    if (!s.renderer.render(s.hal, s.main_scene, *frame, kNegro)) return false;
    if (s.scene_fingerprint)
      s.retained_raster = RetainedRaster{frame->intermediate_view, *s.scene_fingerprint,
                                         frame->width, frame->height};
  }
  // Copied now because the frame is moved into present below, and the size is still needed for the
  // presented record.
  const std::uint32_t width = frame->width, height = frame->height;
  timing_primer_present();
  notificar_present(fc.loop, s.window->id());
  s.surface.present(std::move(*frame), s.hal);
  pace(s, fc);
  // Cleared first: a scene without a fingerprint cannot be recognized later, so the next full
  // frame must not believe that it is already on screen.
  s.presented.reset();
  if (s.scene_fingerprint)
    s.presented = FrameFingerprint{true, *s.scene_fingerprint, width, height};
  if (perf::interval()) perf::sellar_fin(fc.clock);
  return true;
}

// Acquires the frame, counting failures. None when the frame ends here.
std::optional<vistral_hal::Frame> adquirir(RuntimeState& s, const FrameContext& fc) {
  // Sorts the outcome into four: a frame, an occluded window, a lost device, or a failure that is
  // retried until kMaxFallos. Only the last kind touches the counter upwards.
  auto frame = s.surface.acquire();
  if (frame) {
    // One success clears the count, so the limit applies to consecutive failures: seven failures,
    // a success and seven more never trigger a rebuild.
    s.acquire_failures = 0;
    return std::move(*frame);
  }
  const SurfaceError& e = frame.error();
  if (e.kind == SurfaceError::Kind::Occluded) {
    // An occluded window is not a failure: the count stays as it was, and no redraw is requested,
    // which would otherwise spin while nothing can be seen.
    g_ocluidos.fetch_add(1);
    perf::contar_ocluido();
    return std::nullopt;
  }
  if (e.kind == SurfaceError::Kind::DeviceLost) {
    s.gpu_rebuild_pending = true;
    return std::nullopt;
  }
  const std::uint32_t n = ++s.acquire_failures;
  if (n < 4)
    aviso_error(fmt::format("vistral-ui: acquire falló ({}), salteo el frame ({}/{})",
                            vistral_hal::debug(e), n, kMaxFallos));
  if (n < kMaxFallos) {
    // Nothing was drawn, so without this request the window could stay on its old content until
    // some other event asked for a redraw.
    fc.loop.request_redraw(s.window->id());
    return std::nullopt;
  }
  aviso_error(
      fmt::format("vistral-ui: {} acquire fallidos seguidos (último: {}) → rehago el stack GPU",
                  kMaxFallos, vistral_hal::debug(e)));
  // Restarted here so that the rebuilt stack gets its full allowance of failures rather than being
  // condemned by the first one.
  s.acquire_failures = 0;
  s.gpu_rebuild_pending = true;
  return std::nullopt;
}

// The highlight of the runtime's text selection, on the first node holding its key.
void pintar_seleccion(RuntimeState& s, vec::Scene& scene, const vc::Mounted& mounted,
                      const ComputedLayout& layout) {
  const TextSelection& sel = *s.input.selection;
  for (const MountedNode& n : mounted.nodes) {
    // Nodes are matched by key, not by index, because indices can change each time the tree is
    // mounted while the selection lives on in the input state.
    if (n.raro().selectable != sel.key) continue;
    const auto r = layout.get(n.layout_node);
    // Only plain text is highlighted. If the matching node has no rectangle or text, or carries
    // spans or runs, the search ends with nothing drawn; later nodes with the same key are not
    // tried.
    if (!r || !n.text || (n.text->spans && !n.text->spans->empty()) || n.text->runs) return;
    // The paragraph is laid out again with the node's own width and height, so that the selected
    // range maps to the lines as they wrap in this frame.
    const SelectableLayout l = build_selectable_layout(s.typesetter, *n.text, r->w, r->h);
    for (const vec::Rect& q : sel.range.geometry(l.layout.paragraph)) {
      const double dx = double{r->x};
      // The range's rectangles are relative to the paragraph, so they are moved by the node's
      // origin plus the layout's vertical offset. With a node at (20, 100) and dy 4, a rectangle
      // from (0, 0) to (50, 16) becomes (20, 104) to (70, 120).
      const double dy = double{r->y} + double{l.dy};
      const vec::Rect moved{q.x0 + dx, q.y0 + dy, q.x1 + dx, q.y1 + dy};
      scene.fill(vec::FillRule::NonZero, {}, kResaltado, std::nullopt, vec::rect_path(moved));
    }
    return;
  }
}

vistral_hal::Rect rect_hal(const vistral_layout::Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

// Collects the regions that the GPU passes will process, in tree order, with two separate walks. A
// filter inside a backdrop-blurred subtree is therefore still found, while a blur nested in
// another blur, or a filter nested in another filtered node, is not.
Efectos recoger_efectos(const vc::Mounted& mounted, const ComputedLayout& layout) {
  Efectos e;
  const auto& nodes = mounted.nodes;
  for (std::size_t i = 0; i < nodes.size();) {
    const auto& rare = nodes[i].raro();
    const auto r = layout.get(nodes[i].layout_node);
    if (rare.backdrop_blur && r) {
      e.blurs.emplace_back(rect_hal(*r), *rare.backdrop_blur);
      // Jumps over the descendants: for a node at index 3 whose subtree_end is 7, the walk
      // continues at 7. A node without a rectangle takes the other branch, so its children are
      // still visited.
      i = nodes[i].subtree_end;
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < nodes.size();) {
    const auto& rare = nodes[i].raro();
    const auto r = layout.get(nodes[i].layout_node);
    if (!rare.filters.empty() && r) {
      for (const vc::FilterOp& op : rare.filters)
        if (!std::holds_alternative<vc::FilterOp::DropShadow>(op.op))
          e.filtros.emplace_back(rect_hal(*r), op);
      i = nodes[i].subtree_end;
    } else {
      ++i;
    }
  }
  return e;
}

namespace {

// Hands over the rectangles of nodes that carry a measure key, each with its index in this frame's
// node list. It must run before mounted and layout are moved into the render cache.
void post(const vc::Mounted& mounted, const ComputedLayout& layout) {
  geometria::Geometria g;
  for (std::size_t i = 0; i < mounted.nodes.size(); ++i) {
    const MountedNode& n = mounted.nodes[i];
    const auto key = n.raro().measure_key;
    if (!key) continue;
    const auto r = layout.get(n.layout_node);
    if (!r) continue;
    g.medidos.push_back({r->x, r->y, r->w, r->h, *key, static_cast<std::int32_t>(i)});
  }
  // An empty list is withheld only while cuadro_actual() is 0. After that it is published too, so
  // that the disappearance of the last measured node is also reported.
  if (g.medidos.empty() && geometria::cuadro_actual() == 0) return;
  geometria::publicar_geometria(std::move(g));
}

// The statistics of one full frame: instants and allocation counters are read only while
// statistics are on, so a frame without them pays nothing.
using Marca = std::optional<plat::sys::MonotonicClock::time_point>;
struct Asig {
  std::uint64_t n = 0;
  std::uint64_t bytes = 0;
};
// Gathers one frame's measurements. With statistics off, marca() gives nothing and asig() gives
// zeros, so the frame code can call them unconditionally. It keeps a reference to the clock, which
// must outlive it.
struct Cronos {
  Cronos(const plat::sys::MonotonicClock& c, bool activo) : clock(c), on(activo) {}
  Marca marca() const { return on ? Marca(clock.now()) : std::nullopt; }
  Asig asig() const { return on ? Asig{alloc::ASIGNACIONES.load(), alloc::BYTES.load()} : Asig{}; }
  const plat::sys::MonotonicClock& clock;
  bool on;
  perf::FrameSample muestra;
};
// Microseconds from a to b; 0 when either is missing.
double us_entre(Marca a, Marca b) {
  if (!a || !b) return 0.0;
  return std::chrono::duration<double, std::micro>(*b - *a).count();
}
// Subtraction that stops at zero: 5 minus 8 gives 0, where plain unsigned arithmetic would wrap to
// a huge count.
std::uint64_t resta_sat(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

// True when the frame got as far as storing a fresh cache.
bool cuadro_completo(RuntimeState& s, const FrameContext& fc, bool must_present) {
  // The order of the stages is binding: view, mount, layout, memo splice, hit tests, paint,
  // raster, GPU passes, present, and last the hand-over of the trees to the cache. Each uses what
  // the one before it left.
  if (!s.model.has_value()) fatal("model");
  Cronos cr(fc.clock, perf::interval().has_value());
  if (cr.on) cr.muestra.entre_us = perf::hueco(fc.clock);
  const auto inicio = cr.marca();
  std::optional<vistral_hal::Frame> adquirido = adquirir(s, fc);
  // Leaving here is harmless to the caches: no tree has been taken out of the state yet, so the
  // next attempt can still recycle them.
  if (!adquirido) return false;
  const auto t_view = cr.marca();
  const Asig a_view = cr.asig();
  if (cr.on) perf::set_tam_view(sizeof(ViewCore));
  vistral_hal::Frame& frame = *adquirido;
  const std::uint32_t W = frame.width;
  const std::uint32_t H = frame.height;
  const float fw = static_cast<float>(W);
  const float fh = static_cast<float>(H);

  // View trees.
  ViewCore view = resolve_layout_builders(fc.app, s.model, fw, fh, s.typesetter, fc.clock);
  // One instant serves the size, node, hero, ghost and ripple animations, so they all advance to
  // the same moment however long the frame takes.
  const vc::anim::Instant now = fc.clock.now();
  const bool size_anim = vc::anim::reconcile_size_anim(view, s.size_anims, now);
  std::optional<ViewCore> overlay_view = vigia::aplicar_view_overlay(fc.app, s.model, fc.clock);
  std::vector<vc::render::memo::TakenMemo> memos;
  // Memo builders are taken out of the view before mounting and spliced back after layout. Node
  // indices, such as hover and drop_target, are computed only after that splice, since it works on
  // the node list itself.
  vc::render::memo::take_memo_builders(view, memos);
  // The order of the test matters: with statistics off, the one-time census is not asked for and
  // so not used up.
  if (cr.on && perf::tomar_censo_una_vez()) {
    vc::Census censo;
    vc::censo_rec(view, censo);
    perf::set_censo(censo.nodes, censo.rare_records);
  }
  const auto t_view_fin = cr.marca();
  const Asig a_view_fin = cr.asig();

  // Mount, recycling the last frame's tree and rectangles.
  std::optional<ComputedLayout> rects = std::exchange(s.prev_rects, std::nullopt);
  std::optional<Mounted> previo = std::exchange(s.prev_mounted, std::nullopt);
  // Without a tree set aside earlier, the last frame's cache is taken apart for recycling. From
  // here until the end of the function the state holds no render cache.
  if (!previo && s.render_cache) {
    RenderCache cache = std::move(*s.render_cache);
    s.render_cache.reset();
    rects = std::move(cache.layout);
    previo = std::move(cache.mounted);
  }
  cr.muestra.mount_reciclo = previo.has_value();
  cr.muestra.layout_reciclo = rects.has_value();
  auto montado = vc::render::retenido::mount_incremental_reciclando(
      s.main_tree, std::move(view), std::exchange(s.retained_layout, std::nullopt),
      std::move(previo));
  // Kept for the next frame's incremental mount, which takes it out again with std::exchange; each
  // retained layout is consumed once.
  s.retained_layout = std::move(montado.retained);
  Mounted mounted = std::move(montado.mounted);
  cr.muestra.layout_reuso = montado.recycled;
  const auto t_mount = cr.marca();
  const Asig a_mount = cr.asig();

  auto computed = vc::render::medicion::compute_layout(s.main_tree, mounted, fw, fh, s.typesetter,
                                                       std::move(rects));
  // A layout that fails has no fallback: hit testing, painting and the cache all need its
  // rectangles.
  if (!computed) fatal("layout");
  ComputedLayout layout = std::move(*computed);
  if (!memos.empty())
    vc::render::memo::splice_memos(mounted.nodes, layout, memos, s.memos, s.typesetter);
  const auto t_layout = cr.marca();
  const Asig a_layout = cr.asig();

  // Animations are reconciled with the new nodes before painting, and the results are kept because
  // any of them still running must request another frame.
  const bool animando = s.anims.reconcile(mounted.nodes, now);
  s.anims.prepare_underlays(mounted.nodes, now);
  const bool heroes = s.heroes.reconcile(mounted.nodes, layout, now);

  // The overlay tree, always mounted afresh.
  const float px = static_cast<float>(s.input.pointer_x);
  const float py = static_cast<float>(s.input.pointer_y);
  std::optional<OverlayCache> overlay;
  std::optional<std::size_t> overlay_hover;
  if (overlay_view) {
    s.overlay_tree = LayoutTree::make();
    Mounted om = vc::render::montaje::mount(s.overlay_tree, std::move(*overlay_view));
    auto ol = vc::render::medicion::compute_layout(s.overlay_tree, om, fw, fh, s.typesetter);
    if (!ol) fatal("layout overlay");
    // Tested before the overlay's nodes and rectangles are moved into OverlayCache, which owns
    // them from then on.
    overlay_hover = vc::render::hit::hit_test_hover(om.nodes, *ol, px, py);
    overlay = OverlayCache{std::move(om), std::move(*ol)};
  }

  // The main tree hovers wherever the overlay lets the pointer through.
  std::optional<std::size_t> hover;
  if (!overlay || !overlay_takes_pointer(*overlay, px, py))
    hover = vc::render::hit::hit_test_hover(mounted.nodes, layout, px, py);
  std::optional<std::size_t> drop_target;
  // Only a drag that carries a payload looks for a drop target; otherwise it stays empty and no
  // node is painted as one.
  if (s.input.drag && s.input.drag->payload)
    drop_target = vc::render::hit::hit_test_drop(mounted.nodes, layout, px, py);
  // GPU painters run after the raster, so an overlay painted into the main scene would end up
  // beneath them. When the main tree has such painters, the overlay gets its own view and is
  // composited last.
  const bool capa_aparte = overlay && vc::render::capas::has_gpu_painter(mounted.nodes);

  // Paint.
  s.main_scene.reset();
  const vc::PaintFrame paint{mounted.nodes, layout, hover, drop_target};
  s.repaint_cache.begin_frame();
  // Painting goes from back to front: the nodes, then ghosts, selection, ripples, the dragged load
  // and, unless it has its own layer, the overlay on top.
  vc::render::cache::paint_cached(s.main_scene, paint, s.typesetter, s.repaint_cache);
  if (s.boundaries) {
    auto sugerencias = s.boundaries->observar(mounted.nodes, layout, hover, drop_target);
    std::vector<perf::Sugerencia> lineas;
    for (auto& sg : sugerencias)
      lineas.push_back({sg.node_count, vc::sugerencia::describir(sg)});
    perf::reportar_boundaries(lineas);
  }
  vc::anim::record_live_exits(s.anims, mounted.nodes, layout, s.typesetter, now);
  const bool fantasmas = s.anims.replay_ghosts(s.main_scene, now, fw, fh);
  if (s.input.selection) pintar_seleccion(s, s.main_scene, mounted, layout);
  const bool ripples = s.input.ripples.paint(mounted.nodes, layout, s.main_scene, now);
  if (s.input.drag && s.input.drag->load)
    fantasma::pintar(s.main_scene, s.typesetter, *std::shared_ptr(s.input.drag->load), px, py, W,
                     H);
  if (overlay && !capa_aparte) {
    const vc::PaintFrame of{overlay->mounted.nodes, overlay->layout, overlay_hover, {}};
    vc::render::rango::paint_range(s.main_scene, of, s.typesetter, 0,
                                   overlay->mounted.nodes.size());
  }
  const auto t_paint = cr.marca();
  const Asig a_paint = cr.asig();

  // Fingerprint and raster.
  const auto huella = vistral_raster::huella::huella_escena(s.main_scene);
  s.frame_fingerprint = FrameFingerprint{huella.has_value(), huella.value_or(0), W, H};
  s.scene_fingerprint = huella;
  bool raster_ok = true;
  if (!retiene(s, frame, huella)) {
    s.retained_raster.reset();
    if (auto r = s.renderer.render(s.hal, s.main_scene, frame, kNegro); !r) {
      // The frame goes on after a failed raster, but its fingerprints are dropped, so neither the
      // retained raster nor the presented record can later match it.
      aviso_error(fmt::format("render error: {}", vistral_raster::to_string(r.error())));
      s.frame_fingerprint.valid = false;
      s.scene_fingerprint.reset();
      raster_ok = false;
    }
  }
  const auto t_raster = cr.marca();
  if (capa_aparte) {
    // The scene object is reused for the overlay, so from here main_scene no longer holds the main
    // tree. That is why the scene fingerprint is cleared further down in this case.
    s.main_scene.reset();
    const vc::PaintFrame of{overlay->mounted.nodes, overlay->layout, overlay_hover, {}};
    vc::render::rango::paint_range(s.main_scene, of, s.typesetter, 0,
                                   overlay->mounted.nodes.size());
    // Cleared to transparent rather than black: the view is laid over the finished frame, which
    // must show wherever the overlay paints nothing.
    if (auto r =
            s.renderer.render_to_view(s.hal, s.main_scene, frame.overlay_view, W, H, kTransparente);
        !r)
      aviso_error(fmt::format("render overlay error: {}", vistral_raster::to_string(r.error())));
  }

  // GPU passes, one encoder, submitted only when something was recorded.
  plat::gpu::CommandEncoder encoder = s.hal.device.create_command_encoder("vistral-ui-gpu-paint");
  bool gpu_work = false;
  const Efectos efectos = recoger_efectos(mounted, layout);
  // The passes are recorded in order into one encoder and modify the same intermediate view:
  // backdrop blurs, node filters, GPU painters, the over pass, then the separate overlay.
  for (const auto& [rect, sigma] : efectos.blurs) {
    s.blur.blur(s.hal.device, s.hal.queue, encoder, frame.intermediate_view, W, H, rect, sigma);
    gpu_work = true;
  }
  for (const auto& [rect, op] : efectos.filtros) {
    if (const auto* b = std::get_if<vc::FilterOp::Blur>(&op.op))
      s.blur.blur(s.hal.device, s.hal.queue, encoder, frame.intermediate_view, W, H, rect,
                  b->std_dev);
    else if (const auto* m = std::get_if<vc::FilterOp::ColorMatrix>(&op.op))
      s.color_filter.apply(s.hal.device, s.hal.queue, encoder, frame.intermediate_view, W, H, rect,
                           m->m);
    gpu_work = true;
  }
  // The |= operator evaluates its right side even when gpu_work is already true. A
  // short-circuiting || would skip the painting itself.
  gpu_work |= vc::render::capas::paint_gpu(
      mounted.nodes, layout, {s.hal.device, s.hal.queue, encoder, frame.intermediate_view, W, H});
  if (overlay)
    gpu_work |= vc::render::capas::paint_gpu(
        overlay->mounted.nodes, overlay->layout,
        {s.hal.device, s.hal.queue, encoder,
         capa_aparte ? frame.overlay_view : frame.intermediate_view, W, H});
  const bool siguiente = size_anim || animando || heroes || fantasmas;
  gpu_work |= over::pase_over(
      s, {encoder, frame.intermediate_view, W, H, mounted, layout, hover, drop_target,
          overlay ? &*overlay : nullptr, overlay_hover, cr.on ? &cr.muestra : nullptr, &fc.clock});
  if (capa_aparte) {
    s.overlay_compositor.composite(s.hal.device, s.hal.queue, encoder, frame.intermediate_view,
                                   frame.overlay_view);
    gpu_work = true;
  }
  const auto t_submit = cr.marca();
  // When nothing was recorded, the encoder is dropped unsubmitted and the intermediate view still
  // holds the pure raster, which can then be retained.
  if (gpu_work) s.hal.queue.submit(encoder.finish());
  const auto t_gpu = cr.marca();
  // Passes drew over the raster (and a separate overlay layer replaced the scene): the next
  // frame must rasterize again.
  if (gpu_work || capa_aparte || !raster_ok || !huella) {
    s.retained_raster.reset();
    if (capa_aparte) s.scene_fingerprint.reset();
  } else if (!s.retained_raster) {
    // Reached only after a fresh raster, since a matching one left its record in place. The record
    // ties the view to this fingerprint and size for the next call of retiene.
    s.retained_raster = RetainedRaster{frame.intermediate_view, *huella, W, H};
  }

  // Present, unless the window already shows this very scene and nothing moves: an update
  // that changed nothing (korin's idle tick) then costs no copy to the screen.
  const bool raster_only = huella && raster_ok && !gpu_work && !capa_aparte;
  // A lost device shows only at a present: keep presenting so that recovery starts.
  const bool already_shown = raster_only && !must_present && !siguiente && !ripples &&
                             !s.hal.device.lost() && s.presented && s.presented->value == *huella &&
                             s.presented->width == W && s.presented->height == H;
  // When skipped, the acquired frame is dropped unpresented and pacing is left alone, because no
  // present took place.
  if (!already_shown) {
    timing_primer_present();
    notificar_present(fc.loop, s.window->id());
    s.surface.present(std::move(frame), s.hal);
    pace(s, fc);
    s.presented.reset();
    // Only a pure raster is recorded as shown. Passes may change pixels that the fingerprint does
    // not cover, so after them the next full frame presents again.
    if (raster_only) s.presented = FrameFingerprint{true, *huella, W, H};
  }
  if (cr.on) {
    const auto t_present = cr.marca();
    cr.muestra.otros_us = perf::tomar_otros();
    perf::sellar_fin(fc.clock);
    const Asig a_fin = cr.asig();
    perf::FrameSample& m = cr.muestra;
    // The stages share their boundary marks, so they leave no gaps. The total starts at t_view and
    // leaves out the wait for acquire; submit_us is a part of gpu_us, so adding both would count
    // it twice.
    m.acquire_us = us_entre(inicio, t_view);
    m.view_us = us_entre(t_view, t_view_fin);
    m.mount_us = us_entre(t_view_fin, t_mount);
    m.layout_us = us_entre(t_mount, t_layout);
    m.paint_us = us_entre(t_layout, t_paint);
    m.raster_us = us_entre(t_paint, t_raster);
    m.gpu_us = us_entre(t_raster, t_gpu);
    m.submit_us = us_entre(t_submit, t_gpu);
    m.present_us = us_entre(t_gpu, t_present);
    m.total_us = us_entre(t_view, t_present);
    m.nodos = mounted.nodes.size();
    m.boundary_hits = s.repaint_cache.hits;
    m.boundary_miss = s.repaint_cache.misses;
    m.alloc_total = resta_sat(a_fin.n, a_view.n);
    m.alloc_view = resta_sat(a_view_fin.n, a_view.n);
    m.alloc_mount = resta_sat(a_mount.n, a_view_fin.n);
    m.alloc_layout = resta_sat(a_layout.n, a_mount.n);
    m.alloc_paint = resta_sat(a_paint.n, a_layout.n);
    m.bytes_total = resta_sat(a_fin.bytes, a_view.bytes);
    m.bytes_view = resta_sat(a_view_fin.bytes, a_view.bytes);
    m.bytes_mount = resta_sat(a_mount.bytes, a_view_fin.bytes);
    m.bytes_layout = resta_sat(a_layout.bytes, a_mount.bytes);
    m.bytes_paint = resta_sat(a_paint.bytes, a_layout.bytes);
    perf::submit(m);
  }

  // After the frame.
  if (siguiente || ripples) fc.loop.request_redraw(s.window->id());
  // Read by puede_retener at the next redraw: any true flag here rules out the fast path.
  s.last_frame = LastFrame{W, H, siguiente, ripples, overlay.has_value(), gpu_work};
  post(mounted, layout);
  // Moves both trees away, so mounted, layout and overlay must not be read after this. Input
  // events hit-test against this cache until the next full frame takes it.
  s.render_cache =
      RenderCache{drop_target, std::move(overlay), std::move(mounted), std::move(layout)};
  return true;
}

}  // namespace

std::uint64_t retenidos() {
  return g_retenidos.load();
}
std::uint64_t ocluidos() {
  return g_ocluidos.load();
}

// True only when a full frame stored a new cache. A frame served by the fast path returns false
// because the old cache still stands and there is nothing new to publish.
bool handle_redraw(RuntimeState& s, const FrameContext& fc) {
  // A redraw the fast path would have served (nothing changed) presents whatever happens.
  const bool unchanged = puede_retener(s);
  if (unchanged && camino_rapido(s, fc)) return false;
  // If the fast path gave up, unchanged is still true and forces a present, as an exposed window
  // does, even when the same scene is recorded as already shown.
  return cuadro_completo(s, fc, unchanged || fc.exposed);
}

}  // namespace vistral_ui::redraw

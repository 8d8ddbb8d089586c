// The over-layer pass of the frame; see over.hpp.
#include "vistral_ui/over.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "plat/num.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_raster/huella.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::over {

namespace {

namespace capas = vistral_compositor::render::capas;
namespace huella = vistral_raster::huella;
using capas::OverBox;

// The smallest box that holds both.
OverBox unir(const OverBox& a, const OverBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Streams whose fingerprint changed since the last scene, joined with ","; "nada" for none.
std::string tramos_cambiados(const std::array<huella::StreamHash, 6>& nuevos,
                             std::array<std::uint64_t, 6>& previos) {
  // Each stored fingerprint is overwritten as it is compared, so the next call measures against
  // this scene. If only the second and fifth streams changed, the result is their two names with a
  // comma between.
  std::string out;
  for (std::size_t i = 0; i < nuevos.size(); ++i) {
    if (nuevos[i].second != previos[i]) {
      if (!out.empty()) out += ",";
      out += nuevos[i].first;
    }
    previos[i] = nuevos[i].second;
  }
  return out.empty() ? "nada" : out;
}

// The first six path coordinates that differ, as "[i] old→new".
std::string coords_cambiadas(std::vector<float> nuevas, std::vector<float>& previas) {
  std::string out;
  int n = 0;
  // Only the indexes both lists share are compared; coordinates added or removed at the end are
  // not listed.
  for (std::size_t i = 0; i < std::min(nuevas.size(), previas.size()) && n < 6; ++i) {
    if (nuevas[i] == previas[i]) continue;  // a NaN differs from everything
    if (n++ > 0) out += " ";
    out += fmt::format("[{}] {}→{}", i, previas[i], nuevas[i]);
  }
  // Replaces the old list even when six differences cut the loop short, so the next comparison
  // starts from this scene.
  previas = std::move(nuevas);
  return out;
}

double us_desde(const plat::sys::MonotonicClock& clock, plat::sys::MonotonicClock::time_point t) {
  return std::chrono::duration<double, std::micro>(clock.now() - t).count();
}

}  // namespace

// Grows the box outwards to whole tiles and clips it to the frame, so small changes of the box
// often keep the same texture size. With a tile of 64, a box from x 70 to 130 in a frame 1000 wide
// gives x 64 and width 128.
std::optional<Damage> damage_of(const OverBox& box, std::uint32_t width, std::uint32_t height) {
  const float x0 = std::max(std::floor(box.x0 / kTile) * kTile, 0.f);
  const float y0 = std::max(std::floor(box.y0 / kTile) * kTile, 0.f);
  const float x1 = std::min(std::ceil(box.x1 / kTile) * kTile, static_cast<float>(width));
  const float y1 = std::min(std::ceil(box.y1 / kTile) * kTile, static_cast<float>(height));
  // Written as negated comparisons so that a NaN edge counts as empty too, along with a box that
  // lies outside the frame.
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return Damage{x0, y0, x1 - x0, y1 - y0};
}

// The share is by area: a 128x64 cut of a 1280x640 frame is 8192 of 819200 pixels, printed as
// 1.0%.
std::string linea_recorte(const Damage& d, std::uint32_t width, std::uint32_t height) {
  const double parte = static_cast<double>(d.w) * static_cast<double>(d.h) /
                       (static_cast<double>(width) * static_cast<double>(height)) * 100.0;
  return fmt::format("[over] recorte {}x{} en ({},{}) — {:.1f}% del frame {}x{}", d.w, d.h, d.x,
                     d.y, parte, width, height);
}

// Paints the over layers of the main tree and the overlay into one scene, rasterizes it into a
// scratch texture unless the last one still matches, and blends that onto the frame. Returns true
// only when the blend was recorded.
bool pase_over(RuntimeState& s, const PaseOver& p) {
  const bool presentes =
      capas::has_over_painter(p.mounted.nodes) ||
      (p.overlay != nullptr && capas::has_over_painter(p.overlay->mounted.nodes));
  if (!presentes || switches::over_off()) return false;
  // Timing needs both the sample and the clock; without them the clock is not read and the time
  // points below are mere placeholders.
  const bool stats = p.sample != nullptr && p.clock != nullptr;
  const auto inicio = stats ? p.clock->now() : plat::sys::MonotonicClock::time_point{};

  std::optional<OverBox> caja = capas::over_bbox(p.mounted.nodes, p.layout);
  if (p.overlay != nullptr) {
    if (auto o = capas::over_bbox(p.overlay->mounted.nodes, p.overlay->layout))
      caja = caja ? unir(*caja, *o) : *o;
  }
  // Stays empty when cropping is switched off, when there is no box or when the box misses the
  // frame. In each case the pass falls back to the full frame at origin 0,0.
  std::optional<Damage> dano;
  if (!switches::over_fullframe() && caja) dano = damage_of(*caja, p.width, p.height);
  if (switches::debug_over() && dano)
    vistral_hal::aviso::escribir(linea_recorte(*dano, p.width, p.height));
  // The painters and the final blend must get the same origin, or the layers would land away from
  // their nodes.
  const float dx = dano ? dano->x : 0.f;
  const float dy = dano ? dano->y : 0.f;

  plat::vector::Scene scene;
  const capas::OverOptions opciones{dx, dy, capas::debug_over_enabled()};
  // Joined with |= rather than ||, which would skip the remaining painters once one had painted.
  // The overlay goes into the scene after the main tree, so it ends up on top.
  bool pintado = capas::paint_over_at(scene, p.mounted.nodes, p.layout, s.typesetter, dx, dy);
  pintado |= capas::paint_over_layers_at(scene, {p.mounted.nodes, p.layout, p.hover, p.drop_target},
                                         s.typesetter, opciones);
  if (p.overlay != nullptr) {
    const OverlayCache& o = *p.overlay;
    pintado |= capas::paint_over_at(scene, o.mounted.nodes, o.layout, s.typesetter, dx, dy);
    pintado |= capas::paint_over_layers_at(scene, {o.mounted.nodes, o.layout, p.overlay_hover, {}},
                                           s.typesetter, opciones);
  }
  const auto t_pintura = stats ? p.clock->now() : inicio;
  if (stats) p.sample->over_paint_us = us_desde(*p.clock, inicio);
  // A painter that ran but drew nothing leaves nothing to blend: no texture work at all.
  if (!pintado || scene.encoding().draw_tags.empty()) return false;

  const Damage r =
      dano.value_or(Damage{0.f, 0.f, static_cast<float>(p.width), static_cast<float>(p.height)});
  // At least one pixel on each side, since a texture cannot have a zero extent.
  const auto tw = plat::num::saturating_cast<std::uint32_t>(std::max(r.w, 1.f));
  const auto th = plat::num::saturating_cast<std::uint32_t>(std::max(r.h, 1.f));
  // Kept as a flag and a value: GCC 12 warns about an optional here at -O2.
  bool con_huella = false;
  std::uint64_t huella_valor = 0;
  if (!switches::over_nocache()) {
    // A scene without a fingerprint is still drawn, but it can neither hit the cache nor fill it.
    if (const auto h = huella::huella_escena(scene)) {
      con_huella = true;
      huella_valor = *h;
    }
  }

  bool reusa = false;
  bool acierto = false;
  // The frame's own format: the rasterizer draws into it in place and the blend moves bytes.
  const plat::gpu::TextureFormat formato = p.target.texture().format();
  // The texture is kept only if size and format are both unchanged; otherwise a new one replaces
  // it and the frame counts as a miss.
  if (s.over_scratch && s.over_scratch->width == tw && s.over_scratch->height == th &&
      s.over_scratch->texture.format() == formato) {
    reusa = true;
    // A hit needs a fingerprint now, a scratch whose last raster succeeded with one, and equal
    // values. Dropping the valid test could show the remains of a failed raster.
    acierto = con_huella && s.over_scratch->valid && s.over_scratch->fingerprint == huella_valor;
  } else {
    auto texture = s.hal.device.create_texture(
        {.label = "vistral-ui-over-scratch",
         .size = {tw, th},
         .format = formato,
         // Copy destination: the rasterizer writes its pixels through the queue.
         .usage = plat::gpu::TextureUsage::TextureBinding |
                  plat::gpu::TextureUsage::StorageBinding |
                  plat::gpu::TextureUsage::RenderAttachment | plat::gpu::TextureUsage::CopyDst});
    auto view = texture.create_view();
    OverScratch nueva{std::move(texture), std::move(view), tw, th};
    if (s.over_scratch) {
      // The debug lists describe scenes, not textures: they carry over.
      nueva.stream_fingerprints = s.over_scratch->stream_fingerprints;
      nueva.path_coords = std::move(s.over_scratch->path_coords);
    }
    s.over_scratch = std::move(nueva);
  }
  // Bound only here, because the branch above may have replaced the scratch.
  OverScratch& scratch = *s.over_scratch;
  // The stored debug lists advance only while this switch is on, so the first line after turning
  // it on compares with older or empty lists.
  if (switches::debug_over()) {
    const std::string tramos =
        tramos_cambiados(huella::huella_por_tramo(scene), scratch.stream_fingerprints);
    const std::string coords =
        coords_cambiadas(huella::coords_de_paths(scene), scratch.path_coords);
    vistral_hal::aviso::escribir(fmt::format("[over] {} scratch {}x{} reusa={} cambió: {} | {}",
                                             acierto ? "ACIERTO" : "falla  ", tw, th, reusa, tramos,
                                             coords));
  }
  // Closes the texture time, which starts after painting and so includes fingerprinting and the
  // debug output as well as creating the texture.
  const auto t_textura = stats ? p.clock->now() : inicio;
  if (stats) {
    p.sample->over_tex_us =
        std::chrono::duration<double, std::micro>(t_textura - t_pintura).count();
    p.sample->over_cache_hit = acierto;
  }

  if (!acierto) {
    if (auto ok =
            s.renderer.render_to_view(s.hal, scene, scratch.view, tw, th, {0.f, 0.f, 0.f, 0.f});
        ok) {
      // Valid only with a fingerprint: without one huella_valor is still 0, which must not pass
      // for a real match later.
      scratch.valid = con_huella;
      scratch.fingerprint = huella_valor;
    } else {
      vistral_hal::aviso::escribir(
          fmt::format("render over-layer error: {}", vistral_raster::to_string(ok.error())));
      // Forces the next frame to rasterize again, even if its scene is identical.
      scratch.valid = false;
    }
  }
  if (stats) p.sample->over_raster_us = us_desde(*p.clock, t_textura);

  // Runs on a hit as well: the cache saves the raster, while each frame's target still needs the
  // blend.
  s.overlay_compositor.composite_rect(s.hal.device, s.hal.queue, p.encoder, p.target, scratch.view,
                                      {dx, dy, r.w, r.h}, p.width, p.height);
  return true;
}

}  // namespace vistral_ui::over

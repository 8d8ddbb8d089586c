/*
 * Paints the small pill that follows the pointer during a drag, with the load's label and a count
 * badge when there are several items. pintar measures the content, has caja choose a size and
 * place inside the window, has vista build the matching view, and then mounts, lays out and paints
 * it into the caller's scene. Nothing is kept between calls: the tree is built anew each time.
 */
#include "vistral_ui/fantasma.hpp"

#include <algorithm>
#include <string>

#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"
#include "vistral_text/draw.hpp"
#include "vistral_ui/fatal.hpp"

namespace vistral_ui::fantasma {

namespace {

namespace vc = vistral_compositor;
namespace lay = plat::layout;
using Vista = vc::View<int>;  // the ghost carries no handlers: any message type serves

constexpr float kTextoEtiqueta = 12.f;
constexpr float kTextoInsignia = 11.f;
// The 8 px gap before the badge plus its 5 px padding on both sides: 8 + 5 + 5 = 18. Change it
// together with those.
constexpr float kExtraInsignia = 18.f;
// The pill's horizontal padding, 10 px on each side.
constexpr float kHolgura = 20.f;
constexpr float kAnchoMin = 64.f;
constexpr float kAnchoMax = 260.f;
constexpr float kAlto = 26.f;
constexpr float kDistancia = 14.f;
constexpr float kLadoInsignia = 18.f;
constexpr float kHueco = 8.f;

// Takes all four channels, alpha included, on a 0 to 255 scale: an alpha of 51 becomes 0.2.
constexpr vc::Color rgba(float r, float g, float b, float a) {
  return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
constexpr vc::Color kFondo = rgba(24, 24, 28, 236);
constexpr vc::Color kBorde = rgba(255, 255, 255, 46);
constexpr vc::Color kEtiqueta = rgba(238, 238, 242, 255);
constexpr vc::Color kInsignia = rgba(86, 148, 246, 255);
constexpr vc::Color kBlanco{1.f, 1.f, 1.f, 1.f};

bool con_insignia(const vc::CargaArrastre& c) {
  return c.count >= 2;
}

}  // namespace

// Width of label and badge without the pill's padding. For a count whose digits measure 7 px, 7 +
// 18 = 25 is below the minimum of 18 + 8 = 26, so 26 is added.
float ancho_contenido(const vc::CargaArrastre& carga) {
  float w = vistral_text::text_width(carga.label, kTextoEtiqueta);
  if (con_insignia(carga)) {
    // The badge never lays out narrower than its 18 px plus the 8 px gap before it: a one-digit
    // count measured alone would leave the label short and cut it.
    w += std::max(
        vistral_text::text_width(std::to_string(carga.count), kTextoInsignia) + kExtraInsignia,
        kLadoInsignia + kHueco);
  }
  return w;
}

Caja caja(float px_, float py_, float ancho, std::uint32_t W, std::uint32_t H) {
  // Content too wide for the upper limit is not given more room; the label's ellipsis cuts it in
  // vista.
  const float w = std::clamp(ancho + kHolgura, kAnchoMin, kAnchoMax);
  float x = px_ + kDistancia;
  float y = py_ + kDistancia;
  // Flips to the other side of the pointer when the pill would cross the edge. With the pointer at
  // 150, a width of 100 and W = 200, 164 + 100 is too far, so x = 150 - 14 - 100 = 36. If that
  // side is short too, it stops at 0.
  if (x + w > static_cast<float>(W)) x = std::max(px_ - kDistancia - w, 0.f);
  if (y + kAlto > static_cast<float>(H)) y = std::max(py_ - kDistancia - kAlto, 0.f);
  return {x, y, w, kAlto};
}

vc::ViewCore vista(const vc::CargaArrastre& carga, Caja c) {
  Vista pildora = Vista()
                      .position(lay::Position::Absolute)
                      .inset({.top = lay::px(c.y), .left = lay::px(c.x)})
                      .size({lay::px(c.w), lay::px(kAlto)})
                      .padding(lay::px(10.f), lay::px(0.f))
                      .gap({lay::px(kHueco), lay::px(kHueco)})
                      .flex_direction(lay::FlexDirection::Row)
                      .fill(kFondo)
                      .radius(7.0)
                      .border(1.0, kBorde);
  // A label with no break opportunity (a file name) would otherwise stay one overlong line that
  // the ellipsis never cuts, and run out of the pill.
  std::move(pildora).child(
      Vista().text(carga.label, kTextoEtiqueta, kEtiqueta).ellipsis(1).overflow_anywhere());
  if (con_insignia(carga)) {
    // The count sits in the middle of its badge both ways.
    std::move(pildora).child(
        Vista()
            .size({lay::px(0.f), lay::px(kLadoInsignia)})
            .min_size({lay::px(kLadoInsignia), lay::px(kLadoInsignia)})
            .padding(lay::px(5.f), lay::px(0.f))
            .align_items(lay::AlignItems::Center)
            .justify_content(lay::AlignContent::Center)
            .fill(kInsignia)
            .radius(9.0)
            .child(Vista().text(std::to_string(carga.count), kTextoInsignia, kBlanco)));
  }
  // The root fills the window, so the pill's absolute inset is in window pixels, as caja computed
  // it.
  return Vista().size({lay::pct(100.f), lay::pct(100.f)}).child(std::move(pildora)).take_core();
}

void pintar(plat::vector::Scene& scene, vistral_text::TypesetterProsa& typesetter,
            const vc::CargaArrastre& carga, float px_, float py_, std::uint32_t W,
            std::uint32_t H) {
  const Caja c = caja(px_, py_, ancho_contenido(carga), W, H);
  vistral_layout::LayoutTree tree = vistral_layout::LayoutTree::make();
  vc::Mounted m = vc::render::montaje::mount(tree, vista(carga, c));
  auto layout = vc::render::medicion::compute_layout(tree, m, static_cast<float>(W),
                                                     static_cast<float>(H), typesetter);
  if (!layout) fatal("layout del fantasma");
  // The ghost takes no part in hovering or dropping, so both are left empty.
  const vc::PaintFrame frame{m.nodes, *layout, std::nullopt, std::nullopt};
  // The scene is not reset: the ghost is added after whatever the caller has already painted, and
  // so lies on top.
  vc::render::rango::paint_range(scene, frame, typesetter, 0, m.nodes.size());
}

}  // namespace vistral_ui::fantasma

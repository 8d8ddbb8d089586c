// The drag ghost: a small pill beside the pointer naming what a drag with a load carries and,
// for several items, how many. Built as an ordinary view, painted over the main tree and under
// the overlay, never hit-tested.
//
//   const float ancho = fantasma::ancho_contenido(carga);
//   const fantasma::Caja c = fantasma::caja(px, py, ancho, W, H);
//   ViewCore v = fantasma::vista(carga, c);
#pragma once

#include <cstdint>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_ui::fantasma {

// Window pixels.
struct Caja {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  bool operator==(const Caja&) const = default;
};

// The label's width, plus the badge's for a count of 2 or more.
float ancho_contenido(const vistral_compositor::CargaArrastre& carga);

// Below and right of the pointer, each axis flipping to the other side where the window ends;
// `W` × `H` is the surface's size.
Caja caja(float px, float py, float ancho, std::uint32_t W, std::uint32_t H);

// A root filling the window with the pill placed at the box.
vistral_compositor::ViewCore vista(const vistral_compositor::CargaArrastre& carga, Caja caja);

// The frame's ghost step: lays the ghost out at W × H in a tree of its own and paints it.
void pintar(plat::vector::Scene& scene, vistral_text::TypesetterProsa& typesetter,
            const vistral_compositor::CargaArrastre& carga, float px, float py, std::uint32_t W,
            std::uint32_t H);

}  // namespace vistral_ui::fantasma

// Geometry publication: after each full frame the rectangles of the nodes that carry a
// measurement key become a snapshot any thread can read. A snapshot never changes; a reader
// keeps the one it took while the frame publishes the next.
//
//   if (auto g = geometria::geometria())
//     if (auto r = g->rect(kLista)) ...
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vistral_layout/layout_tree.hpp"

namespace vistral_ui::geometria {

// One published rectangle, in window pixels.
struct Medido {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  std::uint64_t key = 0;   // the node's measurement key
  std::int32_t order = 0;  // the node's pre-order index in the main tree
  bool operator==(const Medido&) const = default;
};

using Rect = vistral_layout::Rect;

struct Geometria {
  std::vector<Medido> medidos;  // pre-order
  std::uint64_t cuadro = 0;     // generation of the publication, from 1

  // The rectangle of the first entry with `key`.
  std::optional<Rect> rect(std::uint64_t key) const;
};

// Publications so far; only grows.
std::uint64_t cuadro_actual();

// Numbers `g` as the next publication and makes it the current snapshot. Always succeeds.
void publicar_geometria(Geometria g);

// The latest snapshot, or none before the first publication.
std::shared_ptr<const Geometria> geometria();

}  // namespace vistral_ui::geometria

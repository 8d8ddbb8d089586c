// A developer aid: watches the painted tree frame after frame and points out large subtrees that
// are repainted although their look has not changed for many frames, worth marking with
// `View::repaint_boundary`. Only created behind the runtime's boundary-hint switch.
//
//   sugerencia::DetectorBoundaries detector;  // 16 nodes, 30 frames
//   for (const auto& s : detector.observar(mounted.nodes, layout, hovered, drop_target))
//     print(sugerencia::describir(s));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::sugerencia {

struct SugerenciaBoundary {
  std::optional<std::string> label;  // the first text in the subtree, in pre-order
  std::size_t index = 0;             // the subtree's root
  std::size_t node_count = 0;        // root included
  Rect rect;                         // the root's rectangle; zeros without one
  std::uint32_t frames = 0;          // how long it has been unchanged
};

class DetectorBoundaries {
 public:
  DetectorBoundaries() = default;
  // Subtrees of at least `min_nodes` nodes, unchanged for `min_frames` observed frames.
  static DetectorBoundaries con(std::size_t min_nodes, std::uint32_t min_frames);

  // Every streak starts again.
  void clear();
  // One frame: advances the streak of every candidate subtree (not under an effect, not a
  // boundary nor inside one, large enough, without the hovered node, the drop target or a live
  // node) whose fingerprint held, restarts the others, and returns the subtrees whose streak
  // reached `min_frames`, in pre-order; nothing inside a suggested subtree is suggested too.
  std::vector<SugerenciaBoundary> observar(std::span<const MountedNode> nodes,
                                           const ComputedLayout& layout,
                                           std::optional<std::size_t> hovered,
                                           std::optional<std::size_t> drop_target);

  std::size_t min_nodes = 16;
  std::uint32_t min_frames = 30;

 private:
  struct Streak {
    std::uint64_t hash = 0;
    std::uint32_t frames = 0;
  };
  struct RangeHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& r) const;
  };
  using Streaks = std::unordered_map<std::pair<std::size_t, std::size_t>, Streak, RangeHash>;

  Streaks streaks_;
  Streaks next_;
  std::vector<std::uint8_t> scratch_;
};

// "  nodo 3 · 40 nodos · (10,20 300×200) · 30 cuadros quieto «Mezclador»": the label cut to
// its first 28 characters, and left out when there is none.
std::string describir(const SugerenciaBoundary& suggestion);

}  // namespace vistral_compositor::sugerencia

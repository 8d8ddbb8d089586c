/*
 * Finds subtrees that stay unchanged for many frames and suggests them as repaint boundaries.
 * observar hashes the eligible subtrees, compares them with the streaks left by the previous call
 * and returns those that reached min_frames; describir turns one into a line of text. A streak
 * counts calls, so observar has to run once per frame for the number to mean frames.
 */
#include "vistral_compositor/sugerencia.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/unicode/text.hpp"
#include "vistral_compositor/render/cache.hpp"

namespace vistral_compositor::sugerencia {

namespace {

constexpr std::size_t kLabelChars = 28;

bool in_subtree(std::optional<std::size_t> i, std::size_t start, std::size_t end) {
  return i && *i >= start && *i < end;
}

std::optional<std::string> first_text(std::span<const MountedNode> nodes, std::size_t start,
                                      std::size_t end) {
  for (std::size_t i = start; i < end; ++i)
    if (nodes[i].text) return nodes[i].text->text;
  return std::nullopt;
}

}  // namespace

std::size_t DetectorBoundaries::RangeHash::operator()(
    const std::pair<std::size_t, std::size_t>& r) const {
  // Multiplying one side keeps (1, 2) and (2, 1) apart, which a plain xor would merge.
  return std::hash<std::size_t>{}(r.first * 0x9E3779B97F4A7C15ULL ^ r.second);
}

DetectorBoundaries DetectorBoundaries::con(std::size_t min_nodes, std::uint32_t min_frames) {
  DetectorBoundaries d;
  d.min_nodes = min_nodes;
  d.min_frames = min_frames;
  return d;
}

void DetectorBoundaries::clear() {
  streaks_.clear();
  next_.clear();
}

std::vector<SugerenciaBoundary> DetectorBoundaries::observar(
    std::span<const MountedNode> nodes, const ComputedLayout& layout,
    std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target) {
  next_.clear();
  const std::size_t count = nodes.size();
  // live_before[i]: live nodes among [0, i), so a subtree's check is one subtraction.
  std::vector<std::size_t> live_before(count + 1, 0);
  // With only the middle of three nodes live the sums are 0, 0, 1, 1: range [1, 3) gives 1 and is
  // rejected, [2, 3) gives 0 and passes.
  for (std::size_t i = 0; i < count; ++i)
    live_before[i + 1] = live_before[i] + (render::cache::is_live(nodes[i]) ? 1 : 0);

  std::vector<SugerenciaBoundary> out;
  std::vector<std::size_t> effects, excluded;
  for (std::size_t j = 0; j < count; ++j) {
    // Both stacks hold the ends of enclosing subtrees. Ranges nest, so the innermost end is on top
    // and is popped once j reaches it.
    while (!effects.empty() && effects.back() <= j)
      effects.pop_back();
    while (!excluded.empty() && excluded.back() <= j)
      excluded.pop_back();
    const MountedNode& node = nodes[j];
    // The clamp keeps the range non-empty and inside the list whatever subtree_end holds.
    const std::size_t e = std::clamp(node.subtree_end, j + 1, count);
    const bool boundary = node.rare && node.rare->repaint_boundary;

    if (boundary) {
      excluded.push_back(e);
    } else if (excluded.empty() && effects.empty() && e - j >= min_nodes &&
               !in_subtree(hovered, j, e) && !in_subtree(drop_target, j, e) &&
               live_before[e] == live_before[j]) {
      const auto rect = layout.get(node.layout_node);
      const float ox = rect ? rect->x : 0.f, oy = rect ? rect->y : 0.f;
      const std::uint64_t h = render::cache::boundary_hash(nodes, layout, j, e, ox, oy, scratch_);
      std::uint32_t frames = 1;
      // A streak needs the same range and the same hash, so nodes inserted earlier in the list
      // shift j and restart the count at 1.
      if (auto old = streaks_.find({j, e}); old != streaks_.end() && old->second.hash == h)
        frames = old->second.frames + 1;
      next_.insert_or_assign({j, e}, Streak{h, frames});
      if (frames >= min_frames) {
        out.push_back({.label = first_text(nodes, j, e),
                       .index = j,
                       .node_count = e - j,
                       .rect = rect ? Rect{*rect} : Rect{},
                       .frames = frames});
        // Descendants of a suggested subtree are skipped and get no entry in next_, so their own
        // streaks start over if this one breaks.
        excluded.push_back(e);
      }
    }
    // Pushed after the node's own check: a node with an effect can be suggested, its descendants
    // cannot.
    if (render::cache::has_effect(node)) effects.push_back(e);
  }
  // Ranges not visited in this call lose their streak here.
  std::swap(streaks_, next_);
  return out;
}

std::string describir(const SugerenciaBoundary& s) {
  std::string label;
  if (s.label) {
    std::u32string chars = plat::unicode::to_utf32(*s.label);
    // Cutting by code point keeps a multi-byte character whole.
    if (chars.size() > kLabelChars) chars.resize(kLabelChars);
    label = " «" + plat::unicode::to_utf8(chars) + "»";
  }
  return fmt::format("  nodo {} · {} nodos · ({:.0f},{:.0f} {:.0f}×{:.0f}) · {} cuadros quieto{}",
                     s.index, s.node_count, s.rect.x, s.rect.y, s.rect.w, s.rect.h, s.frames,
                     label);
}

}  // namespace vistral_compositor::sugerencia

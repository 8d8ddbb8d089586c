#include "vistral_compositor/render/retenido.hpp"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <cstring>
#include <string_view>
#include <utility>

namespace vistral_compositor::render::retenido {

namespace {

// Signatures never leave the process; any fixed seed serves.
constexpr XXH64_hash_t kSignatureSeed = 0x6b6f72696e5f7369;

class SignatureHasher {
 public:
  SignatureHasher() { XXH3_64bits_reset_withSeed(&state_, kSignatureSeed); }
  template <class T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    XXH3_64bits_update(&state_, &value, sizeof value);
  }
  // Floats by their bit patterns, texts with their length so that neighbours cannot run together.
  void add_text(std::string_view text) {
    add(text.size());
    XXH3_64bits_update(&state_, text.data(), text.size());
  }
  std::uint64_t digest() const { return XXH3_64bits_digest(&state_); }

 private:
  XXH3_state_t state_;
};

void hash_text(SignatureHasher& h, const TextSpec& t) {
  // Underline and strikethrough leave the size alone.
  h.add_text(t.text);
  h.add(t.size);
  h.add(t.weight);
  h.add(t.line_height);
  h.add(t.letter_spacing);
  h.add(t.word_spacing);
  h.add(t.font_width);
  h.add(t.max_lines.has_value());
  h.add(t.max_lines.value_or(0));
  h.add(t.family.has_value());
  h.add_text(t.family.value_or(""));
  h.add_text(t.features);
  h.add_text(t.variations);
  const bool flags[] = {t.italic, t.ellipsis, t.no_wrap, t.overflow_anywhere};
  h.add(flags);
  h.add(t.align);
}

void shrink_if_oversized(std::vector<MountedNode>& nodes) {
  const std::size_t n = std::max<std::size_t>(nodes.size(), 1);
  if (nodes.capacity() <= 4 * n) return;
  std::vector<MountedNode> smaller;
  smaller.reserve(2 * n);
  for (MountedNode& node : nodes)
    smaller.push_back(std::move(node));
  nodes.swap(smaller);
}

}  // namespace

void view_child_counts(const ViewCore& view, std::vector<std::size_t>& out) {
  if (view.rare && view.rare->memo) {
    out.push_back(0);
    return;
  }
  out.push_back(view.children.size());
  for (const ViewCore& child : view.children)
    view_child_counts(child, out);
}

std::optional<std::uint64_t> measure_sig_of(const MountedNode& node, const Mounted& mounted) {
  const TextSpec* text = node.text.get();
  if (text && text->spans) return std::nullopt;
  const bool measured_text = text && !text->runs;
  const auto intrinsic = mounted.intrinsic.find(node.layout_node);
  const bool has_intrinsic = intrinsic != mounted.intrinsic.end();
  if (!measured_text && !has_intrinsic) return 0;
  SignatureHasher h;
  if (measured_text) hash_text(h, *text);
  if (has_intrinsic) {
    h.add(intrinsic->second.w);
    h.add(intrinsic->second.h);
  }
  return h.digest();
}

void intercambiar_retenido(RetainedLayout& retained, std::vector<std::size_t>& counts,
                           std::vector<std::optional<std::uint64_t>>& signatures) {
  std::swap(retained.child_counts, counts);
  retained.spare_counts = std::move(counts);
  std::swap(retained.signatures, signatures);
  retained.spare_signatures = std::move(signatures);
}

IncrementalMount mount_incremental_reciclando(LayoutTree& tree, ViewCore&& view,
                                              std::optional<RetainedLayout> previous,
                                              std::optional<Mounted> previous_mounted) {
  const bool had_previous = previous.has_value();
  RetainedLayout retained = had_previous ? std::move(*previous) : RetainedLayout{};

  std::vector<std::size_t> counts = std::move(retained.spare_counts);
  counts.clear();
  view_child_counts(view, counts);
  const bool same_shape = had_previous && retained.child_counts == counts;

  Mounted mounted;
  if (previous_mounted) {
    mounted = std::move(*previous_mounted);
    mounted.nodes.clear();
    mounted.text_measures.clear();
    mounted.intrinsic.clear();
  }
  std::vector<std::optional<std::uint64_t>> signatures = std::move(retained.spare_signatures);
  signatures.clear();
  std::vector<NodeId> stack = std::move(retained.id_stack);
  stack.clear();

  montaje::MountTarget target{tree,         mounted.nodes, mounted.text_measures, mounted.intrinsic,
                              std::nullopt, stack};
  if (same_shape) {
    target.previous_ids = std::span<const NodeId>(retained.node_ids);
    mounted.root = montaje::mount_recursive(target, std::move(view));
    for (std::size_t i = 0; i < mounted.nodes.size(); ++i) {
      const std::optional<std::uint64_t> sig = measure_sig_of(mounted.nodes[i], mounted);
      const bool unchanged = i < retained.signatures.size() && sig && retained.signatures[i] &&
                             *sig == *retained.signatures[i];
      if (!unchanged) (void)tree.engine().mark_dirty(mounted.nodes[i].layout_node);
      signatures.push_back(sig);
    }
  } else {
    tree.clear();
    mounted.root = montaje::mount_recursive(target, std::move(view));
    retained.node_ids.clear();
    for (const MountedNode& node : mounted.nodes) {
      retained.node_ids.push_back(node.layout_node);
      signatures.push_back(measure_sig_of(node, mounted));
    }
  }

  retained.id_stack = std::move(stack);
  retained.root = mounted.root;
  intercambiar_retenido(retained, counts, signatures);
  shrink_if_oversized(mounted.nodes);
  return {std::move(mounted), std::move(retained), same_shape};
}

}  // namespace vistral_compositor::render::retenido

/*
 * Mounts a new view over the layout tree of the previous frame, keeping layout nodes and their
 * cached results where it can. If the sequence of child counts is the same as before, the old ids
 * are reused and a node is marked dirty when the inputs to its measurement changed; otherwise the
 * tree is cleared and rebuilt. The state returned has to be passed back in with the next view. Its
 * buffers are used in turn, so a steady view needs few allocations.
 */
#include "vistral_compositor/render/retenido.hpp"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::render::retenido {

namespace {

// Signatures never leave the process; any fixed seed serves.
constexpr XXH64_hash_t kSignatureSeed = 0x6b6f72696e5f7369;

// Each text is hashed on its own, seeded with the hash so far, so neighbours cannot run
// together; the numbers go in one block, floats by their bit patterns. Empty texts (most
// optional ones) are skipped, and the block says which were, so the sequence stays unambiguous.
std::uint64_t chain(std::uint64_t h, std::string_view text) {
  return XXH3_64bits_withSeed(text.data(), text.size(), h);
}
std::uint64_t chain_if_any(std::uint64_t h, std::string_view text) {
  return text.empty() ? h : chain(h, text);
}

// Slots 0 to 5 of bits hold the text's floats, and 6 and 7 hold the intrinsic width and height.
// The whole block is hashed, so unused slots must stay zero.
struct Numbers {
  std::uint32_t bits[8] = {};
  std::uint64_t max_lines = 0;
  std::uint8_t flags[8] = {};
};
static_assert(sizeof(Numbers) == 48, "no padding may enter the hash");

std::uint64_t hash_measuring_inputs(const TextSpec* text, const IntrinsicSize* intrinsic) {
  Numbers n;
  std::uint64_t h = kSignatureSeed;
  if (text) {
    // Underline and strikethrough leave the size alone.
    const std::string_view family = text->family ? std::string_view(*text->family) : "";
    h = chain(h, text->text);
    h = chain_if_any(h, family);
    h = chain_if_any(h, text->features);
    h = chain_if_any(h, text->variations);
    const float floats[] = {text->size,           text->weight,       text->line_height,
                            text->letter_spacing, text->word_spacing, text->font_width};
    std::memcpy(n.bits, floats, sizeof floats);
    n.max_lines = text->max_lines.value_or(0);
    n.flags[0] = 1;
    // Tells a missing limit from a limit of 0, as both store 0 in max_lines. The next flag does
    // the same for a missing family and an empty one.
    n.flags[1] = text->max_lines.has_value();
    n.flags[2] = text->family.has_value();
    // Packs four switches into one byte: italic with no_wrap gives 1 + 4 = 5.
    n.flags[3] = static_cast<std::uint8_t>(text->italic | text->ellipsis << 1 | text->no_wrap << 2 |
                                           text->overflow_anywhere << 3);
    n.flags[4] = static_cast<std::uint8_t>(text->align);
    n.flags[6] =
        static_cast<std::uint8_t>((family.empty() ? 0 : 1) | (text->features.empty() ? 0 : 2) |
                                  (text->variations.empty() ? 0 : 4));
  }
  if (intrinsic) {
    std::memcpy(&n.bits[6], &intrinsic->w, sizeof(float));
    std::memcpy(&n.bits[7], &intrinsic->h, sizeof(float));
    n.flags[5] = 1;
  }
  return XXH3_64bits_withSeed(&n, sizeof n, h);
}

// Acts when the capacity is over four times the size and leaves room for twice the size. Ten nodes
// in a capacity of 100 move to one of 20, while a capacity of 40 is kept. The gap between the two
// factors stops small changes from reallocating each time.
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

// Lists child counts with parents first, which is enough to tell two tree shapes apart: a root
// with children B (holding C) and D gives 2, 1, 0, 0. A memo slot counts as 0 because mounting
// gives it no children, and the two walks must agree for ids to line up.
void view_child_counts(const ViewCore& core, std::vector<std::size_t>& out) {
  const ViewData& view = ViewAccess::data(core);
  if (view.rare && view.rare->memo) {
    out.push_back(0);
    return;
  }
  out.push_back(view.children.size());
  for (const ViewCore& child : view.children)
    view_child_counts(child, out);
}

// Returns nothing for text with spans, which the caller treats as changed on each frame. A result
// of 0 means that the node has neither measured text nor an intrinsic size.
std::optional<std::uint64_t> measure_sig_of(const MountedNode& node, const Mounted& mounted) {
  const TextSpec* text = node.text.get();
  if (text && text->spans) return std::nullopt;
  const bool measured_text = text && !text->runs;
  const IntrinsicSize* intrinsic = mounted.intrinsic.find(node.layout_node);
  if (!measured_text && !intrinsic) return 0;
  return hash_measuring_inputs(measured_text ? text : nullptr, intrinsic);
}

// The new data becomes the retained data, and the old vectors become the spares whose storage the
// next frame fills.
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
  // Counted before mounting, which moves the view's contents away.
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
  std::vector<std::uint8_t> plain_styles = std::move(retained.spare_plain_styles);
  plain_styles.clear();

  montaje::MountTarget target{tree,         mounted.nodes, mounted.text_measures, mounted.intrinsic,
                              std::nullopt, stack};
  target.plain_styles = &plain_styles;
  if (same_shape) {
    // This span points into retained.node_ids, so that vector must not change while mounting runs.
    // In this branch the ids stay valid and are kept as they are.
    target.previous_ids = std::span<const NodeId>(retained.node_ids);
    target.previous_plain_styles = retained.plain_styles;
    mounted.root = montaje::mount_recursive(target, std::move(view));
    for (std::size_t i = 0; i < mounted.nodes.size(); ++i) {
      const std::optional<std::uint64_t> sig = measure_sig_of(mounted.nodes[i], mounted);
      const bool unchanged = i < retained.signatures.size() && sig && retained.signatures[i] &&
                             *sig == *retained.signatures[i];
      // Covers measurement inputs alone, since style changes have already reached the engine
      // during mounting. A missing signature on either side counts as a change.
      if (!unchanged) (void)tree.engine().mark_dirty(mounted.nodes[i].layout_node);
      signatures.push_back(sig);
    }
  } else {
    // The old nodes go before mounting, and their ids with them, so node_ids is filled again
    // below.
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
  // Done after the comparisons above, which need the previous frame's signatures and styles.
  intercambiar_retenido(retained, counts, signatures);
  std::swap(retained.plain_styles, plain_styles);
  retained.spare_plain_styles = std::move(plain_styles);
  shrink_if_oversized(mounted.nodes);
  return {std::move(mounted), std::move(retained), same_shape};
}

}  // namespace vistral_compositor::render::retenido

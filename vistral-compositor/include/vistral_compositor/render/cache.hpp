// The repaint cache: a subtree marked with `View::repaint_boundary` is recorded once into a scene
// fragment of its own, kept with a fingerprint of everything that decides its look, and appended
// on later frames instead of being painted again while the fingerprint holds. Recordings are
// relative to the boundary's top-left corner, so a boundary that only moves is not repainted.
//
//   render::cache::RepaintCache cache;                 // one per window
//   scene.reset();
//   render::cache::paint_cached(scene, frame, typesetter, cache);
//   stats.hits = cache.hits;                           // counters only grow
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/render/rango.hpp"

namespace vistral_compositor::render::cache {

// One recorded boundary: its drawing relative to the root's top-left corner, and the
// fingerprint it was recorded under.
struct CachedBoundary {
  plat::vector::Scene scene;
  std::uint64_t hash = 0;
};

// One recorded subtree found without a key, and the last frame that used it.
struct CachedSubtree {
  plat::vector::Scene scene;
  std::uint64_t frame = 0;
};

struct RepaintCache {
  std::unordered_map<std::uint64_t, CachedBoundary> entries;  // by boundary key
  std::unordered_set<std::uint64_t> seen;  // keys appended or recorded this frame
  std::uint64_t hits = 0;                  // appended from a matching recording, ever
  std::uint64_t misses = 0;                // recorded anew, ever
  std::vector<std::uint8_t> scratch;       // the fingerprint's bytes, kept between frames
  // Subtrees without a key, by fingerprint; their counters apart from the boundaries'.
  std::unordered_map<std::uint64_t, CachedSubtree> subtrees;
  std::uint64_t subtree_hits = 0;
  std::uint64_t subtree_misses = 0;
  std::uint64_t frames = 0;
  std::vector<std::size_t> next_stateful;  // per node, the first node at or after it showing state

  // Forgets which keys took part in the frame (keeps the storage).
  void begin_frame();
  // Drops every recording whose key did not take part in this frame.
  void gc();
  // Drops every subtree recording the frame numbered `frames` did not use.
  void gc_subtrees();
  // Drops every recording; the counters stay.
  void clear();
};

// Attributes under which a boundary is never cached: its look would depend on state (layers,
// transforms, clips, scrolling) that its recording does not capture.
bool has_effect(const MountedNode& node);
// Attributes that change the look from frame to frame without the fingerprint seeing it
// (painters, masks, animations, ripples, heroes, an animation's underlay): a boundary holding
// one is painted directly.
bool is_live(const MountedNode& node);

// Paints the whole node list into `scene`: boundaries from the cache where their fingerprint
// matches (else recorded and kept), everything else directly. A boundary inside an effect
// subtree is ordinary content; one holding the hovered node, the drop target or a live node is
// painted directly and its recording dropped; one inside another boundary belongs to the outer
// recording. Recordings of boundaries that did not take part are dropped at the end.
void paint_cached(plat::vector::Scene& scene, const PaintFrame& frame,
                  vistral_text::TypesetterProsa& typesetter, RepaintCache& cache);

// A hasher's input: the bytes fed so far, hashed at once by `finish` (XXH3, fixed seed). The
// bytes go to `storage`, which keeps its size from one fingerprint to the next.
class Hasher {
 public:
  explicit Hasher(std::vector<std::uint8_t>& storage);
  void bytes(const void* data, std::size_t size) {
    if (size > storage_.size() - used_) grow(size);
    std::memcpy(storage_.data() + used_, data, size);
    used_ += size;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void f32(float v) { value(v); }
  void f64(double v) { value(v); }
  void flag(bool v) { value(static_cast<std::uint8_t>(v)); }
  // Length first, so that neighbouring texts cannot trade bytes.
  void text(std::string_view s) {
    value(s.size());
    bytes(s.data(), s.size());
  }
  std::uint64_t finish() const;

 private:
  void grow(std::size_t more);
  std::vector<std::uint8_t>& storage_;
  std::size_t used_ = 0;
};

// Feeds the four channels by their bit patterns.
void hash_color(const Color& color, Hasher& hasher);

// The fingerprint of nodes [start, end): their count, then per node its rectangle relative to
// `origin` and every attribute painting reads of it, floats by their bit patterns. The same
// value in every frame and every run. Hover fills and live attributes are left out: a boundary
// showing them is never recorded.
std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y);
// The same, reusing `scratch` for the bytes.
std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y,
                            std::vector<std::uint8_t>& scratch);

}  // namespace vistral_compositor::render::cache

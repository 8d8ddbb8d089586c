/*
 * Creates, fills and frees the optional records behind a view: style, rare data, text and
 * semantics. A record is made when a setter first needs it, so plain views stay small, and
 * style_of lends shared defaults to views without a style. Blocks for style, rare and text records
 * come from take_record and must go back through give_record with the same kind and size.
 */
#include "vistral_compositor/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "plat/sys/diag.hpp"
#include "vistral_compositor/block_cache.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor {

namespace {

// Blocks are requested by size alone, so no record may need more than the default alignment.
static_assert(alignof(Style) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(alignof(ViewRare) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(alignof(TextSpec) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// The text records' blocks, shared pointer's count included, from the thread's cache of texts.
template <class T>
struct TextBlocks {
  using value_type = T;
  TextBlocks() = default;
  template <class U>
  explicit TextBlocks(const TextBlocks<U>&) noexcept {}
  T* allocate(std::size_t n) {
    // allocate_shared asks for one object holding both count and record, which takes the recycled
    // path. deallocate must split on the same n, or a block would go back to the wrong place.
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(take_record(Recycled::Text, sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1) return ::operator delete(p, n * sizeof(T));
    give_record(Recycled::Text, p, sizeof(T));
  }
  template <class U>
  bool operator==(const TextBlocks<U>&) const noexcept {
    // The allocator has no state, so a block taken through one instance may be freed through
    // another.
    return true;
  }
};

}  // namespace

void* ViewRare::operator new(std::size_t size) {
  return take_record(Recycled::Rare, size);
}

void ViewRare::operator delete(void* block, std::size_t size) noexcept {
  give_record(Recycled::Rare, block, size);
}

void StyleRelease::operator()(Style* style) const noexcept {
  // Placement new built the style in a recycled block, so the destructor is called by hand and the
  // block handed back.
  style->~Style();
  give_record(Recycled::Style, style, sizeof(Style));
}

// delete runs the destructor and then the class's own operator delete, which recycles the block.
void RareRelease::operator()(ViewRare* rare) const noexcept { delete rare; }

void halt(std::string_view what) {
  plat::sys::write_line(plat::sys::Stream::Err, "vistral-compositor: " + std::string(what));
  std::abort();
}

ViewRare& ViewData::raro() {
  if (!rare) rare.reset(new ViewRare());
  return *rare;
}

Style& ViewData::style_for_change() {
  if (!style) style.reset(::new (take_record(Recycled::Style, sizeof(Style))) Style());
  return *style;
}

const Style& style_of(const ViewCore& view) {
  static const Style defaults{};
  const ViewData& d = ViewAccess::data(view);
  return d.style ? *d.style : defaults;
}

SemanticsSpec& ViewData::semantics_for_change() {
  if (!semantics) semantics = std::make_unique<SemanticsSpec>();
  return *semantics;
}

void ViewData::set_text(std::string t, float size, Color color, TextAlign align) {
  // A fresh record replaces the old one, so a line limit set earlier is lost: set_ellipsis has to
  // follow set_text.
  auto spec = std::allocate_shared<TextSpec>(TextBlocks<TextSpec>());
  spec->text = std::move(t);
  spec->size = size;
  spec->color = color;
  spec->align = align;
  text = std::move(spec);
}

void ViewData::set_ellipsis(std::size_t lines) {
  if (!text) return;
  text->max_lines = std::max<std::size_t>(lines, 1);
  text->ellipsis = true;
}

void ViewData::set_alpha(float a) {
  // A NaN would have painted as fully opaque; say so rather than keep a NaN around.
  alpha = std::isnan(a) ? 1.f : std::clamp(a, 0.f, 1.f);
}

void ViewData::set_backdrop_blur(float sigma) {
  // NaN fails the comparison and becomes 0, as negative values do.
  raro().backdrop_blur = sigma > 0.f ? sigma : 0.f;
}

void ViewData::set_aria_focused(bool focused) {
  // Passing false leaves an earlier true in place and creates no record.
  if (focused) semantics_for_change().focused = true;
}

void ViewData::set_animated(std::uint64_t key, Duration duration, bool exit) {
  AnimSpec spec;
  spec.duration = duration;
  spec.curve = anim::ease_out_cubic;
  spec.key = key;
  spec.enter = true;
  spec.exit = exit;
  spec.fade = true;
  raro().animation = spec;
}

void censo_rec(const ViewCore& view, Census& counters) {
  const ViewData& d = ViewAccess::data(view);
  // Counts are added to what the caller passes in, so several trees can share one total.
  ++counters.nodes;
  if (d.rare) ++counters.rare_records;
  for (const ViewCore& child : d.children)
    censo_rec(child, counters);
}

}  // namespace vistral_compositor

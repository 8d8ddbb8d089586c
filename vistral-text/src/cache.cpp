// The streaming state on the stack rather than the heap.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <bit>

#include "vistral_text/typesetter.hpp"

namespace vistral_text {

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct Hasher {
  XXH3_state_t state;
  explicit Hasher(std::uint64_t seed) { XXH3_64bits_reset_withSeed(&state, seed); }
  void bytes(const void* data, std::size_t size) { XXH3_64bits_update(&state, data, size); }
  void text(std::string_view s) {
    const std::uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
  void number(float f) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    bytes(&bits, sizeof bits);
  }
  void flag(bool b) {
    const std::uint8_t v = b ? 1 : 0;
    bytes(&v, 1);
  }
};

}  // namespace

bool ShapeKey::operator==(const ShapeKey& other) const {
  const TextStyle& a = style;
  const TextStyle& b = other.style;
  const Typography& at = typography;
  const Typography& bt = other.typography;
  const bool widths = a.max_width.has_value() == b.max_width.has_value() &&
                      (!a.max_width || same_bits(*a.max_width, *b.max_width));
  return text == other.text && at.features == bt.features && at.variations == bt.variations &&
         a.family == b.family && widths && same_bits(a.size, b.size) &&
         same_bits(a.line_height, b.line_height) && same_bits(a.weight, b.weight) &&
         same_bits(at.letter_spacing, bt.letter_spacing) &&
         same_bits(at.word_spacing, bt.word_spacing) && same_bits(at.font_width, bt.font_width) &&
         a.italic == b.italic && a.underline == b.underline && a.strikethrough == b.strikethrough &&
         at.overflow_anywhere == bt.overflow_anywhere && a.align == b.align;
}

std::size_t ShapeKeyHash::operator()(const ShapeKey& key) const {
  const TextStyle& s = key.style;
  const Typography& t = key.typography;
  Hasher h(seed);
  h.text(key.text);
  h.text(t.features);
  h.text(t.variations);
  h.flag(s.family.has_value());
  if (s.family) h.text(*s.family);
  h.flag(s.max_width.has_value());
  if (s.max_width) h.number(*s.max_width);
  for (const float f :
       {s.size, s.line_height, s.weight, t.letter_spacing, t.word_spacing, t.font_width})
    h.number(f);
  for (const bool b : {s.italic, s.underline, s.strikethrough, t.overflow_anywhere})
    h.flag(b);
  const auto align = static_cast<std::uint8_t>(s.align);
  h.bytes(&align, 1);
  return static_cast<std::size_t>(XXH3_64bits_digest(&h.state));
}

ShapeCache::ShapeCache(std::uint64_t seed) : seeds_(seed) {
  current = fresh_map();
  previous = fresh_map();
}

ShapeCache::Map ShapeCache::fresh_map() {
  return Map(0, ShapeKeyHash{seeds_()});
}

std::optional<PlainLayout> ShapeCache::get(const ShapeKey& key) {
  if (auto it = current.find(key); it != current.end()) {
    ++hits;
    return it->second;
  }
  if (auto node = previous.extract(key)) {
    ++hits;
    // Moving back never rotates the generations.
    auto inserted = current.insert(std::move(node));
    return inserted.position->second;
  }
  ++misses;
  return std::nullopt;
}

void ShapeCache::insert(ShapeKey key, const PlainLayout& layout) {
  if (current.size() >= capacity) {
    previous = std::move(current);
    current = fresh_map();
  }
  current.insert_or_assign(std::move(key), layout);
}

void ShapeCache::clear() {
  current.clear();
  previous.clear();
}

}  // namespace vistral_text

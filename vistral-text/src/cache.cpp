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

bool ShapeKey::operator==(const ShapeKey& o) const {
  const bool widths = max_width.has_value() == o.max_width.has_value() &&
                      (!max_width || same_bits(*max_width, *o.max_width));
  return text == o.text && features == o.features && variations == o.variations &&
         family == o.family && widths && same_bits(size, o.size) &&
         same_bits(line_height, o.line_height) && same_bits(weight, o.weight) &&
         same_bits(letter_spacing, o.letter_spacing) && same_bits(word_spacing, o.word_spacing) &&
         same_bits(font_width, o.font_width) && italic == o.italic && underline == o.underline &&
         strikethrough == o.strikethrough && overflow_anywhere == o.overflow_anywhere &&
         align == o.align;
}

std::size_t ShapeKeyHash::operator()(const ShapeKey& k) const {
  Hasher h(seed);
  h.text(k.text);
  h.text(k.features);
  h.text(k.variations);
  h.flag(k.family.has_value());
  if (k.family) h.text(*k.family);
  h.flag(k.max_width.has_value());
  if (k.max_width) h.number(*k.max_width);
  for (const float f :
       {k.size, k.line_height, k.weight, k.letter_spacing, k.word_spacing, k.font_width})
    h.number(f);
  for (const bool b : {k.italic, k.underline, k.strikethrough, k.overflow_anywhere})
    h.flag(b);
  const auto align = static_cast<std::uint8_t>(k.align);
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

#include <xxhash.h>

#include <bit>
#include <cstring>

#include "vistral_text/typesetter.hpp"

namespace vistral_text {

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Each text is hashed in one call, seeded with the hash so far, so neighbours cannot run
// together; the numbers and flags go in one block. A streaming state costs more per field than
// a short text does, and a lookup hashes on every measured leaf. Empty texts (most optional
// ones) are skipped, and the block says which were, so the sequence stays unambiguous.
std::uint64_t chain(std::uint64_t h, std::string_view text) {
  return XXH3_64bits_withSeed(text.data(), text.size(), h);
}
std::uint64_t chain_if_any(std::uint64_t h, std::string_view text) {
  return text.empty() ? h : chain(h, text);
}

struct KeyNumbers {
  std::uint32_t bits[7] = {};  // max width, size, line height, weight, letter and word spacing,
                               // font width
  std::uint8_t flags[8] = {};
};
static_assert(sizeof(KeyNumbers) == 36, "no padding may enter the hash");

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
  std::uint64_t h = seed;
  const std::string_view family = s.family ? std::string_view(*s.family) : "";
  h = chain(h, key.text);
  h = chain_if_any(h, t.features);
  h = chain_if_any(h, t.variations);
  h = chain_if_any(h, family);
  KeyNumbers n;
  const float floats[] = {s.max_width.value_or(0.f), s.size,         s.line_height, s.weight,
                          t.letter_spacing,          t.word_spacing, t.font_width};
  std::memcpy(n.bits, floats, sizeof floats);
  n.flags[0] = s.family.has_value();
  n.flags[1] = s.max_width.has_value();
  n.flags[2] = static_cast<std::uint8_t>(s.italic | s.underline << 1 | s.strikethrough << 2 |
                                         t.overflow_anywhere << 3);
  n.flags[3] = static_cast<std::uint8_t>(s.align);
  n.flags[4] = static_cast<std::uint8_t>((t.features.empty() ? 0 : 1) |
                                         (t.variations.empty() ? 0 : 2) | (family.empty() ? 0 : 4));
  return static_cast<std::size_t>(XXH3_64bits_withSeed(&n, sizeof n, h));
}

ShapeCache::ShapeCache(std::uint64_t seed) : seeds_(seed) {
  current = fresh_map();
  previous = fresh_map();
}

ShapeCache::Map ShapeCache::fresh_map() {
  return Map(0, ShapeKeyHash{seeds_()});
}

std::optional<PlainLayout> ShapeCache::get(const ShapeKey& key) {
  if (const PlainLayout* hit = find(key)) return *hit;
  return std::nullopt;
}

const PlainLayout* ShapeCache::find(const ShapeKey& key) {
  if (auto it = current.find(key); it != current.end()) {
    ++hits;
    return &it->second;
  }
  if (auto node = previous.extract(key)) {
    ++hits;
    // Moving back never rotates the generations.
    auto inserted = current.insert(std::move(node));
    return &inserted.position->second;
  }
  ++misses;
  return nullptr;
}

const PlainLayout& ShapeCache::insert(ShapeKey key, PlainLayout layout) {
  if (current.size() >= capacity) {
    // The maps' nodes move with them, so what the last insert returned stays valid.
    previous = std::move(current);
    current = fresh_map();
  }
  return current.insert_or_assign(std::move(key), std::move(layout)).first->second;
}

void ShapeCache::clear() {
  current.clear();
  previous.clear();
}

}  // namespace vistral_text

// Values by layout node id in one flat table: open addressing with linear probing, so an entry
// costs no allocation, and clearing keeps the table for the next frame. Frames fill these maps
// with thousands of entries and look them up for every measured leaf.
//
//   NodeMap<Rect> rects;
//   rects.insert_or_assign(id, r);
//   if (const Rect* r = rects.find(id)) use(*r);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "plat/layout/engine.hpp"

namespace vistral_layout {

using NodeId = plat::layout::NodeId;

// A seeded 64-bit finaliser (MurmurHash3's fmix64): ids are dense integers, so their low bits
// alone would crowd neighbouring slots.
struct NodeIdHash {
  std::uint64_t seed = 0;
  std::size_t operator()(NodeId id) const {
    std::uint64_t h = id ^ seed;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};

// A fresh seed from the thread's generator (seeded once from the system).
std::uint64_t random_seed();
// Stops the process: a map was asked for an id it does not hold.
[[noreturn]] void missing_node(NodeId id);

// Entries are never removed one by one, only all at once; the table stays at most half full.
template <class V>
class NodeMap {
 public:
  NodeMap() : hash_{random_seed()} {}
  explicit NodeMap(NodeIdHash hash) : hash_(hash) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Entries the table holds without growing.
  std::size_t capacity() const { return slots_.size() / 2; }

  // The value stored for the id, or null.
  const V* find(NodeId id) const {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (!used_[i]) return nullptr;
      if (slots_[i].first == id) return &slots_[i].second;
    }
  }
  V* find(NodeId id) { return const_cast<V*>(std::as_const(*this).find(id)); }
  bool contains(NodeId id) const { return find(id) != nullptr; }
  // The value stored for the id; an absent id stops the process.
  const V& at(NodeId id) const {
    const V* v = find(id);
    if (!v) missing_node(id);
    return *v;
  }

  void insert_or_assign(NodeId id, V value) {
    if (2 * (size_ + 1) > slots_.size()) grow(size_ + 1);
    std::size_t i = home(id);
    for (; used_[i]; i = (i + 1) & mask()) {
      if (slots_[i].first == id) {
        slots_[i].second = std::move(value);
        return;
      }
    }
    used_[i] = 1;
    slots_[i] = {id, std::move(value)};
    ++size_;
  }

  // Drops every entry and keeps the table.
  void clear() {
    if (size_ == 0) return;
    if constexpr (!std::is_trivially_destructible_v<V>) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (used_[i]) slots_[i].second = V{};  // releases what the value owns
      }
    }
    std::fill(used_.begin(), used_.end(), std::uint8_t{0});
    size_ = 0;
  }
  // Room for n entries without growing.
  void reserve(std::size_t n) {
    if (n > capacity()) grow(n);
  }

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(NodeId id) const { return hash_(id) & mask(); }

  // Rehashes into a power-of-two table at least twice `entries` long.
  void grow(std::size_t entries) {
    std::size_t n = 16;
    while (n < 2 * entries)
      n *= 2;
    std::vector<std::pair<NodeId, V>> old_slots(n);
    std::vector<std::uint8_t> old_used(n, 0);
    old_slots.swap(slots_);
    old_used.swap(used_);
    size_ = 0;
    for (std::size_t i = 0; i < old_slots.size(); ++i) {
      if (old_used[i]) insert_or_assign(old_slots[i].first, std::move(old_slots[i].second));
    }
  }

  NodeIdHash hash_;
  std::vector<std::pair<NodeId, V>> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t size_ = 0;
};

}  // namespace vistral_layout

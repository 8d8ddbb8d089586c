// An optional float held in the float itself. std::optional<float> is a flag byte and a float
// stored apart and read back as one word whenever it is passed or returned by value, which
// stalls store forwarding on every such call; the layout passes these values everywhere.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace plat::layout::detail {

class OptF {
 public:
  constexpr OptF() = default;
  constexpr OptF(std::nullopt_t) {}  // NOLINT: spelled like std::optional
  // Absence is one signalling-NaN pattern, which no arithmetic yields; a value with that very
  // pattern is kept as the quiet NaN arithmetic would make of it.
  constexpr OptF(float v)  // NOLINT: spelled like std::optional
      : v_(std::bit_cast<std::uint32_t>(v) == kAbsent ? std::bit_cast<float>(kAbsent | kQuiet)
                                                      : v) {}
  constexpr OptF(std::optional<float> o)  // NOLINT: spelled like std::optional
      : OptF(o ? OptF(*o) : OptF()) {}

  constexpr bool has_value() const { return std::bit_cast<std::uint32_t>(v_) != kAbsent; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr float& operator*() { return v_; }
  constexpr float operator*() const { return v_; }
  constexpr float value_or(float other) const { return has_value() ? v_ : other; }
  constexpr std::optional<float> to_std() const {
    return has_value() ? std::optional<float>(v_) : std::nullopt;
  }

  // As std::optional: equal when both are absent, or both present with equal values.
  friend constexpr bool operator==(OptF a, OptF b) {
    return a.has_value() && b.has_value() ? a.v_ == b.v_ : a.has_value() == b.has_value();
  }

 private:
  static constexpr std::uint32_t kAbsent = 0x7F800001u;
  static constexpr std::uint32_t kQuiet = 0x00400000u;
  float v_ = std::bit_cast<float>(kAbsent);
};

}  // namespace plat::layout::detail

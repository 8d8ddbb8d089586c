// The section plan of each style: which sections a piece has, in order, and how long each is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "korin_genesis/brief.hpp"

namespace korin_genesis {

enum class SectionKind : std::uint8_t { Intro, Verso, Estribillo, Puente, Outro };

// The marker name written into a score: "intro", "verso", "estribillo", "puente", "outro".
std::string_view label(SectionKind kind);

struct Section {
  std::size_t bars = 0;  // of 4 beats
  SectionKind kind = SectionKind::Intro;
  bool operator==(const Section&) const = default;
};

// The style's kinds of section in order.
std::span<const SectionKind> section_plan(Style style);

// The style's plan with lengths: the brief's bars for verse, chorus and bridge, half of them
// (rounded down) for intro and outro, at least 2 each. No randomness.
std::vector<Section> arrangement(const Brief& brief);

// The sum of the sections' bars.
std::size_t total_bars(std::span<const Section> sections);

}  // namespace korin_genesis

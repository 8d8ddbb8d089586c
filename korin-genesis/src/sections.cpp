/*
 * Picks the order of sections for a style and gives each a length in bars. arrangement walks the
 * plan from section_plan in order, and total_bars can add up its result for the length of the
 * piece. label supplies the text for a kind.
 */
#include "korin_genesis/sections.hpp"

#include <algorithm>
#include <array>

namespace korin_genesis {

std::string_view label(SectionKind kind) {
  static constexpr std::array<std::string_view, 5> kLabels = {"intro", "verso", "estribillo",
                                                              "puente", "outro"};
  return kLabels[static_cast<std::size_t>(kind)];
}

std::span<const SectionKind> section_plan(Style style) {
  using enum SectionKind;
  // Static storage keeps these arrays alive after the return, which the returned span relies on.
  static constexpr std::array kPop = {Intro, Verso, Estribillo, Verso, Estribillo, Outro};
  static constexpr std::array kRock = {Intro,      Verso,  Estribillo, Verso,
                                       Estribillo, Puente, Estribillo, Outro};
  static constexpr std::array kFolk = {Intro, Verso, Estribillo, Verso, Outro};
  static constexpr std::array kElectronica = {Intro, Verso, Estribillo, Verso, Estribillo, Outro};
  static constexpr std::array kAmbient = {Intro, Verso, Puente, Verso, Outro};
  static constexpr std::array kCinematica = {Intro, Verso, Puente, Estribillo, Outro};
  switch (style) {
    case Style::Pop:
      return kPop;
    case Style::Rock:
      return kRock;
    case Style::Folk:
      return kFolk;
    case Style::Electronica:
      return kElectronica;
    case Style::Ambient:
      return kAmbient;
    case Style::Cinematica:
      return kCinematica;
  }
  return kPop;
}

std::vector<Section> arrangement(const Brief& brief) {
  std::vector<Section> out;
  for (SectionKind kind : section_plan(brief.style)) {
    const bool half = kind == SectionKind::Intro || kind == SectionKind::Outro;
    // Half is rounded down and then raised to at least 2 below: with brief.bars = 3 an intro gets
    // 3 / 2 = 1, so 2, while a verso keeps 3.
    const std::size_t bars = half ? brief.bars / 2 : brief.bars;
    out.push_back({std::max<std::size_t>(bars, 2), kind});
  }
  return out;
}

std::size_t total_bars(std::span<const Section> sections) {
  std::size_t total = 0;
  for (const Section& s : sections)
    total += s.bars;
  return total;
}

}  // namespace korin_genesis

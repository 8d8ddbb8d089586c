#include "korin_escucha_llm/dto.hpp"

#include <array>
#include <utility>

#include "plat/unicode/text.hpp"

namespace korin_escucha_llm::dto {

using korin_core::Chord;
using korin_core::ChordQuality;

namespace {

// Every written form of the seven qualities a model is asked to use, matched exactly.
constexpr std::array<std::pair<std::string_view, ChordQuality>, 29> kAlias = {{
    {"maj7", ChordQuality::Major7},
    {"Maj7", ChordQuality::Major7},
    {"MAJ7", ChordQuality::Major7},
    {"M7", ChordQuality::Major7},
    {"\u0394", ChordQuality::Major7},
    {"m7", ChordQuality::Minor7},
    {"min7", ChordQuality::Minor7},
    {"Min7", ChordQuality::Minor7},
    {"-7", ChordQuality::Minor7},
    {"dom7", ChordQuality::Dominant7},
    {"7", ChordQuality::Dominant7},
    {"dim", ChordQuality::Diminished},
    {"Dim", ChordQuality::Diminished},
    {"DIM", ChordQuality::Diminished},
    {"\u00B0", ChordQuality::Diminished},
    {"o", ChordQuality::Diminished},
    {"aug", ChordQuality::Augmented},
    {"Aug", ChordQuality::Augmented},
    {"AUG", ChordQuality::Augmented},
    {"+", ChordQuality::Augmented},
    {"m", ChordQuality::Minor},
    {"min", ChordQuality::Minor},
    {"Min", ChordQuality::Minor},
    {"-", ChordQuality::Minor},
    {"", ChordQuality::Major},
    {"maj", ChordQuality::Major},
    {"Maj", ChordQuality::Major},
    {"MAJ", ChordQuality::Major},
    {"M", ChordQuality::Major},
}};

// Semitones above C of each letter A..G.
constexpr std::array<int, 7> kLetra = {9, 11, 0, 2, 4, 5, 7};

// The accidental at the start of `rest` and its length in bytes; 0, 0 when there is none.
std::pair<int, std::size_t> accidente(std::string_view rest) {
  if (rest.starts_with('#')) return {1, 1};
  if (rest.starts_with('b')) return {-1, 1};
  if (rest.starts_with("\u266F")) return {1, 3};
  if (rest.starts_with("\u266D")) return {-1, 3};
  return {0, 0};
}

}  // namespace

std::optional<Chord> parse_chord(std::string_view name) {
  const std::string_view text = plat::unicode::trim_white_space(name);
  if (text.empty()) return std::nullopt;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return std::nullopt;

  // The accidental must touch the letter: "C #m" has none, and its suffix "#m" is no quality.
  const auto [shift, length] = accidente(text.substr(1));
  const std::string_view suffix = plat::unicode::trim_white_space(text.substr(1 + length));
  for (const auto& [alias, quality] : kAlias) {
    if (alias != suffix) continue;
    const int semitones = kLetra[static_cast<std::size_t>(letter - 'A')] + shift;
    return Chord{korin_core::pitch_class_of(semitones), quality};
  }
  return std::nullopt;
}

}  // namespace korin_escucha_llm::dto

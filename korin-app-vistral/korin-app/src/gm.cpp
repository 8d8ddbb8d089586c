/*
 * Looks up General MIDI names and programs from two fixed tables: a program's family by dividing
 * by 8, a track's program by searching its lower-cased name for keywords, first rule first.
 */
#include "korin_app/gm.hpp"

#include <array>
#include <initializer_list>
#include <string>

#include "plat/unicode/text.hpp"

namespace korin_app::gm {

namespace {

constexpr std::array<std::string_view, 16> kFamilies = {
    "Piano",         "Chromatic Perc.", "Organ",      "Guitar",        "Bass",       "Strings",
    "Ensemble",      "Brass",           "Reed",       "Pipe",          "Synth Lead", "Synth Pad",
    "Synth Effects", "Ethnic",          "Percussive", "Sound Effects",
};

struct KeywordRule {
  // The arrays behind these lists live as long as kRules because the rules are initialized as
  // aggregates; a constructor copying the list could leave them dangling.
  std::initializer_list<std::string_view> keywords;
  std::uint8_t program;
};

// Tried in order: a "bass guitar" is a bass, an "organ pad" an organ.
const KeywordRule kRules[] = {
    {{"bass", "bajo"}, 32},
    {{"guitar", "guitarra"}, 24},
    {{"string", "cuerda"}, 48},
    {{"organ", "órgano", "organo"}, 19},
    {{"flute", "flauta"}, 73},
    {{"trumpet", "trompeta"}, 56},
    {{"pad"}, 88},
};

}  // namespace

std::string_view gm_program_name(std::uint8_t program) {
  const std::size_t family = program / 8u;
  return family < kFamilies.size() ? kFamilies[family] : std::string_view("?");
}

std::uint8_t gm_program_for_track_name(std::string_view name) {
  const std::string lower = plat::unicode::to_lower(name);
  // "Contrabajo" contains "bajo" and gives 32; "Cuerdas" contains "cuerda" and gives 48.
  for (const KeywordRule& rule : kRules)
    for (std::string_view keyword : rule.keywords)
      if (lower.find(keyword) != std::string::npos) return rule.program;
  return 0;
}

}  // namespace korin_app::gm

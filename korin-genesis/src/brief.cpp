/*
 * Reads a free-text prompt in Spanish or English into a Brief and supplies the names of moods and
 * styles. The text is lower-cased once, and keyword tests then set scale, mood, style, tempo, root
 * and the drum switch. In each if-chain the first matching list wins, so the order of the branches
 * is part of the behaviour. Style has to be settled before tempo and drums, which depend on it.
 * Keywords match inside longer words, whereas a root must be a whole word.
 */
#include "korin_genesis/brief.hpp"

#include <string>
#include <vector>

#include "keywords.hpp"
#include "plat/unicode/text.hpp"

namespace korin_genesis {

using detail::any_of;

// Indexed by the enum's value, so the order of the table must follow Mood.
std::string_view label(Mood mood) {
  static constexpr std::array<std::string_view, 6> kLabels = {"Brillante", "Oscuro",  "Calmo",
                                                              "Enérgico",  "Melanc.", "Onírico"};
  return kLabels[static_cast<std::size_t>(mood)];
}

std::string_view label(Style style) {
  static constexpr std::array<std::string_view, 6> kLabels = {"Pop",         "Rock",    "Folk",
                                                              "Electrónica", "Ambient", "Cine"};
  return kLabels[static_cast<std::size_t>(style)];
}

// Plain variant names, spelled as in the JSON form of Style; label gives "Electrónica" and "Cine"
// for the last and fourth kinds of name that differ.
std::string_view name(Style style) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "Pop", "Rock", "Folk", "Electronica", "Ambient", "Cinematica"};
  return kNames[static_cast<std::size_t>(style)];
}

korin_core::Scale scale_of(ScaleKind kind, korin_core::PitchClass root) {
  return kind == ScaleKind::Menor ? korin_core::Scale::natural_minor(root)
                                  : korin_core::Scale::major(root);
}

korin_core::Scale Brief::to_scale() const {
  return scale_of(scale, korin_core::pitch_class_of(root));
}

namespace {

// Maximal runs of alphanumeric characters and '#'.
std::vector<std::u32string> words_of(std::string_view lowered) {
  std::vector<std::u32string> words;
  std::u32string word;
  // Works on code points, not bytes, so an accented letter does not split a word.
  for (char32_t c : plat::unicode::to_utf32(lowered)) {
    if (c == U'#' || plat::unicode::is_alphanumeric(c)) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      word.clear();
    }
  }
  // The last word has no separator after it to trigger the push above.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

struct RootToken {
  std::u32string_view token;
  // Semitones above do, 0..11.
  std::uint8_t root;
};

// Searched token by token: a sharp anywhere beats any natural, and "do" beats "re" and so on,
// whatever their places in the text.
constexpr std::array<RootToken, 17> kRootTokens = {{
    {U"do#", 1},
    {U"re#", 3},
    {U"fa#", 6},
    {U"sol#", 8},
    {U"la#", 10},
    {U"c#", 1},
    {U"d#", 3},
    {U"f#", 6},
    {U"g#", 8},
    {U"a#", 10},
    {U"do", 0},
    {U"re", 2},
    {U"mi", 4},
    {U"fa", 5},
    {U"sol", 7},
    {U"la", 9},
    {U"si", 11},
}};

// Compares whole words, so "re" inside "remix" does not count. For "de re a fa#" the result is 6,
// because sharps are tried before naturals. Letter names are listed only with a sharp, and a text
// without a listed token gives 0, the same as "do".
std::uint8_t root_of(std::string_view lowered) {
  const std::vector<std::u32string> words = words_of(lowered);
  for (const RootToken& t : kRootTokens) {
    for (const std::u32string& w : words)
      if (w == t.token) return t.root;
  }
  return 0;
}

}  // namespace

// "Balada triste en re" gives minor, Mood::Melancolico, Style::Pop, 68 bpm and root 2.
Brief Brief::from_prompt(std::string_view text, std::uint64_t seed) {
  Brief b;
  b.seed = seed;
  const std::string lower = plat::unicode::to_lower(text);

  // Two independent tests: the major one runs second and wins.
  if (any_of(lower, {"menor", "minor", "triste", "sad", "oscur", "dark", "sombr"}))
    b.scale = ScaleKind::Menor;
  if (any_of(lower, {"mayor", "major", "alegre", "happy", "brillante", "bright"}))
    b.scale = ScaleKind::Mayor;

  // Mood is tested apart from scale: "dance triste" is Mood::Energico, yet in minor.
  if (any_of(lower, {"energ", "bail", "dance", "fuerte", "potente"})) {
    b.mood = Mood::Energico;
  } else if (any_of(lower, {"sueñ", "sueno", "dream", "etér", "eter", "onír", "onir", "flot",
                            "paisaj", "atmos"})) {
    b.mood = Mood::Onirico;
  } else if (any_of(lower, {"melanc", "nostalg", "triste", "sad"})) {
    b.mood = Mood::Melancolico;
  } else if (any_of(lower, {"calm", "tranq", "relaj", "suave", "quiet"})) {
    b.mood = Mood::Calmo;
  } else if (any_of(lower, {"oscur", "dark", "sombr", "tenso"})) {
    b.mood = Mood::Oscuro;
  } else {
    b.mood = Mood::Brillante;
  }

  if (any_of(lower, {"rock", "metal", "punk"})) {
    b.style = Style::Rock;
  } else if (any_of(lower, {"folk", "acust", "acous", "campo", "guitarr"})) {
    b.style = Style::Folk;
  } else if (any_of(lower, {"electr", "edm", "techno", "house", "sinte", "synth"})) {
    // Reached only if no rock or folk keyword matched, so "folk electrónico" stays Style::Folk.
    b.style = Style::Electronica;
  } else if (any_of(lower, {"ambient", "drone", "atmos", "paisaje"})) {
    b.style = Style::Ambient;
  } else if (any_of(lower,
                    {"cine", "épic", "epic", "film", "banda sonora", "soundtrack", "orquest"})) {
    b.style = Style::Cinematica;
  } else {
    b.style = Style::Pop;
  }

  // Tempo words beat the style's default, and slow words beat fast ones.
  if (any_of(lower, {"lento", "slow", "balada", "ballad"})) {
    b.tempo_bpm = 68.f;
  } else if (any_of(lower, {"rápido", "rapido", "fast", "veloz", "acelerad"})) {
    b.tempo_bpm = 140.f;
  } else if (b.style == Style::Ambient) {
    b.tempo_bpm = 60.f;
  } else if (b.style == Style::Electronica) {
    b.tempo_bpm = 126.f;
  } else {
    b.tempo_bpm = 96.f;
  }

  b.root = root_of(lower);

  // "Paisaje sonoro" becomes Style::Ambient and loses its drums; adding "con ritmo" keeps them.
  // Other styles leave the switch at its default.
  if (b.style == Style::Ambient && !any_of(lower, {"batería", "bateria", "drum", "beat", "ritmo"}))
    b.parts.drums = false;

  return b;
}

}  // namespace korin_genesis

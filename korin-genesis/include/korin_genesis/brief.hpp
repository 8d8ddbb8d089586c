// The brief a piece is composed from, and the keyword reader that fills one from a prompt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"

namespace korin_genesis {

enum class ScaleKind : std::uint8_t { Mayor, Menor };

// The number is the index of every per-mood table.
enum class Mood : std::uint8_t { Brillante, Oscuro, Calmo, Energico, Melancolico, Onirico };

enum class Style : std::uint8_t { Pop, Rock, Folk, Electronica, Ambient, Cinematica };

inline constexpr std::array<Mood, 6> kMoods = {Mood::Brillante, Mood::Oscuro,      Mood::Calmo,
                                               Mood::Energico,  Mood::Melancolico, Mood::Onirico};
inline constexpr std::array<Style, 6> kStyles = {
    Style::Pop, Style::Rock, Style::Folk, Style::Electronica, Style::Ambient, Style::Cinematica};

// The text the screens show: "Brillante", "Oscuro", "Calmo", "Enérgico", "Melanc.", "Onírico".
std::string_view label(Mood mood);

// The text the screens show: "Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine".
std::string_view label(Style style);

// The variant name, also its stored name: "Pop" … "Electronica" … "Cinematica".
std::string_view name(Style style);

// Major scale for Mayor, natural minor for Menor, on the given root.
korin_core::Scale scale_of(ScaleKind kind, korin_core::PitchClass root);

// Which tracks a composed piece holds.
struct Parts {
  bool melody = true;
  bool chords = true;
  bool bass = true;
  bool drums = true;
  bool operator==(const Parts&) const = default;
};

struct Brief {
  std::uint8_t root = 0;  // tonic pitch class, 0 = C .. 11 = B
  ScaleKind scale = ScaleKind::Mayor;
  float tempo_bpm = 96.f;
  std::size_t bars = 8;  // of each main section; intro and outro take half
  Mood mood = Mood::Brillante;
  Style style = Style::Pop;
  Parts parts;
  std::uint64_t seed = 0;

  // Reads style, mood, key, tempo and ambient drums from keywords of the lower-cased text
  // (plain substrings, Spanish or English); never fails, never reads numbers, bars stay 8.
  static Brief from_prompt(std::string_view text, std::uint64_t seed);

  // scale_of(scale, root); a root above 11 is taken mod 12.
  korin_core::Scale to_scale() const;

  bool operator==(const Brief&) const = default;
};

}  // namespace korin_genesis

#include "korin_genesis/brief.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korin_genesis;
using korin_core::PitchClass;
using korin_core::Scale;

TEST(Brief, EmptyPromptGivesTheDefaults) {
  const Brief b = Brief::from_prompt("", 7);
  EXPECT_EQ(b, (Brief{.root = 0,
                      .scale = ScaleKind::Mayor,
                      .tempo_bpm = 96.f,
                      .bars = 8,
                      .mood = Mood::Brillante,
                      .style = Style::Pop,
                      .parts = {true, true, true, true},
                      .seed = 7}));
}

// Each row names the fields the prompt decides; the others are checked against the defaults
// implied by the keyword chains.
struct PromptCase {
  const char* prompt;
  std::uint8_t root;
  ScaleKind scale;
  Mood mood;
  Style style;
  float tempo;
  bool drums;
};

TEST(Brief, KeywordChainsAndQuirks) {
  using enum Mood;
  using enum Style;
  constexpr auto Ma = ScaleKind::Mayor;
  constexpr auto Me = ScaleKind::Menor;
  const PromptCase cases[] = {
      // in both the minor and the melancholy lists
      {"algo triste", 0, Me, Melancolico, Pop, 96, true},
      // the major test runs second; the dark mood stays
      {"oscuro pero alegre", 0, Ma, Oscuro, Pop, 96, true},
      // energetic is first in the mood chain
      {"baile oscuro", 0, Me, Energico, Pop, 96, true},
      {"paisaje", 0, Ma, Onirico, Ambient, 60, false},
      {"paisaje con batería", 0, Ma, Onirico, Ambient, 60, true},
      {"PAISAJE CON BATERÍA", 0, Ma, Onirico, Ambient, 60, true},  // 'Í' lowers to 'í'
      {"drone con ritmo", 0, Ma, Brillante, Ambient, 60, true},
      {"rock lento", 0, Ma, Brillante, Rock, 68, true},
      {"lento y rápido", 0, Ma, Brillante, Pop, 68, true},
      {"algo rápido", 0, Ma, Brillante, Pop, 140, true},
      {"techno", 0, Ma, Brillante, Electronica, 126, true},
      {"épico", 0, Ma, Brillante, Cinematica, 96, true},
      {"ÉPICO", 0, Ma, Brillante, Cinematica, 96, true},  // lowered before matching
      {"sintetizador", 0, Ma, Brillante, Electronica, 126, true},
      {"electricidad", 0, Ma, Brillante, Electronica, 126, true},
      {"rock electrónico", 0, Ma, Brillante, Rock, 96, true},  // rock comes first
      {"oscuridad", 0, Me, Oscuro, Pop, 96, true},             // substrings, no word bounds
      {"darkness", 0, Me, Oscuro, Pop, 96, true},
      {"sadness", 0, Me, Melancolico, Pop, 96, true},
      {"sueño tranquilo", 0, Ma, Onirico, Pop, 96, true},
      {"SUEÑO", 0, Ma, Onirico, Pop, 96, true},  // 'Ñ' lowers to 'ñ'
      {"música relajada", 0, Ma, Calmo, Pop, 96, true},
      {"en la menor", 9, Me, Brillante, Pop, 96, true},
      // the article equals the token "la"
      {"la canción", 9, Ma, Brillante, Pop, 96, true},
      // a sharp anywhere beats any natural
      {"sol# y do", 8, Ma, Brillante, Pop, 96, true},
      {"do y sol#", 8, Ma, Brillante, Pop, 96, true},
      {"Do# mayor", 1, Ma, Brillante, Pop, 96, true},
      // among naturals the table order decides, not the text order
      {"si re", 2, Ma, Brillante, Pop, 96, true},
      {"F# minor", 6, Me, Brillante, Pop, 96, true},
      // the word is 'c#m', which equals no token
      {"c#m", 0, Ma, Brillante, Pop, 96, true},
      {"a", 0, Ma, Brillante, Pop, 96, true},
      {"e", 0, Ma, Brillante, Pop, 96, true},
      {"b menor", 0, Me, Brillante, Pop, 96, true},   // letter names are not tokens
      {"mi-bemol", 4, Ma, Brillante, Pop, 96, true},  // '-' separates words
      {"sol,la", 7, Ma, Brillante, Pop, 96, true},
      {"sola", 0, Ma, Brillante, Pop, 96, true},  // one word, no token
      {"re½", 0, Ma, Brillante, Pop, 96, true},   // '½' is numeric: one word "re½"
      {"re\u00A0mayor", 2, Ma, Brillante, Pop, 96, true},
  };
  for (const PromptCase& c : cases) {
    const Brief b = Brief::from_prompt(c.prompt, 3);
    EXPECT_EQ(b.root, c.root) << c.prompt;
    EXPECT_EQ(b.scale, c.scale) << c.prompt;
    EXPECT_EQ(b.mood, c.mood) << c.prompt;
    EXPECT_EQ(b.style, c.style) << c.prompt;
    EXPECT_EQ(b.tempo_bpm, c.tempo) << c.prompt;
    EXPECT_EQ(b.parts, (Parts{true, true, true, c.drums})) << c.prompt;
    EXPECT_EQ(b.bars, 8u) << c.prompt;
    EXPECT_EQ(b.seed, 3u) << c.prompt;
  }
}

TEST(Brief, BalladPromptOfTheGenerationDialog) {
  const Brief b = Brief::from_prompt("una balada melancólica en la menor", 42);
  EXPECT_EQ(b, (Brief{.root = 9,
                      .scale = ScaleKind::Menor,
                      .tempo_bpm = 68.f,
                      .bars = 8,
                      .mood = Mood::Melancolico,
                      .style = Style::Pop,
                      .parts = {},
                      .seed = 42}));
}

TEST(Brief, ScaleFollowsKindAndRoot) {
  EXPECT_EQ(scale_of(ScaleKind::Mayor, PitchClass::D), Scale::major(PitchClass::D));
  EXPECT_EQ(scale_of(ScaleKind::Menor, PitchClass::A), Scale::natural_minor(PitchClass::A));
  Brief b;
  b.root = 9;
  b.scale = ScaleKind::Menor;
  EXPECT_EQ(b.to_scale(), Scale::natural_minor(PitchClass::A));
  b.root = 14;  // outside 0..11: read mod 12
  b.scale = ScaleKind::Mayor;
  EXPECT_EQ(b.to_scale(), Scale::major(PitchClass::D));
}

TEST(Brief, LabelsAndNamesInVariantOrder) {
  const char* mood_labels[] = {"Brillante", "Oscuro", "Calmo", "Enérgico", "Melanc.", "Onírico"};
  for (std::size_t i = 0; i < kMoods.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kMoods[i]), i);
    EXPECT_EQ(label(kMoods[i]), mood_labels[i]);
  }
  const char* style_labels[] = {"Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine"};
  const char* style_names[] = {"Pop", "Rock", "Folk", "Electronica", "Ambient", "Cinematica"};
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kStyles[i]), i);
    EXPECT_EQ(label(kStyles[i]), style_labels[i]);
    EXPECT_EQ(name(kStyles[i]), style_names[i]);
  }
}

}  // namespace

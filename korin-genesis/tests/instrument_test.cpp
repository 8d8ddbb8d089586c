#include "korin_genesis/instrument.hpp"

#include <gtest/gtest.h>

namespace {

using namespace korin_genesis;
using korin_core::Patch;
using korin_core::Wave;

TEST(Presets, TheFiveInstruments) {
  EXPECT_EQ(pad(), (Patch{"Pad cálido", Wave::Saw, 0.5f, 0.3f, 0.85f, 0.8f, 2600, 12, 0.55f}));
  EXPECT_EQ(bass(), (Patch{"Bajo", Wave::Square, 0.01f, 0.15f, 0.7f, 0.15f, 1000, 0, 0.9f}));
  EXPECT_EQ(keys(), (Patch{"Teclas", Wave::Triangle, 0.01f, 0.3f, 0.4f, 0.3f, 3500, 0, 0.8f}));
  EXPECT_EQ(lead(), (Patch{"Lead", Wave::Saw, 0.01f, 0.2f, 0.75f, 0.25f, 4600, 8, 0.8f}));
  EXPECT_EQ(pluck(), (Patch{"Pluck", Wave::Triangle, 0.005f, 0.18f, 0.05f, 0.15f, 3000, 4, 0.8f}));
  for (const Patch& p : {pad(), bass(), keys(), lead(), pluck()})
    EXPECT_EQ(p, p.sanitized()) << p.name;
}

// The seeded variation: the cutoff factor and the detune change of each seed.
struct Variation {
  std::uint64_t seed;
  float factor;
  float detune;
};
constexpr Variation kSeed0{0, 0.98630559f, -1.f};
constexpr Variation kSeed1{1, 1.0491563f, -2.f};
constexpr Variation kSeed42{42, 0.9319821f, -3.f};

TEST(PatchFromPrompt, SeededVariationVectors) {
  // Empty text: the keys preset; detune 0 − 1 sanitized to 0.
  const Patch empty = patch_from_prompt("", 0);
  Patch expected = keys();
  expected.cutoff_hz = 3500.f * kSeed0.factor;
  EXPECT_EQ(empty.name, "Teclas");
  EXPECT_EQ(empty.wave, Wave::Triangle);
  EXPECT_NEAR(empty.cutoff_hz, 3452.0696f, 0.001f);
  expected.cutoff_hz = empty.cutoff_hz;
  EXPECT_EQ(empty, expected);

  // 'lead ancho' lifts the detune to 14, so the seed's change shows before sanitizing.
  for (const Variation& v : {kSeed0, kSeed1, kSeed42}) {
    const Patch p = patch_from_prompt("lead ancho", v.seed);
    EXPECT_EQ(p.name, "Lead");
    EXPECT_NEAR(p.cutoff_hz, 4600.f * v.factor, 0.01f) << v.seed;
    EXPECT_EQ(p.detune_cents, 14.f + v.detune) << v.seed;
  }
}

TEST(PatchFromPrompt, KeywordChains) {
  struct Case {
    const char* prompt;
    const char* name;
    Wave wave;
    float cutoff;  // before the seed's factor
  };
  const Case cases[] = {
      {"", "Teclas", Wave::Triangle, 3500},
      {"algo raro", "Teclas", Wave::Triangle, 3500},
      {"pad brillante", "Pad cálido", Wave::Saw, 2600 * 1.7f},  // pad list first
      {"bajo oscuro", "Bajo", Wave::Square, 500},
      {"sub bass con sierra", "Bajo", Wave::Saw, 1000},
      {"square sine", "Teclas", Wave::Square, 3500},  // the square list is tested first
      {"pluck senoidal", "Pluck", Wave::Sine, 3000},
      {"arpegio triangular", "Pluck", Wave::Triangle, 3000},
      {"ÓRGANO", "Teclas", Wave::Triangle, 3500},
      {"melodía", "Lead", Wave::Saw, 4600},
      {"MELODÍA", "Lead", Wave::Saw, 4600},
      {"synth pad", "Pad cálido", Wave::Saw, 2600},  // pad first
      {"solo cristalino", "Lead", Wave::Saw, 4600 * 1.7f},
      {"oscuro y brillante", "Lead", Wave::Saw, 4600 * 0.5f * 1.7f},
      {"cuerdas de pulso", "Pad cálido", Wave::Square, 2600},
  };
  for (const Case& c : cases) {
    const Patch p = patch_from_prompt(c.prompt, 0);
    EXPECT_EQ(p.name, c.name) << c.prompt;
    EXPECT_EQ(p.wave, c.wave) << c.prompt;
    EXPECT_NEAR(p.cutoff_hz, c.cutoff * kSeed0.factor, 0.01f) << c.prompt;
  }
}

TEST(PatchFromPrompt, EnvelopeAndWidth) {
  // The slow list matches "pad", but the pad's attack and release are above its floors.
  const Patch pad_bright = patch_from_prompt("pad brillante", 0);
  EXPECT_EQ(pad_bright.attack, 0.5f);
  EXPECT_EQ(pad_bright.release, 0.8f);

  const Patch slow = patch_from_prompt("lead lento", 0);
  EXPECT_EQ(slow.attack, 0.35f);
  EXPECT_EQ(slow.release, 0.6f);
  EXPECT_EQ(slow.decay, 0.2f);

  const Patch dry = patch_from_prompt("piano seco", 0);
  EXPECT_EQ(dry.name, "Teclas");
  EXPECT_EQ(dry.attack, 0.005f);
  EXPECT_EQ(dry.decay, 0.18f);
  EXPECT_EQ(dry.sustain, 0.3f);

  // Both envelope tests: the short one runs second and sets the attack.
  const Patch both = patch_from_prompt("pad corto", 0);
  EXPECT_EQ(both.attack, 0.005f);
  EXPECT_EQ(both.release, 0.8f);
  EXPECT_EQ(both.sustain, 0.3f);

  // "suave" is in the dark list and the slow list.
  const Patch soft = patch_from_prompt("teclas suaves", 0);
  EXPECT_NEAR(soft.cutoff_hz, 3500 * 0.5f * kSeed0.factor, 0.01f);
  EXPECT_EQ(soft.attack, 0.35f);

  // Width raises the detune to 14 but never lowers it.
  EXPECT_EQ(patch_from_prompt("pluck gordo", 0).detune_cents, 13.f);
  EXPECT_EQ(patch_from_prompt("pad ensemble", 1).detune_cents, 14.f - 2.f);
  EXPECT_EQ(patch_from_prompt("pad", 1).detune_cents, 12.f - 2.f);
}

TEST(PatchFromPrompt, ResultIsSanitized) {
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    for (const char* prompt : {"", "pluck", "bajo oscuro apagado", "cristal brillante agudo"}) {
      const Patch p = patch_from_prompt(prompt, seed);
      EXPECT_EQ(p, p.sanitized()) << prompt << " " << seed;
      EXPECT_GE(p.detune_cents, 0.f);
    }
  }
}

}  // namespace

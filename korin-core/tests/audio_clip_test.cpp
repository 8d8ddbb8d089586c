/*
 * Checks the value rules of patches, audio clips and sample buffers: clamping, the content hash,
 * baking with a backup, peak and resampling. The expected hashes are rebuilt from raw bytes or
 * from a separately built clip, so the byte layout is pinned as well as the agreement between
 * calls. Copies of a buffer share storage yet behave as separate values, which is why the hash
 * tests change a copy and then look at the source again.
 */
#include "korin_core/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "format/cable.hpp"
#include "korin_core/instrument.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_core;

using korin_test::kNaN;

TEST(Patch, DefaultsAndSanitizedRanges) {
  const Patch d;
  EXPECT_EQ(d.name, "Seno");
  EXPECT_EQ(d.wave, Wave::Sine);
  EXPECT_EQ(d.sanitized(), d);

  // Every number but sustain starts outside its range, so each check below shows one bound: the
  // lower one for attack and cutoff_hz, the upper one for the rest.
  Patch wild{.name = "x",
             .wave = Wave::Saw,
             .attack = -1.f,
             .decay = 5.f,
             .sustain = 0.5f,
             .release = 9.f,
             .cutoff_hz = 10.f,
             .detune_cents = 80.f,
             .gain = 2.f};
  const Patch s = wild.sanitized();
  EXPECT_EQ(s.name, "x");
  EXPECT_EQ(s.wave, Wave::Saw);
  EXPECT_EQ(s.attack, 0.f);
  EXPECT_EQ(s.decay, 3.f);
  EXPECT_EQ(s.sustain, 0.5f);
  EXPECT_EQ(s.release, 4.f);
  EXPECT_EQ(s.cutoff_hz, 80.f);
  EXPECT_EQ(s.detune_cents, 50.f);
  EXPECT_EQ(s.gain, 1.5f);

  // Clamping bounds ordinary numbers but does not replace NaN. It needs isnan, as NaN is unequal
  // to itself.
  wild.sustain = kNaN;
  EXPECT_TRUE(std::isnan(wild.sanitized().sustain));
}

TEST(AudioClip, ContentHashCoversRateAndSampleBits) {
  const AudioClip empty{.sample_rate = 44100};
  // 44100 is 0xAC44, stored low byte first in four bytes; without samples, the rate is the whole
  // hash input.
  const std::uint8_t rate_bytes[] = {0x44, 0xAC, 0x00, 0x00};
  EXPECT_EQ(empty.content_hash(), format::cable::to_hex(format::cable::hash(rate_bytes)));
  EXPECT_EQ(empty.content_hash().size(), 64u);

  const AudioClip a{.sample_rate = 44100, .samples = {0.5f, -1.f}};
  AudioClip b = a;
  b.sample_rate = 48000;
  EXPECT_NE(a.content_hash(), b.content_hash());
  // 0.5f is 0x3F000000, −1.0f is 0xBF800000, little-endian.
  const std::uint8_t bytes[] = {0x44, 0xAC, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF};
  EXPECT_EQ(a.content_hash(), format::cable::to_hex(format::cable::hash(bytes)));
  // The backup is not covered.
  AudioClip baked = a;
  baked.original = Samples({1.f});
  EXPECT_EQ(baked.content_hash(), a.content_hash());
}

// Every save asks for the key again; the answer stays that of the samples and rate at hand.
TEST(AudioClip, ContentHashIsRememberedWithTheSamplesForOneRate) {
  // Builds a clip with storage of its own, so no remembered key can reach it.
  const auto fresh = [](std::uint32_t rate, std::vector<float> values) {
    return AudioClip{.sample_rate = rate, .samples = Samples(std::move(values))}.content_hash();
  };
  AudioClip a{.sample_rate = 8000, .samples = {0.5f, 0.25f}};
  const std::string key = a.content_hash();
  AudioClip copy = a;  // shares the samples and what they remember
  EXPECT_EQ(copy.content_hash(), key);
  // The samples are still shared, but the key remembered for 8000 must not answer for 16000.
  copy.sample_rate = 16000;
  EXPECT_EQ(copy.content_hash(), fresh(16000, {0.5f, 0.25f}));
  EXPECT_EQ(a.content_hash(), key);
  copy.samples = Samples({0.5f, 0.3f});
  EXPECT_EQ(copy.content_hash(), fresh(16000, {0.5f, 0.3f}));
  EXPECT_EQ(a.content_hash(), fresh(8000, {0.5f, 0.25f}));
}

TEST(AudioClip, BakeKeepsTheFirstBackupAndRestoreUndoesAll) {
  const Samples s{0.1f, 0.2f};
  const Samples a{1.f};
  const Samples b{2.f};
  AudioClip clip{
      .sample_rate = 8000, .pitch_semitones = 3.f, .formant_semitones = -2.f, .samples = s};
  clip.bake(a);
  // The second bake must keep s as the backup; storing a instead would make restoring go back only
  // one step.
  clip.bake(b);
  EXPECT_EQ(clip.samples, b);
  ASSERT_TRUE(clip.original.has_value());
  EXPECT_EQ(*clip.original, s);

  clip.restore_original();
  EXPECT_EQ(clip.samples, s);
  EXPECT_FALSE(clip.original.has_value());
  EXPECT_EQ(clip.pitch_semitones, 0.f);
  EXPECT_EQ(clip.formant_semitones, 0.f);

  // Without a backup, restoring still clears the shift and leaves the samples alone.
  clip.pitch_semitones = 1.f;
  clip.restore_original();
  EXPECT_EQ(clip.samples, s);
  EXPECT_EQ(clip.pitch_semitones, 0.f);
}

TEST(AudioClip, Peak) {
  EXPECT_EQ((AudioClip{.samples = {-0.8f, 0.5f}}.peak()), 0.8f);
  // NaN is passed over even in first place, where a running maximum could get stuck on it.
  EXPECT_EQ((AudioClip{.samples = {kNaN, 0.25f}}.peak()), 0.25f);
  EXPECT_EQ(AudioClip{}.peak(), 0.f);
}

TEST(AudioClip, Resampled) {
  struct Case {
    const char* name;
    std::uint32_t rate;
    std::vector<float> samples;
    std::uint32_t target;
    std::vector<float> out;
  };
  // Output i is read at source position i × rate / target, between neighbours if needed: from 2 to
  // 4 Hz, output 1 sits at 0.5 and gives 0.5, while output 7 sits at 3.5, past the end, and
  // repeats 3.
  const Case cases[] = {
      {"up: the last value repeats", 2, {0, 1, 2, 3}, 4, {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3}},
      {"down", 2, {0, 1, 2, 3}, 1, {0, 2}},
      {"same rate copies", 2, {0, 1, 2, 3}, 2, {0, 1, 2, 3}},
      {"target 0 copies", 2, {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
      {"rate 0 copies", 0, {0, 1}, 8, {0, 1}},
      {"empty", 2, {}, 4, {}},
      {"rounds the length half away from zero", 2, {0, 1, 2}, 1, {0, 2}},  // 1.5 → 2
  };
  for (const Case& c : cases) {
    const AudioClip clip{.sample_rate = c.rate, .samples = Samples(c.samples)};
    EXPECT_EQ(clip.resampled(c.target), c.out) << c.name;
  }
}

TEST(AudioClip, ResampledIsCappedAtTwoHours) {
  // A 1 Hz rate read from a file over 10 seconds at 48 kHz would ask for 23 billion samples.
  const AudioClip clip{.sample_rate = 1, .samples = Samples(std::vector<float>(480000, 0.f))};
  // Uncapped, 480000 seconds at 8 Hz would give 3840000 samples. The cap is on time, 7200 seconds,
  // so the count follows the target rate.
  EXPECT_EQ(clip.resampled(8).size(), 7200u * 8u);
}

TEST(Samples, CopiesShareButBehaveAsValues) {
  Samples a{1.f, 2.f};
  Samples b = a;
  EXPECT_EQ(a.view().data(), b.view().data());  // no copy of the audio
  b = Samples{1.f, 3.f};
  EXPECT_EQ(a.to_vector(), (std::vector<float>{1.f, 2.f}));
  const Samples nan{kNaN};
  const Samples& same = nan;
  EXPECT_FALSE(nan == same);  // no shortcut on shared storage
  EXPECT_EQ(Samples{}, Samples(std::vector<float>{}));
}

}  // namespace

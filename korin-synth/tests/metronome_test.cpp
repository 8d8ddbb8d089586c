#include "korin_synth/metronome.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support.hpp"

namespace {

using korin_synth::audio::AudioBuffer;
using korin_synth::metronome::ClickParams;
using korin_synth::metronome::mix_clicks;
using korin_synth::metronome::prepend_count_in;
using korin_synth::test_support::tone_power;

constexpr std::uint32_t kRate = 48000;

// The frequency whose power dominates the first 40 ms of the click at `beat`.
double click_hz(const std::vector<float>& s, std::size_t channels, std::size_t beat, float spb) {
  const auto start = static_cast<std::size_t>(static_cast<float>(beat) * spb * kRate);
  const double accent = tone_power(s, channels, 0, start, 1920, 2000, kRate);
  const double plain = tone_power(s, channels, 0, start, 1920, 1500, kRate);
  return accent > 10 * plain ? 2000 : plain > 10 * accent ? 1500 : 0;
}

TEST(MixClicks, BarStartsAreAccented) {
  struct Case {
    std::uint8_t beats_per_bar;
    std::vector<double> tones;  // beats 0..7
  };
  const Case cases[] = {
      {4, {2000, 1500, 1500, 1500, 2000, 1500, 1500, 1500}},
      {3, {2000, 1500, 1500, 2000, 1500, 1500, 2000, 1500}},
      {0, {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}},
  };
  for (const Case& c : cases) {
    std::vector<float> s(2 * 4 * kRate, 0.f);  // 4 s of stereo: 8 beats at 120 BPM
    ClickParams p;
    p.beats_per_bar = c.beats_per_bar;
    mix_clicks(s, kRate, 2, 0.5f, p, 0, std::nullopt);
    for (std::size_t b = 0; b < 8; ++b)
      EXPECT_EQ(click_hz(s, 2, b, 0.5f), c.tones[b]) << int{c.beats_per_bar} << " beat " << b;
    for (std::size_t f = 0; f < s.size() / 2; ++f)
      ASSERT_EQ(s[2 * f], s[2 * f + 1]) << "every channel gets the same click";
  }
}

TEST(MixClicks, ClickShapeFollowsTheEnvelope) {
  std::vector<float> s(kRate / 2, 0.f);  // mono, one beat
  const ClickParams p;                   // the application's settings
  mix_clicks(s, kRate, 1, 0.5f, p, 0, std::nullopt);
  // Attack 1 ms and decay 40 ms down to sustain 0: the held level at 50 ms is 0, so the
  // release adds nothing and the click is over after 41 ms.
  const auto peak_in = [&](double from_s, double to_s) {
    float best = 0.f;
    for (auto f = static_cast<std::size_t>(from_s * kRate); static_cast<double>(f) < to_s * kRate;
         ++f)
      best = std::max(best, std::fabs(s[f]));
    return best;
  };
  EXPECT_NEAR(peak_in(0.0, 0.005), 0.35f, 0.01f);
  EXPECT_GT(peak_in(0.02, 0.021), 0.15f);
  EXPECT_EQ(peak_in(0.0411, 0.5), 0.f);
  // The exact sample: sin(2π · frac(t · 2000)) · envelope · gain at t = 10.1 ms.
  const float t = 485.f / kRate;
  const float env = 1.f - (t - 0.001f) / 0.04f * (1.f - 0.f);
  const float x = t * 2000.f;
  EXPECT_FLOAT_EQ(s[485], std::sin(2.f * 3.14159265f * (x - std::floor(x))) * env * 0.35f);
}

TEST(MixClicks, FirstBeatCountAndEnd) {
  const ClickParams p{.release = 0.f};
  const auto clicked_beats = [&](std::size_t frames, std::uint32_t first,
                                 std::optional<std::uint32_t> count) {
    std::vector<float> s(frames, 0.f);
    mix_clicks(s, kRate, 1, 0.25f, p, first, count);
    std::vector<std::size_t> beats;
    for (std::size_t b = 0; b * kRate / 4 < frames; ++b)
      if (s[b * kRate / 4 + 10] != 0.f) beats.push_back(b);
    return beats;
  };
  using V = std::vector<std::size_t>;
  EXPECT_EQ(clicked_beats(kRate, 0, std::nullopt), (V{0, 1, 2, 3}));
  EXPECT_EQ(clicked_beats(kRate, 2, std::nullopt), (V{2, 3}));
  EXPECT_EQ(clicked_beats(kRate, 1, 2), (V{1, 2}));
  EXPECT_EQ(clicked_beats(kRate, 3, 0), V{});
  EXPECT_EQ(clicked_beats(kRate, 9, std::nullopt), V{});
  EXPECT_EQ(clicked_beats(kRate, 4000000000u, 500000000u), V{});  // the sum saturates

  // A click that would run past the end is cut at the last frame.
  std::vector<float> s(100, 0.f);
  mix_clicks(s, kRate, 1, 0.25f, p, 0, std::nullopt);
  EXPECT_NE(s[99], 0.f);
}

TEST(CountIn, PutsOneBarOfClicksInFront) {
  AudioBuffer song{std::vector<float>(2 * 1000, 0.25f), kRate, 2};
  const AudioBuffer out = prepend_count_in(song, 0.5f, 4, ClickParams{});
  ASSERT_EQ(out.frames(), 2u * kRate + 1000);  // ceil(48000 · 4 · 0.5)
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.sample_rate, kRate);
  // The song follows unchanged: no click tail reaches past the count-in.
  EXPECT_TRUE(std::equal(out.samples.end() - 2000, out.samples.end(), song.samples.begin()));
  EXPECT_EQ(click_hz(out.samples, 2, 0, 0.5f), 2000);
  for (std::size_t b = 1; b < 4; ++b)
    EXPECT_EQ(click_hz(out.samples, 2, b, 0.5f), 1500) << b;

  EXPECT_EQ(prepend_count_in(song, 0.5f, 0, ClickParams{}), song);

  // A long release would ring into the song: cut at the count-in's end.
  const AudioBuffer ringing =
      prepend_count_in(song, 0.1f, 1, ClickParams{.sustain = 1.f, .release = 1.f});
  ASSERT_EQ(ringing.frames(), 4800u + 1000);
  EXPECT_NE(ringing.samples[2 * 4799], 0.f);
  EXPECT_TRUE(
      std::equal(ringing.samples.end() - 2000, ringing.samples.end(), song.samples.begin()));
}

TEST(Bounds, WildTemposStayWithinTwoHours) {
  // 0.001 BPM: four beats would be 240000 s of count-in.
  const AudioBuffer slow = prepend_count_in(AudioBuffer{{0.5f}, 100, 1}, 60000.f, 4, ClickParams{});
  EXPECT_EQ(slow.frames(), 7200u * 100 + 1);
  EXPECT_EQ(slow.samples.back(), 0.5f);

  // 6e7 BPM: a thousand clicks start in every frame, each 130 frames long. The work stops at
  // two hours of click frames; the clicks mixed before that are there.
  std::vector<float> s(2 * 2000, 0.f);
  mix_clicks(s, 1000, 2, 1e-6f, ClickParams{}, 0, std::nullopt);
  EXPECT_TRUE(std::ranges::any_of(s, [](float v) { return v != 0.f; }));
}

}  // namespace

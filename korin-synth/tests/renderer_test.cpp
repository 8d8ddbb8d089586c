/*
 * Renders small scores, often at low sample rates, and compares lengths, levels, tone power and
 * single samples with values worked out by hand. Buffers are interleaved stereo, so frame f has
 * its left sample at 2f and its right at 2f + 1. The envelope, detune and lane checks call
 * mix_note_stereo on a list they own, while the score checks go through render and so take in
 * tracks, pan, master effects and scaling. render_parts is held to parts_by_definition, a plain
 * serial version of the same mix, with exact equality.
 */
#include "korin_synth/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "korin_core/audio_math.hpp"
#include "korin_synth/effects.hpp"
#include "plat/par.hpp"
#include "plat/sys/diag.hpp"
#include "support.hpp"

namespace {

using korin_core::AutomationLane;
using korin_core::Patch;
using korin_core::Score;
using korin_core::Track;
using korin_core::Wave;
using korin_synth::audio::AudioBuffer;
using korin_synth::renderer::Envelope;
using korin_synth::renderer::OscRenderer;
using korin_synth::renderer::PartsMix;
using korin_synth::renderer::PartStretch;
using korin_synth::test_support::note;
using korin_synth::test_support::tone_power;
using korin_synth::test_support::track_of;

// Exact zeros are wanted, so one NaN sample fails this; an empty list passes.
bool silent(const AudioBuffer& b) {
  return std::ranges::all_of(b.samples, [](float s) { return s == 0.f; });
}

// The documented length: ceil((beats · spb + release + 0.05) · rate).
std::size_t expected_frames(float beats, float spb, float release, std::uint32_t rate) {
  // An empty score at 44100 Hz comes to 0.15 s, about 6615 frames. Because ceil can turn a tiny
  // rounding difference into a whole frame, the order of the float arithmetic matters here.
  return static_cast<std::size_t>(
      std::ceil((beats * spb + release + 0.05f) * static_cast<float>(rate)));
}

TEST(OscRenderer, LengthFollowsTheScore) {
  const OscRenderer r{.sample_rate = 44100};
  const Score empty_score;
  const AudioBuffer empty = r.render(empty_score);
  EXPECT_EQ(empty.channels, 2);
  EXPECT_EQ(empty.sample_rate, 44100u);
  EXPECT_EQ(empty.frames(), expected_frames(0.f, 0.5f, 0.1f, 44100));
  EXPECT_TRUE(silent(empty));

  Score s;
  s.tempo_bpm = 90.f;
  s.add_track(track_of({note(60, 1.f, 2.5f)}));
  EXPECT_EQ(r.render(s).frames(), expected_frames(3.5f, 60.f / 90.f, 0.1f, 44100));

  // The length told without rendering is the rendered one, a clip's reach and the cap included.
  Score clip = s;
  // The clip starts at beat 6, past the last note's end at 3.5, so the length must follow the
  // clip; its own rate is not the renderer's.
  clip.add_track(Track{.audio = korin_core::AudioClip{
                           .sample_rate = 8000, .start_beat = 6.f, .samples = {0.1f, 0.2f}}});
  for (const Score* score : std::array<const Score*, 3>{&empty_score, &s, &clip})
    EXPECT_EQ(r.frames(*score), r.render(*score).frames());
  Score endless;
  endless.add_track(track_of({note(60, 0.f, 1e9f)}));
  const OscRenderer slow{.sample_rate = 100};  // two hours stay small
  EXPECT_EQ(slow.frames(endless), slow.render(endless).frames());
  EXPECT_EQ(slow.frames(endless), 2u * 3600 * 100);
}

TEST(OscRenderer, SilentCases) {
  struct Case {
    const char* what;
    Score score;
  };
  // Starts from two tracks that would sound, so the silence comes from the change alone.
  const auto with = [](auto change) {
    Score s;
    s.add_track(track_of({note(69, 0.f, 1.f)}));
    s.add_track(track_of({note(72, 0.f, 1.f)}));
    change(s);
    return s;
  };
  const Case cases[] = {
      {"velocity 0", with([](Score& s) {
         for (Track& t : s.tracks)
           t.notes[0].velocity = 0;
       })},
      {"every track muted, even a solo one", with([](Score& s) {
         s.tracks[0].mute = s.tracks[1].mute = true;
         s.tracks[0].solo = true;
       })},
      {"negative and zero volume", with([](Score& s) {
         s.tracks[0].volume = -1.f;
         s.tracks[1].volume = 0.f;
       })},
      {"NaN volume", with([](Score& s) {
         // A NaN gain carried into the mix would give NaN samples, which silent rejects.
         s.tracks[0].volume = s.tracks[1].volume = std::numeric_limits<float>::quiet_NaN();
       })},
      {"negative patch gain", with([](Score& s) {
         s.tracks[0].instrument = Patch{.gain = -1.f};
         s.tracks[1].instrument = Patch{.gain = -0.1f};
       })},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(silent(OscRenderer{.sample_rate = 8000}.render(c.score))) << c.what;
}

TEST(OscRenderer, SoloSilencesTheOthers) {
  Score s;
  s.add_track(track_of({note(69, 0.f, 1.f)}));  // A4 = 440 Hz
  s.add_track(track_of({note(81, 0.f, 1.f)}));  // A5 = 880 Hz
  s.tracks[1].solo = true;
  const AudioBuffer b = OscRenderer{.sample_rate = 16000}.render(s);
  // Over 4000 frames at 16 kHz, a quarter second, the tones make 110 and 220 whole cycles, so
  // neither leaks into the other's reading. The track without solo must lie 40 dB below.
  EXPECT_LT(tone_power(b.samples, 2, 0, 0, 4000, 440, 16000),
            1e-4 * tone_power(b.samples, 2, 0, 0, 4000, 880, 16000));
}

TEST(OscRenderer, NoteTakesPitchVelocityAndPan) {
  Score s;
  Track t = track_of({note(69, 0.f, 2.f, 127)});
  t.pan = -1.f;  // all left
  s.add_track(t);
  // A flat envelope at level 1 leaves the bare oscillator. Two beats last 8000 frames, so the loop
  // ends before the release.
  const OscRenderer r{.sample_rate = 8000, .attack = 0.f, .decay = 0.f, .sustain = 1.f};
  const AudioBuffer b = r.render(s);
  // A full-level 440 Hz sine on the left only.
  for (std::size_t f = 0; f < 8000; ++f) {
    const float t = static_cast<float>(f) * (1.f / 8000.f);
    ASSERT_NEAR(b.samples[2 * f], std::sin(2.f * 3.14159265f * std::fmod(440.f * t, 1.f)), 1e-4)
        << f;
    ASSERT_NEAR(b.samples[2 * f + 1], 0.f, 1e-7);
  }
}

// A square wave is ±1, so the samples trace the envelope itself.
TEST(MixNoteStereo, EnvelopeReleasesFromTheLevelReached) {
  struct Case {
    const char* what;
    Envelope env;
    float held_s;
    float t;
    float level;
  };
  // Envelope values are attack, decay, sustain, release. The short note is let go at 0.1 s,
  // halfway up a 0.2 s attack, at level 0.5; 0.1 s later it is halfway through its 0.2 s release,
  // so 0.25 is left. The decay case sits halfway from 1 to 0.5, which is 0.75.
  const Case cases[] = {
      {"attack ramp", {0.1f, 0.1f, 0.5f, 0.1f}, 1.f, 0.05f, 0.5f},
      {"decay line", {0.1f, 0.1f, 0.5f, 0.1f}, 1.f, 0.15f, 0.75f},
      {"sustain", {0.1f, 0.1f, 0.5f, 0.1f}, 1.f, 0.5f, 0.5f},
      {"release halfway from sustain", {0.1f, 0.1f, 0.5f, 0.2f}, 1.f, 1.1f, 0.25f},
      {"note shorter than its attack releases from below full level",
       {0.2f, 0.1f, 0.5f, 0.2f},
       0.1f,
       0.2f,
       0.25f},
      {"after the release", {0.1f, 0.1f, 0.5f, 0.2f}, 1.f, 1.25f, 0.f},
      {"zero attack and decay go straight to sustain", {0.f, 0.f, 0.6f, 0.1f}, 1.f, 0.f, 0.6f},
  };
  for (const Case& c : cases) {
    std::vector<float> samples(2 * 20000, 0.f);
    // 1 beat per second, pitch 0 (about 8 Hz): the square stays +1 for the first 60 ms.
    OscRenderer::mix_note_stereo(
        10000, note(0, 0.f, c.held_s, 127), samples,
        {.seconds_per_beat = 1.f, .wave = Wave::Square, .envelope = c.env});
    const auto f = static_cast<std::size_t>(std::lround(c.t * 10000.f));
    // The magnitude is taken because later times may fall on the square's -1 half. A 0.1 s ramp
    // over the full range moves 0.001 a frame, so the tolerance allows about two frames.
    EXPECT_NEAR(std::fabs(samples[2 * f]), c.level, 2e-3) << c.what;
    EXPECT_EQ(samples[2 * f], samples[2 * f + 1]) << c.what;
  }
}

TEST(MixNoteStereo, AddsAndStopsAtTheEndOfTheList) {
  std::vector<float> samples(2 * 100, 0.25f);
  // Starts at frame 50 and would ring for 2 s: cut at the last frame, nothing written beyond.
  OscRenderer::mix_note_stereo(
      100, note(69, 0.5f, 1.f), samples,
      {.seconds_per_beat = 1.f, .wave = Wave::Saw, .envelope = {0.f, 0.f, 1.f, 1.f}});
  for (std::size_t i = 0; i < 100; ++i)
    ASSERT_EQ(samples[i], 0.25f) << i;  // frames before the start are untouched
  EXPECT_NE(samples[199], 0.25f);
}

TEST(MixNoteStereo, DetuneSpreadsTheSecondOscillator) {
  const Envelope flat{0.f, 0.f, 1.f, 0.f};
  std::vector<float> plain(2 * 8000, 0.f);
  OscRenderer::mix_note_stereo(8000, note(57, 0.f, 1.f, 127), plain,
                               {.seconds_per_beat = 1.f, .wave = Wave::Sine, .envelope = flat});
  for (std::size_t f = 0; f < 8000; ++f)
    ASSERT_EQ(plain[2 * f], plain[2 * f + 1]) << "detune 0 gives one signal on both sides";

  // An octave up: 220 Hz and 440 Hz, 85/15 on the left and 15/85 on the right.
  std::vector<float> octave(2 * 8000, 0.f);
  OscRenderer::mix_note_stereo(
      8000, note(57, 0.f, 1.f, 127), octave,
      {.seconds_per_beat = 1.f, .wave = Wave::Sine, .envelope = flat, .detune_cents = 1200.f});
  const auto amp = [&](std::size_t ch, double hz) {
    // A sine of amplitude A correlated over 8000 frames gives A · 4000, so dividing the root of
    // the power by 4000 yields the amplitude. One second holds whole cycles of both tones, which
    // keeps them apart.
    return std::sqrt(tone_power(octave, 2, ch, 0, 8000, hz, 8000)) / 4000.0;
  };
  EXPECT_NEAR(amp(0, 220), 0.85, 0.01);
  EXPECT_NEAR(amp(0, 440), 0.15, 0.01);
  EXPECT_NEAR(amp(1, 220), 0.15, 0.01);
  EXPECT_NEAR(amp(1, 440), 0.85, 0.01);
}

TEST(MixNoteStereo, LanesAreReadAtTheAbsoluteBeat) {
  // Rises from 0 at beat 0 to 1 at beat 4, so beat 2 reads 0.5. Read from the note's own start
  // instead, the lane would give 0 at frame 1000.
  const AutomationLane volume{{{0.f, 0.f}, {4.f, 1.f}}};
  const AutomationLane hard_right{{{0.f, 1.f}}};
  std::vector<float> samples(2 * 4000, 0.f);
  // 2 beats per second; the note starts at beat 2, where the volume lane reads 0.5.
  OscRenderer::mix_note_stereo(1000, note(0, 2.f, 2.f, 127), samples,
                               {.seconds_per_beat = 0.5f,
                                .left_gain = 0.7f,
                                .right_gain = 0.7f,
                                .volume_lane = &volume,
                                .pan_lane = &hard_right,
                                .wave = Wave::Square,
                                .envelope = {0.f, 0.f, 1.f, 0.f}});
  // Frame 1000 is beat 2. The right side reads 0.5 and not 0.5 · 0.7, so the lanes stand in for
  // the fixed gains.
  EXPECT_NEAR(samples[2 * 1000 + 1], 0.5f, 1e-3);
  // Frame 1500 is beat 3. The square of about 8.18 Hz has run 4.09 cycles since the note began and
  // is on its positive half, so the sign can be checked too.
  EXPECT_NEAR(samples[2 * 1500 + 1], 0.75f, 1e-3);
  EXPECT_NEAR(samples[2 * 1000], 0.f, 1e-6);  // pan lane at +1: nothing left
}

TEST(Lowpass, AlphaAndWhenItApplies) {
  // The expected values follow x / (1 + x) with x = 2π · cutoff / rate: 1000 Hz at 44100 gives
  // 0.1425 / 1.1425 = 0.1247.
  EXPECT_NEAR(korin_core::lowpass_alpha(1000.f, 44100), 0.1247f, 5e-5f);
  EXPECT_NEAR(korin_core::lowpass_alpha(20000.f, 48000), 0.7236f, 5e-4f);

  const auto render = [](float cutoff) {
    Score s;
    Track t = track_of({note(105, 0.f, 1.f)});  // about 3520 Hz
    t.instrument = Patch{.cutoff_hz = cutoff};
    s.add_track(t);
    return OscRenderer{.sample_rate = 16000}.render(s);
  };
  const AudioBuffer open = render(0.f);
  // 0.45 · 16000 = 7200. Equal samples, not merely close ones, show the filter was bypassed.
  EXPECT_EQ(render(7200.f).samples, open.samples) << "0.45 · rate is not filtered";
  EXPECT_EQ(render(20000.f).samples, open.samples);
  const AudioBuffer dark = render(500.f);
  const double before = tone_power(open.samples, 2, 0, 1000, 4000, 3520, 16000);
  const double after = tone_power(dark.samples, 2, 0, 1000, 4000, 3520, 16000);
  // One stage of y += α(x − y) at 500 Hz would still pass about 1/51 of the power at 3520 Hz, so
  // the bound asks for a steeper cut.
  EXPECT_LT(after, before / 100.0);
}

TEST(OscRenderer, PatchEnvelopeWaveAndGain) {
  Score s;
  Track t = track_of({note(69, 0.f, 1.f, 127)});
  t.pan = -1.f;
  t.instrument = Patch{.wave = Wave::Square,
                       .attack = 0.f,
                       .decay = 0.f,
                       .sustain = 1.f,
                       .release = 0.f,
                       .cutoff_hz = 0.f,
                       .gain = 0.5f};
  s.add_track(t);
  const AudioBuffer b = OscRenderer{.sample_rate = 8000}.render(s);
  // At frame 100 the 440 Hz square has run 5.5 cycles, right where it flips, so only its magnitude
  // is sure.
  EXPECT_FLOAT_EQ(std::fabs(b.samples[2 * 100]), 0.5f);
  EXPECT_FLOAT_EQ(b.peak(), 0.5f);
}

TEST(OscRenderer, NormalisesOnlyAMixThatClips) {
  Score loud;
  for (int i = 0; i < 6; ++i)
    loud.add_track(track_of({note(69, 0.f, 1.f, 127)}));
  loud.master_reverb = korin_core::ReverbParams{.room_size = 0.8f, .damping = 0.2f, .mix = 0.3f};
  // The peak lands on 1 with the reverb in, so the scaling has to come after the effects.
  EXPECT_NEAR(OscRenderer{.sample_rate = 8000}.render(loud).peak(), 1.f, 1e-6f);

  Score quiet;
  Track t = track_of({note(69, 0.f, 1.f, 127)});
  t.volume = 0.8f;
  t.pan = -1.f;
  quiet.add_track(t);
  const OscRenderer flat{.sample_rate = 8000, .attack = 0.f, .decay = 0.f, .sustain = 1.f};
  const float peak = flat.render(quiet).peak();
  EXPECT_LE(peak, 0.8f);
  // A peak near 0.8 and not 1 shows that a quieter mix is not raised.
  EXPECT_GT(peak, 0.79f);
}

// render_parts by its definition: each part rendered whole, lengthened to its reach and shaped
// in one stretch, the parts summed in order, then the master effects and the scaling.
AudioBuffer parts_by_definition(const OscRenderer& r, const PartsMix& mix) {
  std::optional<AudioBuffer> sum;
  for (std::size_t p = 0; p < mix.parts.size(); ++p) {
    AudioBuffer b = r.render(mix.parts[p]);
    // Taken before lengthening, as shape is told where the part's own render ends.
    const std::size_t own = b.frames();
    if (b.frames() < mix.reach[p]) b.samples.resize(2 * mix.reach[p], 0.f);
    mix.shape({p, 0, own, b.samples});
    if (!sum) {
      sum = std::move(b);
      continue;
    }
    if (sum->samples.size() < b.samples.size()) sum->samples.resize(b.samples.size(), 0.f);
    // Float sums depend on their order and the results are compared exactly, so parts are added in
    // index order.
    for (std::size_t i = 0; i < b.samples.size(); ++i)
      sum->samples[i] += b.samples[i];
  }
  // The delay feeds the reverb, and scaling comes last so that it sees the effects' peaks. The mix
  // needs at least one part, or sum would be empty here.
  if (mix.delay) korin_synth::effects::apply_master_delay(*sum, mix.seconds_per_beat, *mix.delay);
  if (mix.reverb) korin_synth::effects::apply_master_reverb(*sum, *mix.reverb);
  sum->normalize_if_clipping();
  return *sum;
}

TEST(RenderParts, EachPartAsRenderedAloneThenShapedAndSummed) {
  // At 8 kHz and 120 BPM the render works on rounds of 16 blocks of 4096 frames: 16.4 beats.
  const auto one_track = [](Track t) {
    Score s;
    s.add_track(std::move(t));
    return s;
  };
  Track filtered = track_of({note(57, 0.f, 3.f), note(64, 1.f, 0.5f)});
  filtered.instrument = Patch{.wave = Wave::Saw, .release = 0.5f, .cutoff_hz = 400.f};
  Track chord = track_of({note(60, 20.f, 2.f, 127), note(64, 20.f, 2.f, 127),
                          note(67, 20.f, 2.f, 127), note(72, 20.f, 2.f, 127)});
  Track early_chord = chord;
  // Moved to beat 0, the same chord lies in the first round instead of the second.
  for (korin_core::ScoreNote& n : early_chord.notes)
    n.start -= 20.f;
  Track detuned = track_of({note(48, 2.f, 30.f, 90)});
  detuned.instrument = Patch{.wave = Wave::Square, .cutoff_hz = 1500.f, .detune_cents = 15.f};
  detuned.pan_automation = korin_core::AutomationLane{{{0.f, -1.f}, {32.f, 1.f}}};
  struct Case {
    const char* what;
    std::vector<Score> parts;
    std::vector<std::uint64_t> reach;
  };
  // In the first case the parts alone render 5200 and 25200 frames; a reach of 80000 passes both
  // and the first round's 65536. A reach of 0 lengthens nothing.
  const Case cases[] = {
      {"quiet parts, the first the shortest and reaching past the rest",
       {one_track(track_of({note(69, 0.f, 1.f)})), one_track(track_of({note(72, 1.f, 5.f)}))},
       {80000, 0}},
      {"a low-pass ringing past its part's own render",
       {one_track(filtered), one_track(track_of({note(76, 0.f, 8.f, 40)}))},
       {60000, 0}},
      {"a part that clips alone, found a round in", {one_track(detuned), one_track(chord)}, {0, 0}},
      {"a part that clips from the first round",
       {one_track(early_chord), one_track(filtered)},
       {0, 0}},
  };
  // Works from the absolute frame and the part number, so a stretch handed over with a wrong first
  // or part changes the result. Frame 250 of part 1 gains 1e-4 · 50 · 2 = 0.01 on the right, even
  // where the part is silent.
  const auto shape = [](const PartStretch& s) {
    for (std::size_t i = 0; i < s.samples.size() / 2; ++i) {
      const std::size_t frame = s.first + i;
      if (frame % 3 == 0) s.samples[2 * i] *= 0.5f;
      s.samples[2 * i + 1] += 1e-4f * static_cast<float>(frame % 100 * (s.part + 1));
    }
  };
  const OscRenderer r{.sample_rate = 8000};
  for (const Case& c : cases) {
    const PartsMix mix{
        .parts = c.parts,
        .reach = c.reach,
        .shape = shape,
        .seconds_per_beat = 0.5f,
        .delay = korin_core::DelayParams{.time_beats = 0.75f, .feedback = 0.4f, .mix = 0.3f},
        .reverb = korin_core::ReverbParams{.room_size = 0.6f, .damping = 0.4f, .mix = 0.25f}};
    const AudioBuffer expected = parts_by_definition(r, mix);
    EXPECT_TRUE(r.render_parts(mix) == expected) << c.what;
    const plat::par::ThreadLimit one(1);
    EXPECT_TRUE(r.render_parts(mix) == expected) << c.what << ", one thread";
  }
}

TEST(OscRenderer, MasterDelayEchoesTheMix) {
  Score s;
  Track t = track_of({note(69, 0.f, 0.25f, 127)});
  s.add_track(t);
  s.tracks.push_back(track_of({note(20, 3.f, 0.01f, 0)}));  // lengthens the render
  // The note and its 0.1 s release end by frame 1800, so the dry mix is silent from frame 4000 and
  // the echo stands alone there.
  const AudioBuffer dry = OscRenderer{.sample_rate = 8000}.render(s);
  s.master_delay = korin_core::DelayParams{.time_beats = 1.f, .feedback = 0.f, .mix = 0.5f};
  const AudioBuffer wet = OscRenderer{.sample_rate = 8000}.render(s);
  // One beat (4000 frames) later the first 0.25 beat comes back at half level.
  for (std::size_t f = 0; f < 500; ++f) {
    ASSERT_NEAR(wet.samples[2 * (4000 + f)], 0.5f * dry.samples[2 * f], 1e-6f);
  }
}

TEST(OscRenderer, WildValuesAreBoundedToTwoHours) {
  struct Case {
    const char* what;
    float tempo;
    float start;
    bool capped;
  };
  // At 0.001 BPM a beat lasts 60000 s, well past the limit. At 1 BPM the note ends at beat 119, or
  // 7140 s, just below 7200.
  const Case cases[] = {
      {"a note at beat 1e7", 120.f, 1e7f, true},
      {"a tempo of 0.001 BPM", 0.001f, 1.f, true},
      {"a tempo of 6e7 BPM", 6e7f, 1.f, false},
      {"just under two hours", 1.f, 118.f, false},
  };
  for (const Case& c : cases) {
    Score s;
    s.tempo_bpm = c.tempo;
    s.add_track(track_of({note(69, c.start, 1.f)}));
    s.master_delay = korin_core::DelayParams{.time_beats = 1.f, .feedback = 0.5f, .mix = 0.5f};
    // Made anew for each case, so a line from one case is not counted in the next.
    plat::sys::CapturedLines lines;
    const AudioBuffer b = OscRenderer{.sample_rate = 100, .release = 0.f}.render(s);
    if (c.capped) {
      EXPECT_EQ(b.frames(), 7200u * 100) << c.what;
      EXPECT_EQ(lines.texts(), std::vector<std::string>{"korin-playback · render recortado a 2 h"})
          << c.what;
    } else {
      EXPECT_LE(b.frames(), 7200u * 100) << c.what;
      EXPECT_TRUE(lines.texts().empty()) << c.what;
    }
  }
}

}  // namespace

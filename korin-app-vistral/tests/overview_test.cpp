/*
 * Checks how compute_onda_peaks turns one track of a score into kPeakBuckets levels spread over
 * the score's length. Small helpers build the tracks, clips and scores; a test then passes a score
 * with a track index and compares the result with zeros, with hand-placed buckets or with the
 * peaks of an equivalent score. Those comparisons are exact, so two scores meant to match must
 * give equal floats in every bucket. The tests share only the constant kZeros and can run in any
 * order.
 */
#include "korin_app_vistral/overview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "korin_synth/voice.hpp"

namespace overview_test {

using korin_app_vistral::overview::compute_onda_peaks;
using korin_app_vistral::overview::kPeakBuckets;
using korin_core::AudioClip;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

// Full length on purpose: a silent or missing track must still give kPeakBuckets values, and an
// empty vector would not compare equal.
const std::vector<float> kZeros(kPeakBuckets, 0.f);

// The range is half open: notes(0, 4) puts notes at beats 0, 1, 2 and 3.
Track notes(float from, float to) {
  Track track;
  track.name = "lead";
  for (float beat = from; beat < to; beat += 1.f)
    track.add(ScoreNote::make(korin_core::Pitch{64}, beat, 1.f, 100));
  return track;
}

// A voice-like clip at 16 kHz: a 220 Hz tone whose level rises over its length.
AudioClip voice(float start_beat, float seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000.f));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / 16000.f;
    // The level climbs from 0.1 to just under 0.9, so a largest peak of exactly 1 can only come
    // from scaling.
    samples[i] = (0.1f + 0.8f * t / seconds) * std::sin(2.f * 3.14159265f * 220.f * t);
  }
  return AudioClip{.sample_rate = 16000, .start_beat = start_beat, .samples = std::move(samples)};
}

Score score_of(Track track, float tempo = 120.f) {
  Score score;
  score.tempo_bpm = tempo;
  score.add_track(std::move(track));
  return score;
}

// The peaks must not be empty, since max_element would return end().
float largest(const std::vector<float>& peaks) {
  return *std::max_element(peaks.begin(), peaks.end());
}

TEST(OndaPeaks, SilentOrMissingTracksGiveZeros) {
  Track muted = notes(0, 4);
  muted.mute = true;
  struct Case {
    const char* name;
    Score score;
    std::size_t index;
  };
  const Case cases[] = {
      {"index past the end", score_of(notes(0, 4)), 1},
      {"empty track", score_of(Track{}), 0},
      {"muted track with notes only", score_of(muted), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compute_onda_peaks(c.score, c.index), kZeros) << c.name;
}

TEST(OndaPeaks, NotesAreScaledToOne) {
  const std::vector<float> peaks = compute_onda_peaks(score_of(notes(0, 4)), 0);
  ASSERT_EQ(peaks.size(), kPeakBuckets);
  EXPECT_EQ(largest(peaks), 1.f);
  // With 4 beats at 120 BPM and the 0.15 s tail there are 34400 frames, so bucket 100 starts at
  // frame 2150, inside the first note.
  EXPECT_GT(peaks[100], 0.1f);
  EXPECT_TRUE(std::all_of(peaks.begin(), peaks.end(), [](float p) { return p >= 0.f; }));
}

TEST(OndaPeaks, MutedTrackStillShowsItsClip) {
  Track muted = notes(0, 2);  // ends before the clip
  muted.mute = true;
  muted.audio = voice(0, 2.f);
  Track clip_only;
  clip_only.audio = voice(0, 2.f);
  const std::vector<float> peaks = compute_onda_peaks(score_of(muted), 0);
  EXPECT_EQ(peaks, compute_onda_peaks(score_of(clip_only), 0));
  EXPECT_EQ(largest(peaks), 1.f);
}

TEST(OndaPeaks, ClipShiftsApplyAboveAThousandthOfASemitone) {
  Track plain;
  plain.audio = voice(0, 1.f);
  const std::vector<float> unshifted = compute_onda_peaks(score_of(plain), 0);

  Track tiny = plain;
  tiny.audio->pitch_semitones = 0.0005f;
  EXPECT_EQ(compute_onda_peaks(score_of(tiny), 0), unshifted);

  // A clip already at 16 kHz is shifted as is: the same as a clip holding the shifted samples.
  Track shifted = plain;
  shifted.audio->pitch_semitones = 0.002f;
  Track baked = plain;
  baked.audio->samples =
      korin_synth::voice::psola_shift(plain.audio->samples.view(), 16000, 0.002f, 0.f);
  const std::vector<float> peaks = compute_onda_peaks(score_of(shifted), 0);
  // The baked clip carries no pitch setting of its own, so its samples are not shifted a second
  // time.
  EXPECT_EQ(peaks, compute_onda_peaks(score_of(baked), 0));
  EXPECT_NE(peaks, unshifted);
}

// A clip whose stored rate is 0 keeps its samples and does not count in the score's length:
// its positions spread over its own length T, here 16000.
TEST(OndaPeaks, ClipPositionsFallIntoTheirBuckets) {
  std::vector<float> samples(16000, 0.f);
  samples[10] = 1.f;      // ⌊10 × 1600 / 16000⌋ = 1
  samples[15999] = 0.5f;  // the last bucket
  samples[9] = 0.25f;     // bucket 0
  Track track;
  track.audio = AudioClip{.sample_rate = 0, .samples = samples};
  // The largest sample is already 1, so scaling to one leaves these values as they are.
  std::vector<float> expected(kPeakBuckets, 0.f);
  expected[0] = 0.25f;
  expected[1] = 1.f;
  expected[1599] = 0.5f;
  EXPECT_EQ(compute_onda_peaks(score_of(track), 0), expected);

  // A negative start places the clip at 0.
  track.audio->start_beat = -3.f;
  EXPECT_EQ(compute_onda_peaks(score_of(track), 0), expected);
}

TEST(OndaPeaks, TempoBelowOneCountsAsOne) {
  Track track = notes(0, 2);
  track.audio = voice(0.5f, 0.5f);
  const std::vector<float> at_one = compute_onda_peaks(score_of(track, 1.f), 0);
  // NaN compares false with everything, so it needs its own case beside zero and the negative
  // tempo.
  for (float tempo : {0.f, -40.f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(compute_onda_peaks(score_of(track, tempo), 0), at_one) << tempo;
}

TEST(OndaPeaks, SilenceEditEmptiesItsBucketsForNotesAndClip) {
  Track track = notes(0, 4);
  track.audio = voice(0, 2.f);
  track.wave = korin_core::WaveLayer{{korin_core::WaveOp{korin_core::WaveOp::Silence{1.f, 2.f}}}};
  const std::vector<float> peaks = compute_onda_peaks(score_of(track), 0);
  // 4 beats at 120 BPM and the 0.15 s tail: 34400 frames, beat 1 to 2 is frames 8000 to 16000.
  const std::size_t first = 8000 * 1600 / 34400 + 1, last = 16000 * 1600 / 34400 - 1;
  // Integer division gives first = 373 and last = 743. Buckets 372 and 744 straddle the edges of
  // the silence and may hold sound from outside it, so they stay out of the check.
  for (std::size_t k = first; k < last; ++k)
    EXPECT_EQ(peaks[k], 0.f) << k;
  EXPECT_GT(peaks[first - 20], 0.f);
  EXPECT_GT(peaks[last + 20], 0.f);

  // The same middle bucket, 558, sounds again without the edit, so its zero came from the edit and
  // not from the material.
  track.wave->ops.clear();
  EXPECT_GT(compute_onda_peaks(score_of(track), 0)[(first + last) / 2], 0.f);
}

TEST(OndaPeaks, ClipFarBeyondTheRenderBoundIsLeftOut) {
  Track far = notes(0, 2);
  far.audio = voice(1e12f, 1.f);
  // Equality also shows that the far clip does not stretch the length, which would squeeze the
  // notes into the first bucket.
  EXPECT_EQ(compute_onda_peaks(score_of(far), 0), compute_onda_peaks(score_of(notes(0, 2)), 0));
}

}  // namespace overview_test

/*
 * Checks the score model by value: notes kept in start order on a track, automation lanes read
 * between points, waveform gains, pan, and the score's length and audibility. The small builders
 * at the top make notes, lanes and clip tracks, so a test states just the numbers it is about.
 * Table tests walk an array of cases and print the case's text or number on failure. Tests share
 * no state, because each builds its own tracks and scores.
 */
#include "korin_core/score.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "support/floats.hpp"

namespace {

using namespace korin_core;

using korin_test::kNaN;

// Velocity is 100 and the length one beat unless given. The cast to eight bits wraps, so pitches
// must stay within 0 to 255.
ScoreNote note(int pitch, float start, float duration = 1.f) {
  return ScoreNote::make(Pitch{static_cast<std::uint8_t>(pitch)}, start, duration, 100);
}

AutomationLane lane(std::initializer_list<AutomationPoint> pts) {
  return {pts};
}

TEST(ScoreNote, VelocityIsCappedAt127) {
  // The cap sits in make: 200 becomes 127, while 127 and 0 pass through as they are.
  EXPECT_EQ(ScoreNote::make(Pitch{60}, 0, 1, 200).velocity, 127);
  EXPECT_EQ(ScoreNote::make(Pitch{60}, 0, 1, 127).velocity, 127);
  EXPECT_EQ(ScoreNote::make(Pitch{60}, 0, 1, 0).velocity, 0);
}

// Pitch serves as a label here: 1, 2 and 3 are added at beats 1, 0 and 1 and must read back as 2,
// 1, 3.
TEST(Track, AddKeepsStartOrderAndInsertionOrderForTies) {
  Track t{.name = "t"};
  t.add(note(1, 1.f));
  t.add(note(2, 0.f));
  t.add(note(3, 1.f));
  ASSERT_EQ(t.notes.size(), 3u);
  EXPECT_EQ(t.notes[0].pitch.number, 2);
  EXPECT_EQ(t.notes[1].pitch.number, 1);  // first added at beat 1
  EXPECT_EQ(t.notes[2].pitch.number, 3);
}

TEST(Track, AddReturnsWhereTheNoteWent) {
  struct Case {
    const char* what;
    std::vector<float> starts;  // of the notes already there
    float start;
    std::size_t index;
  };
  // The index is the number of notes whose start is not after the new one. With starts 1, 2, 2, 3
  // a new 2 passes three notes and lands at 3. NaN compares false with everything, so its place at
  // the end is pinned by a case of its own.
  const Case cases[] = {
      {"empty track", {}, 1.f, 0},
      {"before every note", {1.f, 2.f}, 0.5f, 0},
      {"between two notes", {1.f, 2.f, 3.f}, 2.5f, 2},
      {"after every note", {1.f, 2.f}, 3.f, 2},
      {"after the notes with an equal start", {1.f, 2.f, 2.f, 3.f}, 2.f, 3},
      {"a NaN start goes last", {1.f, 2.f}, kNaN, 2},
  };
  for (const Case& c : cases) {
    Track t;
    for (const float s : c.starts)
      t.add(note(60, s));
    // The new note has pitch 72 and the others 60, so the pitch check below shows that the
    // returned index is the new note's and not a neighbour's.
    EXPECT_EQ(t.add(note(72, c.start)), c.index) << c.what;
    ASSERT_EQ(t.notes.size(), c.starts.size() + 1) << c.what;
    EXPECT_EQ(t.notes[c.index].pitch.number, 72) << c.what;
  }
}

TEST(Track, RemoveAndDuration) {
  Track t{.name = "t"};
  t.add(note(60, 0.f, 2.f));
  t.add(note(62, 1.f, 4.f));
  // The length is the latest end, not the sum of lengths: the ends are 0 + 2 and 1 + 4, giving 5.
  EXPECT_EQ(t.duration(), 5.f);
  EXPECT_FALSE(t.remove(2).has_value());  // index == count
  EXPECT_EQ(t.notes.size(), 2u);
  EXPECT_EQ(t.remove(0)->pitch.number, 60);
  EXPECT_EQ(t.notes.front().pitch.number, 62);

  // The only note ends at -2 + 1 = -1, and a duration never drops below 0, the same result as for
  // a track without notes.
  Track before_zero{.name = "b"};
  before_zero.add(note(60, -2.f, 1.f));
  EXPECT_EQ(before_zero.duration(), 0.f);
  EXPECT_EQ(Track{}.duration(), 0.f);
}

TEST(Track, NotesAtIsHalfOpen) {
  Track t{.name = "t"};
  // The notes cover [1, 3) and [2, 3), so beat 2.5 finds both and beat 3, where both end, finds
  // neither.
  t.add(note(60, 1.f, 2.f));
  t.add(note(64, 2.f, 1.f));
  EXPECT_EQ(t.notes_at(0.5f).size(), 0u);
  EXPECT_EQ(t.notes_at(1.f).size(), 1u);  // start included
  EXPECT_EQ(t.notes_at(2.5f).size(), 2u);
  EXPECT_EQ(t.notes_at(3.f).size(), 0u);  // end excluded
}

TEST(Track, TransposeIsAllOrNothing) {
  Track t{.name = "t"};
  t.add(note(60, 0.f));
  t.add(note(127, 1.f));
  // 127 + 1 leaves the range while 60 + 1 would fit. The first note must still read 60, so the
  // whole track has to be checked before a pitch is written.
  EXPECT_FALSE(t.transpose(1));
  EXPECT_EQ(t.notes[1].pitch.number, 127);
  EXPECT_EQ(t.notes[0].pitch.number, 60);

  Track u{.name = "u"};
  u.add(note(60, 0.f));
  u.add(note(72, 1.f));
  // Landing exactly on 0 is allowed: 60 and 72 become 0 and 12. The extreme shift that follows
  // must be refused without wrapping back into the range.
  EXPECT_TRUE(u.transpose(-60));
  EXPECT_EQ(u.notes[0].pitch.number, 0);
  EXPECT_EQ(u.notes[1].pitch.number, 12);
  EXPECT_FALSE(u.transpose(INT32_MIN));
  EXPECT_TRUE(Track{}.transpose(INT32_MAX));  // nothing to move
}

TEST(AutomationLane, ValueAt) {
  struct Case {
    const char* name;
    AutomationLane lane;
    float beat;
    float out;
  };
  const AutomationLane ramp = lane({{0.f, 1.f}, {4.f, 0.f}});
  // Two points share beat 2, which makes a jump from 1 to 3. Beat 1 lies halfway from 0 to 1 and
  // gives 0.5, beat 2 takes the later point's 3, and beat 3 lies halfway from 3 to 0 and gives
  // 1.5.
  const AutomationLane step = lane({{0.f, 0.f}, {2.f, 1.f}, {2.f, 3.f}, {4.f, 0.f}});
  const Case cases[] = {
      {"no points: the default", {}, 3.f, 0.7f},
      {"one point everywhere", lane({{5.f, 0.25f}}), -100.f, 0.25f},
      {"interpolates", ramp, 2.f, 0.5f},
      {"before the first", ramp, -1.f, 1.f},
      {"after the last", ramp, 9.f, 0.f},
      {"equal beats: before the step", step, 1.f, 0.5f},
      {"equal beats: at the step the later point", step, 2.f, 3.f},
      {"equal beats: after the step", step, 3.f, 1.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.lane.value_at(c.beat, 0.7f), c.out) << c.name;

  // Two points at one beat and a beat between them: the divisor never reaches zero.
  const AutomationLane same = lane({{2.f, 0.f}, {2.f, 1.f}, {2.f, 2.f}});
  EXPECT_TRUE(std::isfinite(same.value_at(2.f, 0.f)));
  // A NaN beat never reads outside the list.
  EXPECT_TRUE(std::isnan(step.value_at(kNaN, 0.f)));
  EXPECT_TRUE(std::isnan(ramp.value_at(kNaN, 0.f)));
}

TEST(AutomationLane, ValuesAtEqualValueAtBitForBit) {
  // Ascending beats, with 2 repeated and values before, on and after the points. The mixed list
  // goes backwards and has a NaN in the middle, so a position carried over from one beat to the
  // next must not spoil the later results.
  const std::vector<float> rising = {-1.f, 0.f, 0.5f, 1.99f, 2.f, 2.f, 2.5f, 3.f, 3.999f, 4.f, 7.f};
  const std::vector<float> mixed = {3.f, 0.5f, 2.f, kNaN, 1.f, 3.5f, -2.f, 2.25f};
  const AutomationLane lanes[] = {
      {},
      lane({{5.f, 0.25f}}),
      lane({{0.f, 1.f}, {4.f, 0.f}}),
      lane({{0.f, 0.f}, {2.f, 1.f}, {2.f, 3.f}, {4.f, 0.f}}),
      lane({{0.f, 0.3f}, {0.5f, -0.8f}, {1.f, 0.1f}, {2.5f, 0.9f}, {3.f, 0.f}, {4.f, 0.6f}}),
  };
  for (const AutomationLane& l : lanes) {
    for (const std::vector<float>& beats : {rising, mixed}) {
      std::vector<float> out(beats.size());
      l.values_at(beats, 0.7f, out);
      for (std::size_t j = 0; j < beats.size(); ++j) {
        const float want = l.value_at(beats[j], 0.7f);
        // NaN results are matched as NaN whatever their bits. The others are compared as bits,
        // which also tells -0 from +0, where a float comparison would call them equal.
        if (std::isnan(want)) {
          EXPECT_TRUE(std::isnan(out[j])) << "beat " << beats[j];
        } else {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(out[j]), std::bit_cast<std::uint32_t>(want))
              << l.points.size() << " points, beat " << beats[j];
        }
      }
    }
  }
}

TEST(AutomationLane, AddPointReplacesOnlyWithinAMillionth) {
  struct Case {
    const char* name;
    float beat;
    std::vector<AutomationPoint> out;
  };
  // The tolerance works on one side only. A new point half a millionth below 2 takes over the
  // value of the point at 2, but one equally far above becomes a point of its own.
  const Case cases[] = {
      {"just below replaces, keeping the beat", 2.f - 0.0000005f, {{2.f, 9.f}, {3.f, 0.f}}},
      {"just above inserts after",
       2.f + 0.0000005f,
       {{2.f, 0.f}, {2.f + 0.0000005f, 9.f}, {3.f, 0.f}}},
      {"further below inserts before",
       2.f - 0.00001f,
       {{2.f - 0.00001f, 9.f}, {2.f, 0.f}, {3.f, 0.f}}},
      {"past the end appends", 7.f, {{2.f, 0.f}, {3.f, 0.f}, {7.f, 9.f}}},
  };
  for (const Case& c : cases) {
    AutomationLane l = lane({{2.f, 0.f}, {3.f, 0.f}});
    l.add_point(c.beat, 9.f);
    EXPECT_EQ(l.points, c.out) << c.name;
  }
}

TEST(WaveLayer, GainsOverHalfOpenRangesMultiply) {
  // The ends are put in order first, so this fades in over [2, 4): 0 at beat 2, 0.5 at beat 3, and
  // from beat 4 on the neutral gain 1.
  const WaveOp fade_in{WaveOp::FadeIn{4.f, 2.f}};  // reversed range
  EXPECT_FLOAT_EQ(fade_in.gain_at(3.f), 0.5f);
  EXPECT_FLOAT_EQ(fade_in.gain_at(4.f), 1.f);
  EXPECT_FLOAT_EQ(fade_in.gain_at(2.f), 0.f);
  EXPECT_FLOAT_EQ((WaveOp{WaveOp::FadeOut{0.f, 4.f}}.gain_at(1.f)), 0.75f);
  EXPECT_FLOAT_EQ((WaveOp{WaveOp::Silence{0.f, 4.f}}.gain_at(3.9f)), 0.f);
  EXPECT_FLOAT_EQ((WaveOp{WaveOp::Silence{0.f, 4.f}}.gain_at(-0.1f)), 1.f);
  // A negative factor counts as 0, so a gain cannot flip the sign of the signal.
  EXPECT_FLOAT_EQ((WaveOp{WaveOp::Gain{1.f, 2.f, -1.f}}.gain_at(1.5f)), 0.f);

  const WaveLayer halves{
      {WaveOp{WaveOp::Gain{0.f, 4.f, 0.5f}}, WaveOp{WaveOp::Gain{0.f, 4.f, 0.5f}}}};
  EXPECT_FLOAT_EQ(halves.gain_at(1.f), 0.25f);
  EXPECT_FLOAT_EQ(WaveLayer{}.gain_at(1.f), 1.f);

  Track t{.name = "t"};
  EXPECT_FLOAT_EQ(t.wave_gain_at(1.f), 1.f);
  t.wave = halves;
  EXPECT_FLOAT_EQ(t.wave_gain_at(1.f), 0.25f);
}

TEST(Track, VolumeAndPanFollowTheirLanes) {
  Track t{.name = "t", .volume = 0.8f, .pan = -0.5f};
  EXPECT_FLOAT_EQ(t.volume_at(1.f), 0.8f);
  t.volume_automation = AutomationLane{};  // present but empty: the static value
  EXPECT_FLOAT_EQ(t.volume_at(1.f), 0.8f);
  // The lane replaces the static volume and does not scale it: beat 1 gives 0.5, not 0.8 × 0.5 =
  // 0.4.
  t.volume_automation = lane({{0.f, 0.f}, {2.f, 1.f}});
  EXPECT_FLOAT_EQ(t.volume_at(1.f), 0.5f);
  t.pan_automation = lane({{0.f, 1.f}});
  EXPECT_FLOAT_EQ(t.pan_at(9.f), 1.f);
  const auto [l, r] = t.pan_gains_at(9.f);
  EXPECT_NEAR(l, 0.f, 1e-6);
  EXPECT_NEAR(r, 1.f, 1e-6);
}

TEST(Track, PanGainsAreConstantPower) {
  struct Case {
    float pan, left, right;
  };
  // Left and right are the cosine and sine of an angle running from 0 at pan -1 to a quarter turn
  // at pan 1, so their squares add up to 1. The tiny negative left gain is the cosine of a quarter
  // turn rounded to float.
  const Case cases[] = {
      {0.f, 0.70710677f, 0.70710677f},
      {-1.f, 1.f, 0.f},
      {1.f, -4.371139e-8f, 1.f},
      {5.f, -4.371139e-8f, 1.f},  // clamped to 1
      {-7.f, 1.f, 0.f},
  };
  for (const Case& c : cases) {
    const auto [l, r] = Track{.pan = c.pan}.pan_gains();
    EXPECT_NEAR(l, c.left, 1e-6) << c.pan;
    EXPECT_NEAR(r, c.right, 1e-6) << c.pan;
  }
}

// The clip lasts samples / rate seconds. Zero samples or a zero rate may be passed to build the
// edge cases.
Track clip_track(std::size_t samples, std::uint32_t rate, float start) {
  Track t{.name = "audio"};
  t.audio = AudioClip{.sample_rate = rate,
                      .start_beat = start,
                      .samples = Samples(std::vector<float>(samples, 0.1f))};
  return t;
}

TEST(Score, DurationBeatsCountsNotesAndClips) {
  struct Case {
    const char* name;
    Score score;
    float beats;
  };
  Track notes{.name = "n"};
  notes.add(note(60, 1.f, 2.f));
  Track nan_note{.name = "nan"};
  nan_note.add(note(60, kNaN, 1.f));
  // A clip's seconds become beats through the tempo: one second at 120 bpm is 2 beats, so a clip
  // starting at 2 ends at 4. Two seconds at 60 bpm are also 2 beats.
  const Case cases[] = {
      {"empty", Score{}, 0.f},
      {"one-second clip at beat 2, 120 bpm", Score{.tracks = {clip_track(44100, 44100, 2.f)}}, 4.f},
      {"clip of rate 0 ends at its start", Score{.tracks = {clip_track(10, 0, 6.f)}}, 6.f},
      {"empty clip does not count", Score{.tracks = {clip_track(0, 44100, 9.f)}}, 0.f},
      {"notes and clips together", Score{.tracks = {notes, clip_track(44100, 44100, 0.f)}}, 3.f},
      {"NaN ends skipped", Score{.tracks = {nan_note, notes}}, 3.f},
      {"slow tempo stretches the clip",
       Score{.tempo_bpm = 60.f, .tracks = {clip_track(88200, 44100, 0.f)}}, 2.f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.score.duration_beats(), c.beats) << c.name;
}

TEST(Score, DurationSeconds) {
  Score s{.tracks = {clip_track(44100, 44100, 2.f)}};
  EXPECT_FLOAT_EQ(s.duration_seconds(), 2.f);
  // A tempo of zero or below gives 0 seconds, so there is no division by zero and no negative
  // length.
  s.tempo_bpm = 0.f;
  EXPECT_EQ(s.duration_seconds(), 0.f);
  s.tempo_bpm = -5.f;
  EXPECT_EQ(s.duration_seconds(), 0.f);
}

TEST(Score, AddAndRemoveTracks) {
  Score s;
  EXPECT_EQ(s.add_track(Track{.name = "a"}), 0u);
  EXPECT_EQ(s.add_track(Track{.name = "b"}), 1u);
  EXPECT_FALSE(s.remove_track(2).has_value());
  // Removing a track hands it back and shifts the later ones down, so "b" moves from index 1 to 0.
  EXPECT_EQ(s.remove_track(0)->name, "a");
  ASSERT_EQ(s.tracks.size(), 1u);
  EXPECT_EQ(s.tracks[0].name, "b");
}

TEST(Score, AudibilityMuteBeatsSolo) {
  // Once one track is solo, a track is heard only when it is solo itself and not muted. Without a
  // solo, mute alone decides.
  Score s{.tracks = {Track{.name = "0", .solo = true}, Track{.name = "1"},
                     Track{.name = "2", .mute = true, .solo = true}}};
  EXPECT_TRUE(s.has_solo());
  EXPECT_TRUE(s.track_is_audible(0));
  EXPECT_FALSE(s.track_is_audible(1));  // another track is solo
  EXPECT_FALSE(s.track_is_audible(2));  // muted and solo
  EXPECT_FALSE(s.track_is_audible(3));  // out of range
  Score plain{.tracks = {Track{.name = "0"}, Track{.name = "1", .mute = true}}};
  EXPECT_TRUE(plain.track_is_audible(0));
  EXPECT_FALSE(plain.track_is_audible(1));
}

TEST(Score, EqualityIsByValueAndNaNBreaksIt) {
  Score a{.tracks = {clip_track(4, 8000, 0.f)}};
  Score b = a;
  EXPECT_EQ(a, b);
  b.tracks[0].audio->samples = Samples({0.1f, 0.1f, 0.1f, 0.2f});
  EXPECT_NE(a, b);
  // NaN is unequal to itself, so this score differs even from itself. Code looking for changes
  // cannot rely on == when a NaN may be present.
  Score n{.tempo_bpm = kNaN};
  EXPECT_NE(n, n);
}

}  // namespace

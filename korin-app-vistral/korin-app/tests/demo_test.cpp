/*
 * Pins the built-in demo score down to its exact notes, and checks that the rest of each track
 * equals a freshly made one. Both tests ask for the score anew. The first compares each track with
 * a literal table through the shared helper; the second relies on whole-track and whole-score
 * equality, so it also notices fields the tables do not mention.
 */
#include "korin_app/demo.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using korin_core::Score;
using korin_core::TrackView;

struct Expected {
  std::uint8_t pitch;
  float start;
  float duration;
  std::uint8_t velocity;
};

// The size assertion returns from this helper alone: it keeps the loop from indexing past either
// list, while the calling test goes on to its next check.
void expect_notes(const korin_core::Track& track, const std::vector<Expected>& want) {
  ASSERT_EQ(track.notes.size(), want.size()) << track.name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(track.notes[i].pitch.number, want[i].pitch);
    EXPECT_FLOAT_EQ(track.notes[i].start, want[i].start);
    EXPECT_FLOAT_EQ(track.notes[i].duration, want[i].duration);
    EXPECT_EQ(track.notes[i].velocity, want[i].velocity);
  }
}

TEST(DemoScore, IsTheCMajorScaleOverATwoNoteBassLastingEightBeats) {
  const Score s = korin_app::demo::demo_score();
  EXPECT_FLOAT_EQ(s.tempo_bpm, 120.f);
  EXPECT_FALSE(s.key);
  EXPECT_FALSE(s.master_delay);
  EXPECT_FALSE(s.master_reverb);
  EXPECT_TRUE(s.sections.empty());
  ASSERT_EQ(s.tracks.size(), 2u);
  EXPECT_FALSE(s.tracks[0].name.empty());
  EXPECT_EQ(s.tracks[1].name, "bajo");
  expect_notes(s.tracks[0], {{60, 0, 0.9f, 100},
                             {62, 1, 0.9f, 100},
                             {64, 2, 0.9f, 100},
                             {65, 3, 0.9f, 100},
                             {67, 4, 0.9f, 100},
                             {69, 5, 0.9f, 100},
                             {71, 6, 0.9f, 100},
                             {72, 7, 0.9f, 100}});
  expect_notes(s.tracks[1], {{36, 0, 2, 110}, {43, 2, 2, 110}, {36, 4, 2, 110}, {43, 6, 2, 110}});
  EXPECT_FLOAT_EQ(s.duration_beats(), 8.f) << "the bass ends last, at 8; the melody at 7.9";
}

TEST(DemoScore, TracksKeepEveryOtherFieldAtANewTracksValue) {
  const Score s = korin_app::demo::demo_score();
  for (const korin_core::Track& t : s.tracks) {
    SCOPED_TRACE(t.name);
    // Takes over just the name and the notes, so the equality below fails once any other compared
    // field departs from its default.
    korin_core::Track fresh{.name = t.name, .notes = t.notes};
    EXPECT_EQ(t, fresh);
    EXPECT_EQ(t.view, TrackView::Midi);
  }
  EXPECT_EQ(korin_app::demo::demo_score(), s) << "the same piece on every call";
}

}  // namespace

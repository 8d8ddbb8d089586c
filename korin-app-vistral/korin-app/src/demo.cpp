/*
 * Builds the demo score at 120 beats a minute: a C major scale, one note a beat, over a bass that
 * alternates C and G every two beats. Both tracks start at beat 0, and their notes are added
 * before the tracks move into the score.
 */
#include "korin_app/demo.hpp"

#include <array>
#include <cstdint>

#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app::demo {

namespace {

using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::ScoreNote;
using korin_core::Track;

struct DemoNote {
  PitchClass pc;
  std::int32_t octave;
  float start;
};

// The pitch is taken from its optional unchecked, so a pair of class and octave in the tables must
// make a valid pitch.
void add_notes(Track& track, std::span<const DemoNote> notes, float duration,
               std::uint8_t velocity) {
  for (const DemoNote& n : notes)
    track.add(ScoreNote::make(*Pitch::from_class_octave(n.pc, n.octave), n.start, duration,
                              velocity));
}

}  // namespace

korin_core::Score demo_score() {
  using enum PitchClass;
  static constexpr std::array<DemoNote, 8> kMelody{{{C, 4, 0.f},
                                                    {D, 4, 1.f},
                                                    {E, 4, 2.f},
                                                    {F, 4, 3.f},
                                                    {G, 4, 4.f},
                                                    {A, 4, 5.f},
                                                    {B, 4, 6.f},
                                                    {C, 5, 7.f}}};
  static constexpr std::array<DemoNote, 4> kBass{{{C, 2, 0.f}, {G, 2, 2.f}, {C, 2, 4.f}, {G, 2, 6.f}}};

  korin_core::Score score;
  score.tempo_bpm = 120.f;
  Track melody{.name = loqen_localize::t(loqen_localize::korin_ids::melody)};
  // 0.9 leaves a tenth of a beat between notes; the last ends at 7 + 0.9 = 7.9.
  add_notes(melody, kMelody, 0.9f, 100);
  Track bass{.name = "bajo"};
  add_notes(bass, kBass, 2.f, 110);
  score.add_track(std::move(melody));
  score.add_track(std::move(bass));
  return score;
}

}  // namespace korin_app::demo

/*
 * Checks how an existing score is re-dressed: which track counts as its melody, which chords and
 * audio tracks are kept, and what reaches the composer. Small builders make the pieces, and most
 * tables hold a label that is printed when a case fails. The expected scores are mostly built by
 * calling korin_genesis compose or compose_con with a hand-written plan. The tests therefore pin
 * what revestir hands over, not the notes the composer invents, and they rely on the composer
 * giving the same score for the same brief and plan.
 */
#include "korin_escucha/revestir.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "korin_escucha/chords.hpp"
#include "korin_genesis/arrange.hpp"
#include "notes.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::melody;
using escucha_test::names;
using escucha_test::note;
using escucha_test::track;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;
using korin_genesis::Brief;
using korin_genesis::PlanArreglo;

using korin_test::kNaN;

Score score_of(std::vector<Track> tracks) {
  Score s;
  for (Track& t : tracks)
    s.add_track(std::move(t));
  return s;
}

// An empty sample list still sets t.audio, so the result is a track that has a clip but no
// samples. The tests for melody choice and for kept audio both depend on telling that apart from a
// clip with sound.
Track with_clip(Track t, std::vector<float> samples) {
  korin_core::AudioClip clip;
  clip.sample_rate = 16000;
  clip.samples = korin_core::Samples(std::move(samples));
  t.audio = clip;
  t.view = korin_core::TrackView::Onda;
  return t;
}

// Three-note chords on every beat.
Track block_chords(std::string name) {
  // Twelve notes on four onsets give a ratio of 3, so the track is not monophonic. Its mean pitch
  // is (72 + 76 + 79) ÷ 3 ≈ 75.7, higher than Lead's 64, so only the chords can keep it from being
  // chosen as the melody.
  std::vector<ScoreNote> notes;
  for (int b = 0; b < 4; ++b)
    for (int p : {72, 76, 79})
      notes.push_back(note(p, static_cast<float>(b), 1.f));
  return track(std::move(name), notes);
}

// Notes at the given starts, one beat long, all at the pitch.
Track at_starts(std::vector<float> starts, int pitch = 60) {
  std::vector<ScoreNote> notes;
  for (float s : starts)
    notes.push_back(note(pitch, s, 0.25f));
  return track("x", notes);
}

TEST(Monofonia, NotesPerOnsetSlotBelowOnePointFour) {
  struct Case {
    const char* what;
    std::vector<float> starts;
    bool mono;
  };
  // The measure is notes divided by distinct slots, a slot being the start × 16, rounded: 0.03
  // gives 0.48 → slot 0 and 0.04 gives 0.64 → slot 1. The bound is exclusive, so 7 ÷ 5 = 1.4
  // already fails. Two notes sharing one slot give 2, which is why the NaN case and the saturated
  // case are false.
  const Case cases[] = {
      {"no notes", {}, true},
      {"one note per beat", {0, 1, 2, 3}, true},
      {"three notes per onset: ratio 3", {0, 0, 0, 1, 1, 1}, false},
      {"10 notes on 8 onsets: 1.25", {0, 0, 1, 1, 2, 3, 4, 5, 6, 7}, true},
      {"7 notes on 5 onsets: exactly 1.4", {0, 0, 1, 1, 2, 3, 4}, false},
      {"0 and 0.03 share slot 0", {0, 0.03f}, false},
      {"0.03 and 0.04 fall in slots 0 and 1", {0.03f, 0.04f}, true},
      {"0.03125 × 16 = 0.5 rounds away from 0", {0, 0.03125f}, true},
      {"NaN counts as slot 0", {0, kNaN}, false},
      {"far starts saturate into one slot", {1e12f, 2e12f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(monofonia(at_starts(c.starts)), c.mono) << c.what;
}

TEST(PistaDeMelodia, NameFirstThenHighestMonophonicTrack) {
  struct Case {
    const char* what;
    std::vector<Track> tracks;
    int chosen;  // index, −1 for none
  };
  // The pitches are picked so that the means are exact in floating point: high and high2 both sum
  // to 280 over four notes. The tie case needs that equality, since a rounding difference would
  // decide it instead of the track order.
  const Track low = melody("Bajo", {40, 43, 45, 47});    // mean 43.75, percussion by range
  const Track mid = melody("Lead", {62, 64, 66, 64});    // mean 64
  const Track high = melody("Solo", {68, 70, 72, 70});   // mean 70
  const Track high2 = melody("Otro", {70, 70, 70, 70});  // mean 70
  // A name match outranks pitch: Melodía 2 averages about 52 and still beats Solo at 70. The
  // exclusions for chords, percussion and clips apply to the fallback; a named track needs notes
  // but may carry a clip.
  const Case cases[] = {
      {"named Melodía 2 beats a higher track", {high, melody("Melodía 2", {50, 52, 55}), mid}, 1},
      {"MELODY matches", {mid, melody("MELODY", {48})}, 1},
      {"Melodie 1 matches", {high, melody("Melodie 1", {48})}, 1},
      {"MELODÍA lower-cases to melodía", {high, melody("MELODÍA", {48})}, 1},
      {"a named track without notes is skipped",
       {track("Melodía", {}), mid, melody("la melodía", {48})},
       2},
      {"then the fallback", {track("Melodía", {}), mid, high}, 2},
      {"the highest mean", {high, mid}, 0},
      {"equal means: the later one", {high, high2, mid}, 1},
      {"block chords are no candidate", {block_chords("Piano"), mid}, 1},
      {"percussion is no candidate", {melody("Batería", {80, 82}), mid}, 1},
      {"a low track reads as percussion", {low}, -1},
      {"a clip with samples is no candidate", {with_clip(high, {0.1f}), mid}, 1},
      {"a clip without samples still is", {with_clip(high, {}), mid}, 0},
      {"a named track with a clip still is", {mid, with_clip(melody("Melodía", {50}), {0.1f})}, 1},
      {"nothing with notes", {track("Melodía", {}), track("x", {})}, -1},
      {"no tracks", {}, -1},
  };
  for (const Case& c : cases) {
    // The score has to be a local that outlives the check, because the returned pointer leads into
    // its track list.
    const Score s = score_of(c.tracks);
    const Track* found = pista_de_melodia(s);
    if (c.chosen < 0) {
      EXPECT_EQ(found, nullptr) << c.what;
    } else {
      // Addresses are compared, not contents, so the test proves which entry was picked and that
      // no copy was returned.
      EXPECT_EQ(found, &s.tracks[static_cast<std::size_t>(c.chosen)]) << c.what;
    }
  }
}

TEST(Revestir, AllSwitchesOffIsTheBriefAlone) {
  Brief brief;
  brief.seed = 5;
  brief.root = 9;
  brief.scale = korin_genesis::ScaleKind::Menor;
  // The piece offers both a melody and a clip with a sample, so equality with the bare composition
  // shows that neither is carried over unless its switch is on.
  const Score piece = score_of({melody("Melodía", {60, 62, 64}), with_clip(track("Voz", {}), {1})});
  const Score out = revestir(piece, brief, OpcionesRevestir{});
  EXPECT_EQ(out, korin_genesis::compose(brief));
  EXPECT_EQ(out.key, brief.to_scale());  // the brief's key, not the piece's
}

// The kept melody moves back by the whole bars before its first note.
TEST(Revestir, KeptMelodyStartsInTheFirstBar) {
  struct Case {
    const char* what;
    std::vector<ScoreNote> notes;
    std::vector<ScoreNote> kept;
  };
  // The shift is a whole number of 4-beat bars: 13.5 lies in the fourth bar, so 12 is taken off
  // and the offset of 1.5 inside the bar survives. In the NaN case the shift of 4 comes from the
  // note at 5. Were the NaN counted as a start of 0, nothing would move and that note would stay
  // at 5.
  const Case cases[] = {
      {"first note at 13.5: moved by 12",
       {note(60, 13.5f, 1, 90), note(64, 15, 2, 70)},
       {note(60, 1.5f, 1, 90), note(64, 3, 2, 70)}},
      {"first note at 3: not moved",
       {note(67, 3, 1), note(65, 6, 1)},
       {note(67, 3, 1), note(65, 6, 1)}},
      {"first note at 8: moved by 8",
       {note(67, 8, 1), note(65, 9, 1)},
       {note(67, 0, 1), note(65, 1, 1)}},
      {"a NaN start lands at 0",
       {note(67, 5, 1), note(65, kNaN, 1)},
       {note(65, 0, 1), note(67, 1, 1)}},
  };
  Brief brief;
  brief.seed = 3;
  for (const Case& c : cases) {
    // The volume and mute set here are absent from the expected plan's track, so a match shows
    // that the old mix settings do not affect the result. The piano placed first shows that the
    // melody is searched for, not taken by position.
    Track melodia = track("Melodía", c.notes);
    melodia.volume = 0.3f;
    melodia.mute = true;
    const Score piece = score_of({block_chords("Piano"), melodia});
    const Score out = revestir(piece, brief, {.mantener_melodia = true});
    PlanArreglo plan;
    plan.melodia = track("Melodía", c.kept);
    EXPECT_EQ(out, korin_genesis::compose_con(brief, plan)) << c.what;
  }
}

TEST(Revestir, KeptHarmonyIsTheDeducedChordList) {
  // C for a bar, then F; the melody on top does not change the chords.
  const Track chords = track("Piano", {note(60, 0, 4), note(64, 0, 4), note(67, 0, 4),
                                       note(65, 4, 4), note(69, 4, 4), note(72, 4, 4)});
  const Score piece = score_of({chords, melody("Melodía", {72, 76, 79, 77, 81, 84, 77, 72})});
  Brief brief;
  brief.seed = 8;
  const Score out = revestir(piece, brief, {.mantener_armonia = true});
  PlanArreglo plan;
  // One chord per bar, without times. The plan has no melody, although the piece does, because
  // only the harmony switch is on.
  plan.progresion = std::vector<korin_core::Chord>{escucha_test::chord(korin_core::PitchClass::C),
                                                   escucha_test::chord(korin_core::PitchClass::F)};
  EXPECT_EQ(out, korin_genesis::compose_con(brief, plan));

  // Only drums: nothing to keep, the composer picks its own progression.
  const Score drums = score_of({melody("Batería", {36, 38, 42, 38})});
  EXPECT_EQ(revestir(drums, brief, {.mantener_armonia = true}), korin_genesis::compose(brief));
}

TEST(Revestir, AudioTracksAppendedLastUnchanged) {
  // This track has notes as well as samples, plus pan, solo and automation, so comparing whole
  // scores catches any field lost on the way.
  Track voz = with_clip(track("Voz", {note(60, 0, 1)}), {0.1f, -0.2f});
  voz.pan = -0.5f;
  voz.solo = true;
  voz.volume_automation = korin_core::AutomationLane{{{0.f, 0.5f}, {4.f, 1.f}}};
  const Track guitarra = with_clip(track("Guitarra", {}), {0.3f});
  const Track vacia = with_clip(track("Vacía", {}), {});
  // The clip without samples stands between the two real ones: it must be dropped while Voz and
  // Guitarra keep their order.
  const Score piece = score_of({voz, melody("Melodía", {60}), vacia, guitarra});
  Brief brief;
  brief.seed = 2;

  const Score out = revestir(piece, brief, {.mantener_audio = true});
  Score want = korin_genesis::compose(brief);
  // Taken before the audio tracks are added, so it counts the composer's own tracks and serves
  // both size checks below.
  const std::size_t composed = want.tracks.size();
  want.add_track(voz);
  want.add_track(guitarra);
  EXPECT_EQ(out, want);
  ASSERT_EQ(out.tracks.size(), composed + 2);

  EXPECT_EQ(revestir(piece, brief, {}).tracks.size(), composed);
}

TEST(Revestir, EqualInputsGiveEqualScores) {
  const Score piece = score_of({block_chords("Piano"), melody("Melodía", {60, 62, 64, 65})});
  Brief brief;
  brief.seed = 77;
  brief.style = korin_genesis::Style::Rock;
  const OpcionesRevestir all{true, true, true};
  EXPECT_EQ(revestir(piece, brief, all), revestir(piece, brief, all));
  // Only the seed differs. Since melody and harmony are kept, the scores can differ only through
  // what the composer still makes up itself.
  Brief other = brief;
  other.seed = 78;
  EXPECT_NE(revestir(piece, brief, all), revestir(piece, other, all));
}

// A note at beat 1e9 of an imported score: the harmony reads two hours of it, and the melody
// loops in whole bars of the sections only.
TEST(Revestir, FarNoteIsReadWithinTheBound) {
  const Score piece =
      score_of({block_chords("Piano"), track("Melodía", {note(60, 0, 1), note(64, 1e9f, 1)})});
  Brief brief;
  const Score out = revestir(piece, brief, {true, true, true});
  // The piece has no clips, so the audio switch appends nothing and the count is the composer's
  // own.
  EXPECT_EQ(out.tracks.size(), 4u);
  // The piano's C, E and G give the one chord; the note at beat 1e9 adds no second one.
  EXPECT_EQ(names(progresion_de(deducir_acordes_score(piece, 4.f))), "C");
}

TEST(ProgresionDe, DropsTheTimes) {
  // The times run backwards, 8 before 0, so the expected "G Am" shows that the list order is kept
  // and nothing is sorted by time.
  const std::vector<AcordeEnTiempo> timed = {
      {8.f, escucha_test::chord(korin_core::PitchClass::G)},
      {0.f, escucha_test::chord(korin_core::PitchClass::A, korin_core::ChordQuality::Minor)}};
  EXPECT_EQ(names(progresion_de(timed)), "G Am");
  EXPECT_TRUE(progresion_de({}).empty());
}

}  // namespace

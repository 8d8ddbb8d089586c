/*
 * Checks how armar turns a track, a chord list or a recording into a finished song, and how
 * resumen describes it. Most cases compare fields of the returned Armado with values worked out by
 * hand. Where the score itself is checked, plan_of rebuilds the composer's plan from those fields
 * and compose_con is run again, so the score must follow from what armar reports. Fixed seeds make
 * that comparison exact.
 */
#include "korin_escucha/armar.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "korin_escucha/chords.hpp"
#include "korin_escucha/groove.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "korin_genesis/arrange.hpp"
#include "notes.hpp"
#include "signals.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::acordes;
using escucha_test::chord;
using escucha_test::melody;
using escucha_test::names;
using escucha_test::note;
using escucha_test::pista;
using escucha_test::track;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_core::Scale;
using korin_core::ScoreNote;
using korin_genesis::PlanArreglo;

using korin_test::kNaN;

// Wraps raw samples as recording material, at 16000 Hz unless a case says otherwise.
Semilla audio(std::vector<float> samples, std::uint32_t rate = 16000) {
  return {Semilla::Audio{escucha_test::clip(std::move(samples), rate)}};
}

// The plan armar hands the composer, rebuilt from what it returned.
PlanArreglo plan_of(const Armado& a, bool with_melody) {
  PlanArreglo plan;
  if (!a.acordes.empty()) {
    std::vector<korin_core::Chord> chords;
    for (const AcordeEnTiempo& c : a.acordes)
      chords.push_back(c.acorde);
    plan.progresion = chords;
  }
  if (with_melody) plan.melodia = a.melodia;
  if (a.ritmo) plan.bateria = a.ritmo->a_track(1);
  return plan;
}

// C major: C E G, F A C, G B D, C E G over four bars.
const korin_core::Track kCancion =
    melody("Voz", {60, 64, 67, 64, 65, 69, 72, 69, 67, 71, 74, 71, 72, 67, 64, 60});

// Values of 0 and 1 become 2, while 2 and 5 pass through. The sections are compared with an
// arrangement of the returned brief, so they must reflect the raised count.
TEST(Armar, BarsBelowTwoAreRaised) {
  for (auto [given, want] : {std::pair{0u, 2u}, {1u, 2u}, {2u, 2u}, {5u, 5u}}) {
    OpcionesArmado o;
    o.bars = given;
    const Armado a = armar(pista(kCancion), o);
    EXPECT_EQ(a.brief.bars, want) << given;
    EXPECT_EQ(a.secciones, korin_genesis::arrangement(a.brief)) << given;
  }
}

// The tempo has to agree in three places: the result, the brief and the score. Without one, tracks
// and chords get 96, and the 300 case lies outside the 60 to 180 BPM within which a recording's
// tempo is estimated.
TEST(Armar, TempoGivenOrDefault) {
  const std::vector<float> hum = escucha_test::sine(escucha_test::hz(69), 0.3f, 16000, 16000);
  struct Case {
    const char* what;
    Semilla material;
    std::optional<float> bpm;
    float want;
  };
  const Case cases[] = {
      {"a track without bpm", pista(kCancion), std::nullopt, 96.f},
      {"chords without bpm", acordes({{0.f, chord(PitchClass::C)}}), std::nullopt, 96.f},
      {"a track at 150", pista(kCancion), 150.f, 150.f},
      {"audio at 150", audio(hum), 150.f, 150.f},
      {"audio at 300: no range check", audio(hum), 300.f, 300.f},
  };
  for (const Case& c : cases) {
    OpcionesArmado o;
    o.bpm = c.bpm;
    const Armado a = armar(c.material, o);
    EXPECT_EQ(a.bpm, c.want) << c.what;
    EXPECT_EQ(a.brief.tempo_bpm, c.want) << c.what;
    EXPECT_EQ(a.score.tempo_bpm, c.want) << c.what;
  }

  // The given tempo is the one the notes are read at: a second of A4 is 2.5 beats at 150.
  OpcionesArmado o;
  o.bpm = 150.f;
  const Armado a = armar(audio(hum), o);
  const auto notes = tararear_a_notas(escucha_test::clip(hum, 16000), 150.f);
  // A steady tone is one run of equal pitch and so one note. The assertion stops the test before
  // notes[0] is read from an empty list.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(a.melodia.notes, notes);
  EXPECT_EQ(a.melodia.notes[0].pitch.number, 69);
}

// The length is the last note end rounded up to a multiple of 4, and at least 4: 9.5 gives 12,
// while 8 is already whole and stays. An end of -7 never rises above the starting 0, so it falls
// to the minimum, and the NaN case is decided by the note ending at 5.
TEST(Armar, LengthInWholeBars) {
  struct Case {
    const char* what;
    std::vector<ScoreNote> notes;
    float duracion;
  };
  const Case cases[] = {
      {"ending at 9.5", {note(60, 0, 1), note(62, 8, 1.5f)}, 12.f},
      {"ending exactly at 8", {note(60, 0, 8)}, 8.f},
      {"a single note ending at 0.5", {note(60, 0, 0.5f)}, 4.f},
      {"no notes", {}, 4.f},
      {"ending before 0", {note(60, -8, 1)}, 4.f},
      {"a NaN end skipped", {note(60, 0, 5), note(62, kNaN, 1)}, 8.f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(armar(pista(track("Voz", c.notes)), {}).duracion, c.duracion) << c.what;
}

// Sixteen notes filling 16 beats give four bars with one chord each, and each bar of the tune
// spells its chord. The options differ from the defaults so that the brief comparison shows they
// are passed on.
TEST(Armar, TrackMaterialIsHarmonisedAndKeptAsTheMelody) {
  OpcionesArmado o;
  o.seed = 12;
  o.bars = 4;
  o.mood = korin_genesis::Mood::Calmo;
  o.style = korin_genesis::Style::Folk;
  o.parts.drums = false;
  const Armado a = armar(pista(kCancion), o);

  EXPECT_EQ(a.escala, Scale::major(PitchClass::C));
  EXPECT_EQ(a.duracion, 16.f);
  EXPECT_EQ(names(a.acordes), "C F G C");
  EXPECT_EQ(a.acordes, armonizar_diatonico(kCancion.notes, a.escala, 4.f, 16.f));
  EXPECT_EQ(a.melodia.name, "Melodía");
  EXPECT_EQ(a.melodia.notes, kCancion.notes);
  EXPECT_FALSE(a.ritmo);

  const korin_genesis::Brief want_brief{.root = 0,
                                        .scale = korin_genesis::ScaleKind::Mayor,
                                        .tempo_bpm = 96.f,
                                        .bars = 4,
                                        .mood = korin_genesis::Mood::Calmo,
                                        .style = korin_genesis::Style::Folk,
                                        .parts = o.parts,
                                        .seed = 12};
  EXPECT_EQ(a.brief, want_brief);
  EXPECT_EQ(a.score, korin_genesis::compose_con(a.brief, plan_of(a, true)));
}

// The melody track is a fresh one with every note inserted in time order.
TEST(Armar, MelodyTrackIsFreshAndSorted) {
  // The notes are assigned directly and out of order, so the sorting must come from armar. Volume
  // and mute are set because the expected track has default settings, and a plain copy of the
  // input would fail.
  korin_core::Track raw = melody("Otra", {});
  raw.notes = {note(64, 2, 1), note(60, 0, 1), note(62, 1, 1)};
  raw.volume = 0.2f;
  raw.mute = true;
  const Armado a = armar(pista(raw), {});
  korin_core::Track want{.name = "Melodía"};
  want.notes = {note(60, 0, 1), note(62, 1, 1), note(64, 2, 1)};
  EXPECT_EQ(a.melodia, want);
}

// The notes use only the white keys shared with C major, so the weight on A, C and E has to decide
// for the minor key. Root 9 is A, counted from C as 0.
TEST(Armar, MinorKeyGivesAMinorBrief) {
  // A natural minor around its tonic.
  const korin_core::Track am = melody("Voz", {57, 60, 64, 60, 62, 65, 64, 57, 59, 64, 57, 57});
  const Armado a = armar(pista(am), {});
  EXPECT_EQ(a.escala, Scale::natural_minor(PitchClass::A));
  EXPECT_EQ(a.brief.root, 9);
  EXPECT_EQ(a.brief.scale, korin_genesis::ScaleKind::Menor);
  // The first seven characters hold just the key, leaving the rest of the summary out of this
  // test.
  EXPECT_EQ(a.resumen().substr(0, 7), "A menor");
}

// The chords start at 0, 6 and 10, so two of them are off the bar lines and must stay there. Each
// is also sounded as 4-beat notes at velocity 80, the last ending at 10 + 4 = 14, which rounds up
// to 16.
TEST(Armar, ChordMaterialKeepsTheChords) {
  const std::vector<AcordeEnTiempo> given = {
      {0.f, chord(PitchClass::D, ChordQuality::Minor7)},
      {6.f, chord(PitchClass::G, ChordQuality::Sus4)},
      {10.f, chord(PitchClass::C, ChordQuality::Major7)},
  };
  const Armado a = armar(acordes(given), {.seed = 4});
  EXPECT_EQ(a.acordes, given);
  EXPECT_EQ(a.bpm, 96.f);
  EXPECT_EQ(a.duracion, 16.f);  // the last tones end at 14
  std::vector<ScoreNote> tones;
  for (const AcordeEnTiempo& c : given)
    for (korin_core::Pitch p : c.acorde.voicing(4))
      tones.push_back(ScoreNote::make(p, c.tiempo, 4.f, 80));
  EXPECT_EQ(a.melodia.notes, tones);
  EXPECT_EQ(a.melodia.notes.front().pitch.number, 62);  // D at octave 4
  // The tones set the key and fill the melody track, but the plan leaves the melody alone.
  EXPECT_EQ(a.score, korin_genesis::compose_con(a.brief, plan_of(a, false)));
}

// Silence, an empty track and an empty chord list all give an empty melody over one bar of the
// tonic triad of C major, and the composer writes its own melody.
TEST(Armar, NoNotesGiveAnEmptyMelody) {
  // Four ways to have no notes: two seconds of silence, a recording without samples, a track
  // without notes and a list without chords.
  const Semilla silent[] = {
      audio(std::vector<float>(32000, 0.f)),
      audio({}),
      pista(track("Voz", {})),
      acordes({}),
  };
  for (const Semilla& material : silent) {
    OpcionesArmado o;
    // A given tempo makes the four summaries comparable, with no estimate from the recordings
    // involved.
    o.bpm = 100.f;
    // Asking for the groove shows that a silent one is left out even when requested.
    o.ritmo_de_audio = true;
    const Armado a = armar(material, o);
    EXPECT_EQ(a.escala, Scale::major(PitchClass::C));
    EXPECT_EQ(a.duracion, 4.f);
    EXPECT_TRUE(a.melodia.notes.empty());
    EXPECT_EQ(a.melodia.name, "Melodía");
    // Stops before the first chord is read from an empty list.
    ASSERT_EQ(a.acordes.size(), 1u);
    EXPECT_EQ(a.acordes[0], (AcordeEnTiempo{0.f, chord(PitchClass::C)}));
    EXPECT_FALSE(a.ritmo);  // all three lanes empty
    EXPECT_EQ(a.score, korin_genesis::compose_con(a.brief, plan_of(a, false)));
    EXPECT_EQ(a.resumen(), "C mayor · 100 BPM · C · 6 secciones");
  }
}

// The drum fixture's groove replaces the composer's drums, one pass of its loop.
TEST(Armar, GrooveLiftedFromTheRecording) {
  const korin_core::AudioClip clip =
      escucha_test::clip(escucha_test::read_f32("drums.f32"), escucha_test::kFixtureRate);
  OpcionesArmado o;
  o.bpm = 100.f;
  o.ritmo_de_audio = true;
  const Armado a = armar(Semilla{Semilla::Audio{clip}}, o);
  // The groove is optional and is dereferenced next, so a missing one has to end the test here.
  ASSERT_TRUE(a.ritmo);
  EXPECT_EQ(*a.ritmo, deducir_ritmo_audio(clip, 100.f, 16));
  // Whether the recording also yields a melody is not fixed by this test, so the plan includes one
  // just when notes were found.
  EXPECT_EQ(a.score, korin_genesis::compose_con(a.brief, plan_of(a, !a.melodia.notes.empty())));

  // The same recording with the option off must give no groove, so its presence above comes from
  // the request.
  o.ritmo_de_audio = false;
  EXPECT_FALSE(armar(Semilla{Semilla::Audio{clip}}, o).ritmo);
}

// The same seed must repeat the whole result. A different one has to change the composed score but
// not the chords, which are read from the material.
TEST(Armar, EqualInputsGiveEqualSongs) {
  OpcionesArmado o;
  o.seed = 99;
  const Armado a = armar(pista(kCancion), o);
  EXPECT_EQ(a, armar(pista(kCancion), o));
  o.seed = 100;
  const Armado b = armar(pista(kCancion), o);
  EXPECT_NE(a.score, b.score);
  EXPECT_EQ(a.acordes, b.acordes);
}

// A note at beat 1e9 of an imported track: its chords are read over two hours at 96 BPM.
TEST(Armar, FarNoteIsHarmonisedWithinTheBound) {
  const Armado a = armar(pista(track("Voz", {note(60, 0, 1), note(64, 1e9f, 1)})), {});
  // The end is 1e9 + 1, but floats of this size are 64 apart, so it rounds back to 1e9, already a
  // multiple of 4.
  EXPECT_EQ(a.duracion, 1e9f);
  EXPECT_EQ(a.acordes.size(), 2880u);  // 7200 s × 96 ÷ 60 ÷ 4
  EXPECT_EQ(a.melodia.notes.size(), 2u);
}

// The cases fix the summary's format: twelve chords are cut to eight, 96.5 BPM rounds to 97 and
// 95.49 to 95, and an empty chord list leaves its separators in place. The section word stays
// plural even for 1.
TEST(Resumen, KeyTempoChordsAndSections) {
  const auto chords = [](std::size_t n) {
    const korin_core::Chord cycle[] = {
        chord(PitchClass::C), chord(PitchClass::A, ChordQuality::Minor), chord(PitchClass::F),
        chord(PitchClass::G, ChordQuality::Dominant7)};
    std::vector<AcordeEnTiempo> out;
    // Repeats the four chords at one per bar, so any length can be asked for and the cut after the
    // eighth is visible.
    for (std::size_t i = 0; i < n; ++i)
      out.push_back({4.f * static_cast<float>(i), cycle[i % 4]});
    return out;
  };
  struct Case {
    Scale key;
    float bpm;
    std::size_t chords;
    std::size_t sections;
    const char* want;
  };
  const Case cases[] = {
      {Scale::major(PitchClass::C), 96.f, 3, 6, "C mayor · 96 BPM · C Am F · 6 secciones"},
      {Scale::natural_minor(PitchClass::Fs), 120.f, 12, 5,
       "F# menor · 120 BPM · C Am F G7 C Am F G7 · 5 secciones"},
      {Scale::major(PitchClass::As), 96.5f, 0, 0, "A# mayor · 97 BPM ·  · 0 secciones"},
      {Scale::major(PitchClass::B), 95.49f, 1, 1, "B mayor · 95 BPM · C · 1 secciones"},
      {Scale::pentatonic_major(PitchClass::D), 60.f, 0, 2, "D mayor · 60 BPM ·  · 2 secciones"},
      // Fewer than three notes: the third is taken at index 2 mod the count.
      {Scale{PitchClass::E, {0, 3}}, 60.f, 0, 2, "E mayor · 60 BPM ·  · 2 secciones"},
      {Scale{PitchClass::E, {3}}, 60.f, 0, 2, "E menor · 60 BPM ·  · 2 secciones"},
      {Scale{PitchClass::E, {}}, 60.f, 0, 2, "E mayor · 60 BPM ·  · 2 secciones"},
  };
  // Only the fields the summary shows are set. The sections are just resized, since their number
  // is what appears.
  for (const Case& c : cases) {
    Armado a;
    a.escala = c.key;
    a.bpm = c.bpm;
    a.acordes = chords(c.chords);
    a.secciones.resize(c.sections);
    EXPECT_EQ(a.resumen(), c.want);
  }
}

}  // namespace

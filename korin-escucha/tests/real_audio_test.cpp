// Audio nobody here wrote the numbers for: a piano progression, a drum pattern and a hummed-like
// melody rendered by FluidSynth with the TimGM6mb SoundFont, and an espeak-ng voice (see
// make_fixtures.sh beside the files). The expectations are what the analysis finds; where that
// differs from what the audio was made from, the comment says how.
#include <gtest/gtest.h>

#include <vector>

#include "korin_escucha/armar.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/continuar.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha/key.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "notes.hpp"
#include "signals.hpp"

namespace {

using namespace korin_escucha;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;

using escucha_test::on;
using escucha_test::Steps;

korin_core::AudioClip fixture(const char* name) {
  return escucha_test::clip(escucha_test::read_f32(name), escucha_test::kFixtureRate);
}

// C, Am, F, G at 120 BPM, a bar each, the triad struck on every beat over the held root.
TEST(RealAudio, PianoProgressionChordsTempoAndKey) {
  const korin_core::AudioClip clip = fixture("progression.f32");
  ASSERT_EQ(clip.samples.size(), 128000u);  // 8 s

  const Deduccion d = deducir(Pieza{Pieza::Audio{clip}});
  EXPECT_FLOAT_EQ(d.bpm, 120.f);
  const std::vector<AcordeEnTiempo> want = {
      {0.f, Chord{PitchClass::C, ChordQuality::Major}},
      {4.f, Chord{PitchClass::A, ChordQuality::Minor}},
      {8.f, Chord{PitchClass::F, ChordQuality::Major}},
      {12.f, Chord{PitchClass::G, ChordQuality::Major}},
  };
  EXPECT_EQ(d.acordes, want);

  std::vector<Chord> chords;
  for (const AcordeEnTiempo& c : d.acordes)
    chords.push_back(c.acorde);
  EXPECT_EQ(inferir_tonalidad(perfil_de_acordes(chords)), korin_core::Scale::major(PitchClass::C));

  // Two-beat windows: each bar's chord twice.
  const auto halves = deducir_acordes_audio(clip, 120.f, 2.f);
  ASSERT_EQ(halves.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(halves[i].acorde, want[i / 2].acorde) << i;
}

// 4 bars at 100 BPM on channel 10: hi-hat on every eighth, snare on 2 and 4, kick on steps
// 0 and 8, then 0, 6 and 10, alternating.
TEST(RealAudio, DrumPatternTempoAndGroove) {
  const korin_core::AudioClip clip = fixture("drums.f32");
  ASSERT_EQ(clip.samples.size(), 153600u);  // 9.6 s

  const Deduccion d = deducir(Pieza{Pieza::Audio{clip}});
  EXPECT_FLOAT_EQ(d.bpm, 100.f);
  // The two-bar period is found. Every hit crosses the quarter-of-the-strongest threshold of all
  // three bands: the one-pole filters leave the kit's transients in each band, so the lanes are
  // alike. No step where the hi-hat sounds alone reaches any of them.
  const LoopRitmo& r = d.ritmo;
  EXPECT_EQ(r.compases, 2u);
  EXPECT_EQ(r.pasos, 16u);
  EXPECT_EQ(r.bpm, d.bpm);
  const Steps hits = {0, 4, 8, 12, 16, 20, 22, 26, 28};
  EXPECT_EQ(on(r.bombo), hits);
  EXPECT_EQ(on(r.caja), hits);
  EXPECT_EQ(on(r.hihat), hits);
  // The kick's own steps are all among them, and so are the snare's.
  for (std::size_t s : {0, 8, 16, 22, 26})
    EXPECT_TRUE(r.bombo[s]) << s;
  for (std::size_t s : {4, 12, 20, 28})
    EXPECT_TRUE(r.caja[s]) << s;
}

// "la la la" at 220 Hz (A3, 57), then "lo lo lo" at 165 Hz (E3, 52).
TEST(RealAudio, VoiceHummedToNotes) {
  const korin_core::AudioClip clip = fixture("voz.f32");
  const auto notes = tararear_a_notas(clip, 120.f);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].pitch.number, 57);
  EXPECT_EQ(notes[1].pitch.number, 52);
  // Each phrase is one note: the voiced "l" joins the syllables.
  EXPECT_FLOAT_EQ(notes[0].start, 0.f);
  EXPECT_NEAR(notes[0].duration, 1.30f, 1e-4f);
  EXPECT_NEAR(notes[1].start, 2.16f, 1e-4f);
  EXPECT_NEAR(notes[1].duration, 1.62f, 1e-4f);
  EXPECT_EQ(notes[0].velocity, 49);
  EXPECT_EQ(notes[1].velocity, 46);
}

// G4 B4 D5 B4 | C5 A4 F#4 A4 | B4 A4 G4 B4 D5 | C5 F#4 G4 at 112 BPM on GM Voice Oohs.
const std::vector<int> kHumPitches = {67, 71, 74, 71, 72, 69, 66, 69,
                                      71, 69, 67, 71, 74, 72, 66, 67};
const std::vector<float> kHumStarts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8.5f, 9, 10, 11, 12, 13, 14};

std::vector<int> pitches(const korin_core::Track& t) {
  std::vector<int> out;
  for (const korin_core::ScoreNote& n : t.notes)
    out.push_back(n.pitch.number);
  return out;
}

// The song from the hum. The tempo is 6000 ÷ 53, the lag nearest 112 BPM's 53.6 hops of 10 ms;
// every note's pitch is the one played; the chords are the diatonic triads that fit each
// 4-beat window best (the root weighs 1.5), so bar 2's C A F# A reads as F#dim where a
// player would write D7.
TEST(RealAudio, HumBuildsASong) {
  const korin_core::AudioClip clip = fixture("tarareo.f32");
  ASSERT_EQ(clip.samples.size(), 137120u);  // 8.57 s

  OpcionesArmado o;
  o.seed = 7;
  const Armado a = armar(Semilla{Semilla::Audio{clip}}, o);
  EXPECT_EQ(a.resumen(), "G mayor · 113 BPM · G F#dim G C · 6 secciones");
  EXPECT_FLOAT_EQ(a.bpm, 6000.f / 53.f);
  EXPECT_EQ(a.escala, korin_core::Scale::major(PitchClass::G));
  EXPECT_EQ(pitches(a.melodia), kHumPitches);
  EXPECT_EQ(a.duracion, 16.f);
  using korin_genesis::SectionKind;
  const std::vector<korin_genesis::Section> pop = {
      {4, SectionKind::Intro}, {8, SectionKind::Verso},      {8, SectionKind::Estribillo},
      {8, SectionKind::Verso}, {8, SectionKind::Estribillo}, {4, SectionKind::Outro}};
  EXPECT_EQ(a.secciones, pop);
  ASSERT_EQ(a.score.tracks.size(), 4u);
  EXPECT_EQ(a.score.sections.size(), 6u);
  EXPECT_EQ(a.score.key, a.escala);
  EXPECT_EQ(a, armar(Semilla{Semilla::Audio{clip}}, o));

  // At the tempo it was played at, the onsets land within a quarter of a beat of the score's,
  // mostly early: a frame is timed at the start of its 128 ms window.
  o.bpm = 112.f;
  o.style = korin_genesis::Style::Rock;
  o.mood = korin_genesis::Mood::Energico;
  const Armado b = armar(Semilla{Semilla::Audio{clip}}, o);
  EXPECT_EQ(b.resumen(), "G mayor · 112 BPM · G F#dim G C · 8 secciones");
  EXPECT_EQ(pitches(b.melodia), kHumPitches);
  ASSERT_EQ(b.melodia.notes.size(), kHumStarts.size());
  for (std::size_t i = 0; i < kHumStarts.size(); ++i)
    EXPECT_NEAR(b.melodia.notes[i].start, kHumStarts[i], 0.25f) << i;
  EXPECT_FALSE(b.ritmo);

  // The hum's own onsets, lifted as drums, replace the composer's.
  o.ritmo_de_audio = true;
  const Armado c = armar(Semilla{Semilla::Audio{clip}}, o);
  ASSERT_TRUE(c.ritmo);
  EXPECT_NE(c.score, b.score);
}

// Four more bars after the hum, from bar 5, on the degrees of its chords.
TEST(RealAudio, HumContinued) {
  const Continuacion c = continuar(Semilla{Semilla::Audio{fixture("tarareo.f32")}}, 4, 1);
  EXPECT_EQ(c.escala, korin_core::Scale::major(PitchClass::G));
  EXPECT_FLOAT_EQ(c.bpm, 6000.f / 53.f);
  EXPECT_EQ(c.desde, 16.f);
  EXPECT_EQ(escucha_test::names(c.acordes), "G F#dim G C");
  EXPECT_FALSE(c.notas.empty());
}

}  // namespace

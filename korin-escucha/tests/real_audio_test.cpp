// Audio nobody here wrote the numbers for: a piano progression and a drum pattern rendered by
// FluidSynth with the TimGM6mb SoundFont, and an espeak-ng voice (see make_fixtures.sh beside
// the files). The expectations are what the analysis finds; where that differs from what the
// audio was made from, the comment says how.
#include <gtest/gtest.h>

#include <vector>

#include "korin_escucha/chords.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha/key.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "signals.hpp"

namespace {

using namespace korin_escucha;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;

using Steps = std::vector<std::size_t>;

Steps on(const std::vector<bool>& lane) {
  Steps out;
  for (std::size_t i = 0; i < lane.size(); ++i)
    if (lane[i]) out.push_back(i);
  return out;
}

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

}  // namespace

// Rendering a chord sheet into a score: strums, arpeggios, swing, inversions, the bass, the
// drums and the bound on what one rendering produces.
#include "korin_acordes/render.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "korin_genesis/rhythm.hpp"
#include "korin_genesis/rng.hpp"

namespace {

using namespace korin_acordes;
using korin_core::Chord;
using korin_core::Pitch;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;
using Q = korin_core::ChordQuality;
using PC = korin_core::PitchClass;

constexpr std::size_t kRedonda = 0, kNegras = 1, kArpegioSube = 5;

Ranura ranura(Chord acorde, float compases, std::optional<std::size_t> patron = {},
              std::int32_t octava = 4, std::uint8_t inversion = 0) {
  return Ranura{acorde, compases, patron, octava, inversion};
}

Progresion una(Ranura r) {
  return Progresion{{r}};
}

Ajustes sin_bajo() {
  Ajustes a;
  a.bajo = false;
  return a;
}

ScoreNote n(std::uint8_t pitch, float start, float duration, std::uint8_t velocity) {
  return ScoreNote{Pitch{pitch}, start, duration, velocity};
}

const Track* pista(const Score& s, std::string_view nombre) {
  for (const Track& t : s.tracks) {
    if (t.name == nombre) return &t;
  }
  return nullptr;
}

std::vector<float> inicios(const Track& t) {
  std::vector<float> out;
  for (const ScoreNote& x : t.notes)
    out.push_back(x.start);
  return out;
}

void expect_notes(const std::vector<ScoreNote>& got, const std::vector<ScoreNote>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].pitch, want[i].pitch);
    EXPECT_NEAR(got[i].start, want[i].start, 1e-5);
    EXPECT_NEAR(got[i].duration, want[i].duration, 1e-5);
    EXPECT_EQ(got[i].velocity, want[i].velocity);
  }
}

const Chord kDo{PC::C, Q::Major};

TEST(Render, EmptyProgression) {
  Ajustes a;
  a.bpm = 87.f;
  const Score s = render::render(Progresion{}, Banco{}, a);
  EXPECT_EQ(s.tempo_bpm, 87.f);
  EXPECT_EQ(s.key, std::nullopt);
  EXPECT_TRUE(s.sections.empty());
  ASSERT_EQ(s.tracks.size(), 1u);
  EXPECT_EQ(s.tracks[0].name, "Acordes");
  EXPECT_TRUE(s.tracks[0].notes.empty());
  EXPECT_EQ(s.tracks[0].volume, 1.f);
  EXPECT_TRUE(s.tracks[0].visible);

  // Drums in 4/4: one bar from the generation library, seeded with `semilla`.
  a.bateria = true;
  a.semilla = 77;
  a.estilo = korin_genesis::Style::Rock;
  const Score d = render::render(Progresion{}, Banco{}, a);
  ASSERT_EQ(d.tracks.size(), 2u);
  korin_genesis::Brief brief;
  brief.style = korin_genesis::Style::Rock;
  korin_genesis::Rng rng = korin_genesis::Rng::make(77);
  EXPECT_EQ(d.tracks[1], korin_genesis::drum_section(brief, 1, 0, 1.f, false, false, false, rng));
}

TEST(Render, DrumsOnlyInFourFourAndForEveryStartedBar) {
  Ajustes a;
  a.bateria = true;
  const Progresion p{{ranura(kDo, 1.f), ranura(kDo, 1.5f)}};
  const Score s = render::render(p, Banco{}, a);
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[0].name, "Acordes");
  EXPECT_EQ(s.tracks[1].name, "Bajo");
  EXPECT_EQ(s.tracks[2].name, "Batería");
  EXPECT_LT(s.tracks[2].notes.back().start, 12.f);  // ceil(2.5) = 3 bars
  EXPECT_GE(s.tracks[2].notes.back().start, 8.f);

  a.beats_por_compas = 3.f;
  EXPECT_EQ(pista(render::render(p, Banco{}, a), "Batería"), nullptr);
  a.beats_por_compas = 4.0001f;
  EXPECT_EQ(pista(render::render(p, Banco{}, a), "Batería"), nullptr);
}

TEST(Render, QuarterNoteStrumsWithSpreadAndVelocities) {
  // "Negras": step 0.5 beat, strums on beats 0..3 lasting 1 beat, tones 0.03 apart.
  const Score s = render::render(una(ranura(kDo, 1.f, kNegras)), Banco{}, sin_bajo());
  std::vector<ScoreNote> want;
  const std::uint8_t v[4] = {104, 88, 96, 88};
  for (int beat = 0; beat < 4; ++beat) {
    for (int i = 0; i < 3; ++i) {
      const float t = static_cast<float>(beat) + 0.03f * static_cast<float>(i);
      want.push_back(n(static_cast<std::uint8_t>(60 + (i == 0   ? 0
                                                       : i == 1 ? 4
                                                                : 7)),
                       t, static_cast<float>(beat) + 1.f - t,
                       static_cast<std::uint8_t>(v[beat] - 3 * i)));
    }
  }
  expect_notes(s.tracks[0].notes, want);
}

TEST(Render, UpStrumStartsWithTheHighestToneLoudest) {
  Banco b;
  b.agregar(
      Patron::desde("arriba", 0.2f, {Paso{Golpe{Golpe::Rasgueo{Direccion::Arriba}}, 2, 4.f}}));
  // One step per bar of 4 beats: spread 0.8 beat, the velocity floor at 1.
  const Score s = render::render(una(ranura(kDo, 1.f, 11)), b, sin_bajo());
  expect_notes(s.tracks[0].notes, {n(67, 0.f, 4.f, 2), n(64, 0.8f, 3.2f, 1), n(60, 1.6f, 2.4f, 1)});
}

TEST(Render, StrumTonesPastTheSlotEndAreLeftOut) {
  Banco b;
  b.agregar(Patron::desde("ancho", 0.45f, {Paso{Golpe{Golpe::Rasgueo{}}, 100, 1.f}}));
  // A half-bar slot: E = 2; tones at 0, 1.8 and 3.6 → the last is dropped.
  const Score s = render::render(una(ranura(kDo, 0.5f, 11)), b, sin_bajo());
  expect_notes(s.tracks[0].notes, {n(60, 0.f, 2.f, 100), n(64, 1.8f, 0.2f, 97)});
}

TEST(Render, WholeNotesOverTwoBarsAndHalfBarSlots) {
  const Score s = render::render(una(ranura(kDo, 2.f, kRedonda)), Banco{}, sin_bajo());
  EXPECT_EQ(inicios(s.tracks[0]), (std::vector<float>{0.f, 0.05f, 0.1f, 4.f, 4.05f, 4.1f}));
  EXPECT_FLOAT_EQ(s.tracks[0].notes[0].duration, 4.f);
  EXPECT_FLOAT_EQ(s.tracks[0].notes[3].duration, 4.f);

  // Half a bar of "Arpegio sube": steps 0..3 only, each cut at the slot's end.
  const Score h = render::render(una(ranura(kDo, 0.5f, kArpegioSube)), Banco{}, sin_bajo());
  // Voz 3 on a triad wraps to the lowest tone.
  expect_notes(h.tracks[0].notes, {n(60, 0.f, 1.5f, 92), n(64, 0.5f, 1.5f, 84), n(67, 1.f, 1.f, 88),
                                   n(60, 1.5f, 0.5f, 82)});
}

TEST(Render, SwingDelaysOddSteps) {
  struct Caso {
    float swing, retraso;
  } casos[] = {{0.3f, 0.15f}, {0.8f, 0.245f}, {-1.f, 0.f}, {NAN, 0.f}};
  for (const Caso& c : casos) {
    Ajustes a = sin_bajo();
    a.swing = c.swing;
    const Score s = render::render(una(ranura(kDo, 1.f, kArpegioSube)), Banco{}, a);
    ASSERT_EQ(s.tracks[0].notes.size(), 8u);
    for (std::size_t l = 0; l < 8; ++l) {
      const float esperado = 0.5f * static_cast<float>(l) + (l % 2 ? c.retraso : 0.f);
      EXPECT_NEAR(s.tracks[0].notes[l].start, esperado, 1e-6) << c.swing << " step " << l;
    }
  }
}

TEST(Render, PatternChoiceFallsBackToTheSongsThenTheFirst) {
  Ajustes a = sin_bajo();
  a.patron = kNegras;
  // No pattern of its own: the song's ("Negras", 4 strums).
  EXPECT_EQ(render::render(una(ranura(kDo, 1.f)), Banco{}, a).tracks[0].notes.size(), 12u);
  // 99 in a bank of 11: "Redonda", one strum.
  EXPECT_EQ(render::render(una(ranura(kDo, 1.f, 99)), Banco{}, a).tracks[0].notes.size(), 3u);
  a.patron = 99;
  EXPECT_EQ(render::render(una(ranura(kDo, 1.f)), Banco{}, a).tracks[0].notes.size(), 3u);
  // A bank with no patterns at all plays nothing, and the bass still sounds.
  a.bajo = true;
  const Score s = render::render(una(ranura(kDo, 1.f)), Banco{{}, 0}, a);
  EXPECT_TRUE(s.tracks[0].notes.empty());
  EXPECT_EQ(s.tracks[1].notes.size(), 2u);
}

TEST(Render, Voicings) {
  struct Caso {
    Ranura r;
    std::vector<std::uint8_t> tonos;
  } casos[] = {
      {ranura(kDo, 1.f, {}, 4, 0), {60, 64, 67}},
      {ranura(kDo, 1.f, {}, 4, 1), {64, 67, 72}},
      {ranura(kDo, 1.f, {}, 4, 2), {67, 72, 76}},
      {ranura(kDo, 1.f, {}, 4, 4), {76, 79, 84}},
      {ranura(kDo, 1.f, {}, 4, 9), {76, 79, 84}},  // as with 4
      // A ninth chord: the raised root lands below the ninth; the final sort orders them.
      {ranura(Chord{PC::D, Q::Dominant9}, 1.f, {}, 4, 2), {69, 72, 74, 76, 78}},
      // Nothing goes above 127: tones there are left out, and inverting stops at G9.
      {ranura(Chord{PC::G, Q::Major}, 1.f, {}, 9, 1), {127}},
      {ranura(Chord{PC::E, Q::Major}, 1.f, {}, 9, 3), {124}},
      {ranura(Chord{PC::C, Q::Major}, 1.f, {}, 9, 2), {120, 124, 127}},
      {ranura(kDo, 1.f, {}, -1, 0), {0, 4, 7}},
      {ranura(kDo, 1.f, {}, -2, 0), {}},
      {ranura(kDo, 1.f, {}, INT32_MAX, 4), {}},
      {ranura(kDo, 1.f, {}, INT32_MIN, 4), {}},
  };
  for (const Caso& c : casos) {
    std::vector<std::uint8_t> got;
    for (Pitch p : render::voces_de(c.r))
      got.push_back(p.number);
    EXPECT_EQ(got, c.tonos) << c.r.nombre() << " octava " << c.r.octava << " inv "
                            << int{c.r.inversion};
  }
}

TEST(Render, BassFollowsTheSlotsOctave) {
  Ajustes a;
  a.octava_bajo = 7;  // carried, never read
  // One bar in 4/4: root for 2 beats, fifth from beat 2.
  Score s = render::render(una(ranura(kDo, 1.f)), Banco{}, a);
  ASSERT_EQ(s.tracks.size(), 2u);
  expect_notes(s.tracks[1].notes, {n(36, 0.f, 2.f, 96), n(43, 2.f, 2.f, 84)});
  // Two bars: the root ends before the fifth begins.
  s = render::render(una(ranura(Chord{PC::A, Q::Minor}, 2.f, {}, 5)), Banco{}, a);
  expect_notes(s.tracks[1].notes, {n(57, 0.f, 2.f, 96), n(64, 4.f, 4.f, 84)});
  // Half a bar: one root note.
  s = render::render(una(ranura(kDo, 0.5f)), Banco{}, a);
  expect_notes(s.tracks[1].notes, {n(36, 0.f, 2.f, 96)});
  // Half a bar of 0.5 beats is a bar of 1 beat: root and fifth.
  a.beats_por_compas = 0.5f;
  s = render::render(una(ranura(kDo, 1.f)), Banco{}, a);
  expect_notes(s.tracks[1].notes, {n(36, 0.f, 0.5f, 96), n(43, 0.5f, 0.5f, 84)});
  a.beats_por_compas = 4.f;
  // No bass octave below: the lowest chord tone; a fifth above 127 stays on the root.
  s = render::render(una(ranura(kDo, 0.5f, {}, 0)), Banco{}, a);
  expect_notes(s.tracks[1].notes, {n(12, 0.f, 2.f, 96)});
  s = render::render(una(ranura(Chord{PC::C, Q::Major}, 1.f, {}, 11)), Banco{}, a);
  expect_notes(s.tracks[1].notes, {n(120, 0.f, 2.f, 96), n(127, 2.f, 2.f, 84)});
  // G in octave 11 has no chord tones, but its bass (G9 = 127) exists; its fifth does not.
  s = render::render(una(ranura(Chord{PC::G, Q::Major}, 1.f, {}, 11)), Banco{}, a);
  EXPECT_TRUE(s.tracks[0].notes.empty());
  expect_notes(s.tracks[1].notes, {n(127, 0.f, 2.f, 96), n(127, 2.f, 2.f, 84)});
}

TEST(Render, SlotsFollowOneAnotherAndPatternsRestartAtEachSlot) {
  const Progresion p{
      {ranura(kDo, 0.75f, kArpegioSube), ranura(Chord{PC::G, Q::Major}, 1.f, kArpegioSube, 3)}};
  const Score s = render::render(p, Banco{}, sin_bajo());
  // 0.75 bar: 6 steps; the next slot starts its pattern over at beat 3.
  ASSERT_EQ(s.tracks[0].notes.size(), 14u);
  EXPECT_EQ(s.tracks[0].notes[6].start, 3.f);
  EXPECT_EQ(s.tracks[0].notes[6].pitch, Pitch{55});
  EXPECT_EQ(s.tracks[0].notes[6].velocity, 92);
  // Slots shorter than 0.05 bar still last 0.05 bar where they start.
  const Progresion corta{{ranura(kDo, 0.f, kRedonda), ranura(kDo, 1.f, kRedonda)}};
  const Score c = render::render(corta, Banco{}, sin_bajo());
  EXPECT_EQ(inicios(c.tracks[0]), (std::vector<float>{0.f, 0.f, 0.05f, 0.05f, 0.1f, 0.1f}));
}

// ---- The bound on one rendering ----

TEST(RenderBound, HugeSongStopsAtTwoHoursOfTheClampedTempo) {
  EXPECT_EQ(render::beats_max(100.f), 12000.f);
  EXPECT_EQ(render::beats_max(1e30f), 120000.f);
  EXPECT_EQ(render::beats_max(0.f), 120.f);
  EXPECT_EQ(render::beats_max(-5.f), 120.f);
  EXPECT_EQ(render::beats_max(NAN), 120000.f);

  Ajustes a;
  a.bpm = 1e30f;
  a.bateria = true;
  const Score s = render::render(una(ranura(kDo, 1e30f)), Banco{}, a);
  EXPECT_EQ(s.tempo_bpm, 1e30f);
  const Track& acordes = s.tracks[0];
  // "Rasgueo pop": 6 strums of 3 tones per bar, 30,000 bars.
  EXPECT_EQ(acordes.notes.size(), 30000u * 18u);
  EXPECT_LT(acordes.notes.back().start, 120000.f);
  EXPECT_GE(acordes.notes.back().start, 119996.f);
  // The fifth would start half of 1e30 bars in: only the root sounds.
  ASSERT_NE(pista(s, "Bajo"), nullptr);
  EXPECT_EQ(pista(s, "Bajo")->notes.size(), 1u);
  ASSERT_NE(pista(s, "Batería"), nullptr);
  EXPECT_LT(pista(s, "Batería")->notes.back().start, 120000.f);
  EXPECT_GE(pista(s, "Batería")->notes.back().start, 119996.f);

  a.bpm = 0.f;
  const Score z = render::render(una(ranura(kDo, 1e30f)), Banco{}, a);
  EXPECT_EQ(z.tracks[0].notes.size(), 30u * 18u);
  EXPECT_LT(pista(z, "Batería")->notes.back().start, 120.f);
}

TEST(RenderBound, SongsWithinTheBoundAreNotCut) {
  Ajustes a;
  a.bpm = 30.f;  // 3,600 beats: 900 bars
  Progresion p;
  for (int i = 0; i < 899; ++i)
    p.agregar(kDo);
  const Score s = render::render(p, Banco{}, a);
  EXPECT_EQ(s.tracks[0].notes.size(), 899u * 18u);
  EXPECT_EQ(s.tracks[1].notes.size(), 899u * 2u);
  p.agregar(kDo);
  p.agregar(kDo);
  const Score t = render::render(p, Banco{}, a);
  EXPECT_EQ(t.tracks[0].notes.size(), 900u * 18u);  // the 901st bar is past the bound
  EXPECT_EQ(t.tracks[1].notes.size(), 900u * 2u);
}

TEST(RenderBound, NonFiniteCountsAndStartsReachTheBound) {
  Ajustes a = sin_bajo();
  // A bar of 3e38 beats over 3e38 bars: the step count is not finite; step 0 alone fits.
  a.beats_por_compas = 3e38f;
  Score s = render::render(una(ranura(kDo, 3e38f, kNegras)), Banco{}, a);
  EXPECT_EQ(s.tracks[0].notes.size(), 3u);
  // A slot that starts at an infinite beat is past the bound, and so is all that follows.
  a.beats_por_compas = 4.f;
  const Progresion p{{ranura(kDo, 3e38f, kRedonda), ranura(kDo, 3e38f, kRedonda),
                      ranura(kDo, -3e38f, kRedonda), ranura(kDo, -3e38f, kRedonda)}};
  s = render::render(p, Banco{}, a);
  for (const ScoreNote& x : s.tracks[0].notes)
    EXPECT_TRUE(std::isfinite(x.start));
}

TEST(RenderBound, InfiniteSpreadStillStartsTheStrumOnTheStep) {
  Banco b;
  b.agregar(Patron::desde("ancho", 3e38f, {Paso{Golpe{Golpe::Rasgueo{}}, 100, 1.f}}));
  b.agregar(
      Patron::desde("ancho", 3e38f, {Paso{Golpe{Golpe::Rasgueo{Direccion::Arriba}}, 100, 1.f}}));
  Ajustes a = sin_bajo();
  a.beats_por_compas = 3e38f;  // the spread in beats is 3e38 × 3e38: infinite
  for (std::size_t patron : {11u, 12u}) {
    const Score s = render::render(una(ranura(kDo, 1.f, patron)), b, a);
    ASSERT_EQ(s.tracks[0].notes.size(), 1u) << patron;
    EXPECT_EQ(s.tracks[0].notes[0].start, 0.f);
    EXPECT_EQ(s.tracks[0].notes[0].velocity, 100);
  }
}

TEST(RenderBound, SlotsThatRunBackwardShareOneBudget) {
  // A negative slot sends the next one back to -4e30 beats, where all its steps collapse onto
  // one instant; repeating the pair must not multiply the work.
  auto par = [](int veces) {
    Progresion p;
    for (int i = 0; i < veces; ++i) {
      p.ranuras.push_back(ranura(kDo, -1e30f, kArpegioSube));
      p.ranuras.push_back(ranura(kDo, 1e30f, kArpegioSube));
    }
    return p;
  };
  Ajustes a = sin_bajo();
  a.bpm = 10.f;  // 1,200 beats
  const std::size_t una_vez = render::render(par(1), Banco{}, a).tracks[0].notes.size();
  EXPECT_LE(una_vez, 2401u);
  EXPECT_EQ(render::render(par(40), Banco{}, a).tracks[0].notes.size(), una_vez);
}

TEST(RenderBound, PatternWithNoStepsAndOversizedPatterns) {
  Banco b;
  b.patrones.push_back(Patron{"vacío", 0.2f, {}});  // only a hand-edited file holds this
  Score s = render::render(una(ranura(kDo, 2.f, 11)), b, Ajustes{});
  EXPECT_TRUE(s.tracks[0].notes.empty());
  EXPECT_EQ(s.tracks[1].notes.size(), 2u);

  // 1,000 steps in one-beat bars would be 1,000 positions a beat: the render stops at 64 a
  // beat of the bound (1,200 beats at 10 BPM).
  Patron largo{"largo", 0.f, std::vector<Paso>(1000, Paso{Golpe{Golpe::Fundamental{}}, 90, 1.f})};
  b.patrones.push_back(largo);
  Ajustes a = sin_bajo();
  a.bpm = 10.f;
  a.beats_por_compas = 1.f;
  s = render::render(una(ranura(kDo, 1e30f, 12)), b, a);
  EXPECT_EQ(s.tracks[0].notes.size(), 64u * 1200u);
  EXPECT_LT(s.tracks[0].notes.back().start, 76.8f + 1e-3f);
}

TEST(RenderBound, OctavesFarOutOfRangeGiveNoNotes) {
  // Neither the chord nor its bass two octaves down exists (C12 = 156, C10 = 132).
  for (std::int32_t o :
       {INT32_MIN, INT32_MIN + 1, INT32_MIN + 2, -3, 12, INT32_MAX - 1, INT32_MAX}) {
    const Score s = render::render(una(ranura(kDo, 1.f, {}, o, 4)), Banco{}, Ajustes{});
    EXPECT_TRUE(s.tracks[0].notes.empty()) << o;
    EXPECT_EQ(s.tracks.size(), 1u) << o;
  }
}

TEST(Render, IsDeterministic) {
  Ajustes a;
  a.bateria = true;
  a.swing = 0.2f;
  const Progresion p = Progresion::cadencia(Paleta{PC::E, TipoTonalidad::Menor, true}, 8);
  EXPECT_EQ(render::render(p, Banco{}, a), render::render(p, Banco{}, a));
}

}  // namespace

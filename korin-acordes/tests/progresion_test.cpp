// Slots, their editing operations and the cadence templates.
#include "korin_acordes/progresion.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korin_acordes;
using korin_core::Chord;
using Q = korin_core::ChordQuality;
using P = korin_core::PitchClass;

// Exercises a progression as an ordered list of slots: filling it from cadence templates, editing
// it, transposing it and measuring it in bars. One helper builds a progression from roots and
// another reads the roots back, so that reordering tests compare short lists; tests that care
// about the other fields compare whole slots. Index errors are expected to leave the progression
// unchanged, except that insertion past the end appends.
const Paleta kDoMayor{P::C, TipoTonalidad::Mayor, false};

// The roots of the slots, for compact comparisons.
std::vector<P> raices(const Progresion& p) {
  std::vector<P> out;
  for (const Ranura& r : p.ranuras)
    out.push_back(r.acorde.root);
  return out;
}

// Every chord is major and the other fields keep the values agregar gives, so only the roots tell
// the slots apart.
Progresion de_raices(std::vector<P> rs) {
  Progresion p;
  for (P r : rs)
    p.agregar(Chord{r, Q::Major});
  return p;
}

TEST(Progresion, CadenceTemplatesTakeTheirChordsFromThePalette) {
  const Progresion p = Progresion::cadencia(kDoMayor, 0);
  const std::vector<Ranura> esperado = {
      Ranura{.acorde = {P::C, Q::Major}}, Ranura{.acorde = {P::G, Q::Major}},
      Ranura{.acorde = {P::A, Q::Minor}}, Ranura{.acorde = {P::F, Q::Major}}};
  EXPECT_EQ(p.ranuras, esperado);
  for (const Ranura& r : p.ranuras) {
    EXPECT_EQ(r.compases, 1.f);
    EXPECT_EQ(r.octava, 4);
    EXPECT_EQ(r.inversion, 0);
    // No pattern of its own: the slot is rendered with the song's pattern.
    EXPECT_EQ(r.patron, std::nullopt);
  }
  // The rows end at 9, and an index beyond them falls back to row 0.
  EXPECT_EQ(Progresion::cadencia(kDoMayor, 10), p);
  EXPECT_EQ(Progresion::cadencia(kDoMayor, SIZE_MAX), p);

  // The blues: I I I I IV IV I I V IV I V.
  EXPECT_EQ(
      raices(Progresion::cadencia(kDoMayor, 9)),
      (std::vector<P>{P::C, P::C, P::C, P::C, P::F, P::F, P::C, P::C, P::G, P::F, P::C, P::G}));
  // Row 6 in a major palette yields I vi iii vii°.
  const Progresion r6 = Progresion::cadencia(kDoMayor, 6);
  // The row is named for a minor key, but only its degrees count; the palette supplies the chord
  // quality, so the seventh degree of C major is B diminished.
  EXPECT_EQ(r6.ranuras[3].acorde, (Chord{P::B, Q::Diminished}));
  EXPECT_EQ(r6.ranuras[2].acorde, (Chord{P::E, Q::Minor}));
}

TEST(Progresion, CadenceNamesUseAnEnDash) {
  EXPECT_EQ(kCadencias[0].nombre, "I\u2013V\u2013vi\u2013IV");
  EXPECT_EQ(kCadencias[6].nombre, "i\u2013VI\u2013III\u2013VII");
  EXPECT_EQ(kCadencias[8].nombre,
            "Canon (I\u2013V\u2013vi\u2013iii\u2013IV\u2013I\u2013IV\u2013V)");
  EXPECT_EQ(kCadencias[9].nombre, "Blues de 12");
  EXPECT_EQ(kCadencias[4].grados.size(), 3u);
  EXPECT_EQ(kCadencias[9].grados.size(), 12u);
}

TEST(Progresion, AppendInsertRemove) {
  Progresion p;
  EXPECT_EQ(p.agregar(Chord{P::C, Q::Major}), 0u);
  p = de_raices({P::C, P::D, P::E, P::F, P::G});
  // The result is the new slot's index, equal to the count before the call.
  EXPECT_EQ(p.agregar(Chord{P::A, Q::Minor}), 5u);

  p = de_raices({P::C, P::D});
  p.insertar(1, Ranura{.acorde = {P::E, Q::Major}});
  p.insertar(99, Ranura{.acorde = {P::F, Q::Major}});
  EXPECT_EQ(raices(p), (std::vector<P>{P::C, P::E, P::D, P::F}));

  const Progresion antes = p;
  EXPECT_EQ(p.quitar(4), std::nullopt);
  EXPECT_EQ(p, antes);
  // Removal hands back the slot itself, and the later ones move down by one.
  EXPECT_EQ(p.quitar(1)->acorde.root, P::E);
  EXPECT_EQ(raices(p), (std::vector<P>{P::C, P::D, P::F}));
}

TEST(Progresion, MoveDuplicateRepeat) {
  // The target is the slot's index after the move: 0 to 2 gives D E C F, not D C E F. Moving a
  // slot onto itself reports false, like an index out of range.
  struct Caso {
    std::size_t from, to;
    bool ok;
    std::vector<P> despues;
  } casos[] = {
      {0, 2, true, {P::D, P::E, P::C, P::F}},  {3, 0, true, {P::F, P::C, P::D, P::E}},
      {2, 2, false, {P::C, P::D, P::E, P::F}}, {0, 4, false, {P::C, P::D, P::E, P::F}},
      {4, 0, false, {P::C, P::D, P::E, P::F}},
  };
  for (const Caso& c : casos) {
    Progresion p = de_raices({P::C, P::D, P::E, P::F});
    EXPECT_EQ(p.mover(c.from, c.to), c.ok) << c.from << "->" << c.to;
    EXPECT_EQ(raices(p), c.despues) << c.from << "->" << c.to;
  }

  Progresion p = de_raices({P::C, P::D});
  p.ranuras[1].compases = 2.5f;
  // The copy goes right after its original with every field, here the 2.5 bars, and its index is
  // returned.
  EXPECT_EQ(p.duplicar(1), 2u);
  EXPECT_EQ(p.ranuras[2], p.ranuras[1]);
  EXPECT_EQ(p.duplicar(3), std::nullopt);
  EXPECT_EQ(p.ranuras.size(), 3u);

  p = de_raices({P::C, P::D});
  // The argument is the total number of passes, not of extra copies: 0 and 1 leave two slots, 3
  // gives six.
  p.repetir(0);
  p.repetir(1);
  EXPECT_EQ(raices(p), (std::vector<P>{P::C, P::D}));
  p.repetir(3);
  EXPECT_EQ(raices(p), (std::vector<P>{P::C, P::D, P::C, P::D, P::C, P::D}));
  Progresion vacia;
  vacia.repetir(SIZE_MAX);  // nothing to copy, however many times
  EXPECT_TRUE(vacia.ranuras.empty());
}

TEST(Progresion, TransposeMovesRootsOnly) {
  Progresion p;
  p.ranuras = {Ranura{{P::C, Q::Minor7}, 2.f, 3, 5, 1}, Ranura{{P::B, Q::Major}, 1.f, {}, 4, 0}};
  Progresion q = p;
  // Roots wrap within the twelve pitch classes while the octave stays 5, so C down one semitone
  // becomes the B above it.
  q.transponer(-1);
  EXPECT_EQ(q.ranuras[0], (Ranura{{P::B, Q::Minor7}, 2.f, 3, 5, 1}));
  EXPECT_EQ(q.ranuras[1].acorde.root, P::As);
  q = p;
  q.transponer(13);
  EXPECT_EQ(q.ranuras[0].acorde.root, P::Cs);
  q = p;
  q.transponer(1);
  EXPECT_EQ(q.ranuras[1], (Ranura{{P::C, Q::Major}, 1.f, {}, 4, 0}));  // octave unchanged
  q = p;
  q.transponer(INT64_MIN);
  // The remainder is -8, and adding 12 gives 4: C moves up four semitones, to E.
  EXPECT_EQ(q.ranuras[0].acorde.root, korin_core::pitch_class_of(INT64_MIN % 12 + 12));
}

TEST(Progresion, StartsAndLength) {
  Progresion p;
  EXPECT_TRUE(p.inicios().empty());
  EXPECT_EQ(p.compases(), 0.f);
  p.ranuras = {Ranura{.compases = 1.f}, Ranura{.compases = 0.5f}, Ranura{.compases = 2.f}};
  // Each start is the sum of the lengths before it: 0, 1, then 1 + 0.5. The last slot's 2 bars
  // count only towards the total of 3.5.
  EXPECT_EQ(p.inicios(), (std::vector<float>{0.f, 1.f, 1.5f}));
  EXPECT_EQ(p.compases(), 3.5f);
  EXPECT_EQ(p.ranuras[0].nombre(), "C");
  EXPECT_EQ((Ranura{.acorde = {P::Cs, Q::Minor7}}).nombre(), "C#m7");
}

}  // namespace

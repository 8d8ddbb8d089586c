// The key palette and the circle of fifths.
#include "korin_acordes/paleta.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_acordes/quintas.hpp"

namespace {

using namespace korin_acordes;
using korin_core::Chord;
using Q = korin_core::ChordQuality;
using P = korin_core::PitchClass;

// Checks the chords and Roman numerals a key offers, and the moves between keys on the circle of
// fifths, against tables written out by hand. A palette is a tonic, a kind of scale and a sevenths
// flag; the circle functions take one and return related palettes or chords borrowed from outside
// the key. Notes are counted in semitones from C and wrap at 12, and degrees count from 0 and wrap
// at 7, so many cases sit right at those edges.
Paleta paleta(P tonica, TipoTonalidad tipo, bool septimas = false) {
  return Paleta{tonica, tipo, septimas};
}

TEST(Paleta, DegreeChordsAndNumeralsOfBothScalesWithAndWithoutSevenths) {
  struct Fila {
    Q mayor, mayor7, menor, menor7;
    const char *romano_mayor, *romano_menor;
  };
  // One row per degree. With sevenths on, a major triad becomes Major7, except on V of the major
  // scale and VII of the minor, which become Dominant7. The diminished degree stays a plain triad
  // either way.
  const Fila tabla[7] = {
      {Q::Major, Q::Major7, Q::Minor, Q::Minor7, "I", "i"},
      {Q::Minor, Q::Minor7, Q::Diminished, Q::Diminished, "ii", "ii\u00B0"},
      {Q::Minor, Q::Minor7, Q::Major, Q::Major7, "iii", "III"},
      {Q::Major, Q::Major7, Q::Minor, Q::Minor7, "IV", "iv"},
      {Q::Major, Q::Dominant7, Q::Minor, Q::Minor7, "V", "v"},
      {Q::Minor, Q::Minor7, Q::Major, Q::Major7, "vi", "VI"},
      {Q::Diminished, Q::Diminished, Q::Major, Q::Dominant7, "vii\u00B0", "VII"},
  };
  // Semitones from the tonic to each degree, for the major and the natural minor scale.
  const int mayor[7] = {0, 2, 4, 5, 7, 9, 11};
  const int menor[7] = {0, 2, 3, 5, 7, 8, 10};
  // D major / B minor, so that roots wrap past B.
  const auto grados_mayor = paleta(P::D, TipoTonalidad::Mayor).grados();
  const auto grados_menor = paleta(P::B, TipoTonalidad::Menor).grados();
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // D is 2, so its seventh degree is 2 + 11 = 13, which wraps to 1, C sharp. B is 11, so its
    // third degree is 11 + 3 = 14, which wraps to 2, D.
    const Chord m{korin_core::pitch_class_of(2 + mayor[i]), tabla[i].mayor};
    const Chord n{korin_core::pitch_class_of(11 + menor[i]), tabla[i].menor};
    EXPECT_EQ(paleta(P::D, TipoTonalidad::Mayor).grado(i), m);
    EXPECT_EQ(paleta(P::D, TipoTonalidad::Mayor, true).grado(i), (Chord{m.root, tabla[i].mayor7}));
    EXPECT_EQ(paleta(P::B, TipoTonalidad::Menor).grado(i), n);
    EXPECT_EQ(paleta(P::B, TipoTonalidad::Menor, true).grado(i), (Chord{n.root, tabla[i].menor7}));
    // grados() must pair each numeral with the same chord that grado() gives for that index.
    EXPECT_EQ(grados_mayor[i], (std::pair<std::string, Chord>{tabla[i].romano_mayor, m}));
    EXPECT_EQ(grados_menor[i], (std::pair<std::string, Chord>{tabla[i].romano_menor, n}));
  }
  // An index past the last degree wraps round: 7 is the tonic again.
  EXPECT_EQ(paleta(P::C, TipoTonalidad::Mayor).grado(7),
            paleta(P::C, TipoTonalidad::Mayor).grado(0));
}

// The numeral's case follows the quality passed in, not the scale: minor and diminished kinds are
// lower case, while major, dominant, augmented and suspended are upper case. The degree wraps at
// 7, so 8 gives "ii". Sevenths and ninths add no figure.
TEST(Paleta, RomanNumeralStyledForTheQuality) {
  EXPECT_EQ(paleta::romano(4, Q::Dominant7), "V");
  EXPECT_EQ(paleta::romano(6, Q::Diminished), "vii\u00B0");
  EXPECT_EQ(paleta::romano(6, Q::Diminished7), "vii\u00B0");
  EXPECT_EQ(paleta::romano(6, Q::HalfDiminished), "vii\u00F8");
  EXPECT_EQ(paleta::romano(3, Q::Augmented), "IV+");
  EXPECT_EQ(paleta::romano(8, Q::Minor), "ii");
  EXPECT_EQ(paleta::romano(5, Q::MinorSixth), "vi");
  EXPECT_EQ(paleta::romano(0, Q::Minor9), "i");
  EXPECT_EQ(paleta::romano(2, Q::Sus4), "III");
}

TEST(Paleta, DegreeOfAChordAndDiatonicTones) {
  const Paleta c = paleta(P::C, TipoTonalidad::Mayor);
  const Paleta c7 = paleta(P::C, TipoTonalidad::Mayor, true);
  EXPECT_EQ(c.grado_de(Chord{P::G, Q::Major}), 4u);
  // grado_de wants the very chord the palette offers, quality included. G7 is therefore no degree
  // while sevenths are off, though its root is the fifth.
  EXPECT_EQ(c.grado_de(Chord{P::G, Q::Dominant7}), std::nullopt);
  EXPECT_EQ(c7.grado_de(Chord{P::G, Q::Dominant7}), 4u);
  EXPECT_EQ(c.grado_de(Chord{P::Cs, Q::Major}), std::nullopt);

  // es_diatonico looks at the notes instead. G7 is G, B, D and F, all in C major, so it passes
  // without the sevenths flag; F minor fails through its A flat.
  EXPECT_TRUE(c.es_diatonico(Chord{P::G, Q::Dominant7}));
  EXPECT_FALSE(c.es_diatonico(Chord{P::F, Q::Minor}));
  EXPECT_TRUE(c.es_diatonico(Chord{P::D, Q::Minor9}));  // the ninth (E) wraps into the scale
  EXPECT_TRUE(paleta(P::A, TipoTonalidad::Menor).es_diatonico(Chord{P::B, Q::Diminished}));
}

TEST(Paleta, NameAndFreePalette) {
  EXPECT_EQ(paleta(P::As, TipoTonalidad::Menor).nombre(), "A# menor");
  EXPECT_EQ(paleta(P::C, TipoTonalidad::Mayor).nombre(), "C mayor");

  const std::vector<Chord> m = Paleta::matriz();
  // 12 roots times 17 qualities. The root runs fastest, so a chord's index is 12 times the
  // position of its quality plus its root: 24 is the first Dominant7, and 16 * 12 + 11 = 203 is
  // the last entry.
  ASSERT_EQ(m.size(), 204u);
  EXPECT_EQ(m[0], (Chord{P::C, Q::Major}));
  EXPECT_EQ(m[1], (Chord{P::Cs, Q::Major}));
  EXPECT_EQ(m[11], (Chord{P::B, Q::Major}));
  EXPECT_EQ(m[12], (Chord{P::C, Q::Minor}));
  EXPECT_EQ(m[24], (Chord{P::C, Q::Dominant7}));
  EXPECT_EQ(m[203], (Chord{P::B, Q::Augmented}));
}

TEST(Quintas, PositionsMovesAndDistances) {
  EXPECT_EQ(quintas::posicion(P::C), 0);
  EXPECT_EQ(quintas::posicion(P::Fs), 6);
  EXPECT_EQ(quintas::posicion(P::F), 11);
  // A fifth is 7 semitones, so q steps from C land on 7q modulo 12: for q = 11, 77 leaves 5, which
  // is F.
  const P orden[12] = {P::C, P::G, P::D, P::A, P::E, P::B, P::Fs, P::Cs, P::Gs, P::Ds, P::As, P::F};
  for (int q = 0; q < 12; ++q)
    EXPECT_EQ(quintas::mover(P::C, q), orden[q]) << q;

  EXPECT_EQ(quintas::mover(P::C, -1), P::F);
  EXPECT_EQ(quintas::mover(P::F, 1), P::C);
  EXPECT_EQ(quintas::mover(P::C, 13), P::G);
  // The extreme counts must be reduced modulo 12 before being multiplied or added to, or the
  // arithmetic would overflow. INT64_MIN leaves -8, the same place as 4 steps forward, and
  // INT64_MAX leaves 7.
  EXPECT_EQ(quintas::mover(P::C, INT64_MIN), quintas::mover(P::C, INT64_MIN % 12));
  EXPECT_EQ(quintas::mover(P::C, INT64_MAX), quintas::mover(P::C, INT64_MAX % 12));

  EXPECT_EQ(quintas::distancia(P::C, P::Fs), 6);
  // The distance goes the shorter way round. C is at 0 and F at 11, so it is 12 - 11 = 1 and not
  // 11; the largest possible is 6.
  EXPECT_EQ(quintas::distancia(P::C, P::F), 1);
  EXPECT_EQ(quintas::distancia(P::F, P::C), 1);
  EXPECT_EQ(quintas::distancia(P::A, P::A), 0);
}

TEST(Quintas, RelativeKeysAndDestinations) {
  EXPECT_EQ(quintas::relativa(paleta(P::C, TipoTonalidad::Mayor)),
            paleta(P::A, TipoTonalidad::Menor));
  EXPECT_EQ(quintas::relativa(paleta(P::A, TipoTonalidad::Menor)),
            paleta(P::C, TipoTonalidad::Mayor));
  // From minor, the relative major lies three semitones up: D sharp is 3, and 3 + 3 = 6 is F
  // sharp. The sevenths flag is carried over.
  EXPECT_EQ(quintas::relativa(paleta(P::Ds, TipoTonalidad::Menor, true)),
            paleta(P::Fs, TipoTonalidad::Mayor, true));

  const auto d = quintas::destinos(paleta(P::C, TipoTonalidad::Mayor));
  EXPECT_EQ(d[0].first, paleta(P::G, TipoTonalidad::Mayor));
  EXPECT_EQ(d[1].first, paleta(P::F, TipoTonalidad::Mayor));
  EXPECT_EQ(d[2].first, paleta(P::A, TipoTonalidad::Menor));
  EXPECT_EQ(d[0].second, "un paso a la derecha: sube el brillo");
  EXPECT_EQ(d[1].second, "un paso a la izquierda: se ablanda");
  EXPECT_EQ(d[2].second, "la relativa: mismas notas, otro humor");

  // The two neighbours keep the kind of the key, so they stay minor here, and only the relative
  // changes it. The order is right, left, relative, as in the major case.
  const auto m = quintas::destinos(paleta(P::C, TipoTonalidad::Menor, true));
  EXPECT_EQ(m[0].first, paleta(P::G, TipoTonalidad::Menor, true));
  EXPECT_EQ(m[1].first, paleta(P::F, TipoTonalidad::Menor, true));
  EXPECT_EQ(m[2].first, paleta(P::Ds, TipoTonalidad::Mayor, true));
}

TEST(Quintas, BorrowedChordsOfEachKind) {
  const auto mayor = quintas::prestados(paleta(P::C, TipoTonalidad::Mayor));
  const Chord esperado_mayor[5] = {{P::D, Q::Dominant7},
                                   {P::F, Q::Minor},
                                   {P::As, Q::Major},
                                   {P::Gs, Q::Major},
                                   {P::G, Q::Dominant7}};
  // Built with sevenths on, so that the comparison at the end, with the flag off, can show that
  // the flag has no effect.
  const auto menor = quintas::prestados(paleta(P::A, TipoTonalidad::Menor, true));
  const Chord esperado_menor[5] = {{P::B, Q::Dominant7},
                                   {P::E, Q::Dominant7},
                                   {P::D, Q::Major},
                                   {P::As, Q::Major},
                                   {P::A, Q::Major}};
  // The order of the five suggestions is fixed as well, since the names and explanations below are
  // looked up by index.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mayor[i].acorde, esperado_mayor[i]) << i;
    EXPECT_EQ(menor[i].acorde, esperado_menor[i]) << i;
  }
  EXPECT_EQ(mayor[0].nombre, "dominante secundario (V/V)");
  EXPECT_EQ(menor[0].nombre, mayor[0].nombre);
  EXPECT_EQ(mayor[1].nombre, "cuarto menor (préstamo modal)");
  EXPECT_EQ(mayor[4].explicacion,
            "la vuelta a casa con ganas; es el V de siempre, pidiendo resolver");
  EXPECT_EQ(menor[1].explicacion,
            "en menor, el quinto natural no cierra; éste sí \u2014 es el final de verdad");
  EXPECT_EQ(menor[4].nombre, "tónica mayor (tercera de Picardía)");
  // Sevenths do not change the suggestions.
  const auto sin = quintas::prestados(paleta(P::A, TipoTonalidad::Menor));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(sin[i].acorde, menor[i].acorde);
}

}  // namespace

/*
 * Checks key finding in three stages: the correlation of two twelve-bin chromas, the key inferred
 * from one chroma, and the chroma built from a chord list. Bin 0 is C throughout, so an index is a
 * pitch class. The last test chains the stages, feeding the profile of a progression to
 * inferir_tonalidad.
 */
#include "korin_escucha/key.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "notes.hpp"

namespace {

using namespace korin_escucha;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_core::Scale;

using escucha_test::classes;

TEST(Correlacion, PearsonOfTwelveBins) {
  const Chroma a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Chroma neg{};
  // Scaling and shifting drop out of a Pearson correlation, so the negative slope alone decides
  // the result: -1.
  for (std::size_t i = 0; i < 12; ++i)
    neg[i] = -2.f * a[i] + 7.f;
  // A constant chroma has no variance, which would make the quotient 0/0. Both argument orders
  // must give exactly 0 instead.
  Chroma flat{};
  flat.fill(3.f);
  EXPECT_FLOAT_EQ(correlacion(a, a), 1.f);
  EXPECT_FLOAT_EQ(correlacion(a, neg), -1.f);
  EXPECT_EQ(correlacion(flat, a), 0.f);
  EXPECT_EQ(correlacion(a, flat), 0.f);
}

TEST(Tonalidad, ProfilesNameTheirKey) {
  struct Case {
    const char* what;
    Chroma profile;
    Scale key;
  };
  const Chroma flat = classes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // The major probe-tone ratings rotated to D, and the minor ones to F sharp.
  const Chroma d_major = {2.88f, 2.29f, 6.35f, 2.23f, 3.48f, 2.33f,
                          4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f};
  const Chroma fs_minor = {2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f,
                           6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f};
  // Silence and the flat chroma favour no key, and C major is the answer expected for such a tie.
  const Case cases[] = {
      {"silence", Chroma{}, Scale::major(PitchClass::C)},
      {"flat: every correlation is 0", flat, Scale::major(PitchClass::C)},
      {"C E G", classes({0, 4, 7}), Scale::major(PitchClass::C)},
      {"A C E", classes({9, 0, 4}), Scale::natural_minor(PitchClass::A)},
      {"D major ratings", d_major, Scale::major(PitchClass::D)},
      {"F# minor ratings", fs_minor, Scale::natural_minor(PitchClass::Fs)},
      {"G major scale", classes({7, 9, 11, 0, 2, 4, 6}), Scale::major(PitchClass::G)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inferir_tonalidad(c.profile), c.key) << c.what;
}

TEST(PerfilDeAcordes, RootsWeighThree) {
  const std::vector<Chord> c_major = {{PitchClass::C, ChordQuality::Major}};
  // The root C has 3 in bin 0; E and G have 1 each in bins 4 and 7.
  EXPECT_EQ(perfil_de_acordes(c_major), (Chroma{3, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(perfil_de_acordes({}), Chroma{});
  // E7 brings a G sharp from outside the natural minor scale, yet the key must still read as A
  // natural minor.
  const std::vector<Chord> progression = {{PitchClass::A, ChordQuality::Minor},
                                          {PitchClass::D, ChordQuality::Minor},
                                          {PitchClass::E, ChordQuality::Dominant7},
                                          {PitchClass::A, ChordQuality::Minor}};
  EXPECT_EQ(inferir_tonalidad(perfil_de_acordes(progression)), Scale::natural_minor(PitchClass::A));
}

}  // namespace

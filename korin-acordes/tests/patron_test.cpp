// Strumming patterns and the pattern bank.
#include "korin_acordes/patron.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_acordes/banco.hpp"

namespace {

using namespace korin_acordes;
using G = Golpe;

// Exercises strumming patterns on their own, then the bank that keeps the factory patterns at
// indexes 0 to 10 and the user's from 11 on. Small helpers build steps and strokes, so that
// expected values can be compared whole. Each test builds its own patterns or bank, so only
// constants are shared and the order of the tests does not matter. The bank tests follow one rule
// through naming, editing, changing and removing: a factory pattern stays as it is, and edits land
// on a user copy.
Paso paso(G g, std::uint8_t v = 96, float largo = 1.f) {
  return {g, v, largo};
}
const G kAbajo{G::Rasgueo{Direccion::Abajo}};
const G kArriba{G::Rasgueo{Direccion::Arriba}};
const G kSilencio{G::Silencio{}};
const G kFund{G::Fundamental{}};
G voz(std::uint8_t k) {
  return G{G::Voz{k}};
}

TEST(Patron, EmptyAndGivenPatterns) {
  const Patron cero = Patron::vacio("Mi ritmo", 0);
  // Zero steps are raised to one, so a new pattern has a silent step to edit.
  EXPECT_EQ(cero, (Patron{"Mi ritmo", 0.18f, {Paso{}}}));
  EXPECT_EQ(cero.pasos[0], paso(kSilencio, 96, 1.f));
  // The limit of 64 steps belongs to redimensionar; creation keeps all 100.
  EXPECT_EQ(Patron::vacio("x", 100).pasos.size(), 100u);

  // An empty list becomes one default step, while the strum width is taken as given, even when
  // negative.
  EXPECT_EQ(Patron::desde("y", 0.5f, {}), (Patron{"y", 0.5f, {Paso{}}}));
  EXPECT_EQ(Patron::desde("y", -3.f, {paso(kAbajo)}).ancho_rasgueo, -3.f);
}

TEST(Patron, ResizeVelocityRotate) {
  Patron p = Patron::desde("p", 0.f, {paso(kAbajo), paso(kArriba)});
  // The count is clamped to 1..64 and cuts from the end, so 0 keeps the first step.
  p.redimensionar(0);
  EXPECT_EQ(p.pasos, (std::vector<Paso>{paso(kAbajo)}));
  // 200 becomes 64: the existing step stays in front and silent default steps fill the rest.
  p.redimensionar(200);
  EXPECT_EQ(p.pasos.size(), 64u);
  EXPECT_EQ(p.pasos[0], paso(kAbajo));
  EXPECT_EQ(p.pasos[63], Paso{});
  p.redimensionar(3);
  EXPECT_EQ(p.pasos.size(), 3u);

  // Velocities are clamped to 1..127, so an edit can never make a stroke 0.
  p.set_velocidad(0, 0);
  EXPECT_EQ(p.pasos[0].velocidad, 1);
  p.set_velocidad(1, 200);
  EXPECT_EQ(p.pasos[1].velocidad, 127);
  p.set_velocidad(2, 50);
  EXPECT_EQ(p.pasos[2].velocidad, 50);
  // Index 3 is one past the last of three steps, so the call must change nothing.
  const Patron antes = p;
  p.set_velocidad(3, 50);
  EXPECT_EQ(p, antes);

  const std::vector<Paso> abcd = {paso(kAbajo), paso(kArriba), paso(voz(0)), paso(kFund)};
  // A positive k moves steps later and wraps: with four steps, 1 brings the last to the front, -1
  // sends the first to the back, and 5 acts as 1. INT64_MIN has no positive counterpart in 64
  // bits, so the rotation cannot rely on negating k.
  struct Caso {
    std::int64_t k;
    std::vector<Paso> esperado;
  } casos[] = {
      {1, {abcd[3], abcd[0], abcd[1], abcd[2]}},         {-1, {abcd[1], abcd[2], abcd[3], abcd[0]}},
      {5, {abcd[3], abcd[0], abcd[1], abcd[2]}},         {4, abcd},
      {INT64_MIN, {abcd[0], abcd[1], abcd[2], abcd[3]}},  // INT64_MIN ≡ 0 (mod 4)
  };
  for (const Caso& c : casos) {
    Patron r = Patron::desde("r", 0.f, abcd);
    r.rotar(c.k);
    EXPECT_EQ(r.pasos, c.esperado) << c.k;
  }
  // Built directly because desde would add a step; a rotation reduced modulo the step count must
  // not divide by zero here.
  Patron vacio{"v", 0.f, {}};
  vacio.rotar(3);
  EXPECT_TRUE(vacio.pasos.empty());
}

TEST(Patron, Symbols) {
  EXPECT_EQ(kSilencio.simbolo(), "\u00B7");
  EXPECT_EQ(kAbajo.simbolo(), "\u2193");
  EXPECT_EQ(kArriba.simbolo(), "\u2191");
  EXPECT_EQ(voz(0).simbolo(), "1");
  EXPECT_EQ(voz(3).simbolo(), "4");
  // Voices count from 0 but are shown from 1; the sum needs more than 8 bits, or 255 would wrap to
  // "0".
  EXPECT_EQ(voz(255).simbolo(), "256");
  EXPECT_EQ(kFund.simbolo(), "\u25CF");
}

TEST(Banco, FactoryPatterns) {
  const std::vector<Patron> f = banco::de_fabrica();
  // The symbols hold one character per step, and ataques counts those that are not "·": "↓·↓↑·↑↓↑"
  // has 8 steps and 6 attacks.
  struct Fila {
    const char* nombre;
    float ancho;
    std::size_t pasos, ataques;
    const char* simbolos;
  } const tabla[] = {
      {"Redonda", 0.1f, 8, 1, "↓·······"},      {"Negras", 0.06f, 8, 4, "↓·↓·↓·↓·"},
      {"Rasgueo pop", 0.18f, 8, 6, "↓·↓↑·↑↓↑"}, {"Rasgueo folk", 0.2f, 16, 6, "↓···↓·↑···↑·↓·↑·"},
      {"Pum-chas", 0.08f, 8, 4, "●·↓·●·↓·"},    {"Arpegio sube", 0.f, 8, 8, "12341234"},
      {"Arpegio baja", 0.f, 8, 8, "43214321"},  {"Arpegio alterno", 0.f, 8, 8, "●323●423"},
      {"Contratiempo", 0.1f, 8, 4, "·↑·↑·↑·↑"}, {"Bossa", 0.06f, 16, 5, "↓··↓··↓···↓·↓···"},
      {"Vals", 0.1f, 6, 3, "●·↓·↓·"},
  };
  // Stops the test here on a mismatch, since the loop would otherwise read past the table's rows.
  ASSERT_EQ(f.size(), 11u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(f[i].nombre);
    EXPECT_EQ(f[i].nombre, tabla[i].nombre);
    EXPECT_EQ(f[i].ancho_rasgueo, tabla[i].ancho);
    EXPECT_EQ(f[i].pasos.size(), tabla[i].pasos);
    EXPECT_EQ(f[i].ataques(), tabla[i].ataques);
    std::string s;
    for (const Paso& p : f[i].pasos)
      s += p.golpe.simbolo();
    EXPECT_EQ(s, tabla[i].simbolos);
    for (const Paso& p : f[i].pasos) {
      if (p.golpe.silencio()) {
        EXPECT_EQ(p, Paso{});  // silent steps are all 96/1
      }
    }
  }
  // A few velocities and lengths, one of each kind of step.
  EXPECT_EQ(f[0].pasos[0], paso(kAbajo, 88, 8.f));
  EXPECT_EQ(f[2].pasos[7], paso(kArriba, 76, 1.f));
  EXPECT_EQ(f[3].pasos[14], paso(kArriba, 72, 2.f));
  EXPECT_EQ(f[4].pasos[2], paso(kAbajo, 90, 1.5f));
  // Lengths count steps, so a value of 3 rings on under the arpeggio notes that follow.
  EXPECT_EQ(f[5].pasos[7], paso(voz(3), 80, 3.f));
  EXPECT_EQ(f[6].pasos[2], paso(voz(1), 88, 3.f));
  EXPECT_EQ(f[7].pasos[4], paso(kFund, 92, 4.f));
  EXPECT_EQ(f[8].pasos[3], paso(kArriba, 88, 0.5f));
  EXPECT_EQ(f[9].pasos[12], paso(kAbajo, 88, 2.f));
  EXPECT_EQ(f[10].pasos[0], paso(kFund, 100, 2.f));
}

TEST(Banco, NewBankAndUserPatterns) {
  const Banco b = Banco::nuevo();
  EXPECT_EQ(b.patrones, banco::de_fabrica());
  EXPECT_EQ(b.fabrica, 11u);
  EXPECT_TRUE(b.propios().empty());

  // Loading keeps even duplicate names, unlike agregar, which renames.
  const Banco c = Banco::con_propios({Patron::vacio("Vals", 2), Patron::vacio("Vals", 3)});
  ASSERT_EQ(c.patrones.size(), 13u);
  EXPECT_EQ(c.patrones[11].nombre, "Vals");  // names unchanged
  EXPECT_EQ(c.propios().size(), 2u);
  EXPECT_EQ(c.guardado(),
            (std::vector<Patron>{Patron::vacio("Vals", 2), Patron::vacio("Vals", 3)}));
}

TEST(Banco, FreeNames) {
  std::vector<Patron> ps = banco::de_fabrica();
  EXPECT_EQ(Banco::nombre_libre(ps, "Mi ritmo"), "Mi ritmo");
  EXPECT_EQ(Banco::nombre_libre(ps, "Negras"), "Negras 2");
  EXPECT_EQ(Banco::nombre_libre(ps, "negras"), "negras");  // case matters
  ps.push_back(Patron::vacio("Negras 2", 1));
  ps.push_back(Patron::vacio("Negras 4", 1));
  // The lowest free suffix wins: 2 and 4 are taken, so the gap at 3 is used.
  EXPECT_EQ(Banco::nombre_libre(ps, "Negras"), "Negras 3");

  std::vector<Patron> llenos{Patron::vacio("X", 1)};
  for (int j = 2; j <= 998; ++j)
    llenos.push_back(Patron::vacio("X " + std::to_string(j), 1));
  // With "X" and "X 2" to "X 998" taken, the search gives up and returns the name unchanged, so
  // the result can still be a duplicate.
  EXPECT_EQ(Banco::nombre_libre(llenos, "X"), "X");
  llenos.pop_back();
  EXPECT_EQ(Banco::nombre_libre(llenos, "X"), "X 998");
}

TEST(Banco, EditingNeverTouchesAFactoryPattern) {
  Banco b;
  // Editing a factory pattern appends a copy and returns its index, which the caller must use from
  // then on.
  EXPECT_EQ(b.editar(1), 11u);
  ASSERT_EQ(b.patrones.size(), 12u);
  EXPECT_EQ(b.patrones[11].nombre, "Negras 2");
  EXPECT_EQ(b.patrones[11].pasos, b.patrones[1].pasos);
  EXPECT_EQ(b.editar(11), 11u);
  // An index past the end means the last pattern, here already the user's, so no copy is made.
  EXPECT_EQ(b.editar(50), 11u);
  EXPECT_EQ(b.patrones.size(), 12u);
  EXPECT_EQ(b.editar(1), 12u);
  EXPECT_EQ(b.patrones[12].nombre, "Negras 3");

  // Past the end of a bank without user patterns the last factory pattern is copied.
  Banco solo;
  EXPECT_EQ(solo.editar(50), 11u);
  EXPECT_EQ(solo.patrones[11].nombre, "Vals 2");
  EXPECT_EQ(solo.patrones[10], banco::de_fabrica()[10]);

  Banco vacio{{}, 0};
  // With nothing to copy the answer is 0, which names no pattern in an empty bank.
  EXPECT_EQ(vacio.editar(3), 0u);
  EXPECT_TRUE(vacio.patrones.empty());
}

TEST(Banco, MutateRemoveAdd) {
  Banco b;
  const auto fabrica = banco::de_fabrica();
  // A factory index yields nullopt instead of the callback's result, and the bank stays unchanged.
  EXPECT_EQ(b.con_mut(2, [](Patron& p) { return p.pasos.size(); }), std::nullopt);
  EXPECT_FALSE(b.con_mut(2, [](Patron& p) { p.nombre = "roto"; }));
  EXPECT_FALSE(b.quitar(2));
  EXPECT_EQ(b.patrones, fabrica);

  EXPECT_EQ(b.agregar(Patron::vacio("Vals", 8)), 11u);
  EXPECT_EQ(b.patrones[11].nombre, "Vals 2");
  EXPECT_EQ(b.agregar(Patron::vacio("Mi ritmo", 8)), 12u);
  EXPECT_EQ(b.con_mut(11,
                      [](Patron& p) {
                        p.redimensionar(4);
                        return p.pasos.size();
                      }),
            4u);
  EXPECT_TRUE(b.con_mut(12, [](Patron& p) { p.rotar(1); }));
  EXPECT_EQ(b.con_mut(13, [](Patron& p) { return p.pasos.size(); }), std::nullopt);
  EXPECT_TRUE(b.quitar(11));
  // Removing 11 moved "Mi ritmo" down from 12, so 12 no longer names a pattern.
  EXPECT_FALSE(b.quitar(12));
  EXPECT_EQ(b.propios().size(), 1u);
  EXPECT_EQ(b.propios()[0].nombre, "Mi ritmo");
}

}  // namespace

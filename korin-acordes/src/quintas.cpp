/*
 * Works out keys near a palette and chords borrowed from outside it. Moves along the circle turn a
 * class into its position, add the steps and turn it back, whereas the relative key and the
 * borrowed chords are plain semitone shifts from the tonic.
 */
#include "korin_acordes/quintas.hpp"

#include <algorithm>

#include "plat/num.hpp"

namespace korin_acordes::quintas {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;

namespace {

// 7 × 7 = 49 ≡ 1 (mod 12): the same map takes a class to its position and back.
PitchClass en_posicion(std::int64_t q) {
  return korin_core::pitch_class_of(7 * plat::num::mod_floor<std::int64_t>(q, 12));
}

// `semitonos` may be negative: relativa passes -3, which on C gives -3 before pitch_class_of folds
// it to A.
PitchClass sube(PitchClass pc, int semitonos) {
  return korin_core::pitch_class_of(korin_core::number(pc) + semitonos);
}

}  // namespace

int posicion(PitchClass pc) {
  // A is 9, and 63 % 12 puts it at 3, after C, G and D.
  return (7 * korin_core::number(pc)) % 12;
}

PitchClass mover(PitchClass tonica, std::int64_t n) {
  // Reduced first so that no step count can overflow the sum.
  return en_posicion(posicion(tonica) + plat::num::mod_floor<std::int64_t>(n, 12));
}

Paleta modular(const Paleta& p, std::int64_t n) {
  Paleta out = p;
  out.tonica = mover(p.tonica, n);
  return out;
}

// C major gives A minor and A minor gives C major, so applying it twice returns the original
// palette.
Paleta relativa(const Paleta& p) {
  Paleta out = p;
  if (p.tipo == TipoTonalidad::Mayor) {
    out.tipo = TipoTonalidad::Menor;
    out.tonica = sube(p.tonica, -3);
  } else {
    out.tipo = TipoTonalidad::Mayor;
    out.tonica = sube(p.tonica, 3);
  }
  return out;
}

int distancia(PitchClass a, PitchClass b) {
  int d = posicion(a) - posicion(b);
  if (d < 0) d += 12;
  // Takes the shorter way round: from F (11) to C (0) the difference is 11, but the distance is 1.
  return std::min(d, 12 - d);
}

std::array<std::pair<Paleta, std::string_view>, 3> destinos(const Paleta& p) {
  // The texts are literals, so the views stay valid for the whole run.
  return {{
      {modular(p, 1), "un paso a la derecha: sube el brillo"},
      {modular(p, -1), "un paso a la izquierda: se ablanda"},
      {relativa(p), "la relativa: mismas notas, otro humor"},
  }};
}

// Roots are semitones above the tonic. In C major the list is D7, F minor, B flat, A flat and G7.
std::array<Prestado, 5> prestados(const Paleta& p) {
  const PitchClass t = p.tonica;
  // A fifth above the fifth is 7 + 7 = 14 semitones, or 2 within the octave. It does not depend on
  // the kind, so both lists share it.
  const Prestado vv{"dominante secundario (V/V)",
                    "empuja al quinto grado; el acorde que hace que el estribillo entre",
                    Chord{sube(t, 2), ChordQuality::Dominant7}};
  if (p.tipo == TipoTonalidad::Mayor) {
    return {{
        vv,
        {"cuarto menor (préstamo modal)",
         "agridulce: el mismo acorde de siempre, pero triste, justo antes de volver a casa",
         Chord{sube(t, 5), ChordQuality::Minor}},
        {"séptimo bemol (bVII)", "suena a rock y a himno; cae bien antes de la tónica",
         Chord{sube(t, 10), ChordQuality::Major}},
        {"sexto bemol (bVI)", "abre el puente: el aire cambia de color sin irse de tono",
         Chord{sube(t, 8), ChordQuality::Major}},
        {"quinto con séptima (V7)",
         "la vuelta a casa con ganas; es el V de siempre, pidiendo resolver",
         Chord{sube(t, 7), ChordQuality::Dominant7}},
    }};
  }
  // In A minor, after B7, this gives E7, D major, B flat major and A major.
  return {{
      vv,
      {"quinto mayor (menor armónica)",
       "en menor, el quinto natural no cierra; éste sí \u2014 es el final de verdad",
       Chord{sube(t, 7), ChordQuality::Dominant7}},
      {"cuarto mayor (color dórico)", "levanta el ánimo del menor sin salir de él",
       Chord{sube(t, 5), ChordQuality::Major}},
      {"napolitano (bII)", "dramático, de película; va justo antes del quinto",
       Chord{sube(t, 1), ChordQuality::Major}},
      {"tónica mayor (tercera de Picardía)",
       "el final que se abre: la última vez, el acorde de casa suena mayor",
       Chord{t, ChordQuality::Major}},
  }};
}

}  // namespace korin_acordes::quintas

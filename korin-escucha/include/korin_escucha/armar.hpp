// A whole arranged song from a hummed clip, a melody track or a chord list: tempo, notes, key
// and diatonic chords from the material, optionally a drum groove lifted from the recording,
// then the arrangement composer writes the score. Pure: equal inputs give equal songs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/records.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_genesis/sections.hpp"

namespace korin_escucha {

struct OpcionesArmado {
  std::optional<float> bpm;  // none: inferred from a recording (60..180), else 96; used as given
  std::size_t bars = 8;      // of verse, chorus and bridge; below 2 read as 2
  std::uint64_t seed = 0;    // drives every choice of the composer
  korin_genesis::Parts parts;
  float beats_por_acorde = 4.f;  // harmonic rhythm of the chord finder; ≤ 0 read as 4
  bool ritmo_de_audio = false;   // lift the drums from a recording
  korin_genesis::Mood mood = korin_genesis::Mood::Brillante;
  korin_genesis::Style style = korin_genesis::Style::Pop;

  bool operator==(const OpcionesArmado&) const = default;
};

struct Armado {
  korin_core::Scale escala;             // a major or natural minor key
  float bpm = 96.f;                     // tempo used throughout
  float duracion = 4.f;                 // the material in whole 4-beat bars, at least 4
  korin_core::Track melodia;            // "Melodía": the material's notes, sorted by start
  std::vector<AcordeEnTiempo> acordes;  // found in time order; a given list kept as it is
  std::vector<korin_genesis::Section> secciones;
  korin_core::Score score;         // the arranged song
  std::optional<LoopRitmo> ritmo;  // the groove lifted from the recording, if any
  korin_genesis::Brief brief;      // what the song was composed from

  // "{tonic} {mayor|menor} · {bpm rounded} BPM · {first 8 chord names} · {n} secciones".
  std::string resumen() const;

  bool operator==(const Armado&) const = default;
};

// Never fails: silence gives an empty melody, `duracion` 4 and C major. The chords of a melody
// are found over at most two hours of it at the tempo.
Armado armar(const Semilla& material, const OpcionesArmado& opciones);

}  // namespace korin_escucha

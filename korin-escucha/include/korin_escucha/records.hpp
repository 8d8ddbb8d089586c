// What the listening library reads and returns: the piece analysed, the seed a continuation
// starts from, the analysis options and the results. Plain values; copies are deep (audio
// samples are shared immutable storage, which behaves as a copy).
#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/chord.hpp"
#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"

namespace korin_escucha {

// What the analysis reads: a clip's mono samples and rate (start beat and shifts ignored), or a
// score's tempo and tracks.
struct Pieza {
  struct Audio {
    korin_core::AudioClip clip;
    bool operator==(const Audio&) const = default;
  };
  struct Partitura {
    korin_core::Score score;
    bool operator==(const Partitura&) const = default;
  };
  using Kind = std::variant<Audio, Partitura>;

  Kind kind;

  bool operator==(const Pieza&) const = default;
};

// A chord starting at a beat from the start of the piece. Every list the library produces is in
// increasing time order.
struct AcordeEnTiempo {
  float tiempo = 0.f;
  korin_core::Chord acorde;
  bool operator==(const AcordeEnTiempo&) const = default;
};

// What a continuation or a song build starts from: a melody track, chords only, or a clip whose
// notes are transcribed.
struct Semilla {
  struct Pista {
    korin_core::Track track;
    bool operator==(const Pista&) const = default;
  };
  struct Acordes {
    std::vector<AcordeEnTiempo> acordes;
    bool operator==(const Acordes&) const = default;
  };
  struct Audio {
    korin_core::AudioClip clip;
    bool operator==(const Audio&) const = default;
  };
  using Kind = std::variant<Pista, Acordes, Audio>;

  Kind kind;

  bool operator==(const Semilla&) const = default;
};

// Analysis options. The default value is the context `deducir` uses.
struct Contexto {
  std::optional<float> bpm;       // tempo for audio; none = infer it; a score keeps its own
  std::size_t pasos = 16;         // groove steps per bar; 0 is read as 16
  float beats_por_acorde = 4.0f;  // chord window in beats; ≤ 0 is read as 4

  bool operator==(const Contexto&) const = default;
};

// A drum loop on a step grid. Each lane holds pasos × compases flags, index = bar × pasos + step;
// a bar is 4 beats.
struct LoopRitmo {
  std::vector<bool> bombo;  // kick, note 36
  std::vector<bool> caja;   // snare, note 38
  std::vector<bool> hihat;  // closed hi-hat, note 42
  std::size_t pasos = 16;
  std::size_t compases = 1;  // 1 to 8 when deduced
  float bpm = 120.f;         // tempo the loop was deduced at

  // "Batería": the loop repeated max(repetitions, 1) times, one step per flag, velocity 100;
  // empty when pasos × compases is 0. Repetitions are capped at two hours of the loop at its
  // tempo (clamped to 1..1000 BPM for the cap). Defined with the groove deduction.
  korin_core::Track a_track(std::size_t repetitions) const;

  bool operator==(const LoopRitmo&) const = default;
};

struct Deduccion {
  std::vector<AcordeEnTiempo> acordes;
  LoopRitmo ritmo;
  float bpm = 120.f;  // the given tempo, the inferred one, or the score's

  bool operator==(const Deduccion&) const = default;
};

// A continuation of a melody: its key, tempo, the beat it starts at, new notes at absolute beats
// and new chords.
struct Continuacion {
  korin_core::Scale escala;
  float bpm = 120.f;
  float desde = 0.f;
  std::vector<korin_core::ScoreNote> notas;
  std::vector<AcordeEnTiempo> acordes;

  bool operator==(const Continuacion&) const = default;
};

}  // namespace korin_escucha

// Strumming patterns: a cycle of steps (strum down or up, one voice, the lowest tone or
// silence) that spans one bar whatever its number of steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace korin_acordes {

// Abajo strums from the lowest voiced tone up, Arriba from the highest down.
enum class Direccion : std::uint8_t { Abajo, Arriba };

// What one step plays.
struct Golpe {
  struct Silencio {
    bool operator==(const Silencio&) const = default;
  };
  struct Rasgueo {  // every tone of the voicing in this direction
    Direccion direccion = Direccion::Abajo;
    bool operator==(const Rasgueo&) const = default;
  };
  struct Voz {  // tone k of the voicing from low to high, wrapping past the last
    std::uint8_t indice = 0;
    bool operator==(const Voz&) const = default;
  };
  struct Fundamental {  // the lowest tone of the voicing
    bool operator==(const Fundamental&) const = default;
  };
  using Kind = std::variant<Silencio, Rasgueo, Voz, Fundamental>;

  Kind kind;

  bool silencio() const { return std::holds_alternative<Silencio>(kind); }

  // "·", "↓", "↑", the voice number from 1, "●".
  std::string simbolo() const;

  bool operator==(const Golpe&) const = default;
};

struct Paso {
  Golpe golpe;
  std::uint8_t velocidad = 96;
  float largo = 1.f;  // in steps: 1 sounds until the next step

  bool operator==(const Paso&) const = default;
};

struct Patron {
  std::string nombre;
  float ancho_rasgueo = 0.18f;  // time between the tones of a strum, in steps
  std::vector<Paso> pasos;

  // max(n, 1) silent steps (velocity 96, length 1); n is not capped.
  static Patron vacio(std::string nombre, std::size_t n);
  // These values as given; no steps becomes one silent step.
  static Patron desde(std::string nombre, float ancho_rasgueo, std::vector<Paso> pasos);

  // To 1 step for n = 0, else min(n, 64): cut, or extended with silent steps.
  void redimensionar(std::size_t n);
  // The step's velocity clamped to 1..127; nothing for an index past the end.
  void set_velocidad(std::size_t i, std::uint8_t v);
  // The step at i moves to (i + k) mod n; negative k rotates left.
  void rotar(std::int64_t k);
  // Steps that are not silent.
  std::size_t ataques() const;

  bool operator==(const Patron&) const = default;
};

}  // namespace korin_acordes

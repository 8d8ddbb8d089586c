// One chord-sheet song (name, palette, progression, settings, the user's own patterns) and its
// file "acordes.korincancion.json": pretty-printed JSON in declaration order, read strictly.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/paleta.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_acordes/render.hpp"
#include "korin_core/score.hpp"
#include "plat/json/error.hpp"

namespace korin_acordes {

// A default song is a new one: "Sin título" in C major, no slots, default settings.
struct Cancion {
  std::string nombre = "Sin título";
  Paleta paleta;
  Progresion progresion;
  Ajustes ajustes;
  std::vector<Patron> propios;  // the bank's user patterns; pattern indexes 11 and up

  // "Sin título" on the palette with the slots of I–V–vi–IV.
  static Cancion de_arranque(const Paleta& paleta);

  // The factory patterns followed by a copy of `propios`.
  Banco banco() const;
  // `propios` becomes a copy of the bank's user patterns.
  void absorber_propios(const Banco& banco);
  // The whole song rendered with its own bank.
  korin_core::Score score() const;

  bool operator==(const Cancion&) const = default;
};

// ---- The file text ----

// Two-space layout, keys in declaration order, floats in their shortest form. Never fails.
std::string escribir_cancion(const Cancion& cancion);

// The song the text holds, or the first problem (its text ends " at line L column C"); never
// a partial song. Values are taken as they stand, without the chord screen's ranges.
std::expected<Cancion, plat::json::Error> leer_cancion(std::string_view text);

// ---- The file in a projects directory ----

inline constexpr std::string_view kArchivoCancion = "acordes.korincancion.json";
inline constexpr std::string_view kTemporalCancion = "acordes.korincancion.json.tmp";

// Why a song file could not be loaded.
struct ErrorCancion {
  enum class Tipo : std::uint8_t { Lectura, NoUtf8, Json };
  Tipo tipo = Tipo::Lectura;
  std::error_code lectura;  // for Lectura: the file could not be read
  plat::json::Error json;   // for Json: the text is no song

  bool operator==(const ErrorCancion&) const = default;
};
// The system's error text, the "stream did not contain valid UTF-8" of a read, or the JSON
// message with its line and column.
std::string to_string(const ErrorCancion& error);

// Reads <dir>/acordes.korincancion.json.
std::expected<Cancion, ErrorCancion> cargar_cancion(const std::filesystem::path& dir);

// Creates the directory when missing and replaces the file atomically through
// acordes.korincancion.json.tmp; on failure the old file is left as it was.
std::expected<void, std::error_code> guardar_cancion(const std::filesystem::path& dir,
                                                     const Cancion& cancion);

}  // namespace korin_acordes

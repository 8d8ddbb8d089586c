// The two one-line formats: fields separated by single tabs, ended by a line feed. A reader
// looks only at the first line (a carriage return before its line feed dropped) and ignores
// fields past the ones it uses. Numbers are unsigned 64-bit decimals, read with an optional "+".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ia_latido {

// A running request: "app\tbackend\tmodel\tinicio_us".
struct Uso {
  std::string app;
  std::string backend;
  std::string model;
  std::uint64_t inicio_us = 0;  // microseconds since the Unix epoch

  bool operator==(const Uso&) const = default;
};

// The last request of one application: "app\tok|err\tfin_us\tbackend\tmodel\tdur_ms\terror".
struct Ultimo {
  std::string app;
  std::string backend;
  std::string model;
  std::string error;  // first line of the error's text, "?" after a success
  std::uint64_t fin_us = 0;
  std::uint64_t dur_ms = 0;
  bool ok = false;

  bool operator==(const Ultimo&) const = default;
};

// The line a writer puts; the fields are taken as they are (the writer cleans them first).
std::string linea_uso(const Uso& uso);
std::string linea_ultimo(const Ultimo& ultimo);

// All four fields are required and the start time must be a number.
std::optional<Uso> leer_uso(std::string_view contenido);
// The first five fields are required and the end time must be a number; `ok` is true exactly
// for "ok". A missing or unreadable duration is 0, a missing error text empty.
std::optional<Ultimo> leer_ultimo(std::string_view contenido);

}  // namespace ia_latido

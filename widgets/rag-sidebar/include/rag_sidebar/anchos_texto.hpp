// The text of the widths file, "sidebar-anchos.conf": one `key=width` entry per line, "#"
// comments, blanks around keys and values. Pure functions over the text, apart from the files
// (persistencia.hpp reads and writes them), so a fuzz target compiles them on their own.
//
//   leer_ancho("izq = 300\nder=410\r\n", "der")     // 410
//   reescribir_ancho("izq = 300\nder=1\n", "der", 333.4f)   // "izq = 300\nder=333\n"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rag_sidebar::persistencia {

inline constexpr float kMinAncho = 150.0f;
inline constexpr float kMaxAncho = 680.0f;

// The first line of `key` whose value is a finite decimal number, clamped to 150..680; none when
// no line is. A value is the whole trimmed text after the first "=": an optional sign, digits,
// fraction and exponent ("+300" is 300; "0x10", "3e", "300px", "nan" and "inf" are skipped).
std::optional<float> leer_ancho(std::string_view text, std::string_view key);

// The text with the first line of `key` (whatever its value) replaced by "key=<width>" and every
// later one dropped, or that entry appended when there is none. The width is clamped to
// 150..680 and written with no decimals (ties to even). Every other line is kept byte for byte;
// every line ends with a line feed, and a carriage return before a line feed is dropped.
std::string reescribir_ancho(std::string_view text, std::string_view key, float width);

}  // namespace rag_sidebar::persistencia

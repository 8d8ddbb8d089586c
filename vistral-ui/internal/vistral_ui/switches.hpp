// The runtime's switches: environment variables a developer sets to turn on statistics, the
// watchdog's thresholds and debug lines. None of them ever prints a warning; a value that does
// not parse gives the default. Most are read once, on first use, into a cell any thread may read;
// VISTRAL_TIMING is read at every use.
//
//   if (auto n = switches::perf_interval()) ...            // statistics every *n frames
//   switches::usar_entorno(plat::sys::Env::of({...}));     // tests: a fixed environment
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "plat/sys/env.hpp"

namespace vistral_ui::switches {

// ---- Parse rules; `raw` holds the variable's bytes, none when it is unset ----

// An unsigned decimal integer: an optional "+", then digits only; no blanks, no overflow.
std::optional<std::uint64_t> leer_entero(std::string_view text);
// A decimal float over the whole text: sign, digits, point, exponent, and the words for
// infinity and NaN in any case. No blanks, no hexadecimal.
std::optional<double> leer_float(std::string_view text);

// VISTRAL_PERF and VISTRAL_BOUNDARY_HINT: off when unset, not UTF-8, empty or exactly "0";
// otherwise the integer, with `defecto` when it does not parse or is 0 or 1.
std::optional<std::uint64_t> periodo(std::optional<std::string_view> raw, std::uint64_t defecto);
// The watchdog's thresholds: the float, with `defecto` when unset, not UTF-8, empty or not a
// float.
double umbral(std::optional<std::string_view> raw, double defecto);
// VISTRAL_VSYNC_FRAMES, VISTRAL_FRAME_CALLBACK: off only for exactly "0", "no" or "off".
bool salvo_apagado(std::optional<std::string_view> raw);
// VISTRAL_DEBUG_KEY: on for a UTF-8 value other than "0" (the empty value too).
bool salvo_cero(std::optional<std::string_view> raw);
// The other flags: on for any UTF-8 value, "0" and empty included.
bool si_valido(std::optional<std::string_view> raw);
// XDG_CURRENT_DESKTOP: whether one of its ":"-separated entries, trimmed of white space, is
// "velmaro" in any ASCII case.
bool escritorio_aplica_rueda(std::optional<std::string_view> raw);

// ---- The process's values ----

inline constexpr double kUmbralUpdateMs = 100.0;
inline constexpr double kUmbralViewMs = 1000.0 / 60.0;
inline constexpr std::uint64_t kPerfDefecto = 60;
inline constexpr std::uint64_t kBoundaryHintDefecto = 120;

double umbral_ms();                            // VISTRAL_UI_SLOW_MS
double umbral_view_ms();                       // VISTRAL_UI_SLOW_VIEW_MS
std::optional<std::uint64_t> perf_interval();  // VISTRAL_PERF
std::optional<std::uint64_t> boundary_hint();  // VISTRAL_BOUNDARY_HINT
bool vsync_frames();                           // VISTRAL_VSYNC_FRAMES
bool frame_callback();                         // VISTRAL_FRAME_CALLBACK
bool timing();                                 // VISTRAL_TIMING, read at every call
bool debug_key();                              // VISTRAL_DEBUG_KEY
bool click_diag();                             // ORVENA_CLICK_DIAG
bool debug_over();                             // VISTRAL_DEBUG_OVER
bool over_nocache();                           // VISTRAL_OVER_NOCACHE
bool over_fullframe();                         // VISTRAL_OVER_FULLFRAME
bool over_off();                               // VISTRAL_OVER_OFF
bool skip();                                   // VISTRAL_SKIP
bool sesion_aplica_rueda();                    // XDG_CURRENT_DESKTOP

// Where the values come from: the process's environment unless replaced. Replacing it also
// forgets every value read so far, so tests start each case afresh; the program never calls it.
void usar_entorno(plat::sys::Env env);

}  // namespace vistral_ui::switches

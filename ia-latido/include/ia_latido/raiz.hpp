// Where the heartbeat lives and how its names are made.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"

namespace ia_latido {

// What the heartbeat asks of the machine; tests give their own.
struct Plataforma {
  plat::sys::Env env;          // XDG_RUNTIME_DIR, TMPDIR, QUARNELL_APP
  plat::sys::WallClock reloj;  // start, end and "now" of the reader
  std::filesystem::path proc;  // the process table; <proc>/self/exe names the executable

  // The process environment, the system clock and "/proc".
  static const Plataforma& sistema();
};

// $XDG_RUNTIME_DIR/quarnell-ia when that variable is an absolute path; otherwise
// <tmp>/quarnell-ia-<real user id>, <tmp> being $TMPDIR when absolute, else "/tmp". Evaluated at
// every use.
std::filesystem::path raiz(const Plataforma& plataforma = Plataforma::sistema());

// A field fit for the one-line formats: control characters (U+0000..U+001F, U+007F..U+009F) and
// "/" become "-", then surrounding Unicode white space goes; an empty result is "?". Bytes that
// are not UTF-8 become U+FFFD. A field keeps at most 1 KiB, cut at a character and marked "…",
// so no text (a service's whole error body) can make a heartbeat line large.
std::string limpio(std::string_view campo);

// $QUARNELL_APP cleaned, unless it is empty or only white space; else the executable's file
// name, extension included, cleaned; else "?".
std::string app_por_defecto(const Plataforma& plataforma = Plataforma::sistema());

}  // namespace ia_latido

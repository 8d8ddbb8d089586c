// The score korin starts with: the file `KORIN_SCORE_JSON` names (JSON, or a MIDI file to
// import), else the built-in demo piece.
//
//   korin_core::Score s = korin_app::demo::demo_score();  // 2 tracks, 12 notes, 8 beats
//   auto start = korin_app::demo::load_score_or_demo(plataforma.env);
//   editor.save_path = start.save_path;                   // only a file read as JSON
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "korin_core/score.hpp"
#include "plat/sys/env.hpp"

namespace korin_app::demo {

// Tempo 120; track 0 the localized melody name with the C major scale from C4, one 0.9-beat note
// per beat (velocity 100); track 1 "bajo" with C2 G2 C2 G2 every two beats, two beats each
// (velocity 110). Identical on every call but for the melody's localized name.
korin_core::Score demo_score();

struct StartScore {
  korin_core::Score score;
  std::string source;                              // "JSON {}", "MIDI {}" or "demo built-in"
  std::optional<std::filesystem::path> save_path;  // the file read as JSON, else none
};

// A value of `KORIN_SCORE_JSON` ending in ".mid" or ".midi" (any case) is imported as MIDI,
// any other is read as a score JSON with its clips' audio. A file that cannot be read or parsed
// prints one "korin · error …" line on standard error (through plat::sys::write_line) and gives
// the demo. Only a JSON file read becomes the save path: a save must never replace a MIDI file
// or a file korin could not read.
StartScore load_score_or_demo(const plat::sys::Env& env);

}  // namespace korin_app::demo

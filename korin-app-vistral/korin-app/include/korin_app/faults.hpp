// korin's own reasons a file cannot be used, beside the system's: std::error_code values of
// their own category, so a caller sees one error type for "could not read" and "not a WAV"
// alike (`error == korin_app::Fault::NotWav`). Their text is looked up in the current locale
// each time it is shown.
#pragma once

#include <system_error>
#include <type_traits>

namespace korin_app {

enum class Fault {
  NotUtf8 = 1,     // "stream did not contain valid UTF-8"
  NotWav,          // korin-not-wav: shorter than 12 bytes, or no RIFF/WAVE marks
  NoDataChunk,     // korin-no-data-chunk: shorter than 20 bytes, or no "data" chunk
  WavUnsupported,  // korin-wav-unsupported: not 16-bit PCM or 32-bit float, or a rate out of range
  WavEmpty,        // "WAV vacío": an imported file without samples
};

const std::error_category& fault_category();
std::error_code make_error_code(Fault fault);

}  // namespace korin_app

template <>
struct std::is_error_code_enum<korin_app::Fault> : std::true_type {};

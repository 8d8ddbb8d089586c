// The one diagnostic line writer of the GPU layer and the UI runtime: one line per call on the
// standard error stream, whole even when threads write at once. Once the stream is found closed
// (its reader gone), nothing more is written for the rest of the process; the writer never stops
// the program.
#pragma once

#include <string_view>

namespace vistral_hal::aviso {

void escribir(std::string_view linea);
bool enmudecido();

}  // namespace vistral_hal::aviso

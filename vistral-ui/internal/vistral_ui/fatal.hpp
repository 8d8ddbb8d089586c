// Fatal errors: a broken invariant or an exception that nothing caught, on any thread. Each prints
// one report on standard error and ends the whole process at once with exit code 101: no
// unwinding, no destructors, nothing saved.
#pragma once

#include <source_location>
#include <string_view>

namespace vistral_ui {

inline constexpr int kSalidaFatal = 101;

// The one internal stop: reports `texto` with the place it was called from, then ends.
[[noreturn]] void fatal(std::string_view texto,
                        std::source_location donde = std::source_location::current());

// Makes an escaping exception on any thread end the process the same way. Idempotent.
void instalar_manejador_fatal();

}  // namespace vistral_ui

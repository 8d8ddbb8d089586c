// run: the whole life of the program's UI. The application's main only calls run<A>(); it
// returns after the loop ended normally (quit, or the window closed), and otherwise ends the
// process itself: exit code 3 when the loop cannot be made or ends with an error, 101 after a
// fatal error on any thread. The runtime stays behind run_core: including this costs the
// application's own headers and the erasure of its types, nothing of the runtime.
//
//   int main() { vistral_ui::run<Korin>(); }
#pragma once

#include "vistral_ui/app.hpp"
#include "vistral_ui/envolver.hpp"

namespace vistral_ui {

inline constexpr int kExitNoLoop = 3;

// Everything run does, for any application.
void run_core(const AppWrapper& envolver);

template <App A>
void run() {
  run_core([](HandleCore handle) { return envolver<A>(std::move(handle)); });
}

}  // namespace vistral_ui

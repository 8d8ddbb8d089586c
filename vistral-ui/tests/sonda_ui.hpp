// Probes for input tests: code that runs inside the loop at a script instant, with the runtime
// and the active loop in hand, to set up input records or look at the state between events.
//
//   correr_con_sondas<MiApp>(b, pasos(
//       sonda(t0 + 10ms, [](Runtime& rt, pw::ActiveLoop&) { rt.state()->invalidar_render(); }),
//       a_ventana(t0 + 20ms, id, pw::PointerMoved{5, 5})));
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "support/banco_ui.hpp"

namespace banco_ui {

using FnSonda = std::function<void(Runtime&, pw::ActiveLoop&)>;
struct Sonda {
  FnSonda fn;
};

inline pw::ScriptStep sonda(pw::Instant at, FnSonda fn) {
  return {at, pw::PostUser{pw::UserPayload::of(Sonda{std::move(fn)})}};
}

// The runtime, with probes run where they arrive instead of reaching it.
class ConSondas final : public pw::ApplicationHandler {
 public:
  explicit ConSondas(Runtime& rt) : rt_(rt) {}
  void resumed(pw::ActiveLoop& loop) override { rt_.resumed(loop); }
  void suspended(pw::ActiveLoop& loop) override { rt_.suspended(loop); }
  void window_event(pw::ActiveLoop& loop, pw::WindowId w, pw::WindowEvent e) override {
    rt_.window_event(loop, w, std::move(e));
  }
  void user_event(pw::ActiveLoop& loop, pw::UserPayload e) override {
    if (Sonda* s = e.get<Sonda>()) {
      s->fn(rt_, loop);
      return;
    }
    rt_.user_event(loop, std::move(e));
  }
  void about_to_wait(pw::ActiveLoop& loop) override { rt_.about_to_wait(loop); }
  void exiting(pw::ActiveLoop& loop) override { rt_.exiting(loop); }

 private:
  Runtime& rt_;
};

// BancoUi::correr with probes.
template <App A>
void correr_con_sondas(BancoUi& b, std::vector<pw::ScriptStep> steps) {
  b.preparar<A>(std::move(steps));
  ConSondas con(*b.runtime);
  ASSERT_TRUE(b.loop->run(con).has_value());
}

}  // namespace banco_ui

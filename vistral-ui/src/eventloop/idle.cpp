// The idle step: time-based input that has fallen due, and how the loop waits. The only place
// the runtime sets a deadline; animations keep the loop busy through their redraw requests.
#include <algorithm>
#include <chrono>
#include <source_location>

#include "vistral_ui/perf.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/teclado.hpp"

namespace vistral_ui {

namespace pw = plat::window;

namespace {

constexpr auto kIntervaloRepeticion = std::chrono::milliseconds(40);

void antes(std::optional<pw::Instant>& primero, std::optional<pw::Instant> otro) {
  if (otro && (!primero || *otro < *primero)) primero = otro;
}

}  // namespace

void Runtime::about_to_wait(pw::ActiveLoop& loop) {
  perf::CronometroOtros cronometro(o_.clock);
  if (!state_) return;
  const pw::Instant now = o_.clock.now();

  // A due repeat first primes and polls once, so a release already queued behind it empties
  // the slot before anything is sent.
  bool sondear = false;
  InputState& in = state_->input;
  if (!in.os_repeat_seen && in.key_repeat && now >= in.key_repeat->next_at) {
    KeyRepeat& r = *in.key_repeat;
    if (r.primed) {
      r.next_at = now + kIntervaloRepeticion;
      r.primed = false;
      // The modifiers held now, not those of the press: letting go of Shift makes plain repeats.
      vistral_entrada::KeyEvent e = key_event_de(r.event, in.modifiers);
      e.state = vistral_entrada::KeyState::Pressed;
      e.repeat = true;
      MsgBox m = app_.on_key(state_->model, e);
      if (m.has_value()) aplicar(loop, std::move(m), std::source_location::current());
    } else {
      r.primed = true;
      sondear = true;
    }
  }

  const std::optional<pw::Instant> gesto = fire_due_gestures(loop, now);
  const std::optional<pw::Instant> reconstruccion = rebuild_deadline(loop, now);
  if (!state_) return;
  if (sondear) {
    loop.set_control_flow(pw::Poll{});
    return;
  }
  std::optional<pw::Instant> primero;
  antes(primero, gesto);
  antes(primero, reconstruccion);
  if (!state_->input.os_repeat_seen && state_->input.key_repeat)
    antes(primero, state_->input.key_repeat->next_at);
  if (primero)
    loop.set_control_flow(pw::WaitUntil{*primero});
  else
    loop.set_control_flow(pw::Wait{});
}

}  // namespace vistral_ui

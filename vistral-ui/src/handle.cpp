#include "vistral_ui/handle.hpp"

#include <fmt/format.h>

#include <system_error>
#include <thread>

#include "vistral_ui/fatal.hpp"

namespace vistral_ui {

namespace {

// One unnamed thread with the default stack that nobody joins. A thread the system refuses to
// create is a fatal error: the work it was to do cannot happen any other way.
template <class F>
void lanzar(F cuerpo) {
  try {
    std::thread(std::move(cuerpo)).detach();
  } catch (const std::system_error& e) {
    fatal(fmt::format("failed to spawn thread: {}", e.what()));
  }
}

}  // namespace

HandleCore HandleCore::proxy(std::shared_ptr<Buzon> buzon, plat::sys::MonotonicClock clock) {
  HandleCore h(Kind::Proxy, std::move(clock));
  h.buzon_ = std::move(buzon);
  return h;
}

HandleCore HandleCore::detached(plat::sys::MonotonicClock clock) {
  return HandleCore(Kind::Detached, std::move(clock));
}

HandleCore HandleCore::callback(Llamada llamada, plat::sys::MonotonicClock clock) {
  HandleCore h(Kind::Callback, std::move(clock));
  h.llamada_ = std::make_shared<const Llamada>(std::move(llamada));
  return h;
}

HandleCore HandleCore::con_bandera(std::shared_ptr<std::atomic<bool>> bandera) const {
  HandleCore h = *this;
  h.bandera_ = std::move(bandera);
  return h;
}

void HandleCore::dispatch(MsgBox mensaje) const {
  switch (kind_) {
    case Kind::Proxy:
      buzon_->publicar(UserEvent{UserEvent::Msg{std::move(mensaje)}});
      return;
    case Kind::Detached:
      return;
    case Kind::Callback:
      (*llamada_)(std::move(mensaje));
      return;
  }
}

void HandleCore::quit() const {
  if (bandera_) bandera_->store(true, std::memory_order_seq_cst);
  if (kind_ == Kind::Proxy) buzon_->publicar(UserEvent{UserEvent::Quit{}});
}

bool HandleCore::publicar(UserEvent evento) const {
  return kind_ == Kind::Proxy && buzon_->publicar(std::move(evento));
}

void HandleCore::spawn(Tarea tarea) const {
  // The thread keeps its own copy of the handle: the channel end or the callable, nothing more.
  lanzar([h = *this, tarea = std::move(tarea)]() mutable { h.dispatch(tarea()); });
}

void HandleCore::spawn_periodic(std::chrono::nanoseconds periodo, TareaPeriodica tarea) const {
  switch (kind_) {
    case Kind::Detached:
      return;
    case Kind::Proxy:
      // Ends at its first failed post: the loop is gone. No catch-up: each sleep starts after
      // the previous post.
      lanzar([buzon = buzon_, clock = clock_, periodo, tarea = std::move(tarea)] {
        while (true) {
          clock.sleep_for(periodo);
          if (!buzon->publicar(UserEvent{UserEvent::Msg{tarea()}})) return;
        }
      });
      return;
    case Kind::Callback:
      lanzar([llamada = llamada_, clock = clock_, periodo, tarea = std::move(tarea)] {
        while (true) {
          clock.sleep_for(periodo);
          (*llamada)(tarea());
        }
      });
      return;
  }
}

}  // namespace vistral_ui

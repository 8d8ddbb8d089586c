#include "vistral_ui/handle.hpp"
#include "vistral_ui/user_event.hpp"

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

HandleCore HandleCore::proxy(std::shared_ptr<Mailbox> buzon, plat::sys::MonotonicClock clock) {
  HandleCore h(Kind::Proxy, std::move(clock));
  h.mailbox_ = std::move(buzon);
  return h;
}

HandleCore HandleCore::detached(plat::sys::MonotonicClock clock) {
  return HandleCore(Kind::Detached, std::move(clock));
}

HandleCore HandleCore::callback(OnMessage llamada, plat::sys::MonotonicClock clock) {
  HandleCore h(Kind::Callback, std::move(clock));
  h.on_message_ = std::make_shared<const OnMessage>(std::move(llamada));
  return h;
}

HandleCore HandleCore::with_quit_flag(std::shared_ptr<std::atomic<bool>> flag) const {
  HandleCore h = *this;
  h.quit_flag_ = std::move(flag);
  return h;
}

void HandleCore::dispatch(MsgBox mensaje) const {
  switch (kind_) {
    case Kind::Proxy:
      mailbox_->post(UserEvent{UserEvent::Msg{std::move(mensaje)}});
      return;
    case Kind::Detached:
      return;
    case Kind::Callback:
      (*on_message_)(std::move(mensaje));
      return;
  }
}

void HandleCore::quit() const {
  if (quit_flag_) quit_flag_->store(true, std::memory_order_seq_cst);
  if (kind_ == Kind::Proxy) mailbox_->post(UserEvent{UserEvent::Quit{}});
}

bool HandleCore::post(UserEvent evento) const {
  return kind_ == Kind::Proxy && mailbox_->post(std::move(evento));
}

void HandleCore::spawn(Task tarea) const {
  // The thread keeps its own copy of the handle: the channel end or the callable, nothing more.
  lanzar([h = *this, tarea = std::move(tarea)]() mutable { h.dispatch(tarea()); });
}

void HandleCore::spawn_periodic(std::chrono::nanoseconds periodo, PeriodicTask tarea) const {
  switch (kind_) {
    case Kind::Detached:
      return;
    case Kind::Proxy:
      // Ends at its first failed post: the loop is gone. No catch-up: each sleep starts after
      // the previous post.
      lanzar([buzon = mailbox_, clock = clock_, periodo, tarea = std::move(tarea)] {
        while (true) {
          clock.sleep_for(periodo);
          if (!buzon->post(UserEvent{UserEvent::Msg{tarea()}})) return;
        }
      });
      return;
    case Kind::Callback:
      lanzar([llamada = on_message_, clock = clock_, periodo, tarea = std::move(tarea)] {
        while (true) {
          clock.sleep_for(periodo);
          (*llamada)(tarea());
        }
      });
      return;
  }
}

}  // namespace vistral_ui

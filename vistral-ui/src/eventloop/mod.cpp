// The runtime: start-up and suspension of the primary window, its window events, and the user
// events other threads post.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <utility>
#include <variant>

#include "plat/window/events.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/a11y_atk.hpp"
#include "vistral_ui/arranque.hpp"
#include "vistral_ui/file_reply.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/perf.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/rueda.hpp"
#include "vistral_ui/run.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;

// Ends the program through fatal with the context and the error in one message. Being noreturn, it
// lets callers dereference the checked result on the next line.
template <class T>
[[noreturn]] void parar(std::string_view contexto, const T& error) {
  fatal(fmt::format("{}: {}", contexto, error));
}

}  // namespace

// False means the loop's proxy did not take the event, so a poster can tell that nobody will
// handle it.
bool LoopMailbox::post(UserEvent evento) {
  return proxy_.post(pw::UserPayload::of(std::move(evento))).has_value();
}

// Each member is built from the ones before it: the mailbox from the proxy, the handle from the
// mailbox and the app from the handle. Members are initialised in declaration order, so the class
// must declare them in this order too.
Runtime::Runtime(RuntimeOptions options)
    : o_(std::move(options)),
      mailbox_(std::make_shared<LoopMailbox>(o_.proxy)),
      handle_(HandleCore::proxy(mailbox_, o_.clock)),
      app_(o_.envolver(handle_)) {}

// Options not named here keep the defaults of RuntimeOptions.
Runtime::Runtime(pw::LoopProxy proxy, const AppWrapper& envolver, plat::sys::MonotonicClock clock)
    : Runtime(RuntimeOptions{
          .proxy = std::move(proxy), .envolver = envolver, .clock = std::move(clock)}) {}

void Runtime::exiting(pw::ActiveLoop&) {}

// A quit request takes the path of closing the primary window, so both get the same treatment.
// Without a live state there is no window to ask, and the loop ends directly.
void Runtime::quit_requested(pw::ActiveLoop& loop) {
  if (!state_) return loop.exit();
  handle_primary_window_event(loop, pw::CloseRequested{});
}

// Builds everything the primary window needs in locals and stores it in state_ only once each step
// has succeeded. A failed step ends the program, so a half-built state is never seen.
void Runtime::resumed(pw::ActiveLoop& loop) {
  // A resume while the state is alive changes nothing; only a first start or a resume after
  // suspended goes further.
  if (state_) return;
  timing_hito("resumed:entrada", o_.wall);

  // Hidden at first: the accessibility adapter must meet a window that was never visible.
  auto creada =
      loop.create_window({.title = app_.title, .logical_size = kTamInicial, .visible = false});
  if (!creada) parar("create window", creada.error());
  std::shared_ptr<pw::Window> window = std::move(*creada);

  // Only a handle that posts through the loop's proxy may drive a real window; the other two kinds
  // stop the program here.
  switch (handle_.kind()) {
    case HandleCore::Kind::Proxy:
      break;
    case HandleCore::Kind::Detached:
      fatal("resumed sin event loop real");
    case HandleCore::Kind::Callback:
      fatal("el runtime nunca corre con un handle lifteado");
  }
  if (!window->hidden()) fatal("accesibilidad: la ventana ya era visible");
  // The adapter receives the mailbox rather than the runtime, so what it reports can come back as
  // a user event on the loop.
  std::unique_ptr<a11y::Adaptador> adaptador =
      o_.crear_adaptador(*window, a11y::manejadores_por_buzon(mailbox_));

  timing_hito("resumed:antes-de-Hal", o_.wall);
  auto hal = vistral_hal::Hal::new_con_display(window, nullptr, o_.entorno);
  if (!hal) parar("hal", vistral_hal::debug(hal.error()));
  timing_hito("resumed:Hal-listo", o_.wall);
  auto surface = vistral_hal::WindowSurface::make(*hal, window);
  if (!surface) parar("surface", vistral_hal::debug(surface.error()));
  auto renderer = vistral_raster::Renderer::make(*hal);
  if (!renderer) parar("renderer", vistral_raster::debug(renderer.error()));
  timing_hito("resumed:renderer-listo", o_.wall);

  // The compositors borrow the device of hal, so they are made before hal is moved into the state
  // below.
  auto overlay = vistral_hal::OverlayCompositor::make(hal->device, o_.entorno->env);
  auto blur = vistral_hal::BlurCompositor::make(hal->device);
  auto color = vistral_hal::ColorFilterCompositor::make(hal->device);
  vistral_text::TypesetterProsa typesetter;
  loop.request_redraw(window->id());

  // A model kept by suspended is taken back as it was and init is skipped, so the application's
  // data survives the loss of the window. Only a start without a saved model runs init.
  Estado model;
  if (saved_model_) {
    model = std::move(*saved_model_);
    saved_model_.reset();
  } else {
    const auto t0 = o_.clock.now();
    model = app_.init();
    const double ms = vigia::en_ms(o_.clock.now() - t0);
    const double umbral = vigia::umbral_ms();
    // A threshold of zero or less turns the warning off. With a threshold of 100, an init of 250
    // ms is reported and one of 99 ms is not.
    if (umbral > 0.0 && ms >= umbral)
      vistral_hal::aviso::escribir(fmt::format(
          "vistral: init tardó {:.0f} ms antes del primer cuadro — corre DENTRO de `resumed`, con "
          "la ventana ya creada, así que eso es la ventana congelada (ver "
          "COMPUTO-FUERA-DEL-HILO-UI.md)",
          ms));
  }

  state_.emplace(RuntimeState{
      .window = window,
      .hal = std::move(*hal),
      .surface = std::move(*surface),
      .renderer = std::move(*renderer),
      .overlay_compositor = std::move(overlay),
      .blur = std::move(blur),
      .color_filter = std::move(color),
      .model = std::move(model),
      .typesetter = std::move(typesetter),
      .a11y_adapter = std::move(adaptador),
  });
  // The boundary tracker exists only when the hint is switched on; otherwise the field stays
  // empty.
  if (const auto k = perf::boundary_hint()) state_->boundaries.emplace();
  // Shown last, when the adapter is attached and the state can already answer the events that
  // follow.
  loop.set_visible(window->id(), true);
}

// Drops the window and all that was built on it, keeping only the model for the next resumed. The
// model has to be moved out before the reset destroys it.
void Runtime::suspended(pw::ActiveLoop&) {
  secondaries_.clear();  // not reopened on the next resume
  if (!state_) return;
  saved_model_ = std::move(state_->model);
  state_.reset();
}

void Runtime::window_event(pw::ActiveLoop& loop, pw::WindowId window, pw::WindowEvent event) {
  // Frames time themselves; every other event counts as the frame statistics' event handling.
  std::optional<perf::CronometroOtros> cronometro;
  // The timer reports from its destructor, so it covers the whole handling below, including the
  // early return for secondary windows.
  if (!std::holds_alternative<pw::RedrawRequested>(event)) cronometro.emplace(o_.clock);
  // A window id that is not among the secondaries is taken to be the primary one.
  if (auto i = secondary_index(window)) {
    handle_secondary_event(loop, *i, std::move(event));
    return;
  }
  handle_primary_window_event(loop, std::move(event));
}

// A payload holding another type than UserEvent is ignored.
void Runtime::user_event(pw::ActiveLoop& loop, pw::UserPayload event) {
  if (UserEvent* e = event.get<UserEvent>()) user_event(loop, std::move(*e));
}

// Runs on the loop's side of the mailbox. Cases that need the primary window check state_ first,
// here or in the method they call, because an event may arrive before the first resume or after a
// suspend.
void Runtime::user_event(pw::ActiveLoop& loop, UserEvent event) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, UserEvent::Msg>) {
          dispatch_model(loop, std::move(e.message));
        } else if constexpr (std::is_same_v<E, UserEvent::Quit>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, UserEvent::SetMinimized>) {
          if (state_) loop.set_minimized(state_->window->id(), e.minimized);
        } else if constexpr (std::is_same_v<E, UserEvent::SetFullscreen>) {
          if (state_) loop.set_fullscreen(state_->window->id(), e.fullscreen);
        } else if constexpr (std::is_same_v<E, UserEvent::FileDrop>) {
          aplicar_file_drop(loop, std::filesystem::path(std::move(e.path)));
        } else if constexpr (std::is_same_v<E, UserEvent::OpenWindow>) {
          open_window(loop, std::move(e));
        } else if constexpr (std::is_same_v<E, UserEvent::CloseWindow>) {
          close_window(loop, e.id);
        } else if constexpr (std::is_same_v<E, UserEvent::Accessibility>) {
          handle_accessibility(loop, std::move(e.event));
        } else if constexpr (std::is_same_v<E, UserEvent::PickFile>) {
          // No dialog: answered empty at once, whoever still listens.
          if (e.reply) {
            // set_value throws if the promise already has a result; that answer stands and the
            // exception is dropped.
            try {
              e.reply->promise.set_value(std::nullopt);
            } catch (const std::future_error&) {
            }
          }
        }
        // Wake: the loop is awake, nothing else to do.
      },
      event.value);
}

// The guarded entry for messages: one that arrives while there is no state is dropped, not queued.
void Runtime::dispatch_model(pw::ActiveLoop& loop, MsgBox mensaje, std::source_location donde) {
  if (!state_) return;
  aplicar(loop, std::move(mensaje), donde);
}

void Runtime::aplicar_file_drop(pw::ActiveLoop& loop, std::filesystem::path path) {
  if (!state_) return;
  if (!state_->model.has_value()) fatal("model");
  MsgBox m = app_.on_file_drop(state_->model, std::move(path));
  // An empty message means the application has no use for the drop, so neither an update nor a
  // redraw follows.
  if (!m.has_value()) return;
  aplicar(loop, std::move(m), std::source_location::current());
}

// Needs a live state, which both callers check. The update comes first, then the cached render is
// retired because it shows the old model, and then a frame is requested to build the new one.
void Runtime::aplicar(pw::ActiveLoop& loop, MsgBox mensaje, std::source_location donde) {
  RuntimeState& s = *state_;
  if (!s.model.has_value()) fatal("model");
  vigia::aplicar_update(app_, s.model, std::move(mensaje), o_.clock, donde);
  s.invalidar_render();
  loop.request_redraw(s.window->id());
}

// Retires the cached trees into prev_mounted and prev_rects instead of discarding them. A second
// call before the next frame finds no cache and returns, so two messages in a row still leave the
// trees of the last rendered frame as the previous ones.
void RuntimeState::invalidar_render() {
  if (!render_cache) return;
  RenderCache cache = std::move(*render_cache);
  render_cache.reset();
  prev_mounted = std::move(cache.mounted);
  prev_rects = std::move(cache.layout);
}

// Sets up the process-wide pieces before the loop exists, then blocks in run until the loop ends.
// Both failures write a notice and leave with kExitNoLoop.
void run_core(const AppWrapper& envolver) {
  timing_hito("run:entrada");
  // A closed standard error must mute the diagnostic writer, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
  rueda::sembrar_politica_rueda();
  instalar_manejador_fatal();

  plat::window::SdlLoopOptions opciones;
  auto loop = plat::window::EventLoop::sdl(opciones);
  if (!loop) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui · no pude crear el event loop ({}): no hay compositor/display "
                    "accesible. Salgo sin panichear.",
                    loop.error()));
    // _Exit skips destructors and exit handlers, so nothing tries to tear down a loop that was
    // never created.
    std::_Exit(kExitNoLoop);
  }
  auto runtime = std::make_unique<Runtime>(RuntimeOptions{
      .proxy = (*loop)->proxy(),
      .envolver = envolver,
      .clock = opciones.clock,
      .crear_adaptador = a11y::atk::crear_adaptador_plataforma,
  });
  auto fin = (*loop)->run(*runtime);
  if (!fin) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui · el event loop terminó con error: {}", fin.error()));
    std::_Exit(kExitNoLoop);
  }
  // The runtime goes first: the application's state may still hold windows of the loop.
  runtime.reset();
}

}  // namespace vistral_ui

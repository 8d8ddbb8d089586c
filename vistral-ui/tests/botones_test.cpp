// Mouse buttons of the main window on the scripted loop: when a press becomes a click, a double
// tap, a long press, a right or a middle click, and what the click diagnostics print.
#include "vistral_ui/botones.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "sonda_ui.hpp"

namespace botones_test {
namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
namespace lay = plat::layout;
namespace pw = plat::window;
namespace vc = vistral_compositor;
using vistral_layout::Rect;

using Msg = std::string;

// What the application received: each message with the milliseconds since the script began.
struct Llegada {
  // Compared for exact equality together with `ms`, so a message that comes one millisecond early
  // or late fails its case.
  std::string msg;
  long ms = 0;
  bool operator==(const Llegada&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed list in the form clic@50
// instead of raw bytes.
void PrintTo(const Llegada& l, std::ostream* os) {
  *os << l.msg << "@" << l.ms;
}

// What a test hands to the application and what comes back from it. `vista` and `overlay` are
// called again whenever the runtime asks for a view, so they may read `llegadas` and answer with a
// different tree as messages arrive.
struct Escena {
  std::function<View<Msg>()> vista;
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
  std::vector<Llegada> llegadas;
  plat::sys::ManualClock reloj;
  // The instant that counts as millisecond 0 of the script. `Banco::correr` sets it before the
  // loop runs, and `Botonera::update` subtracts it from the clock.
  pw::Instant t0;
};
// The scene of the living `Banco`: set in its constructor, null again after its destructor.
// `Botonera` dereferences it without a check, so the loop may run only while a `Banco` exists, and
// two of them must not overlap: the second would take over the pointer and clear it on leaving.
Escena* g_escena = nullptr;

// The application under test. Its functions are static and get no test object, so they reach the
// scene through `g_escena`. The state merely counts messages; the views come from the scene and
// ignore it.
struct Botonera {
  using Msg = botones_test::Msg;
  using State = int;
  static std::string_view title() { return "botones"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    // The time is taken when the message reaches the application, not when the event was scripted,
    // so a deferred click shows its delay: pressed at 0 and delivered at t0 + 400 ms, it is stored
    // as 400. The cast drops fractions of a millisecond.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(g_escena->reloj.now() - g_escena->t0);
    g_escena->llegadas.push_back({std::move(m), static_cast<long>(ms.count())});
    return s + 1;
  }
  static View<Msg> view(const State&) { return g_escena->vista(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return g_escena->overlay(); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

// Wraps the tree under test in a root that fills the window. Its middle-click handler gives
// `actualizar` something to hit wherever the pointer is; `Banco::correr` takes those messages out
// of the result.
View<Msg> raiz(View<Msg> hijo) {
  return View<Msg>()
      .size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)})
      .on_middle_click("actualizar")
      .children(views(std::move(hijo)));
}

// The node under test sits at (100, 100), 200 × 80.
View<Msg> nodo(float w = 200.f) {
  // Absolute placement keeps the node's rectangle independent of its siblings. The pointer starts
  // at (150, 120), which is (50, 20) inside the node; the expected strings below rest on these
  // numbers.
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(100.f), .left = lay::px(100.f)})
      .size({lay::px(w), lay::px(80.f)});
}

// Writes a closure's four arguments into the message itself, so one string comparison checks them
// all. Whole floats print without decimals: 50.f gives 50, as in "at 50,20,200,80".
std::string cuatro(const char* que, float a, float b, float c, float d) {
  return fmt::format("{} {},{},{},{}", que, a, b, c, d);
}

// One scripted pointer action, in milliseconds from the start; `Mirar` looks at the state the
// events before it at the same instant left, before any frame.
struct Accion {
  // There is no middle release here, because a middle click is already delivered at the press.
  enum class Que { Mover, Pulsar, Soltar, PulsarDer, SoltarDer, PulsarMedio, Mirar } que;
  long ms = 0;
  // Read for `Mover` alone. A press or release carries no position and acts where the last move
  // left the pointer.
  double x = 0.0;
  double y = 0.0;
  std::function<void(RuntimeState&)> mirar = {};
};
Accion mover(long ms, double x, double y) {
  return {Accion::Que::Mover, ms, x, y};
}
Accion pulsar(long ms) {
  return {Accion::Que::Pulsar, ms};
}
Accion soltar(long ms) {
  return {Accion::Que::Soltar, ms};
}
// A middle press on the root applies an update: a left press right after it finds no cache.
Accion actualizar(long ms) {
  return {Accion::Que::PulsarMedio, ms};
}
// List it after the events it should see: actions at the same millisecond are pushed into the
// script in list order.
Accion mirar(long ms, std::function<void(RuntimeState&)> fn) {
  return {Accion::Que::Mirar, ms, 0.0, 0.0, std::move(fn)};
}

// The UI bench joined to one scene. The base class brings the clock, the window and the runtime;
// this class publishes the scene to `Botonera` and turns a list of `Accion` into loop steps.
struct Banco : banco_ui::BancoUi {
  explicit Banco(const banco_ui::Vars& env = {}) : BancoUi(env) {
    // The scene has to read the same time as the loop, or the milliseconds recorded in `update`
    // would not match those of the script.
    escena.reloj = reloj;
    g_escena = &escena;
  }
  ~Banco() { g_escena = nullptr; }

  // The pointer starts over the node; the script begins 100 ms after start-up.
  std::vector<Llegada> correr(const std::vector<Accion>& acciones) {
    escena.t0 = reloj.now() + 100ms;
    std::vector<pw::ScriptStep> steps;
    // Pushed before every action, so that even a press at millisecond 0 finds the pointer over the
    // node. A case that starts elsewhere adds its own `mover(0, ...)`, which comes after this one.
    steps.push_back(banco_ui::a_ventana(escena.t0, ventana->id(), pw::PointerMoved{150.0, 120.0}));
    for (const Accion& a : acciones) {
      const pw::Instant t = escena.t0 + std::chrono::milliseconds(a.ms);
      auto boton = [&](pw::ElementState st, pw::MouseButton b) {
        steps.push_back(banco_ui::a_ventana(t, ventana->id(), pw::MouseInput{st, b}));
      };
      switch (a.que) {
        case Accion::Que::Mover:
          steps.push_back(banco_ui::a_ventana(t, ventana->id(), pw::PointerMoved{a.x, a.y}));
          break;
        case Accion::Que::Pulsar:
          boton(pw::ElementState::Pressed, pw::MouseButton::Left);
          break;
        case Accion::Que::Soltar:
          boton(pw::ElementState::Released, pw::MouseButton::Left);
          break;
        case Accion::Que::PulsarDer:
          boton(pw::ElementState::Pressed, pw::MouseButton::Right);
          break;
        case Accion::Que::SoltarDer:
          boton(pw::ElementState::Released, pw::MouseButton::Right);
          break;
        case Accion::Que::PulsarMedio:
          boton(pw::ElementState::Pressed, pw::MouseButton::Middle);
          break;
        case Accion::Que::Mirar:
          // The probe runs inside the loop and gets the live state by reference, so it can change
          // it as well as read it. It dereferences the state, which must therefore exist by the
          // time the script begins.
          steps.push_back(banco_ui::sonda(
              t, [fn = a.mirar](Runtime& rt, pw::ActiveLoop&) { fn(*rt.state()); }));
          break;
      }
    }
    banco_ui::correr_con_sondas<Botonera>(*this, std::move(steps));
    // Removed after the run, not while recording: during the run a view can still tell from
    // `llegadas` that an update took place, as the "viejo"/"nuevo" case does.
    std::erase_if(escena.llegadas, [](const Llegada& l) { return l.msg == "actualizar"; });
    return escena.llegadas;
  }
  Escena escena;
};

// One row of a table test. `esperado` lists every message in order of arrival, so an extra message
// fails the row just as a missing one does.
struct Caso {
  const char* nombre;
  std::function<View<Msg>()> vista;
  std::vector<Accion> acciones;
  std::vector<Llegada> esperado;
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
};

// Each case gets a new `Banco`, so no last tap, focus, selection or clock time carries over from
// the case before. The trace puts the case's name in a failure, and the remaining cases still run.
void correr_casos(const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Banco b;
    b.escena.vista = c.vista;
    b.escena.overlay = c.overlay;
    EXPECT_EQ(b.correr(c.acciones), c.esperado);
  }
}

View<Msg> con_clic() {
  return raiz(nodo().on_click("clic"));
}
// Double tap that holds back the single click until it is sure no second tap comes.
View<Msg> doble_exclusivo() {
  return raiz(nodo().on_click("clic").on_double_tap("doble").double_tap_exclusive());
}
// Drag handlers that answer nothing. They make the node draggable without sending messages, so
// whatever arrives in those cases comes from a click.
auto sin_nada = [](vc::DragPhase, float, float) { return std::optional<Msg>(); };
auto sin_nada_at = [](vc::DragPhase, float, float, float, float) { return std::optional<Msg>(); };
auto clic_at = [](float x, float y, float w, float h) {
  return std::optional<Msg>(cuatro("at", x, y, w, h));
};

// Calls the rule directly, without a loop. Both limits belong to the accepted range: 116 - 100 =
// 16 px and 400 ms pass, while 116.001 and one nanosecond more fail, so the time must not be
// rounded to milliseconds before comparing. The y coordinate is the same in every row.
TEST(DoubleTapQualifies, WithinBothInclusiveLimits) {
  const pw::Instant t{10s};
  const LastTap tap{t, 100.0, 100.0};
  struct Fila {
    const char* nombre;
    std::optional<LastTap> last;
    pw::Instant now;
    double x;
    bool esperado;
  };
  const std::vector<Fila> filas{
      {"no last tap", std::nullopt, t, 100.0, false},
      {"same instant and place", tap, t, 100.0, true},
      {"exactly 400 ms and 16 px", tap, t + 400ms, 116.0, true},
      {"400 ms and 1 ns", tap, t + 400ms + 1ns, 100.0, false},
      {"16.001 px", tap, t, 116.001, false},
      {"a clock that went back counts as no time", tap, t - 5s, 100.0, true},
  };
  for (const Fila& f : filas)
    EXPECT_EQ(double_tap_qualifies(f.last, f.now, f.x, 100.0), f.esperado) << f.nombre;
}

// A click needs a release and at most 6 px of travel: from x 150 to 157 is 7 px and cancels it. An
// exclusive double tap holds the click until 400 ms after its press, not its release: presses at 0
// and 450 give clicks at 400 and 850. If the button is still down at that moment, the click waits
// for the release, hence 420 and 2000. A second press at 300 but 20 px away drops the first click,
// and its own comes at 300 + 400 = 700.
TEST(Clicks, WhenAPressBecomesAClick) {
  // Focus rows: the press at 0 moves the focus and leaves no first tap, so the one at 300 counts
  // as the first and the one at 600 completes the double tap. Likewise the long press comes from
  // the second press, at 700 + 500 = 1200. In the plain long-press row the pointer moves 5 px,
  // inside both the 8 px limit of the long press and the 6 px limit of the click.
  correr_casos({
      {"a click arrives at the release, not at the press",
       con_clic,
       {pulsar(0), soltar(50)},
       {{"clic", 50}}},
      {"more than 6 px of travel cancels it",
       con_clic,
       {pulsar(0), mover(20, 157, 120), soltar(50)},
       {}},
      {"exclusive: 300 ms and 10 px apart give the double tap at once, never the first click",
       doble_exclusivo,
       {pulsar(0), soltar(50), mover(300, 160, 120), pulsar(300), soltar(350)},
       {{"doble", 300}}},
      {"exclusive: exactly 400 ms and 16 px still qualify",
       doble_exclusivo,
       {pulsar(0), soltar(50), mover(400, 166, 120), pulsar(400), soltar(450)},
       {{"doble", 400}}},
      {"exclusive: 450 ms apart, the first click at 400 ms and a new deferral",
       doble_exclusivo,
       {pulsar(0), soltar(50), mover(450, 160, 120), pulsar(450), soltar(500)},
       {{"clic", 400}, {"clic", 850}}},
      {"exclusive: a first release after 400 ms delivers at the release",
       doble_exclusivo,
       {pulsar(0), soltar(420)},
       {{"clic", 420}}},
      {"exclusive: 20 px apart, no double tap and the first click never",
       doble_exclusivo,
       {pulsar(0), soltar(50), mover(300, 170, 120), pulsar(300), soltar(350)},
       {{"clic", 700}}},
      {"non-exclusive: the double tap at once and its own click at the release",
       [] { return raiz(nodo().on_click("clic").on_double_tap("doble")); },
       {pulsar(0), soltar(50), pulsar(300), soltar(350)},
       {{"clic", 50}, {"doble", 300}, {"clic", 350}}},
      {"a double-tap closure gets the point in the node and its size",
       [] {
         // The point is relative to the node's corner: 150 - 100 = 50 and 120 - 100 = 20, followed
         // by the size 200 × 80.
         return raiz(nodo().on_double_tap_at([](float x, float y, float w, float h) {
           return std::optional<Msg>(cuatro("doble", x, y, w, h));
         }));
       },
       {pulsar(0), soltar(50), pulsar(300), soltar(350)},
       {{"doble 50,20,200,80", 300}}},
      {"a deferred click held down never fires, however old",
       doble_exclusivo,
       {pulsar(0), soltar(2000)},
       {{"clic", 2000}}},
      {"on_click_screen gets the node's rectangle",
       [] {
         // Here the first two numbers are the node's corner in the window, 100,100, and not the
         // pressed point.
         return raiz(nodo().on_click_screen([](float x, float y, float w, float h) {
           return std::optional<Msg>(cuatro("pantalla", x, y, w, h));
         }));
       },
       {pulsar(0), soltar(50)},
       {{"pantalla 100,100,200,80", 50}}},
      {"on_click_screen takes the whole press: no long press",
       [] {
         // The button is held for 700 ms, well past the 500 ms of a long press, and "largo" still
         // must not appear.
         return raiz(nodo().on_long_press("largo").on_click_screen(
             [](float, float, float, float) { return std::optional<Msg>("pantalla"); }));
       },
       {pulsar(0), soltar(700)},
       {{"pantalla", 700}}},
      {"a velocity drag never clicks",
       [] { return raiz(nodo().on_click("clic").on_click_at(clic_at).on_drag_fling(sin_nada_at)); },
       {pulsar(0), soltar(50)},
       {}},
      {"a plain drag never clicks",
       [] { return raiz(nodo().on_click("clic").on_click_at(clic_at).draggable(sin_nada)); },
       {pulsar(0), soltar(50)},
       {}},
      {"an at-drag clicks at once",
       [] { return raiz(nodo().on_click_at(clic_at).draggable_at(sin_nada_at)); },
       {pulsar(0), soltar(50)},
       {{"at 50,20,200,80", 0}}},
      {"an at-drag with a payload clicks at the release",
       [] { return raiz(nodo().on_click_at(clic_at).draggable_at(sin_nada_at).drag_payload(9)); },
       {pulsar(0), soltar(50)},
       {{"at 50,20,200,80", 50}}},
      {"an at-drag under a running deferral waits for it",
       [] {
         // The same at-drag without the exclusive double tap clicks at 0, as two rows above. The
         // deferral takes precedence and moves the click to 400 even though the release came at
         // 50.
         return raiz(nodo()
                         .on_click_at(clic_at)
                         .draggable_at(sin_nada_at)
                         .on_double_tap("doble")
                         .double_tap_exclusive());
       },
       {pulsar(0), soltar(50)},
       {{"at 50,20,200,80", 400}}},
      {"held 500 ms within 8 px: the long press while down, the click at the release",
       [] { return raiz(nodo().on_click("clic").on_long_press("largo")); },
       {pulsar(0), mover(100, 155, 120), soltar(700)},
       {{"largo", 500}, {"clic", 700}}},
      {"a long-press closure gets the point in the node and its size",
       [] {
         // Delivered at 500 ms with the button still down. The release at 700 adds nothing, since
         // the node has no click handler.
         return raiz(nodo().on_long_press_at([](float x, float y, float w, float h) {
           return std::optional<Msg>(cuatro("largo", x, y, w, h));
         }));
       },
       {pulsar(0), soltar(700)},
       {{"largo 50,20,200,80", 500}}},
      {"released before 500 ms: no long press",
       [] { return raiz(nodo().on_click("clic").on_long_press("largo")); },
       {pulsar(0), soltar(499)},
       {{"clic", 499}}},
      {"a press that changes the focus starts no double tap; the next ones do",
       [] { return raiz(nodo().focus_key(4).on_click("clic").on_double_tap("doble")); },
       {pulsar(0), soltar(50), pulsar(300), soltar(350), pulsar(600), soltar(650)},
       {{"clic", 50}, {"clic", 350}, {"doble", 600}, {"clic", 650}}},
      {"a press that changes the focus starts no long press; the next one does",
       [] { return raiz(nodo().focus_key(4).on_click("clic").on_long_press("largo")); },
       {pulsar(0), soltar(600), pulsar(700), soltar(1300)},
       {{"clic", 600}, {"largo", 1200}, {"clic", 1300}}},
      {"a press right after an update clicks what the application would draw next",
       [] { return raiz(nodo().on_click(g_escena->llegadas.empty() ? "viejo" : "nuevo")); },
       {actualizar(0), pulsar(0), soltar(50)},
       {{"nuevo", 50}}},
      {"with an overlay, a press outside its nodes with handlers reaches the main tree",
       con_clic,
       {pulsar(0), soltar(50)},
       {{"clic", 50}},
       [] {
         // The overlay's only handler sits on a 50 × 50 box that does not contain the pointer at
         // (150, 120), and its root has none, so the press falls through to the main tree.
         return std::optional(View<Msg>().children(views(View<Msg>()
                                                             .position(lay::Position::Absolute)
                                                             .size({lay::px(50.f), lay::px(50.f)})
                                                             .on_click("capa"))));
       }},
      {"a modal overlay's backdrop with a handler takes the press from the main tree",
       con_clic,
       {pulsar(0), soltar(50)},
       {{"fondo", 50}},
       [] {
         // At 1200 × 640 this node covers the pointer, so the press stops here and "clic" must not
         // arrive as well.
         return std::optional(
             View<Msg>().children(views(View<Msg>()
                                            .position(lay::Position::Absolute)
                                            .size({lay::px(1200.f), lay::px(640.f)})
                                            .on_click("fondo"))));
       }},
  });
}

TEST(Clicks, SelectableTextResolvesItsClickWithoutGestures) {
  correr_casos({
      {"a press on selectable text: no long press or double tap, the click still comes",
       [] {
         // The first press lasts 600 ms, longer than the 500 ms of a long press, so a missing
         // "largo" shows that selectable text suppresses it.
         return raiz(nodo()
                         .text("hola mundo", 16.f, {1.f, 1.f, 1.f, 1.f})
                         .selectable(3)
                         .on_click("clic")
                         .on_long_press("largo")
                         .on_double_tap("doble"));
       },
       {pulsar(0), soltar(600), pulsar(700), soltar(750)},
       {{"clic", 600}, {"clic", 750}}},
  });
}

// What one press started, read right after it: a pending long press, a first tap, ripple
// splashes, a pending click, and the selection's key.
struct Gestos {
  bool largo = false;
  bool toque = false;
  std::size_t salpicaduras = 0;
  bool clic = false;
  // Empty when nothing is selected. The key tells which text holds the selection: 3 is the node
  // under test, 5 the text below it.
  std::optional<std::uint64_t> seleccion;
  bool operator==(const Gestos&) const = default;
};
// A dash stands for no selection, which keeps it apart from a selection whose key is 0.
void PrintTo(const Gestos& g, std::ostream* os) {
  *os << "largo=" << g.largo << " toque=" << g.toque << " salpicaduras=" << g.salpicaduras
      << " clic=" << g.clic
      << " seleccion=" << (g.seleccion ? std::to_string(*g.seleccion) : std::string("-"));
}

// Selection stays empty here, because the node that starts all four is not selectable.
constexpr Gestos kTodos{.largo = true, .toque = true, .salpicaduras = 1, .clic = true};
// The result of a press that changed the focus or removed a selection: the click is still pending
// and nothing else began.
constexpr Gestos kSoloClic{.clic = true};

// Every press gesture at once: long press, double tap, ripple and a click.
View<Msg> con_gestos(View<Msg> v) {
  // Takes the view by value and returns it with the handlers added, so the same set can be put on
  // a plain, focusable or selectable node.
  return std::move(v).on_click("clic").on_long_press("largo").on_double_tap("doble").ripple(
      {.color = {1.f, 1.f, 1.f, 1.f}, .key = 8, .duration = 300ms});
}
// Selectable text at (100, 300), 200 × 40, below the node under test.
View<Msg> texto_abajo() {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(300.f), .left = lay::px(100.f)})
      .size({lay::px(200.f), lay::px(40.f)})
      .text("hola mundo", 16.f, {1.f, 1.f, 1.f, 1.f})
      .selectable(5);
}
// `raiz` takes a single child, so a container of the full window size holds both nodes and their
// absolute positions remain window coordinates.
View<Msg> raiz_de_dos(View<Msg> a, View<Msg> b) {
  return raiz(View<Msg>()
                  .size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)})
                  .children(views(std::move(a), std::move(b))));
}

// Checks every row twice: the input state straight after the press shows what was started, and the
// messages show what was delivered. The first check catches a gesture that started but had no time
// to fire.
TEST(Clicks, APressThatChangesFocusOrSelectionStartsNoGestureButStillClicks) {
  struct Fila {
    const char* nombre;
    std::function<View<Msg>()> vista;
    std::vector<Accion> acciones;  // `anotar` marks the presses looked at
    std::vector<Gestos> gestos;
    std::vector<Llegada> llegadas;
  };
  // Shared by all rows through the reference in `anotar`, so it must outlive every `Banco` and be
  // emptied before each row.
  std::vector<Gestos> vistos;
  // A splash would keep asking for frames on a clock that stands still: it is noted and dropped.
  auto anotar = [&vistos](long ms) {
    return mirar(ms, [&vistos](RuntimeState& s) {
      InputState& in = s.input;
      // Filled by position, so this order must follow the fields of `Gestos`. Swapping two of the
      // flags would still compile.
      vistos.push_back({in.pending_long_press.has_value(), in.last_tap.has_value(),
                        in.ripples.splashes().size(), in.pending_click.has_value(),
                        in.selection ? std::optional(in.selection->key) : std::nullopt});
      in.ripples = {};
    });
  };
  // In the focus rows the press at 1000 finds the focus already on the node, so it behaves like a
  // normal press. It is held for only 50 ms, too short for a long press. In the last row the press
  // at 100 removes the selection with key 5 and is held for 700 ms without a "largo".
  const std::vector<Fila> filas{
      {"nothing selected, the focus stays: every gesture starts",
       [] { return raiz(con_gestos(nodo())); },
       {pulsar(0), anotar(0), soltar(50)},
       {kTodos},
       {{"clic", 50}}},
      {"a press that moves the focus starts none; the next press does",
       [] { return raiz(con_gestos(nodo().focus_key(4))); },
       {pulsar(0), anotar(0), soltar(50), pulsar(1000), anotar(1000), soltar(1050)},
       {kSoloClic, kTodos},
       {{"clic", 50}, {"clic", 1050}}},
      {"a press that moves the focus starts no selection; the next press does",
       [] {
         return raiz(nodo()
                         .focus_key(4)
                         .text("hola", 16.f, {1.f, 1.f, 1.f, 1.f})
                         .selectable(3)
                         .on_click("clic"));
       },
       {pulsar(0), anotar(0), soltar(50), pulsar(1000), anotar(1000), soltar(1050)},
       {kSoloClic, {.clic = true, .seleccion = 3}},
       {{"clic", 50}, {"clic", 1050}}},
      {"a press that moves the focus removes a selection and starts none",
       [] {
         // The first press, at (150, 320), lands on the lower text and selects with key 5; it has
         // no click handler, so no message follows. The press at 100 then moves the focus to the
         // upper node, which clears that selection without starting one with key 3.
         return raiz_de_dos(nodo()
                                .focus_key(4)
                                .text("hola", 16.f, {1.f, 1.f, 1.f, 1.f})
                                .selectable(3)
                                .on_click("clic"),
                            texto_abajo());
       },
       {mover(0, 150, 320), pulsar(0), anotar(0), soltar(50), mover(100, 150, 120), pulsar(100),
        anotar(100), soltar(150)},
       {{.seleccion = 5}, kSoloClic},
       {{"clic", 150}}},
      {"a press on selectable text starts none of them",
       [] {
         // Selectable text replaces the other gestures with a selection, key 3. Held for 700 ms,
         // the press still gives just the click.
         return raiz(
             con_gestos(nodo().text("hola mundo", 16.f, {1.f, 1.f, 1.f, 1.f}).selectable(3)));
       },
       {pulsar(0), anotar(0), soltar(700)},
       {{.clic = true, .seleccion = 3}},
       {{"clic", 700}}},
      {"a press elsewhere while a selection exists removes it and starts none",
       [] { return raiz_de_dos(con_gestos(nodo()), texto_abajo()); },
       {mover(0, 150, 320), pulsar(0), soltar(50), mover(100, 150, 120), pulsar(100), anotar(100),
        soltar(800)},
       {kSoloClic},
       {{"clic", 800}}},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.nombre);
    vistos.clear();
    Banco b;
    b.escena.vista = f.vista;
    // The run has to come before the check of `vistos`, because the probes fill that list from
    // inside the loop.
    EXPECT_EQ(b.correr(f.acciones), f.llegadas);
    EXPECT_EQ(vistos, f.gestos);
  }
}

TEST(Clicks, ClickScreenRectangleNeedsMoreThanHalfAPixel) {
  const Rect nodo{100.f, 100.f, 200.f, 80.f};
  struct Fila {
    std::optional<Rect> rect;
    Rect esperado;
  };
  const std::vector<Fila> filas{
      {nodo, nodo},
      {Rect{100.f, 100.f, 0.51f, 80.f}, Rect{100.f, 100.f, 0.51f, 80.f}},
      {Rect{100.f, 100.f, 0.5f, 80.f}, Rect{100.25f, 120.f, 0.f, 0.f}},
      {std::nullopt, Rect{100.25f, 120.f, 0.f, 0.f}},
  };
  for (const Fila& f : filas)
    EXPECT_EQ(click_screen_rect(f.rect, 100.25f, 120.f), f.esperado)
        << (f.rect ? vistral_layout::debug_string(*f.rect) : "none");
}

TEST(Clicks, PressThatChangesFocusStartsNoRipple) {
  // The run without a focus key is the control: it must show one splash, which proves that the
  // zero in the other run comes from the focus change.
  for (const bool foco : {true, false}) {
    SCOPED_TRACE(foco ? "the press moves the focus" : "no focus");
    Banco b;
    plat::sys::CapturedLines lentas;  // the view below is slow on purpose
    std::size_t salpicaduras = 0;
    b.escena.vista = [&b, &salpicaduras, foco] {
      // Sampled at every view and kept as a maximum, because the splash has ended by the time the
      // run is over.
      salpicaduras = std::max(salpicaduras, b.runtime->state()->input.ripples.splashes().size());
      b.reloj.advance(100ms);  // lets a splash end, and with it the frames it asks for
      // With the clock moving 100 ms per view, a 300 ms splash is over after about three views.
      View<Msg> n = nodo().on_click("clic").ripple(
          {.color = {1.f, 1.f, 1.f, 1.f}, .key = 8, .duration = 300ms});
      return raiz(foco ? std::move(n).focus_key(4) : std::move(n));
    };
    b.correr({pulsar(0), soltar(50)});
    // Only the number of messages is checked. The view itself advances the clock, so the arrival
    // times no longer follow the script.
    EXPECT_EQ(b.escena.llegadas.size(), 1u);
    EXPECT_EQ(salpicaduras, foco ? 0u : 1u);
  }
}

// The three handlers have a fixed priority: screen closure, relative closure, message. The first
// one present decides alone; if it answers nothing, the message is not used instead. As with the
// left button, 7 px of travel (y from 120 to 127) cancels the click.
TEST(RightAndMiddle, RightClicksAtTheReleaseMiddleAtThePress) {
  // Gets the pressed point in window coordinates, 150,120, and the node's size. This differs from
  // `on_click_screen`, which gets the node's corner.
  auto pantalla = [](float x, float y, float w, float h) {
    return std::optional<Msg>(cuatro("pantalla", x, y, w, h));
  };
  auto relativo = [](float x, float y, float w, float h) {
    return std::optional<Msg>(cuatro("relativo", x, y, w, h));
  };
  const std::vector<Accion> derecho{{Accion::Que::PulsarDer, 0}, {Accion::Que::SoltarDer, 50}};
  correr_casos({
      {"the screen closure first",
       [=] {
         return raiz(
             nodo().on_right_click("mensaje").on_right_click_at(relativo).on_right_click_screen(
                 pantalla));
       },
       derecho,
       {{"pantalla 150,120,200,80", 50}}},
      {"then the relative closure",
       [=] { return raiz(nodo().on_right_click("mensaje").on_right_click_at(relativo)); },
       derecho,
       {{"relativo 50,20,200,80", 50}}},
      {"then the message",
       [] { return raiz(nodo().on_right_click("mensaje")); },
       derecho,
       {{"mensaje", 50}}},
      {"a closure that answers nothing gives nothing",
       [] {
         // "mensaje" is set as well, so an empty result shows that an empty answer does not fall
         // back to it.
         return raiz(nodo().on_right_click("mensaje").on_right_click_at(
             [](float, float, float, float) { return std::optional<Msg>(); }));
       },
       derecho,
       {}},
      {"more than 6 px of travel cancels it",
       [] { return raiz(nodo().on_right_click("mensaje")); },
       {{Accion::Que::PulsarDer, 0}, mover(20, 150, 127), {Accion::Que::SoltarDer, 50}},
       {}},
      {"the middle click at the press",
       [] { return raiz(nodo().on_middle_click("medio")); },
       {{Accion::Que::PulsarMedio, 30}},
       {{"medio", 30}}},
      {"the left button gives no right click",
       [] { return raiz(nodo().on_right_click("mensaje")); },
       {pulsar(0), soltar(50)},
       {}},
  });
}

// Nodes are numbered in tree order: root 0, first layer 1, clickable node 2, second layer 3.
// `subtree_end` is one past the last descendant, so layer 1 ends at 3 and layer 3 at 4. In these
// rows, only the layer under the cursor gets its own line.
TEST(ClickDiag, TheLinesOfOnePress) {
  // An over-layer holding the clickable node, and a second one elsewhere.
  auto vista = [] {
    auto capa = [](float x, float y, float w, float h) {
      return View<Msg>()
          .position(lay::Position::Absolute)
          .inset({.top = lay::px(y), .left = lay::px(x)})
          .size({lay::px(w), lay::px(h)})
          .over_layer();
    };
    // Built without `raiz`, which would add a level and shift every index in the expected lines.
    // The middle-click handler is repeated for `actualizar`; it does not make the root a target
    // for the left press, so the second row still reports no hit.
    return View<Msg>()
        .size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)})
        .on_middle_click("actualizar")
        .children(views(capa(0, 0, 400, 300).children(views(nodo().on_click("clic"))),
                        capa(600, 0, 100, 100)));
  };
  struct Fila {
    const char* nombre;
    banco_ui::Vars env;
    std::vector<Accion> acciones;
    std::vector<std::string> esperado;
  };
  // The variable counts as set whatever its value, even "0" or an empty string; only its absence
  // silences the lines. Coordinates are rounded for printing: 650.4 becomes 650 and 20.6 becomes
  // 21. The update just before the second press leaves no cache, so the tree is rebuilt first.
  const std::vector<Fila> filas{
      {"set, on the frame's cache",
       {{"ORVENA_CLICK_DIAG", "0"}},
       {pulsar(0), soltar(50)},
       {"[click-diag] handle_left_press cursor=(150,120) cache=vigente",
        "[click-diag] cursor=(150,120) GANA idx=2 rect=Some(Rect { x: 100.0, y: 100.0, w: 200.0, "
        "h: 80.0 }) on_click=true on_click_screen=false over_layer=false",
        "[click-diag]   over idx=1 subtree_end=3 rect=(0,0,400,300) → contiene el cursor"}},
      {"set, right after an update, on nothing",
       {{"ORVENA_CLICK_DIAG", ""}},
       {mover(0, 650.4, 20.6), actualizar(0), pulsar(0), soltar(50)},
       {"[click-diag] handle_left_press cursor=(650,21) cache=frío→reconstruido",
        "[click-diag] cursor=(650,21) sin hit",
        "[click-diag]   over idx=3 subtree_end=4 rect=(600,0,100,100) → contiene el cursor"}},
      {"unset", {}, {pulsar(0), soltar(50)}, {}},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.nombre);
    Banco b(f.env);
    b.escena.vista = vista;
    // Has to exist before the run to collect what the press prints.
    plat::sys::CapturedLines lineas;
    b.correr(f.acciones);
    std::vector<std::string> diag;
    // Other lines may be captured too, so the prefix picks out the click diagnostics and keeps
    // their order, which the comparison also checks.
    for (const std::string& l : lineas.texts())
      if (l.starts_with("[click-diag]")) diag.push_back(l);
    EXPECT_EQ(diag, f.esperado);
  }
}

}  // namespace
}  // namespace botones_test

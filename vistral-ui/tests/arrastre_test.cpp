// Drags and drops, the drag ghost and text selection with the mouse, on the scripted loop with
// the manual clock: pointer and button events go through the runtime's own routing and press
// handlers.
#include "vistral_ui/arrastre.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/view_access.hpp"
#include "vistral_text/draw.hpp"
#include "vistral_ui/fantasma.hpp"
#include "vistral_ui/ranura_seleccion.hpp"
#include "vistral_ui/redraw.hpp"

// Named: the test executable is built in unity batches.
namespace arrastre_test {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::a_ventana;
namespace pw = plat::window;
namespace lay = plat::layout;
namespace vc = vistral_compositor;
using Instante = std::chrono::steady_clock::time_point;

// ---- Pure parts -------------------------------------------------------------------------------

TEST(Resorte, OpensATargetOnceAtTheFirstStepAfter550msOfHovering) {
  const Instante t0{1s};
  struct Paso {
    std::chrono::milliseconds at;
    std::optional<std::size_t> target;
    std::optional<std::size_t> abre;
  };
  const std::vector<Paso> pasos = {
      {0ms, 3, {}},      // starts timing 3
      {549ms, 3, {}},    // not yet
      {550ms, 3, 3},     // exactly 550 ms: opens
      {900ms, 3, {}},    // once per hover
      {1000ms, {}, {}},  // left: idle
      {1100ms, 3, {}},   // re-entered: timing again
      {1650ms, 3, 3},    // 550 ms after re-entering
      {1700ms, 4, {}},   // another target restarts
      {2249ms, 4, {}},   //
      {2250ms, 4, 4},    //
  };
  // One timer runs through the whole table, so each row depends on the rows before it and their
  // order matters.
  SpringTimer timer;
  for (const Paso& p : pasos)
    EXPECT_EQ(paso_del_resorte(timer, p.target, t0 + p.at), p.abre) << p.at.count() << " ms";
}

TEST(VelocidadDeArrastre, MeasuresTheLast100msUpToTheRelease) {
  const Instante t0{10s};
  // +10 px every 10 ms for 200 ms, as the drag keeps them: the newest 8.
  std::vector<DragSample> cada_10ms;
  // The samples fall at 10, 20, … 200 ms. Keeping the newest 8 leaves those from 130 to 200 ms, 80
  // px in all.
  for (int i = 1; i <= 20; ++i)
    anotar_muestra(cada_10ms, {t0 + i * 10ms, 10.0, 0.0});
  ASSERT_EQ(cada_10ms.size(), kDragSamples);
  const std::vector<DragSample> una = {{t0, 3.0, -4.0}};
  struct Caso {
    const char* nombre;
    const std::vector<DragSample>* muestras;
    Instante now;
    Velocidad v;
  };
  const std::vector<DragSample> ninguna;
  // The velocity is the sum of the deltas inside the window divided by the time from the oldest of
  // them to the release. In the first row that is 80 px / (210 − 130) ms = 1000 px/s; with the
  // single sample it is 3 px / 20 ms = 150 and −4 px / 20 ms = −200. Half a millisecond would turn
  // 3 px into 6000 px/s, so so short a span gives zero.
  const Caso casos[] = {
      {"release 10 ms after the last move", &cada_10ms, t0 + 210ms, {1000.f, 0.f}},
      {"release more than 100 ms after the last move", &cada_10ms, t0 + 301ms, {0.f, 0.f}},
      {"no samples", &ninguna, t0, {0.f, 0.f}},
      {"released within a millisecond", &una, t0 + 500us, {0.f, 0.f}},
      {"one sample 20 ms before", &una, t0 + 20ms, {150.f, -200.f}},
      {"a clock younger than the window", &una, Instante{} + 50ms, {0.f, 0.f}},
  };
  for (const Caso& c : casos) {
    const Velocidad v = compute_drag_velocity(*c.muestras, c.now);
    EXPECT_NEAR(v.vx, c.v.vx, 0.01f) << c.nombre;
    EXPECT_NEAR(v.vy, c.v.vy, 0.01f) << c.nombre;
  }
}

TEST(Fantasma, BoxStaysBesideThePointerAndInsideTheWindow) {
  struct Caso {
    const char* nombre;
    float px, py, ancho;
    std::uint32_t W = 1200, H = 640;
    fantasma::Caja caja;
  };
  // The pill is the content's width plus 10 px on each side, held between 64 and 260, and starts
  // 14 px from the pointer. A side that does not fit flips: 1150 + 14 + 100 passes 1200, so x =
  // 1150 − 14 − 100 = 1036, and 620 + 14 + 26 passes 640, so y = 620 − 14 − 26 = 580. In the small
  // window the flipped values are negative, −84 and −20, and become 0.
  const Caso casos[] = {
      {"below and right", 100, 100, 80, 1200, 640, {114, 114, 100, 26}},
      {"short label: 64 wide", 100, 100, 10, 1200, 640, {114, 114, 64, 26}},
      {"long label: 260 wide", 100, 100, 900, 1200, 640, {114, 114, 260, 26}},
      {"near the right edge: left of the pointer", 1150, 100, 80, 1200, 640, {1036, 114, 100, 26}},
      {"near the bottom: above", 100, 620, 80, 1200, 640, {114, 580, 100, 26}},
      {"near both: up and left", 1150, 620, 80, 1200, 640, {1036, 580, 100, 26}},
      {"a window too small: clamped at 0", 30, 20, 80, 100, 50, {0, 0, 100, 26}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(fantasma::caja(c.px, c.py, c.ancho, c.W, c.H), c.caja) << c.nombre;
}

TEST(Fantasma, ABadgeOnlyFromTwoItems) {
  const float etiqueta = vistral_text::text_width("Pista 3", 12.f);
  struct Caso {
    std::uint64_t count;
    float ancho;
    std::size_t hijos_de_la_pildora;
  };
  // Counts 0 and 1 give the label alone. From 2 on, the pill has a second child, the badge, and
  // the content's width grows to make room for it.
  const Caso casos[] = {
      {0, etiqueta, 1},
      {1, etiqueta, 1},
      // One digit is narrower than the badge's 18 px and its 8 px gap, which then count instead.
      {2, etiqueta + 18.f + 8.f, 2},
      {12, etiqueta + vistral_text::text_width("12", 11.f) + 18.f, 2},
  };
  for (const Caso& c : casos) {
    const vc::CargaArrastre carga{.label = "Pista 3", .count = c.count};
    EXPECT_FLOAT_EQ(fantasma::ancho_contenido(carga), c.ancho) << c.count;
    const vc::ViewCore vista = fantasma::vista(carga, {10, 20, 100, 26});
    auto data = [](const vc::ViewCore& v) -> const vc::ViewData& {
      return vc::ViewAccess::data(v);
    };
    // The ghost's root has a single child, the pill. The pill holds the label first and the badge,
    // if there is one, second; the badge in turn holds the count's text.
    ASSERT_EQ(data(vista).children.size(), 1u);
    const vc::ViewData& pildora = data(data(vista).children[0]);
    ASSERT_EQ(pildora.children.size(), c.hijos_de_la_pildora) << c.count;
    ASSERT_TRUE(data(pildora.children[0]).text);
    EXPECT_EQ(data(pildora.children[0]).text->text, "Pista 3");
    if (c.hijos_de_la_pildora == 2) {
      const vc::ViewData& insignia = data(pildora.children[1]);
      ASSERT_EQ(insignia.children.size(), 1u);
      EXPECT_EQ(data(insignia.children[0]).text->text, std::to_string(c.count));
    }
  }
}

// The ghost as the frame lays it out: mounted in a tree of its own at the window's size.
struct FantasmaMontado {
  vistral_layout::LayoutTree arbol = vistral_layout::LayoutTree::make();
  vc::Mounted montado;
  vistral_text::TypesetterProsa tipos;
  std::optional<vc::ComputedLayout> layout;

  explicit FantasmaMontado(const vc::CargaArrastre& carga, fantasma::Caja c) {
    montado = vc::render::montaje::mount(arbol, fantasma::vista(carga, c));
    // The size matches the 1200 × 640 that the tests pass to `fantasma::caja`, so the laid-out
    // rectangles can be compared with the box directly.
    auto l = vc::render::medicion::compute_layout(arbol, montado, 1200.f, 640.f, tipos);
    // On failure `layout` stays empty. Tests assert it before calling `rect`, which dereferences
    // it without a check.
    if (l) layout = std::move(*l);
  }
  // Pre-order: the root, the pill, the label, then the badge and its count.
  vistral_layout::Rect rect(std::size_t i) const {
    return layout->get(montado.nodes.at(i).layout_node).value();
  }
};

TEST(Fantasma, ALongLabelIsCutToOneLineWithAnEllipsisInsideThePill) {
  struct Caso {
    const char* etiqueta;
    std::uint64_t count;
  };
  const Caso casos[] = {
      {"Una pista con un nombre demasiado largo para caber en la píldora del arrastre", 1},
      // No break opportunity at all, as in a file name.
      {"grabacion_de_ensayo_con_piano_y_voz_tomada_en_el_estudio_grande_2026.wav", 1},
      {"grabacion_de_ensayo_con_piano_y_voz_tomada_en_el_estudio_grande_2026.wav", 3},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.etiqueta);
    const std::string etiqueta = caso.etiqueta;
    const vc::CargaArrastre carga{.label = etiqueta, .count = caso.count};
    const fantasma::Caja c = fantasma::caja(100, 100, fantasma::ancho_contenido(carga), 1200, 640);
    // The widest pill there is, which shows that the label had to be limited and that the cut
    // below is really exercised.
    ASSERT_EQ(c.w, 260.f);
    FantasmaMontado f(carga, c);
    ASSERT_TRUE(f.layout);
    const vistral_layout::Rect pildora = f.rect(1);
    EXPECT_EQ(pildora, (vistral_layout::Rect{114, 114, 260, 26}));
    // The label stays within the pill's padding.
    const vistral_layout::Rect r = f.rect(2);
    // 10 px is the pill's padding on each side, the same that `fantasma::caja` adds to the
    // content's width.
    EXPECT_GE(r.x, pildora.x + 10.f);
    EXPECT_LE(r.x + r.w, pildora.x + pildora.w - 10.f);
    // Its text as painting lays it out in that box: one line, a start of the label, then "…".
    const SelectableLayout l = build_selectable_layout(f.tipos, *f.montado.nodes[2].text, r.w, r.h);
    const std::string& pintado = l.layout.paragraph.text();
    EXPECT_EQ(l.layout.lines().size(), 1u);
    ASSERT_TRUE(pintado.ends_with("\u2026")) << pintado;
    // The ellipsis takes several bytes in UTF-8, so its length comes from the string and not from
    // a count of one character.
    const std::string inicio = pintado.substr(0, pintado.size() - std::string("\u2026").size());
    // Rules out a label reduced to the ellipsis alone; the next check rules out one that was kept
    // whole with an ellipsis added.
    EXPECT_GT(inicio.size(), 0u);
    EXPECT_LT(inicio.size(), etiqueta.size());
    EXPECT_TRUE(etiqueta.starts_with(inicio)) << pintado;
    // One pixel of slack, because the box's width may have been rounded to whole pixels while the
    // text's width is fractional.
    EXPECT_LE(l.layout.width(), r.w + 1.f);
  }
}

// A label short enough for the widest pill is painted whole beside its badge, whatever the
// count's width.
TEST(Fantasma, AShortLabelIsPaintedWholeBesideItsBadge) {
  for (const char* etiqueta : {"Pista 1", "Dos pistas", "Pista", "a"}) {
    // 0 covers the pill without a badge. The others go through one, two and three digits, where a
    // badge given too little room would cut the label.
    for (const std::uint64_t n : {0u, 2u, 7u, 9u, 12u, 100u}) {
      SCOPED_TRACE(fmt::format("{} × {}", etiqueta, n));
      const vc::CargaArrastre carga{.label = etiqueta, .count = n};
      const fantasma::Caja c =
          fantasma::caja(100, 100, fantasma::ancho_contenido(carga), 1200, 640);
      FantasmaMontado f(carga, c);
      ASSERT_TRUE(f.layout);
      // Node 2 is the label with or without a badge, since the badge comes after it in pre-order.
      const vistral_layout::Rect r = f.rect(2);
      const SelectableLayout l =
          build_selectable_layout(f.tipos, *f.montado.nodes[2].text, r.w, r.h);
      // Equality with the whole label also proves that no ellipsis was added.
      EXPECT_EQ(l.layout.paragraph.text(), etiqueta);
      EXPECT_EQ(l.layout.lines().size(), 1u);
    }
  }
}

TEST(Fantasma, TheCountSitsInTheMiddleOfItsBadge) {
  // Up to counts wider than the badge, which then overflow it evenly on both sides.
  for (const std::uint64_t n : {2u, 7u, 12u, 100u, 12345u}) {
    SCOPED_TRACE(n);
    const vc::CargaArrastre carga{.label = "Pista", .count = n};
    FantasmaMontado f(carga, fantasma::caja(100, 100, fantasma::ancho_contenido(carga), 1200, 640));
    ASSERT_TRUE(f.layout);
    // Root, pill, label, badge and count. The indices 3 and 4 used below rely on this order.
    ASSERT_EQ(f.montado.nodes.size(), 5u);
    ASSERT_TRUE(f.montado.nodes[4].text);
    EXPECT_EQ(f.montado.nodes[4].text->text, std::to_string(n));
    const vistral_layout::Rect insignia = f.rect(3);
    const vistral_layout::Rect cifra = f.rect(4);
    // The badge keeps its 18 px even for 12345, whose digits are wider; the number overflows
    // instead of stretching it.
    EXPECT_EQ(insignia.w, 18.f);
    EXPECT_EQ(insignia.h, 18.f);
    // Whole pixels after rounding: the centres agree to half a pixel.
    EXPECT_NEAR(cifra.x + cifra.w / 2, insignia.x + insignia.w / 2, 0.5f);
    EXPECT_NEAR(cifra.y + cifra.h / 2, insignia.y + insignia.h / 2, 0.5f);
    EXPECT_LT(cifra.h, insignia.h);  // centred, not stretched to the badge's height
  }
}

// The slot is shared by the whole process. `contenido_de_ranura` returns what was stored, so it
// tells an empty text from none, while `texto_seleccionado` reports both as none.
TEST(RanuraDeSeleccion, EmptyTextIsStoredButReadsAsNone) {
  publicar_seleccion("abc");
  EXPECT_EQ(texto_seleccionado(), "abc");
  publicar_seleccion("");
  EXPECT_EQ(contenido_de_ranura(), "");
  EXPECT_EQ(texto_seleccionado(), std::nullopt);
  publicar_seleccion(std::nullopt);
  EXPECT_EQ(contenido_de_ranura(), std::nullopt);
}

// ---- The runtime ------------------------------------------------------------------------------

using Msg = std::string;

// The scene under test and every message the application received, in order.
struct Escena {
  // Receives the number of messages applied so far, so a scene can change after a given message.
  std::function<View<Msg>(int)> vista;
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
  // Handlers return their arguments formatted as text, so this log holds every call that led to a
  // message, in order.
  std::vector<std::string> log;
};
// Reached by the static hooks of `Lienzo`. `BancoArrastre` sets it to its own scene and clears it
// on destruction, so only one bench can be in use at a time.
Escena* g_escena = nullptr;

struct Lienzo {
  using Msg = std::string;
  using State = int;  // messages applied
  static std::string_view title() { return "arrastre"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    g_escena->log.push_back(std::move(m));
    return s + 1;
  }
  static View<Msg> view(const State& s) { return g_escena->vista(s); }
  static std::optional<View<Msg>> view_overlay(const State&) { return g_escena->overlay(); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

// Fills the window, so boxes placed directly under it have window coordinates.
View<Msg> raiz() {
  return View<Msg>().size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)});
}
View<Msg> caja(float x, float y, float w, float h) {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(y), .left = lay::px(x)})
      .size({lay::px(w), lay::px(h)});
}
const char* fase(vc::DragPhase f) {
  return f == vc::DragPhase::Move ? "0" : "1";
}
// Logs "d <phase> <dx> <dy>", with the deltas measured from the previous pointer position and not
// from the press.
View<Msg> con_draggable(View<Msg> v) {
  return std::move(v).draggable([](vc::DragPhase f, float dx, float dy) {
    return std::optional(fmt::format("d {} {} {}", fase(f), dx, dy));
  });
}
// Adds the press point to the line, measured from the node's corner: a press at (110, 105) on a
// box at (100, 100) logs 10 and 5.
View<Msg> con_draggable_at(View<Msg> v) {
  return std::move(v).draggable_at([](vc::DragPhase f, float dx, float dy, float x0, float y0) {
    return std::optional(fmt::format("at {} {} {} {} {}", fase(f), dx, dy, x0, y0));
  });
}
// Logs the velocity rounded to whole pixels per second, so small timing errors in the
// floating-point result don't show in the text.
View<Msg> con_velocidad(View<Msg> v) {
  return std::move(v).on_drag_fling([](vc::DragPhase f, float dx, float dy, float vx, float vy) {
    return std::optional(fmt::format("v {} {} {} {:.0f} {:.0f}", fase(f), dx, dy, vx, vy));
  });
}
// Logs "drop <name> <payload>", which tells both which target was hit and which source the payload
// came from.
View<Msg> destino(View<Msg> v, const char* nombre) {
  return std::move(v).on_drop(
      [nombre](std::uint64_t p) { return std::optional(fmt::format("drop {} {}", nombre, p)); });
}

// The runtime itself, noting the selection slot after every pointer and button event.
class Observador final : public pw::ApplicationHandler {
 public:
  explicit Observador(Runtime& rt) : rt_(rt) {}
  void resumed(pw::ActiveLoop& l) override { rt_.resumed(l); }
  void suspended(pw::ActiveLoop& l) override { rt_.suspended(l); }
  void user_event(pw::ActiveLoop& l, pw::UserPayload e) override {
    rt_.user_event(l, std::move(e));
  }
  void about_to_wait(pw::ActiveLoop& l) override { rt_.about_to_wait(l); }
  void exiting(pw::ActiveLoop& l) override { rt_.exiting(l); }
  void window_event(pw::ActiveLoop& l, pw::WindowId id, pw::WindowEvent e) override {
    // Decided before the event is moved into the runtime, since `e` must not be inspected
    // afterwards.
    const bool puntero =
        std::holds_alternative<pw::PointerMoved>(e) || std::holds_alternative<pw::MouseInput>(e);
    rt_.window_event(l, id, std::move(e));
    // Read after the runtime has handled the event, so an entry shows the effect of its own event
    // and not of the one before.
    if (puntero) ranura.push_back(contenido_de_ranura());
  }

  // One entry for each pointer or button event, including the move that places the pointer before
  // the press. Tests that look at the press onwards skip that first entry.
  std::vector<std::optional<std::string>> ranura;

 private:
  Runtime& rt_;
};

struct BancoArrastre : banco_ui::BancoUi {
  BancoArrastre() { g_escena = &escena; }
  ~BancoArrastre() { g_escena = nullptr; }

  // Runs the script through an `Observador` around the runtime instead of the runtime itself. The
  // observer is kept in a member, so its notes can be read after the run.
  void correr(std::vector<pw::ScriptStep> steps) {
    preparar<Lienzo>(std::move(steps));
    observador = std::make_unique<Observador>(*runtime);
    plat::sys::CapturedLines capturadas;
    // A failed run leaves this function only, with `lineas` empty; the calling test goes on to its
    // own checks.
    ASSERT_TRUE(loop->run(*observador).has_value());
    lineas = capturadas.texts();
  }
  // `x` and `y` are window coordinates and `at` counts from `inicio`. The button events carry no
  // position, so a move has to come before a press to say where it lands.
  pw::ScriptStep mover(std::chrono::milliseconds at, double x, double y) {
    return a_ventana(inicio + at, ventana->id(), pw::PointerMoved{x, y});
  }
  pw::ScriptStep boton(std::chrono::milliseconds at, pw::ElementState e) {
    return a_ventana(inicio + at, ventana->id(), pw::MouseInput{e, pw::MouseButton::Left});
  }
  pw::ScriptStep pulsar(std::chrono::milliseconds at) {
    return boton(at, pw::ElementState::Pressed);
  }
  pw::ScriptStep soltar(std::chrono::milliseconds at) {
    return boton(at, pw::ElementState::Released);
  }
  // The icons the loop was asked to set, not one per move: repeating the current icon leaves no
  // record, as the Ctrl test shows with two moves and a single `Copy`.
  std::vector<pw::CursorIcon> cursores() const {
    std::vector<pw::CursorIcon> v;
    for (const pw::Record& r : loop->records())
      if (const auto* c = std::get_if<pw::CursorSet>(&r.what)) v.push_back(c->icon);
    return v;
  }

  Escena escena;
  std::vector<std::string> lineas;  // the diagnostic lines of the run
  // Initialised from the base's clock, which is ready because the base is constructed before this
  // struct's members. The script's times are offsets from this instant.
  Instante inicio = reloj.now();
  std::unique_ptr<Observador> observador;
};

using Pasos = std::vector<pw::ScriptStep>;
template <class... S>
Pasos pasos(S... s) {
  return banco_ui::pasos(std::move(s)...);
}

TEST(Arrastre, EachHandlerKindGetsItsMovesAndItsEnd) {
  struct Caso {
    const char* nombre;
    std::function<View<Msg>(View<Msg>)> manejador;
    std::vector<std::string> log;
  };
  // The press is at (110, 105) on a box at (100, 100). The moves to (113, 109) and (112, 109) give
  // 3 4 and −1 0; the third move repeats the point and gives no call; the release gives the end
  // phase with zero deltas.
  const Caso casos[] = {
      {"plain: deltas, then (1, 0, 0)", con_draggable, {"d 0 3 4", "d 0 -1 0", "d 1 0 0"}},
      {"at: the press point in every call",
       con_draggable_at,
       {"at 0 3 4 10 5", "at 0 -1 0 10 5", "at 1 0 0 10 5"}},
  };
  for (const Caso& c : casos) {
    BancoArrastre b;
    b.escena.vista = [&](int) {
      return raiz().children(views(c.manejador(caja(100, 100, 50, 50))));
    };
    b.correr(pasos(b.mover(10ms, 110, 105), b.pulsar(20ms), b.mover(30ms, 113, 109),
                   b.mover(40ms, 112, 109), b.mover(45ms, 112, 109), b.soltar(50ms)));
    EXPECT_EQ(b.escena.log, c.log) << c.nombre;
    // The release must also drop the drag state, or later moves would go on calling the handler.
    EXPECT_FALSE(b.runtime->state()->input.drag) << c.nombre;
  }
}

TEST(Arrastre, ReleaseVelocityComesFromTheLast100ms) {
  struct Caso {
    const char* nombre;
    std::chrono::milliseconds suelta_tras_el_ultimo;
    std::string fin;
  };
  const Caso casos[] = {
      {"10 ms after the last move", 10ms, "v 1 0 0 1000 0"},
      {"more than 100 ms after", 101ms, "v 1 0 0 0 0"},
  };
  for (const Caso& c : casos) {
    BancoArrastre b;
    b.escena.vista = [](int) {
      return raiz().children(views(con_velocidad(caja(0, 0, 1200, 640))));
    };
    Pasos p = pasos(b.mover(5ms, 10, 10), b.pulsar(10ms));
    // Twenty moves of 10 px, from 20 ms to 210 ms, all inside a box that covers the window.
    for (int i = 1; i <= 20; ++i)
      p.push_back(b.mover(10ms + i * 10ms, 10 + 10 * i, 10));
    // Counted from the last move at 210 ms: the release comes at 220 ms, with the newest 8 samples
    // still in the window, or at 311 ms, when the last one is 101 ms old and nothing counts.
    p.push_back(b.soltar(210ms + c.suelta_tras_el_ultimo));
    b.correr(std::move(p));
    // One call for each of the 20 moves and one for the end.
    ASSERT_EQ(b.escena.log.size(), 21u) << c.nombre;
    // While the drag goes on the velocity is reported as zero; it is worked out for the end call.
    EXPECT_EQ(b.escena.log.front(), "v 0 10 0 0 0") << c.nombre;
    EXPECT_EQ(b.escena.log.back(), c.fin) << c.nombre;
  }
}

TEST(Arrastre, APayloadFindsItsTargetShowsItsCursorAndDrops) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(con_draggable(caja(0, 0, 50, 50)).drag_payload(42),
                                 destino(caja(200, 0, 100, 100), "A")));
  };
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms),
                 b.mover(30ms, 10, 10),   // no movement: no handler call, but a cursor
                 b.mover(40ms, 250, 50),  // over the target
                 b.soltar(50ms)));
  // The drop is delivered before the source's end call, so the application learns of the payload
  // while the drag is still open.
  EXPECT_EQ(b.escena.log, (std::vector<std::string>{"d 0 240 40", "drop A 42", "d 1 0 0"}));
  // No target under the pointer gives `NoDrop`, the target gives `Grabbing`, and the release
  // restores the default.
  EXPECT_EQ(b.cursores(), (std::vector{pw::CursorIcon::NoDrop, pw::CursorIcon::Grabbing,
                                       pw::CursorIcon::Default}));
}

TEST(Arrastre, CtrlShowsTheCopyCursor) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(con_draggable(caja(0, 0, 50, 50)).drag_payload(1)));
  };
  pw::ModifierState ctrl;
  // Ctrl goes down after the press, so the cursor must follow the current modifiers and not those
  // held when the drag began.
  ctrl.control = true;
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms),
                 a_ventana(b.inicio + 25ms, b.ventana->id(), pw::ModifiersChanged{ctrl}),
                 b.mover(30ms, 20, 10), b.mover(40ms, 30, 10), b.soltar(50ms)));
  // Neither move is over a target, which without Ctrl would show `NoDrop`. The second move wants
  // the same icon again and sets nothing.
  EXPECT_EQ(b.cursores(), (std::vector{pw::CursorIcon::Copy, pw::CursorIcon::Default}));
}

TEST(Arrastre, ASpringLoadedTargetOpensOncePerHover) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(con_draggable(caja(0, 0, 50, 50)).drag_payload(7),
                                 destino(caja(200, 0, 100, 100), "A").on_drop_hover("abre A")));
  };
  // Over the target from 100 ms, small moves every 100 ms; out at 900 ms, back at 1000 ms.
  Pasos p = pasos(b.mover(10ms, 10, 10), b.pulsar(20ms));
  for (int i = 1; i <= 20; ++i) {
    // The x alternates between 200 and 201, so each step is a real movement and logs a "d 0" line.
    // Step 9 goes to x = 100, outside the target, which ends the first hover.
    const double x = i == 9 ? 100.0 : 200.0 + (i % 2);
    p.push_back(b.mover(i * 100ms, x, 50));
  }
  p.push_back(b.soltar(2100ms));
  b.correr(std::move(p));
  std::vector<std::size_t> abiertos;  // positions of the spring messages among the moves
  std::size_t movimiento = 0;
  for (const std::string& m : b.escena.log) {
    // Since each step logs exactly one move, this count is the step's number and gives the time in
    // hundreds of milliseconds.
    if (m.starts_with("d 0")) ++movimiento;
    if (m == "abre A") abiertos.push_back(movimiento);
  }
  // Entered at the move of 100 ms: opens at the move of 700 ms, the first 550 ms later.
  // Left at 900 ms, re-entered at 1000 ms: opens at 1600 ms.
  EXPECT_EQ(abiertos, (std::vector<std::size_t>{7, 16}));
}

TEST(Arrastre, ADropOverAnOverlayReachesTheMainTreeTarget) {
  BancoArrastre b;
  b.escena.vista = [](int) { return raiz().children(views(destino(caja(200, 0, 100, 100), "A"))); };
  // The overlay's 400 × 400 panel covers the target and also holds the source. The press is routed
  // to the overlay, while the search for a drop target looks at the main tree.
  b.escena.overlay = [] {
    return std::optional(
        View<Msg>().children(views(caja(0, 0, 400, 400).fill({0.f, 0.f, 0.f, 0.5f}),
                                   con_draggable(caja(0, 0, 50, 50)).drag_payload(9))));
  };
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms), b.mover(30ms, 250, 50), b.soltar(40ms)));
  EXPECT_EQ(b.escena.log, (std::vector<std::string>{"d 0 240 40", "drop A 9", "d 1 0 0"}));
}

TEST(Arrastre, ADropTargetUnderAToastLightsUp) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(
        views(con_draggable(caja(0, 0, 50, 50)).drag_payload(9),
              destino(caja(200, 0, 100, 100), "A").drop_hover_fill({0, 1, 0, 1})));
  };
  // The toast spans x from 150 to 450 and y from 0 to 60, so it lies over the point (250, 50)
  // where the drag stops.
  b.escena.overlay = [] {
    return std::optional(View<Msg>().children(views(caja(150, 0, 300, 60).fill({0, 0, 0, 1}))));
  };
  // The drag is still held when the script ends.
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms), b.mover(30ms, 250, 50)));
  // Read while the drag is still held, because the highlighted target belongs to the drag.
  const RuntimeState& s = *b.runtime->state();
  ASSERT_TRUE(s.render_cache);
  ASSERT_TRUE(s.render_cache->drop_target);
  // `drop_target` is an index into the mounted nodes of the same cache, so the two must be read
  // together.
  EXPECT_TRUE(s.render_cache->mounted.nodes[*s.render_cache->drop_target].raro().on_drop);
}

TEST(Arrastre, FilesDraggedOutOfTheWindowStayInsideWithoutTheirLoad) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(
        views(con_draggable(caja(0, 0, 50, 50))
                  .drag_payload(5)
                  .carga_arrastre({.label = "dos", .count = 2, .paths = {{"/a.wav", "/b.wav"}}}),
              destino(caja(200, 0, 100, 100), "A")));
  };
  // The pointer leaves on the left at −5, is still outside at −20 and 1300, and comes back to
  // (250, 50) over the target before the release.
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms), b.mover(30ms, -5, 10),
                 b.mover(40ms, -20, 10), b.mover(50ms, 1300, 10), b.mover(60ms, 250, 50),
                 b.soltar(70ms)));
  std::vector<std::string> vistral;
  for (const std::string& t : b.lineas)
    if (t.starts_with("vistral: ")) vistral.push_back(t);
  // Three moves are outside, but the pair of lines appears once: the hand-off is tried once per
  // drag. After it fails the drag goes on inside the window.
  EXPECT_EQ(vistral,
            (std::vector<std::string>{"vistral: arrastre entregado al compositor — 2 archivo(s)",
                                      "vistral: …pero no hay puente (¿X11?), se queda adentro"}));
  // The last entry is the source's end call, and the drop comes right before it. The failed
  // hand-off has not cost the drag its payload.
  EXPECT_EQ(b.escena.log.at(b.escena.log.size() - 2), "drop A 5");
  // The memo was cleared at the hand-off: the arrow, then the drag's own cursors again.
  const auto c = b.cursores();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], pw::CursorIcon::NoDrop);
  EXPECT_EQ(c[1], pw::CursorIcon::Default);
}

TEST(Arrastre, LosingFocusEndsTheDragWithoutADrop) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(con_velocidad(caja(0, 0, 50, 50)).drag_payload(3),
                                 destino(caja(200, 0, 100, 100), "A")));
  };
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms), b.mover(30ms, 250, 50),
                 a_ventana(b.inicio + 40ms, b.ventana->id(), pw::Focused{false}), b.soltar(50ms)));
  // The pointer is over the target when the focus goes, yet there is no drop, and the end call has
  // zero velocity although the last move is just 10 ms old. The later release finds no drag and
  // adds nothing.
  EXPECT_EQ(b.escena.log, (std::vector<std::string>{"v 0 240 40 0 0", "v 1 0 0 0 0"}));
}

TEST(Fantasma, AFrameDuringADragWithALoadDrawsThePillBesideThePointer) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz()
        .fill({1.f, 1.f, 1.f, 1.f})
        .children(views(
            con_draggable(caja(0, 0, 50, 50)).carga_arrastre({.label = "Pista", .count = 1})));
  };
  // No release, so the last frame presented still has the ghost in it.
  b.correr(pasos(b.mover(10ms, 10, 10), b.pulsar(20ms), b.mover(30ms, 100, 100)));
  const auto& f = b.superficie->presented.back();
  auto canal = [&](std::uint32_t x, std::uint32_t y) {
    // Four bytes per texel, rows without padding. Offset 1 is the green channel in both RGBA and
    // BGRA order.
    return static_cast<int>(f.texels[(std::size_t{y} * f.size.width + x) * 4 + 1]);
  };
  // Inside the pill (114..178 × 114..140), away from its text: the dark background.
  EXPECT_LT(canal(118, 127), 60);
  // Beside it: the white window.
  EXPECT_EQ(canal(100, 127), 255);
}

// ---- Selection -----------------------------------------------------------------------------

constexpr float kTam = 20.f;
// The node fills its box and the text starts at the left edge, x = 100, so a character boundary is
// at 100 plus the `text_width` of the text before it.
View<Msg> texto(std::string t, std::uint64_t key) {
  return caja(100, 100, 600, 40)
      .children(views(View<Msg>()
                          .text_aligned(std::move(t), kTam, {0.f, 0.f, 0.f, 1.f},
                                        vistral_text::TextAlign::Start)
                          .size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)})
                          .selectable(key)));
}

TEST(SeleccionConElRaton, PublishesTheTextAfterEveryChange) {
  const double x0 = 100.0;
  const double y = 120.0;
  const auto borde = [&](const char* prefijo) {
    // A little past the boundary after `prefijo`: the nearest boundary is that one.
    return x0 + double{vistral_text::text_width(prefijo, kTam)} + 2.0;
  };
  struct Caso {
    const char* nombre;
    std::vector<double> movimientos;
    // A press on text publishes none, and the release publishes what is selected, even if that is
    // an empty text.
    std::vector<std::optional<std::string>> ranura;  // after the press, each move, the release
  };
  const Caso casos[] = {
      {"press and release at one point: an empty text, not none", {}, {std::nullopt, ""}},
      {"across three characters", {borde("a"), borde("abc")}, {std::nullopt, "a", "abc", "abc"}},
  };
  for (const Caso& c : casos) {
    BancoArrastre b;
    b.escena.vista = [](int) { return raiz().children(views(texto("abcdef", 1))); };
    // Half a pixel inside the left edge, so the selection is anchored before the first character.
    Pasos p = pasos(b.mover(10ms, x0 + 0.5, y), b.pulsar(20ms));
    for (std::size_t i = 0; i < c.movimientos.size(); ++i)
      p.push_back(b.mover(30ms + std::chrono::milliseconds(10 * i), c.movimientos[i], y));
    p.push_back(b.soltar(200ms));
    // Fills the slot beforehand, so that none after the press shows that the press itself cleared
    // it.
    publicar_seleccion("previa");
    b.correr(std::move(p));
    // Skips the entry of the move that comes before the press.
    const std::vector<std::optional<std::string>> tras(b.observador->ranura.begin() + 1,
                                                       b.observador->ranura.end());
    EXPECT_EQ(tras, c.ranura) << c.nombre;
    ASSERT_TRUE(b.runtime->state()->input.selection) << c.nombre;
    // The release ends the dragging but keeps the selection, which stays in the state until
    // something replaces or removes it.
    EXPECT_FALSE(b.runtime->state()->input.selection->dragging) << c.nombre;
  }
}

TEST(SeleccionConElRaton, CentredTextInATallNodeSelectsTheLineUnderThePointer) {
  // Two lines, centred (the default) in a node 200 tall: painting puts them just above and just
  // below the node's middle, y = 200. Measured from the node's top, both would lie far below
  // any point of the upper half, which would then select on the last line.
  struct Caso {
    const char* nombre;
    double y;
    std::string seleccion;
  };
  // 195 and 205 are 5 px to either side of the middle, well within a line of 20 px text, so each
  // lands on its own line.
  const Caso casos[] = {
      {"just above the middle: the first line", 195.0, "abcdef"},
      {"just below the middle: the second line", 205.0, "ghijkl"},
  };
  for (const Caso& c : casos) {
    BancoArrastre b;
    b.escena.vista = [](int) {
      return raiz().children(views(caja(100, 100, 600, 200)
                                       .text("abcdef\nghijkl", kTam, {0.f, 0.f, 0.f, 1.f})
                                       .selectable(1)));
    };
    // From the node's left edge, left of the centred line, to its right edge, right of it.
    b.correr(
        pasos(b.mover(10ms, 101, c.y), b.pulsar(20ms), b.mover(30ms, 699, c.y), b.soltar(40ms)));
    // The pointer starts left of the line and ends right of it at one height, so the whole line is
    // expected and nothing of the other one.
    EXPECT_EQ(b.observador->ranura.back(), c.seleccion) << c.nombre;
  }
}

TEST(SeleccionConElRaton, ARangeEndingInsideACharacterPublishesNone) {
  // Cut to one line, the text is laid out as "abc…": the ellipsis's end, byte 6 of the laid-out
  // text, falls inside the "é" of the node's own text.
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(caja(100, 100, 100, 40)
                                     .text_aligned("abc déjàvuvuvuvuvu", kTam, {0.f, 0.f, 0.f, 1.f},
                                                   vistral_text::TextAlign::Start)
                                     .ellipsis(1)
                                     .selectable(1)));
  };
  // One pixel past the boundary after "abc". Up to there the laid-out text and the node's own text
  // agree, so byte 3 is valid in both.
  const double tras_c = 100.0 + double{vistral_text::text_width("abc", kTam)} + 1.0;
  b.correr(pasos(b.mover(10ms, 100.5, 120), b.pulsar(20ms), b.mover(30ms, tras_c, 120),
                 b.mover(40ms, 199, 120), b.soltar(50ms)));
  ASSERT_TRUE(b.runtime->state()->input.selection);
  // The "…" takes 3 bytes, so "abc…" ends at 3 + 3 = 6. In the node's own text "abc d" takes 5
  // bytes and "é" takes bytes 5 and 6, so an end at 6 would split it. The range stays in the
  // state; what is withheld is the published text.
  EXPECT_EQ(b.runtime->state()->input.selection->range.text_range(),
            (std::pair<std::size_t, std::size_t>{0, 6}));
  // After the press, the two moves and the release.
  const std::vector<std::optional<std::string>> tras(b.observador->ranura.begin() + 1,
                                                     b.observador->ranura.end());
  // The second move extends the selection to the ellipsis, and the slot goes from "abc" to none
  // instead of keeping the older text.
  EXPECT_EQ(tras, (std::vector<std::optional<std::string>>{std::nullopt, "abc", std::nullopt,
                                                           std::nullopt}));
}

TEST(SeleccionConElRaton, APressThatEndsASelectionStillDragsWithItsLoad) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(
        views(texto("abcdef", 1),
              con_draggable(caja(0, 0, 50, 50)).carga_arrastre({.label = "Pista", .count = 2})));
  };
  // The press on the handle removes the selection, which leaves the cache stale.
  b.correr(pasos(b.mover(10ms, 110, 120), b.pulsar(20ms), b.soltar(30ms), b.mover(40ms, 10, 10),
                 b.pulsar(50ms), b.mover(60ms, 100, 100)));
  // The script ends with the button down, so the drag and its load can still be inspected.
  const auto& drag = b.runtime->state()->input.drag;
  ASSERT_TRUE(drag);
  // The load comes from the pressed node. It must be found although the same press removed the
  // selection and left the cache stale.
  ASSERT_TRUE(drag->load);
  EXPECT_EQ(drag->load->label, "Pista");
  EXPECT_FALSE(b.runtime->state()->input.selection);
}

TEST(SeleccionConElRaton, StyledTextStartsNoneAndRemovesTheOldOne) {
  BancoArrastre b;
  b.escena.vista = [](int) {
    return raiz().children(views(
        texto("abcdef", 1),
        caja(100, 300, 600, 40)
            .selectable(2)
            .text_aligned("estilado", kTam, {0.f, 0.f, 0.f, 1.f}, vistral_text::TextAlign::Start)
            .spans(std::vector<vistral_text::TextSpan>(1))));
  };
  b.correr(pasos(b.mover(10ms, 110, 120), b.pulsar(20ms), b.soltar(30ms), b.mover(40ms, 110, 320),
                 b.pulsar(50ms)));
  // The press lands on a node that is selectable but has spans. It starts no selection of its own,
  // yet the selection in the other text is removed, and the slot with it.
  EXPECT_FALSE(b.runtime->state()->input.selection);
  EXPECT_EQ(b.observador->ranura.back(), std::nullopt);
}

TEST(SeleccionConElRaton, AVanishedNodePublishesNone) {
  BancoArrastre b;
  // The first applied message takes the text away.
  b.escena.vista = [](int aplicados) {
    // Zero messages applied shows the text. The message posted at 40 ms raises the count to 1, and
    // the next view is the bare root.
    return aplicados == 0 ? raiz().children(views(texto("abcdef", 1))) : raiz();
  };
  // Posted as a user event, so the text vanishes between two moves while the button is still down
  // and the selection is being dragged.
  pw::ScriptStep quitar{
      b.inicio + 40ms,
      pw::PostUser{pw::UserPayload::of(UserEvent{UserEvent::Msg{MsgBox::of(Msg("quita"))}})}};
  b.correr(pasos(b.mover(10ms, 110, 120), b.pulsar(20ms), b.mover(30ms, 150, 120),
                 std::move(quitar), b.mover(50ms, 160, 120), b.soltar(60ms)));
  ASSERT_GE(b.observador->ranura.size(), 2u);
  // The last two entries belong to the move at 50 ms and the release at 60 ms. The selected text
  // can no longer be read from the tree, so both must publish none and not the text selected at 30
  // ms.
  EXPECT_EQ(b.observador->ranura.back(), std::nullopt);
  EXPECT_EQ(b.observador->ranura[b.observador->ranura.size() - 2], std::nullopt);
}

}  // namespace arrastre_test

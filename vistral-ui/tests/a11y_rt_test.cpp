// The runtime's accessibility: pushes after frames and on request, and the client's actions, on
// the scripted loop with the recording adapter.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "sonda_ui.hpp"
#include "vistral_ui/a11y_arbol.hpp"

namespace a11y_rt_test {

using namespace std::chrono_literals;
using namespace vistral_ui;
namespace pw = plat::window;
namespace vc = vistral_compositor;
using plat::layout::px;

// What the application saw.
struct Visto {
  // Filled by `update`, so it shows which messages reached the state and in what order, whether a
  // script posted them or an accessibility action produced them.
  std::vector<int> mensajes;
  // Each entry is x, y, w, h as `on_click_at` received them: the point inside the host, then the
  // host's size.
  std::vector<std::array<float, 4>> clics_host;
  bool dialogo = false;  // whether the overlay shows a dialog
};
// The application's hooks are static, so they reach their data through this pointer. It follows
// the `Banco` built last, so a test with several of them runs each one before building the next.
Visto* g_visto = nullptr;

constexpr int kBoton = 1;
constexpr int kHost = 2;
constexpr int kAbrirDialogo = 3;

// Root (1000) holding a button (1001, focus key 10), a text (1002) and a 100 × 50 host (1003)
// whose one item sits at (−10, 5, 40, 20).
struct Ventana {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "ventana a11y"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    g_visto->mensajes.push_back(m);
    // The flag is read by `view_overlay`, so the dialog appears in the frame that follows this
    // message.
    if (m == kAbrirDialogo) g_visto->dialogo = true;
    return s + 1;
  }
  static View<Msg> view(const State&) {
    vc::ArbolAccesible items;
    items.nodes.resize(2);
    // Item 0 is the root of the host's own item tree and has item 1 as its child. The exported
    // tree grafts that root under the host's node.
    items.nodes[0].children = {1};
    // The negative x puts part of the item outside the host, so its centre is at x = −10 + 40 / 2
    // = 10 and y = 5 + 20 / 2 = 15.
    items.nodes[1] = {
        .label = "celda", .x = -10.f, .y = 5.f, .w = 40.f, .h = 20.f, .clickable = true};
    return View<Msg>().children(
        views(View<Msg>()
                  .size({px(80.f), px(30.f)})
                  .role(vc::SemanticRole::Button)
                  .aria_label("OK")
                  .focus_key(10)
                  .on_click(kBoton),
              View<Msg>().text("hola", 14.f, {1.f, 1.f, 1.f, 1.f}),
              View<Msg>()
                  .size({px(100.f), px(50.f)})
                  .arbol_accesible(std::move(items))
                  .on_click_at([](float x, float y, float w, float h) -> std::optional<Msg> {
                    g_visto->clics_host.push_back({x, y, w, h});
                    return kHost;
                  })));
  }
  static std::optional<View<Msg>> view_overlay(const State&) {
    if (!g_visto->dialogo) return std::nullopt;
    return View<Msg>()
        .size({px(200.f), px(100.f)})
        .role(vc::SemanticRole::Dialog)
        .aria_label("diálogo")
        .focus_key(99);
  }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};
static_assert(App<Ventana>);

struct Banco : banco_ui::BancoUi {
  explicit Banco(bool activo = true) {
    // Set before `correr`, because the runtime calls the static hooks that dereference this
    // pointer.
    g_visto = &visto;
    grabacion->activo = activo;
  }
  ~Banco() { g_visto = nullptr; }
  void correr(std::vector<pw::ScriptStep> steps) { BancoUi::correr<Ventana>(std::move(steps)); }
  const std::vector<a11y::ArbolActualizado>& arboles() const { return grabacion->arboles; }

  Visto visto;
  plat::sys::CapturedLines quiet;
};

// Wraps the event the way the runtime receives it from outside: as a posted user event, handled on
// the loop in script order.
pw::ScriptStep accesibilidad(pw::Instant at, AccessibilityEvent e) {
  return {at, pw::PostUser{pw::UserPayload::of(UserEvent{UserEvent::Accessibility{std::move(e)}})}};
}
pw::ScriptStep accion(pw::Instant at, std::uint64_t id, a11y::Accion a) {
  return accesibilidad(at, {AccessibilityEvent::ActionRequested{id, a}});
}
pw::ScriptStep arbol_pedido(pw::Instant at) {
  return accesibilidad(at, {AccessibilityEvent::InitialTreeRequested{}});
}

TEST(A11yRuntime, EveryFullFramePushesTheMainTree) {
  Banco b;
  const auto t = b.t0();
  b.correr(banco_ui::pasos(banco_ui::mensaje(t + 10ms, kAbrirDialogo)));
  ASSERT_EQ(b.arboles().size(), 2u) << "the first frame and the one after the update";
  const a11y::ArbolActualizado& ultimo = b.arboles().back();
  // Node 1 stands for the window and takes the application's title. The view's root, 1000, is its
  // one child.
  EXPECT_EQ(ultimo.buscar(1)->label, "ventana a11y");
  EXPECT_EQ(ultimo.buscar(1)->hijos, (std::vector<std::uint64_t>{1000}));
  EXPECT_EQ(ultimo.buscar(1000)->hijos, (std::vector<std::uint64_t>{1001, 1002, 1003}));
  EXPECT_EQ(ultimo.buscar(1001)->label, "OK");
  // The first argument is the host's index in the view tree, 1003 − 1000 = 3, and the second is
  // the item's index, here the item root.
  EXPECT_EQ(ultimo.buscar(1003)->hijos, (std::vector<std::uint64_t>{a11y::id_injerto(3, 0)}));
  // One window node, four view nodes (1000 to 1003) and two host items.
  EXPECT_EQ(ultimo.nodos.size(), 1u + 4u + 2u);
  for (const auto& [id, n] : ultimo.nodos) {
    EXPECT_NE(n.label, "diálogo") << "the overlay is not exported";
    EXPECT_NE(n.rol, a11y::Rol::Dialog);
  }
}

TEST(A11yRuntime, InactiveAdapterNeverRunsTheBuilder) {
  Banco b(false);
  b.correr({});
  // The recorder counts the call even when the adapter is inactive. What must not happen is the
  // building of the tree, so the list of trees stays empty.
  EXPECT_EQ(b.grabacion->actualizaciones, 1);
  EXPECT_TRUE(b.arboles().empty());
}

TEST(A11yRuntime, TreeRequestPushesNowOrAsksForAFrame) {
  // Before the first frame: only a redraw; the frame pushes.
  Banco antes;
  antes.correr(banco_ui::pasos(arbol_pedido(antes.t0())));
  Banco sin_pedido;
  sin_pedido.correr({});
  // Compared with a run that has no request, so the check does not depend on how many redraws
  // start-up itself asks for.
  EXPECT_EQ(antes.redraws(), sin_pedido.redraws() + 1);
  EXPECT_EQ(antes.arboles().size(), 1u);

  // With a tree on screen: pushed at once, without a frame.
  Banco despues;
  despues.correr(banco_ui::pasos(arbol_pedido(despues.t0() + 10ms)));
  EXPECT_EQ(despues.redraws(), sin_pedido.redraws());
  EXPECT_EQ(despues.arboles().size(), 2u);

  // Deactivation changes nothing.
  Banco apagado;
  apagado.correr(
      banco_ui::pasos(accesibilidad(apagado.t0() + 10ms, {AccessibilityEvent::Disabled{}})));
  EXPECT_EQ(apagado.redraws(), sin_pedido.redraws());
  EXPECT_EQ(apagado.arboles().size(), 1u);

  // After an update the cache is stale: nothing is pushed until the frame.
  Banco rancio;
  const auto t = rancio.t0();
  // Both steps share one instant, so the request is handled after the update but before its frame.
  // The two trees come from the first frame and the frame after the update; a push by the request
  // would make three.
  rancio.correr(banco_ui::pasos(banco_ui::mensaje(t + 10ms, 5), arbol_pedido(t + 10ms)));
  EXPECT_EQ(rancio.arboles().size(), 2u);
}

TEST(A11yRuntime, APushWithoutAHitTestCacheDoesNotReachTheAdapter) {
  // Before the first frame no cache has existed yet; after an update the last frame's is gone.
  Banco b;
  const auto t = b.t0();
  const auto empuja_sin_efecto = [&b](Runtime& rt, pw::ActiveLoop& loop) {
    // A failed ASSERT leaves this lambda only: the push is skipped, but the script goes on to its
    // next step.
    ASSERT_FALSE(rt.state()->render_cache);
    const int llamadas = b.grabacion->actualizaciones;
    const std::size_t arboles = b.arboles().size();
    rt.push_a11y_tree(loop);
    EXPECT_EQ(b.grabacion->actualizaciones, llamadas);
    EXPECT_EQ(b.arboles().size(), arboles);
  };
  banco_ui::correr_con_sondas<Ventana>(
      b, banco_ui::pasos(banco_ui::sonda(t, empuja_sin_efecto),
                         banco_ui::sonda(t + 10ms, [&](Runtime& rt, pw::ActiveLoop& loop) {
                           // The message is applied inside the probe, so the check that follows
                           // runs before the loop can draw the frame that would fill the cache
                           // again.
                           rt.dispatch_model(loop, MsgBox::of(5));
                           empuja_sin_efecto(rt, loop);
                         })));
  // Only the frames pushed: the first one and the one after the update.
  EXPECT_EQ(b.grabacion->actualizaciones, 2);
  EXPECT_EQ(b.arboles().size(), 2u);
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{5}));
}

TEST(A11yRuntime, ActionsOnOwnNodesAndItems) {
  Banco b;
  const auto t = b.t0();
  b.correr(banco_ui::pasos(accion(t + 10ms, 1001, a11y::Accion::Click),
                           accion(t + 20ms, a11y::id_injerto(3, 1), a11y::Accion::Click),
                           accion(t + 30ms, 1002, a11y::Accion::Click),  // a text takes no click
                           accion(t + 40ms, 5000, a11y::Accion::Click),
                           accion(t + 50ms, 1001, a11y::Accion::SetValue)));
  // The button and the item answer. The text, the unknown id 5000 and the `SetValue` action add no
  // message.
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{kBoton, kHost}));
  ASSERT_EQ(b.visto.clics_host.size(), 1u);
  // A click on an item arrives at the item's centre in the host's coordinates, (10, 15), followed
  // by the host's size, 100 × 50.
  EXPECT_EQ(b.visto.clics_host[0], (std::array<float, 4>{10.f, 15.f, 100.f, 50.f}));
}

TEST(A11yRuntime, FocusRequestsSetOrClearTheFocusWithoutAnUpdate) {
  Banco b;
  const auto t = b.t0();
  b.correr(banco_ui::pasos(accion(t + 10ms, 1001, a11y::Accion::Focus),
                           accion(t + 20ms, 1002, a11y::Accion::Focus)));
  EXPECT_TRUE(b.visto.mensajes.empty());
  // The first frame plus one for each of the two focus requests, although no message was applied.
  ASSERT_EQ(b.arboles().size(), 3u) << "each focus request redraws";
  // With nothing focused, the tree reports the window node, 1, as its focus.
  EXPECT_EQ(b.arboles()[0].foco, 1u);
  EXPECT_EQ(b.arboles()[1].foco, 1001u);
  EXPECT_EQ(b.arboles()[2].foco, 1u) << "a node without focus key clears the focus";
  EXPECT_EQ(b.runtime->state()->input.focused_key, std::nullopt);
}

TEST(A11yRuntime, ActionOnAStaleCacheIsIgnored) {
  Banco b;
  const auto t = b.t0();
  b.correr(banco_ui::pasos(banco_ui::mensaje(t + 10ms, 5),
                           accion(t + 10ms, 1001, a11y::Accion::Click),
                           accion(t + 10ms, 1001, a11y::Accion::Focus)));
  // The message dropped the cache at the same instant, so the click has no tree to find node 1001
  // in and `kBoton` is missing. The focus request is dropped for the same reason.
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{5}));
  EXPECT_EQ(b.runtime->state()->input.focused_key, std::nullopt);
}

}  // namespace a11y_rt_test

// Pointer lookups from the trees on screen, and the cold rebuild after an update.
#include "vistral_ui/hit_cache.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "sonda_ui.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_ui/redraw.hpp"

namespace hit_cache_test {

using namespace vistral_ui;
namespace lay = plat::layout;
namespace vc = vistral_compositor;
namespace hit = vistral_compositor::render::hit;
namespace pw = plat::window;

using Msg = int;

// The views under test; the state counts updates, so a view can change with it.
struct Vistas {
  // Called with the state, which counts the updates, so vista(1) is the tree after one update. It
  // has no default and must be set before the application runs, because calling an empty
  // std::function throws. The overlay may be left out and then stays absent.
  std::function<View<Msg>(int)> vista;
  std::function<std::optional<View<Msg>>(int)> overlay = [](int) { return std::nullopt; };
  std::vector<int> mensajes;  // in the order applied
  int llamadas_view = 0;
};
// Arbol's functions are static and get no test object, so they reach the current views through
// this pointer, without a null check. It has to be set before the application runs, and the Vistas
// it points to must outlive that run.
Vistas* g_vistas = nullptr;

// The state is the number of updates, and both trees are built from it through g_vistas. Keys,
// file drops and the wheel give no message, so what ends up in mensajes comes from handlers in the
// views or from the test itself.
struct Arbol {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "hit cache"; }
  static State init(Handle<Msg>&) { return 0; }
  // The value of the message is logged but does not affect the state: -1 moves it from 0 to 1 just
  // as 11 would. The log keeps the order of application, which the press test compares as a whole.
  static State update(State s, Msg m, Handle<Msg>&) {
    g_vistas->mensajes.push_back(m);
    return s + 1;
  }
  // Counts builds of the main tree, so a test can tell a redrawn frame from one that reuses an
  // earlier picture. Overlay builds go through view_overlay and are not counted.
  static View<Msg> view(const State& s) {
    ++g_vistas->llamadas_view;
    return g_vistas->vista(s);
  }
  static std::optional<View<Msg>> view_overlay(const State& s) { return g_vistas->overlay(s); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};
static_assert(App<Arbol>);

// Root that fills the window and carries no handler or fill of its own. Since it starts at the
// window's origin, the coordinates given to rect_en are also window coordinates.
View<Msg> pantalla() {
  return View<Msg>().size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)});
}

// The absolute position takes the node out of the flow, so siblings may overlap and don't push one
// another. The rectangle found in the layout is then exactly the one passed in: rect_en(20, 30,
// 100, 50) is looked up as {20, 30, 100, 50}.
View<Msg> rect_en(float x, float y, float w, float h) {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(y), .left = lay::px(x)})
      .size({lay::px(w), lay::px(h)});
}

// Selectable text of 200 by 40 px. With con_spans it also gets one default span, which is enough
// to make it styled text; the selectable lookups refuse such a node even though the span changes
// nothing else here.
View<Msg> texto_en(float x, float y, std::uint64_t key, bool con_spans) {
  return rect_en(x, y, 200, 40)
      .text("hola", 16.f, {1, 1, 1, 1})
      .selectable(key)
      .when(con_spans,
            [](View<Msg>&& v) -> View<Msg>&& { return std::move(v).spans({vc::TextSpan{}}); });
}

// Runs the application through its first frame; the tests then work on the state it left.
struct Banco : banco_ui::BancoUi {
  // The pointer is set to the member, not to the parameter, and before correr, because the first
  // frame already calls the views. The application is wrapped after the run, once there is a
  // runtime to take the handle from.
  explicit Banco(Vistas v) : vistas(std::move(v)) {
    g_vistas = &vistas;
    plat::sys::CapturedLines quiet;
    correr<Arbol>({});
    app = envolver<Arbol>(runtime->handle());
  }
  ~Banco() { g_vistas = nullptr; }
  RuntimeState& s() { return *runtime->state(); }
  // Valid while the state holds a cache. After actualizar it is empty, and reconstruir has to fill
  // it before this is called again.
  RenderCache& cache() { return *s().render_cache; }
  // What an update does to the state, without the frame that would follow it.
  void actualizar() {
    // Changes the model directly instead of going through Arbol::update, so nothing is added to
    // mensajes. The invalidation must follow, or the cache would still describe the tree of the
    // previous state.
    s().model.get<int>() += 1;
    s().invalidar_render();
  }
  // Runs the wrapped application's views on the model as it is now and stores the result in the
  // state. No frame is drawn by this call.
  RenderCache& reconstruir() { return build_hit_cache(s(), app, reloj.clock()); }

  Vistas vistas;
  AppOps app;
};

// The trees hold messages with their type erased; this reads one back as the int the views put in,
// so that it can be compared with the numbers in a test.
std::optional<int> mensaje_de(const MsgBox& m) {
  return m.copy<int>();
}

// ---- the active tree -------------------------------------------------------------------------

TEST(HitCache, AnOverlayAnswersWhereItsNodesWithHandlersAreWhileDropsReadTheMainTree) {
  Banco b(
      {.vista =
           [](int) {
             // The main button takes a click, a long press and a drop on the same rectangle, so
             // one point can show that the three lookups choose their tree by different rules.
             return pantalla().children(views(
                 rect_en(0, 0, 300, 300).on_click(1).on_long_press(2).on_drop([](std::uint64_t p) {
                   return std::optional<int>(static_cast<int>(p));
                 })));
           },
       .overlay = [](int) -> std::optional<View<Msg>> {
         // A toast without handlers over the main button, and a button of the overlay's own.
         return pantalla().children(views(rect_en(0, 0, 100, 40).fill({0, 0, 0, 1}),
                                          rect_en(500, 500, 100, 100).on_click(9)));
       }});
  const RenderCache& c = b.cache();
  ASSERT_TRUE(c.overlay);
  struct Caso {
    float x, y;
    bool overlay;
    std::optional<int> clic;
  };
  // (10, 10) lies under the toast, which has no handlers, so the main tree still answers with 1.
  // (200, 200) is covered by nothing and (550, 550) is on the overlay's own button. (800, 100)
  // hits neither tree's nodes, and the main tree is the one chosen.
  for (const Caso& k : {Caso{10, 10, false, 1}, Caso{200, 200, false, 1}, Caso{550, 550, true, 9},
                        Caso{800, 100, false, std::nullopt}}) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    const ArbolHit activo = arbol_activo(c, k.x, k.y);
    // Compares the addresses of the node arrays, not their contents, which tells exactly which of
    // the two mounted trees was chosen.
    EXPECT_EQ(activo.nodes.data() == c.overlay->mounted.nodes.data(), k.overlay);
    const auto boton = lookup_click_hit(activo.nodes, *activo.layout, k.x, k.y);
    EXPECT_EQ(boton ? mensaje_de(boton->click) : std::nullopt, k.clic);
  }
  EXPECT_TRUE(long_press_hit_from_cache(c, 10, 10)) << "through the toast";
  // Drops read the main tree whatever covers it.
  const ArbolHit principal = arbol_principal(c);
  EXPECT_TRUE(hit::hit_test_drop(principal.nodes, *principal.layout, 10, 10));
}

TEST(HitCache, OverlappingClickableNodesTheLaterInPreOrderWins) {
  Banco b({.vista = [](int) {
    // The squares share the area from 50 to 100 px on both axes. (60, 60) lies in both and gives
    // 2, the sibling added last, which is also the one painted on top; (10, 10) is outside the
    // second and gives 1.
    return pantalla().children(
        views(rect_en(0, 0, 100, 100).on_click(1), rect_en(50, 50, 100, 100).on_click(2)));
  }});
  const ArbolHit t = arbol_principal(b.cache());
  struct Caso {
    float x, y;
    std::optional<int> mensaje;
  };
  for (const Caso& k : {Caso{10, 10, 1}, Caso{60, 60, 2}, Caso{140, 140, 2}, Caso{300, 300, {}}}) {
    auto h = lookup_click_hit(t.nodes, *t.layout, k.x, k.y);
    EXPECT_EQ(h ? mensaje_de(h->click) : std::nullopt, k.mensaje) << k.x << ", " << k.y;
  }
}

TEST(HitCache, ClickHitCarriesTheNodesPayloadHandlersAndRectangle) {
  Banco b({.vista = [](int) {
    // One node with a payload and two handlers of the kind that receives coordinates. The plain
    // click, the plain drag and the drag with velocity are left unset, so the hit must show them
    // as empty and not fill them from their relatives.
    return pantalla().children(views(rect_en(20, 30, 100, 50)
                                         .drag_payload(77)
                                         .draggable_at([](vc::DragPhase, float, float, float,
                                                          float) { return std::optional<int>{}; })
                                         .on_click_at([](float x, float, float, float) {
                                           return std::optional<int>(static_cast<int>(x));
                                         })));
  }});
  const ArbolHit t = arbol_principal(b.cache());
  auto h = lookup_click_hit(t.nodes, *t.layout, 25, 35);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->drag_payload, 77u);
  EXPECT_FALSE(h->click);
  EXPECT_FALSE(h->draggable);
  EXPECT_TRUE(h->draggable_at);
  EXPECT_FALSE(h->draggable_velocity);
  ASSERT_TRUE(h->on_click_at);
  // The closure gets the arguments of this call, not the point used for the lookup: passing 5
  // gives message 5 although the lookup was made at x = 25.
  EXPECT_EQ(mensaje_de(h->on_click_at(5, 0, 0, 0)), 5);
  // A further reference to the node's closure, not a copy of it.
  const auto& nodo = t.nodes[*hit::hit_test_click(t.nodes, *t.layout, 25, 35)];
  EXPECT_TRUE(h->on_click_at.same_as(nodo.raro().on_click_at));
  EXPECT_EQ(h->rect, (Rect{20, 30, 100, 50}));
}

// ---- the cold rebuild ------------------------------------------------------------------------

TEST(HitCache, AfterAnUpdateTheRebuildHitsTheTreeTheApplicationWouldDrawNext) {
  // Each update moves the button 200 px to the right.
  Banco b({.vista =
               [](int n) {
                 // State 0 puts the button at 0 to 100 px with message 0, state 1 at 200 to 300 px
                 // with message 1. The two places don't overlap, so a point tells which state's
                 // tree was searched.
                 return pantalla().children(
                     views(rect_en(200.f * static_cast<float>(n), 0, 100, 100).on_click(n)));
               },
           .overlay = [](int n) -> std::optional<View<Msg>> {
             // Absent in the first frame and present after the update, with message 101 for state
             // 1. A rebuild that kept the old overlay decision would find none.
             if (n == 0) return std::nullopt;
             return pantalla().children(views(rect_en(0, 500, 50, 50).on_click(100 + n)));
           }});
  // The first frame must have left its record, otherwise the check further down that the rebuild
  // discards it would pass for nothing.
  ASSERT_TRUE(b.s().last_frame);
  b.actualizar();
  EXPECT_FALSE(b.s().render_cache);
  const RenderCache& c = b.reconstruir();
  // The reference returned is to the cache kept in the state, not to a temporary, so it stays
  // usable until the next invalidation.
  EXPECT_EQ(&c, &*b.s().render_cache);
  // No drag is in progress here, and the rebuilt cache starts without a drop target.
  EXPECT_FALSE(c.drop_target);
  ASSERT_TRUE(c.overlay) << "the overlay the new state shows";
  const ArbolHit principal = arbol_principal(c);
  auto h = lookup_click_hit(principal.nodes, *principal.layout, 250, 50);
  ASSERT_TRUE(h);
  EXPECT_EQ(mensaje_de(h->click), 1);
  EXPECT_FALSE(lookup_click_hit(principal.nodes, *principal.layout, 50, 50))
      << "the stale picture's button";
  // (10, 510) is inside the 50 px button that the new overlay places at (0, 500), so the overlay
  // has to be the active tree there.
  const ArbolHit activo = arbol_activo(c, 10, 510);
  auto o = lookup_click_hit(activo.nodes, *activo.layout, 10, 510);
  ASSERT_TRUE(o);
  EXPECT_EQ(mensaje_de(o->click), 101);
  // The frame on screen no longer matches: the next redraw is drawn in full.
  EXPECT_FALSE(b.s().last_frame);
  // A fresh cache is returned as it is.
  EXPECT_EQ(&hit_cache_fresca(b.s(), b.app, b.reloj.clock()), &c);
}

TEST(HitCache, APressRightAfterAnUpdateHitsTheNextTreeAndTheFrameAfterItIsDrawnInFull) {
  // A middle press anywhere applies an update (message -1), which moves the button from 0 to
  // 200 px; the left press comes in the same turn, before any frame.
  using namespace std::chrono_literals;
  // Both buttons matter: the root takes the middle click anywhere, and the moving child takes the
  // left one. At state 0 the child gives 10, at state 1 it gives 11, so the message logged also
  // names the tree that was hit.
  Vistas v{.vista = [](int n) {
    return pantalla().on_middle_click(-1).children(views(
        rect_en(200.f * static_cast<float>(n), 0, 100, 100).fill({1, 1, 1, 1}).on_click(10 + n)));
  }};
  // This test scripts its own events and so uses BancoUi directly, which does not set the pointer.
  // It must be set before the run and cleared after it by hand.
  g_vistas = &v;
  banco_ui::BancoUi b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  const auto id = b.ventana->id();
  const auto boton = [&](std::chrono::milliseconds ms, pw::ElementState st, pw::MouseButton que) {
    // Wraps a button change as a window event, timed from the bench's start.
    return banco_ui::a_ventana(t + ms, id, pw::MouseInput{st, que});
  };
  constexpr auto kAbajo = pw::ElementState::Pressed;
  int views_antes = 0, views_despues = 0;
  std::uint64_t retenidos_antes = 0, retenidos_despues = 0;
  std::size_t presentados_antes = 0, presentados_despues = 0;
  // The pointer rests at (250, 50), which is outside the button of state 0 and inside that of
  // state 1. Both presses carry the same time, so no frame can come between them; the probes at 15
  // and 30 ms read the counters before the presses and after the frame they cause.
  banco_ui::correr_con_sondas<Arbol>(
      b, banco_ui::pasos(banco_ui::a_ventana(t + 10ms, id, pw::PointerMoved{250, 50}),
                         banco_ui::sonda(t + 15ms,
                                         [&](Runtime&, pw::ActiveLoop&) {
                                           // The counters already include the first frame, and the
                                           // one for retained frames does not belong to this
                                           // bench, so the test compares differences.
                                           views_antes = v.llamadas_view;
                                           retenidos_antes = redraw::retenidos();
                                           presentados_antes = b.superficie->presented.size();
                                         }),
                         boton(20ms, kAbajo, pw::MouseButton::Middle),
                         boton(20ms, kAbajo, pw::MouseButton::Left),
                         // Held down: the frame that follows owes nothing to the click.
                         banco_ui::sonda(t + 30ms,
                                         [&](Runtime& rt, pw::ActiveLoop&) {
                                           views_despues = v.llamadas_view;
                                           retenidos_despues = redraw::retenidos();
                                           presentados_despues = b.superficie->presented.size();
                                           // The frame drawn after the presses has left a cache
                                           // again, ready for the release at 40 ms.
                                           EXPECT_TRUE(rt.state()->render_cache);
                                         }),
                         boton(40ms, pw::ElementState::Released, pw::MouseButton::Left)));
  g_vistas = nullptr;
  // The update turns state 0 into 1, whose button sends 10 + 1. With the tree on screen the left
  // press would have hit no button and 11 would be missing.
  EXPECT_EQ(v.mensajes, (std::vector<int>{-1, 11})) << "the moved button, not the one on screen";
  // One view for the press's trees, one for the frame: a re-presented frame would still show
  // the button where it was.
  EXPECT_EQ(views_despues - views_antes, 2);
  // An unchanged retained count together with one more presented frame shows that the frame was
  // really drawn and not the earlier one presented again.
  EXPECT_EQ(retenidos_despues, retenidos_antes);
  EXPECT_EQ(presentados_despues, presentados_antes + 1);
}

// ---- gestures --------------------------------------------------------------------------------

TEST(HitCache, GestureLookupsGiveThePointRelativeToTheNodeAndTheClosureBeforeTheMessage) {
  // Packs its four arguments into one number so a single comparison checks them all: (3, 2, 40,
  // 20) gives 3000 + 200 + 60 = 3260.
  const auto cierre = [](float x, float y, float w, float h) {
    return std::optional<int>(static_cast<int>(x * 1000 + y * 100 + w + h));
  };
  // The first node has ready messages, the second has both a message and a closure for the long
  // press, and the third has a scale handler and a ripple but no rotation.
  Banco b({.vista = [&](int) {
    return pantalla().children(views(
        rect_en(100, 100, 40, 20).on_long_press(1).on_double_tap(2).double_tap_exclusive(),
        rect_en(300, 300, 40, 20)
            .on_long_press(1)
            .on_long_press_at(cierre)
            .on_double_tap_at(cierre),
        rect_en(500, 100, 60, 60)
            .on_scale([](vc::GesturePhase, float, float, float) { return std::optional<int>{}; })
            .ripple({.key = 4})));
  }});
  const RenderCache& c = b.cache();

  auto listo = long_press_hit_from_cache(c, 105, 105);
  ASSERT_TRUE(listo);
  // A gesture resolves to one of two alternatives: a ready message (Listo), or a closure with the
  // arguments it will get (Cierre). disparar hides the difference and gives the message in both
  // cases.
  EXPECT_TRUE(std::holds_alternative<GestureResolved::Listo>(listo->gesto));
  EXPECT_EQ(mensaje_de(listo->disparar()), 1);
  auto doble = double_tap_hit_from_cache(c, 105, 105);
  ASSERT_TRUE(doble);
  EXPECT_TRUE(doble->exclusive);
  EXPECT_EQ(mensaje_de(doble->gesture.disparar()), 2);

  // The node starts at (300, 300), so the window point (303, 302) becomes (3, 2), followed by the
  // node's size of 40 by 20.
  auto largo = long_press_hit_from_cache(c, 303, 302);
  ASSERT_TRUE(largo);
  const auto* cl = std::get_if<GestureResolved::Cierre>(&largo->gesto);
  ASSERT_TRUE(cl) << "the closure wins over the ready message";
  EXPECT_EQ((std::array{cl->x, cl->y, cl->w, cl->h}), (std::array{3.f, 2.f, 40.f, 20.f}));
  EXPECT_EQ(mensaje_de(largo->disparar()), 3000 + 200 + 60);
  auto doble_cierre = double_tap_hit_from_cache(c, 303, 302);
  ASSERT_TRUE(doble_cierre);
  EXPECT_FALSE(doble_cierre->exclusive);

  auto pinza = scale_hit_from_cache(c, 510, 130);
  ASSERT_TRUE(pinza);
  // The point is again relative: 510 - 500 = 10 and 130 - 100 = 30. The node has no rotation
  // handler, so the rotate lookup at the same point finds nothing.
  EXPECT_EQ((std::array{pinza->x, pinza->y}), (std::array{10.f, 30.f}));
  EXPECT_FALSE(rotate_hit_from_cache(c, 510, 130));
  auto onda = ripple_hit_from_cache(c, 510, 130);
  ASSERT_TRUE(onda);
  EXPECT_EQ(onda->spec.key, 4u);
  EXPECT_EQ((std::array{onda->x, onda->y}), (std::array{10.f, 30.f}));
  EXPECT_FALSE(long_press_hit_from_cache(c, 700, 500));
}

TEST(HitCache, AGestureClosureOnANodeWithoutRectangleGetsTheWindowPointAndNoSize) {
  // Starts at a value the closure cannot produce from these arguments, so it would still be -1 if
  // disparar did not run the closure.
  int visto = -1;
  const vc::RectHandler cierre([&](float x, float y, float w, float h) {
    visto = static_cast<int>(x * 1000 + y + w + h);
    return MsgBox{};
  });
  // Both a closure and message 5 are offered, without a rectangle. The closure is chosen, and when
  // it gives an empty message disparar gives an empty one too instead of falling back to 5.
  const GestureResolved g = resolve_gesture(cierre, MsgBox::of(5), std::nullopt, 12, 34);
  const auto* c = std::get_if<GestureResolved::Cierre>(&g.gesto);
  ASSERT_TRUE(c);
  EXPECT_EQ((std::array{c->x, c->y, c->w, c->h}), (std::array{12.f, 34.f, 0.f, 0.f}));
  EXPECT_FALSE(g.disparar());
  EXPECT_EQ(visto, 12 * 1000 + 34);
  // With an empty handler the ready message is what remains, and the missing rectangle plays no
  // part.
  const GestureResolved sin = resolve_gesture({}, MsgBox::of(5), std::nullopt, 12, 34);
  EXPECT_EQ(mensaje_de(sin.disparar()), 5);
}

// ---- selectable text -------------------------------------------------------------------------

TEST(HitCache, SelectableByKeyTakesTheFirstNodeWithTheKeyOverlayFirstWhenItIsPlainText) {
  struct Caso {
    const char* que;
    bool overlay_con_spans;
    bool main_con_spans;
    std::optional<float> x;  // of the node found
  };
  // The x of the rectangle identifies the node: 0 and 100 are the main tree's two, 400 is the
  // overlay's. When both first nodes are styled the result is none, although the plain node at 100
  // has the same key.
  for (const Caso& k : {
           Caso{"overlay styled, main plain: the main tree's", true, false, 0.f},
           Caso{"overlay plain: the overlay's", false, false, 400.f},
           Caso{"both styled: none", true, true, {}},
       }) {
    Banco b({.vista =
                 [&](int) {
                   // A later plain node with the same key is never tried.
                   return pantalla().children(
                       views(texto_en(0, 0, 7, k.main_con_spans), texto_en(100, 300, 7, false)));
                 },
             .overlay = [&](int) -> std::optional<View<Msg>> {
               return pantalla().children(views(texto_en(400, 0, 7, k.overlay_con_spans)));
             }});
    auto s = selectable_by_key(b.cache(), 7);
    EXPECT_EQ(s ? std::optional(s->rect.x) : std::nullopt, k.x) << k.que;
    // No node has key 8, so the lookup must come back empty instead of giving some other
    // selectable node.
    EXPECT_FALSE(selectable_by_key(b.cache(), 8)) << k.que;
  }
}

TEST(HitCache, SelectableHitNeedsPlainTextUnderThePointerInTheActiveTree) {
  Banco b({.vista = [](int) {
    // Three nodes, one above the other: plain text, styled text, and a node marked selectable that
    // has no text. They differ in what they contain, so the two failures further down come from
    // the content and not from the place.
    return pantalla().children(views(texto_en(0, 0, 3, false), texto_en(0, 100, 4, true),
                                     rect_en(0, 200, 100, 40).selectable(5)));
  }});
  const RenderCache& c = b.cache();
  auto s = selectable_hit_from_cache(c, 10, 10);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->key, 3u);
  EXPECT_EQ(s->text->text, "hola");
  EXPECT_EQ(s->rect, (Rect{0, 0, 200, 40}));
  EXPECT_FALSE(selectable_hit_from_cache(c, 10, 110)) << "styled spans";
  EXPECT_FALSE(selectable_hit_from_cache(c, 10, 210)) << "no text";
}

}  // namespace hit_cache_test

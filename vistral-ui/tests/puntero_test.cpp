// Pointer motion over the main window: gesture cancellation, hover with its messages and icon,
// pointer-move handlers, and pinch and rotation gestures.
#include "vistral_ui/puntero.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_puntero.hpp"
#include "support/floats.hpp"
#include "vistral_ui/hit_cache.hpp"

namespace puntero_test {

using namespace app_puntero;
namespace pw = plat::window;
using Strings = std::vector<std::string>;
using Msg = app_puntero::Msg;
using vistral_compositor::View;

TEST(Puntero, PendingGesturesSurviveSmallMovesUpToTheirLimit) {
  struct Caso {
    double dx, dy;
    bool click;  // also the right click
    bool long_press;
  };
  // The straight-line distance decides, limits included: 6 for both clicks and 8 for the long
  // press. (4, 4) is 5.66 away and keeps all three; (-5, -6) is 7.81 away and keeps only the long
  // press; (-6, -6) is 8.49 away and keeps none.
  const std::vector<Caso> casos = {
      {6.0, 0.0, true, true},    {0.0, -6.0, true, true},    {6.01, 0.0, false, true},
      {4.0, 4.0, true, true},    {8.0, 0.0, false, true},    {0.0, 8.01, false, false},
      {-5.0, -6.0, false, true}, {-6.0, -6.0, false, false}, {0.0, 0.0, true, true},
  };
  for (const Caso& k : casos) {
    BancoPuntero b;
    // The probe runs inside the loop with the runtime at hand. It plants the gestures directly and
    // sends the move itself, so the expectations see the state right after that one event.
    b.correr(pasos(b.sonda_en(10, [&](Runtime& rt, pw::ActiveLoop& loop) {
      InputState& in = rt.state()->input;
      PendingClick c;
      c.x = 100;
      c.y = 200;
      in.pending_click = c;
      in.pending_right_click = PendingRightClick{{}, c.x, c.y};
      PendingLongPress lp;
      lp.gesture = std::make_shared<const GestureResolved>();
      lp.deadline = loop.now() + std::chrono::hours(1);  // not due while the test moves
      lp.x = 100;
      lp.y = 200;
      in.pending_long_press = lp;
      // The move is measured from where the gestures began, (100, 200), not from an earlier
      // pointer position.
      rt.handle_primary_window_event(loop, pw::PointerMoved{100 + k.dx, 200 + k.dy});
      EXPECT_EQ(in.pending_click.has_value(), k.click) << k.dx << ", " << k.dy;
      EXPECT_EQ(in.pending_right_click.has_value(), k.click) << k.dx << ", " << k.dy;
      EXPECT_EQ(in.pending_long_press.has_value(), k.long_press) << k.dx << ", " << k.dy;
    })));
  }
}

// Two hoverable nodes with messages and icons; A has a child asking for another icon.
View<Msg> dos_nodos() {
  // The inner box has an icon but neither a hover fill nor messages, so the pointer over it still
  // counts as hovering A. The box at x 400 has only a fill: it can be hovered, but sends nothing
  // and asks for no icon.
  return pantalla_completa().children(
      views(caja_en(0, 0, 100, 100)
                .hover_fill({1, 0, 0, 1})
                .cursor(vc::CursorKind::Pointer)
                .on_pointer_enter("enter A")
                .on_pointer_leave("leave A")
                .children(views(caja_en(50, 50, 20, 20).cursor(vc::CursorKind::Crosshair))),
            caja_en(200, 0, 100, 100)
                .hover_fill({0, 1, 0, 1})
                .cursor(vc::CursorKind::Text)
                .on_pointer_enter("enter B")
                .on_pointer_leave("leave B"),
            caja_en(400, 0, 100, 100).hover_fill({0, 0, 1, 1})));
}

TEST(Puntero, AHoverChangeSendsLeaveThenEnterAndSetsTheIconOnlyThen) {
  BancoPuntero b;
  b.pantalla.vista = dos_nodos;
  std::vector<pw::CursorIcon> iconos_antes;
  b.correr(
      pasos(b.en(10, pw::PointerMoved{10, 10}),
            b.en(20, pw::PointerMoved{60, 60}),  // the child with another icon, same hovered node
            b.en(30, pw::PointerMoved{20, 20}), b.en(40, pw::PointerMoved{210, 10}),
            b.en(50, pw::PointerMoved{410, 10}),  // no messages, no icon: the arrow
            b.en(60, pw::PointerMoved{700, 10})));
  // Leaving B for the third box sends only B's leave, and moving on to the empty area sends
  // nothing more.
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"enter A", "leave A", "enter B", "leave B"}));
  using I = pw::CursorIcon;
  // One entry for each hover change. The crosshair is missing because moving on to the child did
  // not change the hovered node. The two arrows at the end are for the third box and for the empty
  // area, so an equal icon is set again.
  EXPECT_EQ(b.iconos(), (std::vector<I>{I::Pointer, I::Text, I::Default, I::Default}));
}

TEST(Puntero, LeavingTheWindowKeepsTheHoverAndTheNextMoveInsideComparesWithIt) {
  BancoPuntero b;
  b.pantalla.vista = dos_nodos;
  std::optional<std::size_t> tras_salir;
  b.correr(pasos(
      b.en(10, pw::PointerMoved{10, 10}), b.en(20, pw::PointerLeft{}),
      b.sonda_en(30, [&](Runtime& rt, pw::ActiveLoop&) { tras_salir = rt.state()->input.hovered; }),
      b.en(40, pw::PointerEntered{}), b.en(40, pw::PointerMoved{210, 10})));
  // Guards the check below: without a kept hover there would be no node to send the leave for.
  EXPECT_TRUE(tras_salir.has_value());
  // "leave A" comes from the move on to B after the pointer is back, not from the pointer leaving
  // the window.
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"enter A", "leave A", "enter B"}));
}

TEST(Puntero, WithoutTreesHoverAndIconStayAndHandlersAreSkipped) {
  BancoPuntero b;
  // The sensor covers B's place, so a move to (210, 10) that was hit-tested would send a message
  // from each of them.
  b.pantalla.vista = [] { return dos_nodos().child(sensor("s", 200, 0, 100, 100)); };
  b.correr(pasos(b.en(10, pw::PointerMoved{10, 10}),
                 b.sonda_en(20, [&](Runtime& rt, pw::ActiveLoop& loop) {
                   RuntimeState& s = *rt.state();
                   const auto antes = s.input.hovered;
                   // Takes away the rendered trees, so the events sent next have nothing to be
                   // tested against. They are sent from within the probe so that no new frame
                   // comes in between.
                   s.invalidar_render();
                   rt.handle_primary_window_event(loop, pw::PointerMoved{210, 10});
                   // The old hover stays rather than being cleared, which is why no "leave A" is
                   // sent.
                   EXPECT_EQ(s.input.hovered, antes);
                   // The position is recorded even without trees, so whatever comes later starts
                   // from the right point.
                   EXPECT_EQ(s.input.pointer_x, 210.0);
                   rt.handle_primary_window_event(
                       loop, pw::PinchGesture{.delta = 0.1, .phase = pw::TouchPhase::Moved});
                 })));
  EXPECT_EQ(b.pantalla.mensajes, Strings{"enter A"});
  // Only the first move set an icon.
  EXPECT_EQ(b.iconos().size(), 1u);
}

TEST(Puntero, PointerMoveHandlersGetThePointRelativeToTheirNodeAndItsSize) {
  BancoPuntero b;
  b.pantalla.vista = [] {
    return pantalla_completa().children(
        views(sensor("a", 100, 50, 200, 100), sensor("b", 150, 60, 10, 10)));
  };
  // At (130, 70) the point inside "a" is 130 - 100 = 30 and 70 - 50 = 20. At (155.5, 62) both
  // boxes contain the pointer and the later sibling gets the event, at 5.5 and 2. The last point
  // is in neither.
  b.correr(pasos(b.en(10, pw::PointerMoved{130, 70}), b.en(20, pw::PointerMoved{155.5, 62}),
                 b.en(30, pw::PointerMoved{500, 500})));
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"a 30 20 200 100", "b 5.5 2 10 10"}));
}

TEST(Puntero, AnOverlayTakesThePointerOnlyWhereOneOfItsNodesHasAHandler) {
  BancoPuntero b;
  b.pantalla.vista = [] {
    return pantalla_completa().children(views(sensor("main", 0, 0, 300, 300)));
  };
  b.pantalla.overlay = []() -> std::optional<View<Msg>> {
    return pantalla_completa().children(views(sensor("overlay", 200, 200, 100, 100)));
  };
  // The overlay's root covers the whole window but has no handler, so (10, 10) falls through to
  // the main tree. At (210, 220) both sensors contain the point and only the overlay's answers,
  // with 210 - 200 = 10 and 220 - 200 = 20.
  b.correr(pasos(b.en(10, pw::PointerMoved{10, 10}), b.en(40, pw::PointerMoved{210, 220})));
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"main 10 10 300 300", "overlay 10 20 100 100"}));
}

// A toast (a box without handlers) lets the pointer through to the main tree; a dialog's
// backdrop with a handler keeps the main tree from every pointer event.
TEST(Puntero, AToastLetsThePointerThroughADialogsBackdropDoesNot) {
  // One node that answers hover, click and zoom, so a single script can show which kinds of event
  // get through an overlay.
  const auto boton = [] {
    return pantalla_completa().children(
        views(caja_en(0, 0, 300, 300)
                  .hover_fill({1, 0, 0, 1})
                  .on_pointer_enter("enter boton")
                  .on_click("boton")
                  .on_scale([](vc::GesturePhase, float, float, float) {
                    // The message ignores phase and amount, so each zoom that arrives adds one
                    // identical entry.
                    return std::optional<Msg>("zoom");
                  })));
  };
  const auto toast = []() -> std::optional<View<Msg>> {
    // The toast covers (10, 10), where the script acts, so the events really pass through it and
    // not beside it.
    return pantalla_completa().children(views(caja_en(0, 0, 120, 40).fill({0, 0, 0, 1})));
  };
  const auto dialogo = []() -> std::optional<View<Msg>> {
    return pantalla_completa().children(
        views(caja_en(0, 0, 1200, 640).fill({0, 0, 0, 0.5f}).on_click("fondo"),
              caja_en(500, 200, 200, 100).on_click("panel")));
  };
  struct Caso {
    const char* nombre;
    std::function<std::optional<View<Msg>>()> overlay;
    Strings mensajes;
    bool hover_principal;
  };
  const Caso casos[] = {
      {"under a toast the button hovers, clicks and zooms",
       toast,
       {"enter boton", "boton", "zoom", "zoom"},
       true},
      {"over a dialog's backdrop only the backdrop answers", dialogo, {"fondo"}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BancoPuntero b;
    b.pantalla.vista = boton;
    b.pantalla.overlay = c.overlay;
    bool hover = false;
    // The script yields two zooms: one from the pinch and one from the wheel turned with control
    // held. Over the dialog, the same events must leave just the backdrop's click, since (10, 10)
    // is outside the panel.
    b.correr(pasos(b.en(10, pw::PointerMoved{10, 10}),
                   b.en(20, pw::MouseInput{pw::ElementState::Pressed, pw::MouseButton::Left}),
                   b.en(30, pw::MouseInput{pw::ElementState::Released, pw::MouseButton::Left}),
                   b.en(40, pw::PinchGesture{.delta = 0.5, .phase = pw::TouchPhase::Moved}),
                   b.en(50, pw::ModifiersChanged{{.control = true}}),
                   b.en(60, pw::MouseWheel{pw::LineDelta{0, 1}, pw::TouchPhase::Moved}),
                   b.sonda_en(70, [&](Runtime& rt, pw::ActiveLoop&) {
                     // Read inside the loop, after the last event, while the state being asked
                     // about is still the running one.
                     hover = rt.state()->input.hovered.has_value();
                   })));
    EXPECT_EQ(b.pantalla.mensajes, c.mensajes);
    EXPECT_EQ(hover, c.hover_principal);
  }
}

// ---- pinch and rotation ----------------------------------------------------------------------

TEST(Puntero, GestureEventsGiveTheirPhaseAndValueNeutralWhereThereIsNone) {
  using P = pw::TouchPhase;
  using G = vc::GesturePhase;
  struct Caso {
    P fase;
    double delta;
    G esperada;
    float pellizco;
    float rotacion;
  };
  // A pinch's scale is 1 + delta, so 0.25 gives 1.25. A rotation is turned from degrees into
  // radians, so 90 gives 1.5707963. Only the Moved phase carries a value: the others, like NaN and
  // the infinities, give the neutral 1 and 0. Cancelled is reported as Ended.
  const std::vector<Caso> casos = {
      {P::Started, 0.5, G::Began, 1.f, 0.f},
      {P::Moved, 0.25, G::Changed, 1.25f, 0.25f * 0.017453292f},
      {P::Moved, -0.5, G::Changed, 0.5f, -0.5f * 0.017453292f},
      {P::Moved, 90.0, G::Changed, 91.f, 1.5707963f},
      {P::Moved, korin_test::kNaN, G::Changed, 1.f, 0.f},
      {P::Moved, korin_test::kInf, G::Changed, 1.f, 0.f},
      {P::Moved, -korin_test::kInf, G::Changed, 1.f, 0.f},
      {P::Ended, 0.3, G::Ended, 1.f, 0.f},
      {P::Cancelled, 0.3, G::Ended, 1.f, 0.f},
  };
  for (const Caso& k : casos) {
    const auto p = puntero::valor_de_pellizco(k.delta, k.fase);
    EXPECT_EQ(p.fase, k.esperada) << k.delta;
    EXPECT_FLOAT_EQ(p.valor, k.pellizco) << k.delta;
    // The rotation is taken as a float while the pinch takes a double, hence the cast.
    const auto r = puntero::valor_de_rotacion(static_cast<float>(k.delta), k.fase);
    EXPECT_EQ(r.fase, k.esperada) << k.delta;
    EXPECT_FLOAT_EQ(r.valor, k.rotacion) << k.delta;
  }
}

TEST(Puntero, PinchAndRotationReachTheNodeUnderThePointer) {
  BancoPuntero b;
  b.pantalla.vista = [] {
    const auto informa = [](std::string n) {
      // The name is captured by value, because the handler is called long after `informa` has
      // returned.
      return [n](vc::GesturePhase f, float v, float x, float y) {
        return std::optional<Msg>(
            fmt::format("{} {} {:.3f} {} {}", n, static_cast<int>(f), v, x, y));
      };
    };
    return pantalla_completa().children(
        views(caja_en(100, 100, 200, 200).on_scale(informa("scale")).on_rotate(informa("rotate"))));
  };
  // The pointer rests at (150, 120), which is (50, 20) inside the node, and the gestures carry no
  // position of their own. The last move takes it outside the node, so the pinch that follows has
  // no one to go to.
  b.correr(pasos(b.en(10, pw::PointerMoved{150, 120}),
                 b.en(20, pw::PinchGesture{.delta = 0, .phase = pw::TouchPhase::Started}),
                 b.en(30, pw::PinchGesture{.delta = 0.5, .phase = pw::TouchPhase::Moved}),
                 b.en(40, pw::RotationGesture{.delta = 180, .phase = pw::TouchPhase::Moved}),
                 b.en(50, pw::RotationGesture{.delta = 5, .phase = pw::TouchPhase::Ended}),
                 b.en(60, pw::PointerMoved{20, 20}),
                 b.en(70, pw::PinchGesture{.delta = 0.5, .phase = pw::TouchPhase::Moved})));
  // The second field is the phase as a number: began 0, changed 1, ended 2. Half a turn, 180
  // degrees, prints as 3.142, and the ending rotation reports 0 although its delta was 5.
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"scale 0 1.000 50 20", "scale 1 1.500 50 20",
                                          "rotate 1 3.142 50 20", "rotate 2 0.000 50 20"}));
}

TEST(Puntero, CursorBytesMapToTheirIconsAndUnsetToTheArrow) {
  // Zero stands for a node that asks for no icon, and it shares the arrow with any byte past the
  // table's end.
  EXPECT_EQ(puntero::icono_de(0), pw::CursorIcon::Default);
  EXPECT_EQ(puntero::icono_de(9), pw::CursorIcon::NoDrop);
  EXPECT_EQ(puntero::icono_de(20), pw::CursorIcon::ZoomOut);
  // 20 still has an icon of its own and 21 is the first value beyond it, so these two lines pin
  // the upper bound. A new icon added at the end would have to move them.
  EXPECT_EQ(puntero::icono_de(21), pw::CursorIcon::Default);
}

}  // namespace puntero_test

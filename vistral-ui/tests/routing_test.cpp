// Routing of the main window's events: touch as the left button, events without a window state,
// wheel steps and their accumulation, and the wheel's ways into the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_puntero.hpp"
#include "vistral_ui/puntero.hpp"

namespace routing_test {

using namespace app_puntero;
namespace pw = plat::window;
using Strings = std::vector<std::string>;
using Msg = app_puntero::Msg;
using vistral_compositor::View;

// ---- touch -----------------------------------------------------------------------------------

// An event as a word, for comparing sequences.
std::string palabra(const pw::WindowEvent& e) {
  // A move carries its coordinates while a press or release does not say which button. Any other
  // event becomes "?", so an unexpected one fails the comparison instead of disappearing.
  if (const auto* m = std::get_if<pw::PointerMoved>(&e))
    return fmt::format("move {} {}", m->x, m->y);
  if (const auto* b = std::get_if<pw::MouseInput>(&e))
    return b->state == pw::ElementState::Pressed ? "press" : "release";
  return "?";
}

// Calls emular_toque directly, without a window or a runtime. The steps form one sequence, so
// moving or removing a row changes what the later rows should give.
TEST(Routing, OneFingerIsTheLeftButtonAndOthersAreIgnoredUntilItLifts) {
  using P = pw::TouchPhase;
  struct Paso {
    pw::Touch toque;
    Strings eventos;
  };
  // Finger 1 takes the pointer at (10, 20) and finger 2 yields nothing while it is held. After
  // finger 1 ends, finger 2 still yields nothing, because only a Started claims the pointer, as
  // finger 3 then does. A Cancelled releases the button just as an Ended does, so it cannot stay
  // pressed.
  const std::vector<Paso> pasos = {
      {{.id = 7, .phase = P::Moved, .x = 1, .y = 1}, {}},  // nothing active yet
      {{.id = 7, .phase = P::Ended, .x = 1, .y = 1}, {}},  // nothing active yet
      {{.id = 1, .phase = P::Started, .x = 10, .y = 20}, {"move 10 20", "press"}},
      {{.id = 2, .phase = P::Started, .x = 50, .y = 50}, {}},  // a second finger
      {{.id = 1, .phase = P::Moved, .x = 12, .y = 21}, {"move 12 21"}},
      {{.id = 2, .phase = P::Moved, .x = 55, .y = 55}, {}},
      {{.id = 2, .phase = P::Ended, .x = 55, .y = 55}, {}},  // another id's end
      {{.id = 1, .phase = P::Started, .x = 13, .y = 21}, {"move 13 21", "press"}},  // same id
      {{.id = 1, .phase = P::Ended, .x = 14, .y = 22}, {"move 14 22", "release"}},
      {{.id = 2, .phase = P::Moved, .x = 56, .y = 56}, {}},  // still down, never took over
      {{.id = 3, .phase = P::Started, .x = 5, .y = 5}, {"move 5 5", "press"}},
      {{.id = 3, .phase = P::Cancelled, .x = 6, .y = 6}, {"move 6 6", "release"}},
  };
  // The id of the finger acting as the pointer, empty when there is none. It is the only thing
  // carried from one call to the next.
  std::optional<std::uint64_t> activa;
  for (std::size_t i = 0; i < pasos.size(); ++i) {
    Strings visto;
    // The move precedes the press or release, so the button acts where the finger is and not at
    // the previous position.
    for (const pw::WindowEvent& e : puntero::emular_toque(activa, pasos[i].toque))
      visto.push_back(palabra(e));
    EXPECT_EQ(visto, pasos[i].eventos) << "step " << i;
  }
  // The last row cancels finger 3, which must leave the pointer free for the next touch.
  EXPECT_FALSE(activa);
}

TEST(Routing, TouchMovesThePointerOfTheMainWindow) {
  BancoPuntero b;
  // The sensor reports positions relative to its own corner, followed by its size: a touch at
  // (110, 120) on a node at (100, 100) reads "10 20 50 50".
  b.pantalla.vista = [] {
    return pantalla_completa().children(views(sensor("s", 100, 100, 50, 50)));
  };
  // Finger 5 lands inside the sensor too, at (130, 130). If it were not ignored, a message with
  // "30 30" would appear between the two expected ones.
  b.correr(pasos(b.en(10, pw::Touch{.id = 4, .phase = pw::TouchPhase::Started, .x = 110, .y = 120}),
                 b.en(20, pw::Touch{.id = 5, .phase = pw::TouchPhase::Started, .x = 130, .y = 130}),
                 b.en(30, pw::Touch{.id = 4, .phase = pw::TouchPhase::Moved, .x = 111, .y = 121})));
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"s 10 20 50 50", "s 11 21 50 50"}));
}

TEST(Routing, MainWindowEventsWithoutAWindowStateAreDropped) {
  BancoPuntero b;
  b.pantalla.vista = [] {
    // The node spans 400 by 400 from the origin, so the move to (10, 10) and the touch at (20, 20)
    // would both hit it if they were delivered.
    return pantalla_completa().children(
        views(sensor("s", 0, 0, 400, 400)
                  .hover_fill({1, 0, 0, 1})
                  .on_pointer_enter("enter")
                  .on_scale([](vc::GesturePhase, float, float, float) {
                    return std::optional<Msg>("scale");
                  })));
  };
  const auto dentro = pw::PointerMoved{10, 10};
  // The suspension at 5 ms takes the window state away and the resumption at 20 ms brings it back;
  // the input from 10 to 15 ms falls in between.
  b.correr(pasos(banco_ui::paso(b.t0() + std::chrono::milliseconds(5), pw::Suspend{}),
                 b.en(10, dentro),
                 b.en(11, pw::Touch{.id = 1, .phase = pw::TouchPhase::Started, .x = 20, .y = 20}),
                 b.en(12, pw::MouseWheel{pw::LineDelta{0, -3}}),
                 b.en(13, pw::PinchGesture{.delta = 0.5, .phase = pw::TouchPhase::Moved}),
                 b.en(14, pw::MouseInput{pw::ElementState::Pressed, pw::MouseButton::Left}),
                 b.en(15, pw::Focused{false}),
                 banco_ui::paso(b.t0() + std::chrono::milliseconds(20), pw::Resume{})));
  EXPECT_TRUE(b.pantalla.mensajes.empty());
  EXPECT_TRUE(b.pantalla.ruedas.empty());
  // The state has to exist again before the next line reads it.
  ASSERT_TRUE(b.runtime->state());
  // Neither 10 nor 20 was kept and applied on resuming: dropped events leave no trace in the
  // restored input.
  EXPECT_EQ(b.runtime->state()->input.pointer_x, 0.0);
}

// ---- before the first resumption -------------------------------------------------------------

// Posted by a script: the loop's first resumption, held back until then.
struct PrimeraReanudacion {};

// The runtime behind a loop that delivers window events before it first resumes, as a platform
// may: until then there is no window state at all, not even one a suspension saved.
class ReanudaTarde final : public pw::ApplicationHandler {
 public:
  // Keeps only a reference, so the runtime must outlive this handler.
  explicit ReanudaTarde(Runtime& rt) : rt_(rt) {}
  // Swallows the loop's own resumption at start-up. Once the posted event has arrived, later
  // resumptions pass straight through.
  void resumed(pw::ActiveLoop& loop) override {
    if (reanudado_) rt_.resumed(loop);
  }
  void suspended(pw::ActiveLoop& loop) override { rt_.suspended(loop); }
  void window_event(pw::ActiveLoop& loop, pw::WindowId w, pw::WindowEvent e) override {
    rt_.window_event(loop, w, std::move(e));
  }
  void user_event(pw::ActiveLoop& loop, pw::UserPayload e) override {
    // The marker is consumed here and does not reach the runtime; other user events are forwarded.
    if (e.get<PrimeraReanudacion>()) {
      // Set before forwarding, so the handler already counts as resumed while the runtime builds
      // its window.
      reanudado_ = true;
      rt_.resumed(loop);
      return;
    }
    rt_.user_event(loop, std::move(e));
  }
  void about_to_wait(pw::ActiveLoop& loop) override { rt_.about_to_wait(loop); }
  void exiting(pw::ActiveLoop& loop) override { rt_.exiting(loop); }

 private:
  Runtime& rt_;
  bool reanudado_ = false;
};

TEST(Routing, MainWindowEventsBeforeTheFirstResumptionAreDropped) {
  BancoPuntero b;
  // One node with a handler for each kind of pointer input, covering (100, 100) to (200, 200). The
  // early events aim at (150, 150), so any that got through would leave its name in the messages.
  b.pantalla.vista = [] {
    // Builds a handler that reports its name for any phase or value; the name is captured by value
    // because the handler outlives this call.
    const auto gesto = [](std::string n) {
      return [n](vc::GesturePhase, float, float, float) { return std::optional<Msg>(n); };
    };
    return pantalla_completa().children(views(caja_en(100, 100, 100, 100)
                                                  .hover_fill({1, 0, 0, 1})
                                                  .on_pointer_enter("enter")
                                                  .on_click("clic")
                                                  .on_right_click("derecho")
                                                  .on_middle_click("medio")
                                                  .on_scale(gesto("scale"))
                                                  .on_rotate(gesto("rotate"))));
  };
  using B = pw::MouseButton;
  const auto boton = [](pw::ElementState st, B que) { return pw::MouseInput{st, que}; };
  constexpr auto kAbajo = pw::ElementState::Pressed;
  constexpr auto kArriba = pw::ElementState::Released;
  const pw::KeyInput a{.logical = pw::CharacterKey{"a"}, .text = "a"};
  // Differs from the press by its state and carries no text.
  const pw::KeyInput a_suelta{.logical = pw::CharacterKey{"a"}, .state = kArriba};
  // Every kind of event, over the node and in an order that would act on it had a state existed.
  std::vector<pw::WindowEvent> antes = {
      pw::Resized{{800, 600}},
      pw::ScaleFactorChanged{2},
      pw::CloseRequested{},
      pw::DroppedFile{"/tmp/antes.mid"},
      pw::Focused{true},
      pw::ModifiersChanged{{.control = true}},
      pw::KeyboardInput{a},
      pw::PointerEntered{},
      pw::PointerMoved{150, 150},
      pw::MouseWheel{pw::LineDelta{0, -1}},
      boton(kAbajo, B::Left),
      boton(kAbajo, B::Right),
      boton(kAbajo, B::Middle),
      pw::PinchGesture{.delta = 0.5, .phase = pw::TouchPhase::Moved},
      pw::RotationGesture{.delta = 30, .phase = pw::TouchPhase::Moved},
      boton(kArriba, B::Left),
      boton(kArriba, B::Right),
      pw::Touch{.id = 1, .phase = pw::TouchPhase::Started, .x = 150, .y = 150},
      pw::Touch{.id = 1, .phase = pw::TouchPhase::Ended, .x = 150, .y = 150},
      pw::Focused{false},
      pw::Occluded{true},
      pw::PointerLeft{},
      pw::RedrawRequested{},
  };
  // The early events share the instant 10 ms and keep their list order, with the pointer in place
  // before the buttons and the wheel.
  std::vector<pw::ScriptStep> guion;
  for (pw::WindowEvent& e : antes)
    guion.push_back(b.en(10, std::move(e)));
  // Splits the run in two: the records are checked against this instant further down.
  const pw::Instant reanudacion = b.t0() + std::chrono::milliseconds(30);
  guion.push_back({reanudacion, pw::PostUser{pw::UserPayload::of(PrimeraReanudacion{})}});
  // Afterwards the same input works: the pointer starts where nothing was stored.
  for (pw::ScriptStep& p :
       pasos(b.en(40, boton(kAbajo, B::Left)), b.en(40, boton(kArriba, B::Left)),
             b.en(50, pw::PointerMoved{150, 150}), b.en(50, boton(kAbajo, B::Left)),
             b.en(50, boton(kArriba, B::Left)), b.en(60, pw::KeyboardInput{a}),
             b.en(70, pw::KeyboardInput{a_suelta})))
    guion.push_back(std::move(p));

  plat::sys::CapturedLines quiet;
  // Prepared and run by hand instead of through correr, so that the wrapper, and not the runtime
  // itself, is the loop's handler.
  b.preparar<AppPuntero>(std::move(guion));
  ReanudaTarde manejador(*b.runtime);
  ASSERT_TRUE(b.loop->run(manejador).has_value());

  // The click at 40 ms gives nothing: the early move to (150, 150) was not stored, so the pointer
  // is still outside the node. The move at 50 ms enters it, and the second click counts.
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"enter", "clic"}));
  EXPECT_TRUE(b.pantalla.ruedas.empty());
  EXPECT_EQ(b.pantalla.ganchos, (Strings{"key", "key"})) << "only the key after the resumption";
  // Nothing was asked of the loop before it resumed: no redraw, no icon, no window; and the
  // close request did not end it.
  for (const pw::Record& r : b.loop->records()) {
    // Records are in time order, so the first one at or after the resumption ends the check.
    if (r.at >= reanudacion) break;
    EXPECT_TRUE(std::holds_alternative<pw::Waited>(r.what)) << r.what.index();
  }
  ASSERT_TRUE(b.runtime->state());
  // The early ModifiersChanged had control down; it must not show up in the state created later.
  EXPECT_FALSE(b.runtime->state()->input.modifiers.ctrl);
}

// ---- wheel steps -----------------------------------------------------------------------------

TEST(Routing, WheelDeltasBecomeStepsTowardTheUserReversedForANaturalSource) {
  struct Caso {
    pw::ScrollDelta delta;
    // Each flag governs one source: raton_natural applies to line deltas and touchpad_natural to
    // pixel deltas.
    bool raton_natural;
    bool touchpad_natural;
    std::string pasos;  // as the wheel hook receives them
  };
  // Only y changes sign on the way to steps, so {2, -1} gives "2 1". Pixels are divided by 20
  // first: {40, 40} gives "2 -2". A natural source negates both axes, which turns a zero x into
  // "-0" in the text. A flag for the other source changes nothing, as {0, 1} with the touchpad
  // flag shows.
  const std::vector<Caso> casos = {
      {pw::LineDelta{0, 1}, false, false, "0 -1"},    {pw::LineDelta{0, 1}, true, false, "-0 1"},
      {pw::LineDelta{0, 1}, false, true, "0 -1"},     {pw::LineDelta{2, -1}, false, false, "2 1"},
      {pw::PixelDelta{40, 40}, false, false, "2 -2"}, {pw::PixelDelta{40, 40}, false, true, "-2 2"},
      {pw::PixelDelta{0, -40}, true, false, "0 2"},
  };
  for (const Caso& k : casos) {
    BancoPuntero b;
    // Both flags are set for each case, so none depends on the policy the previous one left.
    vistral_entrada::fijar_politica_rueda(k.raton_natural, k.touchpad_natural);
    b.correr(pasos(b.en(10, pw::MouseWheel{k.delta})));
    EXPECT_EQ(b.pantalla.ruedas, Strings{k.pasos}) << k.pasos;
  }
}

TEST(Routing, WheelStepsBetweenAnUpdateAndTheNextFrameArriveSummedAfterIt) {
  BancoPuntero b;
  b.pantalla.vista = [] {
    return pantalla_completa().children(views(sensor("s", 0, 0, 100, 100)));
  };
  std::vector<std::string> durante;
  // The notch is (0, 1) step and the pixels (20, -40) are (1, 2) steps, so the hook gets a single
  // "1 3" once the frame has rebuilt the trees.
  b.correr(pasos(
      // The sensor's message takes the trees away; the wheel then waits for the next frame.
      b.en(10, pw::PointerMoved{5, 5}), b.en(10, pw::MouseWheel{pw::LineDelta{0, -1}}),
      b.en(10, pw::MouseWheel{pw::PixelDelta{20, -40}}),
      b.sonda_en(10,
                 [&](Runtime& rt, pw::ActiveLoop&) {
                   // Copied while the steps are still waiting; checking the hook after the run
                   // could not tell a late call from an early one.
                   durante = b.pantalla.ruedas;
                   ASSERT_TRUE(rt.state()->wheel_pending);
                 }),
      b.sonda_en(20,
                 [&](Runtime& rt, pw::ActiveLoop&) { EXPECT_FALSE(rt.state()->wheel_pending); })));
  EXPECT_TRUE(durante.empty());
  EXPECT_EQ(b.pantalla.ruedas, Strings{"1 3"});
  // The sensor's message comes first, and the summed 3 steps give one pitch message instead of one
  // for each movement.
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"s 5 5 100 100", "pitch 3"}));
}

// ---- the wheel's ways in ---------------------------------------------------------------------

// A node that zooms ("zoom <factor>") and a scroll area that reports what it took.
View<Msg> lienzo() {
  // The zoom node covers x from 0 to 200 and the scroll area x from 300 to 500, so a case picks
  // its target by x alone; 700 hits neither.
  return pantalla_completa().children(
      views(caja_en(0, 0, 200, 200).on_scale([](vc::GesturePhase f, float v, float x, float y) {
        // Four decimals keep the factor comparable as text: 1 / 1.1 becomes 0.9091.
        return std::optional<Msg>(
            fmt::format("zoom {} {:.4f} {} {}", static_cast<int>(f), v, x, y));
      }),
            caja_en(300, 0, 200, 200).on_scroll([](float dx, float dy) {
              return std::optional<Msg>(fmt::format("scroll {} {}", dx, dy));
            })));
}

TEST(Routing, WheelZoomsWithCtrlScrollsTheChainOrAsksTheApplication) {
  struct Caso {
    const char* que;
    bool ctrl;
    float x;
    pw::ScrollDelta delta;
    Strings mensajes;
    // What the application's wheel hook received. It stays empty when a node took the wheel, and
    // it can hold steps even when no message came of them.
    Strings ruedas;
  };
  // A notch away zooms by 1.1 and a notch toward the user by its inverse. Ctrl over a node that
  // cannot zoom falls back to scrolling, and with no taker the steps go to the hook. The last
  // three rows divide pixels by 20 and round halves outward: -8 gives 0.4 and no message, -10
  // gives 0.5 and pitch 1, 50 gives -2.5 and pitch -3.
  const std::vector<Caso> casos = {
      {"ctrl, a notch toward the user",
       true,
       10,
       pw::LineDelta{0, -1},
       {"zoom 1 0.9091 10 10"},
       {}},
      {"ctrl, a notch away", true, 10, pw::LineDelta{0, 1}, {"zoom 1 1.1000 10 10"}, {}},
      {"ctrl over a plain scroll area", true, 310, pw::LineDelta{0, -1}, {"scroll 0 1"}, {}},
      {"no ctrl over the zoom node", false, 10, pw::LineDelta{0, -1}, {"pitch 1"}, {"0 1"}},
      {"ctrl over nothing: the hook declines", true, 700, pw::LineDelta{0, -1}, {}, {"0 1"}},
      {"0.4 rounds to nothing", false, 700, pw::PixelDelta{0, -8}, {}, {"0 0.4"}},
      {"0.5 rounds away from zero", false, 700, pw::PixelDelta{0, -10}, {"pitch 1"}, {"0 0.5"}},
      {"-2.5 rounds away from zero", false, 700, pw::PixelDelta{0, 50}, {"pitch -3"}, {"0 -2.5"}},
  };
  for (const Caso& k : casos) {
    BancoPuntero b;
    b.pantalla.vista = lienzo;
    int redraws_antes = 0;
    // Read at 15 ms, after the modifier and pointer events, so the difference below counts only
    // redraws from the wheel.
    b.correr(pasos(b.en(10, pw::ModifiersChanged{{.control = k.ctrl}}),
                   b.en(10, pw::PointerMoved{k.x, 10}),
                   b.sonda_en(15, [&](Runtime&, pw::ActiveLoop&) { redraws_antes = b.redraws(); }),
                   b.en(20, pw::MouseWheel{k.delta})));
    EXPECT_EQ(b.pantalla.mensajes, k.mensajes) << k.que;
    EXPECT_EQ(b.pantalla.ruedas, k.ruedas) << k.que;
    // One redraw for whatever came of it, none when nothing did.
    EXPECT_EQ(b.redraws() - redraws_antes, k.mensajes.empty() ? 0 : 1) << k.que;
  }
}

TEST(Routing, AllMessagesOfOneWheelMovementThenOneRedraw) {
  BancoPuntero b;
  // Nested areas that each take a step and pass the rest outward.
  const auto toma_uno = [](std::string n) {
    // Returns the message followed by the x and y left over. Three steps reach the inner area,
    // which passes 2 on; the outer one takes another and leaves 1.
    return [n](float, float dy) {
      return std::tuple<std::optional<Msg>, float, float>{fmt::format("{} 1", n), 0.f, dy - 1.f};
    };
  };
  b.pantalla.vista = [&] {
    return pantalla_completa().children(
        views(caja_en(0, 0, 300, 300)
                  .on_scroll_consume(toma_uno("fuera"))
                  .children(views(caja_en(0, 0, 100, 100).on_scroll_consume(toma_uno("dentro"))))));
  };
  int redraws_antes = 0;
  b.correr(pasos(b.en(10, pw::PointerMoved{10, 10}),
                 b.sonda_en(15, [&](Runtime&, pw::ActiveLoop&) { redraws_antes = b.redraws(); }),
                 b.en(20, pw::MouseWheel{pw::LineDelta{0, -3}})));
  EXPECT_EQ(b.pantalla.mensajes, (Strings{"dentro 1", "fuera 1"}));
  // The step left after the outer area is not offered to the hook: once an area has taken part,
  // the application is not asked.
  EXPECT_TRUE(b.pantalla.ruedas.empty());
  // Two messages are applied but the window is redrawn once.
  EXPECT_EQ(b.redraws() - redraws_antes, 1);
}

TEST(Routing, WithAnOverlayOnlyItsScrollChainScrolls) {
  BancoPuntero b;
  // Both areas get the same rectangle, so the pointer at (10, 10) is over each of them and
  // position alone cannot decide which one scrolls.
  const auto area = [](std::string n) {
    return caja_en(0, 0, 300, 300).on_scroll([n](float, float) { return std::optional<Msg>(n); });
  };
  b.pantalla.vista = [&] { return pantalla_completa().children(views(area("main"))); };
  b.pantalla.overlay = [&]() -> std::optional<View<Msg>> {
    return pantalla_completa().children(views(area("overlay")));
  };
  b.correr(
      pasos(b.en(10, pw::PointerMoved{10, 10}), b.en(20, pw::MouseWheel{pw::LineDelta{0, -1}})));
  // The main view's area gets nothing, not even after the overlay's own has handled the wheel.
  EXPECT_EQ(b.pantalla.mensajes, Strings{"overlay"});
}

}  // namespace routing_test

// Secondary windows: opening, painting, resizing, closing, their input and their part in a
// device loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "banco_ventanas.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_ui/teclado.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::a_ventana;
using banco_ui::paso;
using banco_ui::sonda;
using banco_ventanas::BancoVentanas;
using banco_ventanas::evento;
namespace pw = plat::window;
namespace gpu = plat::gpu;
namespace lay = plat::layout;
namespace vc = vistral_compositor;

// Set by BancoSec for its own lifetime and null otherwise, which is why update checks it before
// writing.
std::vector<int>* g_aplicados = nullptr;

// Records every message it applies.
struct Registro {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "secundarias"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    if (g_aplicados) g_aplicados->push_back(m);
    // The state counts updates; the message values themselves are kept in g_aplicados.
    return s + 1;
  }
  static View<Msg> view(const State&) { return View<Msg>(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  // "k" pressed gives 700 with Ctrl held, 701 without; anything else nothing.
  static std::optional<Msg> on_key(const State&, const KeyEvent& k) {
    // Releases are filtered out here, so a press and its release give one message, not two.
    if (k.state != vistral_entrada::KeyState::Pressed || !key_is_char(k.key, 'k')) return {};
    return k.modifiers.ctrl ? 700 : 701;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

// Opens secondary windows on top of BancoVentanas and collects the messages that reach update. The
// entries of extras and superficies go by order of opening, not by window id, and extras is filled
// before the run, so a script can address a window that has yet to open.
struct BancoSec : BancoVentanas {
  BancoSec() { g_aplicados = &aplicados; }
  ~BancoSec() { g_aplicados = nullptr; }
  void correr(std::vector<pw::ScriptStep> steps) {
    // Captures the runtime's lines to keep them out of the test output. Tests that check those
    // lines call BancoVentanas::correr directly with a capture of their own.
    plat::sys::CapturedLines quiet;
    BancoVentanas::correr<Registro>(std::move(steps));
  }
  static pw::ScriptStep abrir(pw::Instant at, std::uint64_t id) {
    // The 320 × 200 size is relied on elsewhere: arbol lays its tree out for it, and the click-at
    // case adds the width to its result.
    return evento(at, UserEvent{UserEvent::OpenWindow{id, "ventana", 320, 200}});
  }
  // Keeps the runtime's own order, so comparing the result also checks that closing a window does
  // not reorder the rest.
  std::vector<std::uint64_t> ids() {
    std::vector<std::uint64_t> v;
    for (const SecondaryState& s : runtime->secondaries())
      v.push_back(s.id);
    return v;
  }
  std::vector<int> aplicados;
};

// Walks the texels four bytes at a time. Alpha must be 255, so a transparent black pixel fails
// too.
bool todo_negro(const gpu::PresentedFrame& f) {
  for (std::size_t i = 0; i < f.texels.size(); i += 4) {
    // B, G, R, A or R, G, B, A: black either way.
    if (f.texels[i] != std::byte{0} || f.texels[i + 1] != std::byte{0} ||
        f.texels[i + 2] != std::byte{0} || f.texels[i + 3] != std::byte{255})
      return false;
  }
  // A frame without texels passes the loop untouched, so it is rejected here instead of counting
  // as black.
  return !f.texels.empty();
}

TEST(Secundarias, AnOpenedWindowShowsOpaqueBlackAndRepaintsAtItsNewSize) {
  BancoSec b;
  b.correr(banco_ui::pasos(BancoSec::abrir(b.t0() + 5ms, 1),
                           sonda(b.t0() + 8ms,
                                 [&](Runtime&, pw::ActiveLoop&) {
                                   // The window takes its new size at 8 ms, ahead of the Resized
                                   // event at 10 ms, so both agree when the runtime handles the
                                   // event.
                                   b.extras[0]->set_pixel_size({400, 300});
                                 }),
                           a_ventana(b.t0() + 10ms, b.extras[0]->id(), pw::Resized{{400, 300}})));
  const auto& presentados = b.superficies[0]->presented;
  // One frame from the opening and one from the resize; the script asks for no redraw itself.
  ASSERT_EQ(presentados.size(), 2u);
  EXPECT_EQ(presentados[0].size, (gpu::Extent{320, 200}));
  EXPECT_TRUE(todo_negro(presentados[0]));
  EXPECT_EQ(presentados[1].size, (gpu::Extent{400, 300}));
  EXPECT_TRUE(todo_negro(presentados[1]));
  ASSERT_EQ(b.ids(), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(b.runtime->secondaries()[0].render_cache);
}

TEST(Secundarias, ALossInASecondaryWindowRebuildsThroughThePrimaryAndBothRedraw) {
  BancoSec b;
  plat::sys::CapturedLines lineas;
  // The base's correr is called by name because BancoSec's would capture the lines itself, and the
  // message checked below must reach lineas.
  b.BancoVentanas::correr<Registro>(
      banco_ui::pasos(BancoSec::abrir(b.t0() + 5ms, 1),
                      sonda(b.t0() + 8ms,
                            [&](Runtime&, pw::ActiveLoop&) {
                              // Lost twice in a row with a good reconfigure in between:
                              // DeviceLost.
                              b.superficies[0]->acquire_outcomes = {gpu::SurfaceStatus::Lost,
                                                                    gpu::SurfaceStatus::Lost};
                            }),
                      a_ventana(b.t0() + 10ms, b.extras[0]->id(), pw::RedrawRequested{})));
  const auto textos = lineas.texts();
  // Exactly one report: the two Lost results belong to a single device loss and must not cause two
  // rebuilds. The count in the text includes the one open secondary window.
  EXPECT_EQ(std::count(textos.begin(), textos.end(),
                       "vistral-ui: stack GPU reconstruido tras DeviceLost "
                       "(device+surface+renderer+compositores+1 secundaria/s)."),
            1);
  // Lower bounds, because the exact number of requests is not what matters here, only that both
  // windows were asked to draw again.
  EXPECT_GE(b.redraws_de(b.ventana->id()), 4) << "start-up's two, the loss's and the rebuild's";
  EXPECT_GE(b.redraws_de(b.extras[0]->id()), 3) << "open, the loss, the rebuild";
  // Before the loss, then at least once after the rebuild.
  EXPECT_GE(b.superficies[0]->presented.size(), 2u);
}

// Once the device is gone a secondary window's surface answers DeviceLost for good. While the
// rebuild waits for its next attempt, the window must not keep asking for its own redraw (the
// loop would spin and the attempt never come due); the attempt that succeeds redraws every
// secondary window.
TEST(Secundarias, ALostSecondaryWindowWaitsForTheRebuildInsteadOfSpinning) {
  BancoSec b;
  plat::sys::CapturedLines lineas;
  banco_ventanas::FallosDeRebuild& f = *b.fallos_de_rebuild;
  // Lies between the redraws at 20 ms, which still present on the lost device, and those at 30 ms,
  // which discover the loss. Requests and frames are counted from here.
  const pw::Instant perdidas = b.t0() + 25ms;
  std::array<std::size_t, 2> presentados{};
  b.BancoVentanas::correr<Registro>(banco_ui::pasos(
      BancoSec::abrir(b.t0() + 5ms, 1), BancoSec::abrir(b.t0() + 6ms, 2),
      sonda(b.t0() + 10ms,
            [&](Runtime& rt, pw::ActiveLoop&) {
              // Forgets the attempts recorded so far, so that index 0 below is the first one after
              // the loss.
              f.intentos.clear();
              // The next two rebuild attempts are refused, which forces the runtime to wait twice
              // before it succeeds.
              f.fallos = 2;
              rt.state()->hal.device.report_lost(gpu::DeviceLostReason::Unknown, "prueba");
            }),
      // Presenting on the lost device marks both surfaces lost...
      a_ventana(b.t0() + 20ms, b.extras[0]->id(), pw::RedrawRequested{}),
      a_ventana(b.t0() + 20ms, b.extras[1]->id(), pw::RedrawRequested{}),
      sonda(
          perdidas,
          [&](Runtime&, pw::ActiveLoop&) {
            // Kept as a baseline: the frames presented before the loss is noticed are not part of
            // what the test checks.
            presentados = {b.superficies[0]->presented.size(), b.superficies[1]->presented.size()};
          }),
      // ...and their next acquisitions find the loss: the first attempt, at 30 ms, is refused.
      a_ventana(b.t0() + 30ms, b.extras[0]->id(), pw::RedrawRequested{}),
      a_ventana(b.t0() + 30ms, b.extras[1]->id(), pw::RedrawRequested{})));

  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Counts this window's redraw requests from the 25 ms mark on. A window that kept asking for
    // its own redraw while the rebuild waits would soon pass the limit of two.
    int pedidos = 0;
    for (const pw::Record& r : b.loop->records())
      pedidos += r.at >= perdidas && r.window == b.extras[i]->id() &&
                         std::holds_alternative<pw::RedrawRequest>(r.what)
                     ? 1
                     : 0;
    EXPECT_LE(pedidos, 2) << "at most the loss's own and the rebuild's";
    EXPECT_EQ(b.superficies[i]->presented.size(), presentados[i] + 1)
        << "drawn again once, on the rebuilt stack";
  }
  ASSERT_EQ(f.intentos.size(), 3u) << "two refused, the third succeeds";
  // Checks the two waits together: with the first attempt at 30 ms, the third falls at 330 ms.
  EXPECT_EQ(f.intentos[2] - f.intentos[0], 300ms);
  const auto textos = lineas.texts();
  EXPECT_EQ(std::count(textos.begin(), textos.end(),
                       "vistral-ui: stack GPU reconstruido tras DeviceLost "
                       "(device+surface+renderer+compositores+2 secundaria/s)."),
            1);
  // Each Waited record is one turn of the loop. A loop that spins instead of sleeping until the
  // next attempt would go far beyond 40.
  int vueltas = 0;
  for (const pw::Record& r : b.loop->records())
    vueltas += std::holds_alternative<pw::Waited>(r.what) ? 1 : 0;
  EXPECT_LT(vueltas, 40);
}

TEST(Secundarias, WithoutThePrimaryStateRenderingDoesNothing) {
  BancoSec b;
  std::size_t antes = 0;
  std::size_t despues = 0;
  b.correr(banco_ui::pasos(BancoSec::abrir(b.t0() + 5ms, 1),
                           sonda(b.t0() + 10ms, [&](Runtime& rt, pw::ActiveLoop& l) {
                             antes = b.superficies[0]->presented.size();
                             // Moving from an optional leaves it engaged with a moved-from value,
                             // so the reset that follows is what really takes the state away.
                             std::optional<RuntimeState> guardado = std::move(rt.state());
                             rt.state().reset();
                             // Called directly with index 0 while the secondary window is still
                             // listed, so the missing primary state is the one thing that can stop
                             // the drawing.
                             rt.render_secondary(l, 0);
                             despues = b.superficies[0]->presented.size();
                             // Put back before the probe returns, because the loop carries on with
                             // this runtime afterwards.
                             rt.state() = std::move(guardado);
                           })));
  // The single frame is the one from opening the window; it shows that the window could draw while
  // the state was there.
  EXPECT_EQ(antes, 1u);
  EXPECT_EQ(despues, antes);
}

TEST(Secundarias, OpeningAnExistingIdOnlyFocusesItAndAMinimisedWindowStaysSo) {
  BancoSec b;
  b.correr(banco_ui::pasos(
      BancoSec::abrir(b.t0() + 5ms, 7),
      sonda(b.t0() + 8ms, [&](Runtime&, pw::ActiveLoop&) { b.extras[0]->set_minimized(true); }),
      evento(b.t0() + 10ms, UserEvent{UserEvent::OpenWindow{7, "otro título", 999, 999}})));
  int creadas = 0;
  int focos = 0;
  for (const pw::Record& r : b.loop->records()) {
    creadas += std::holds_alternative<pw::WindowCreated>(r.what) ? 1 : 0;
    if (std::holds_alternative<pw::FocusRequest>(r.what)) {
      ++focos;
      EXPECT_EQ(r.window, b.extras[0]->id());
    }
    // Such a record would mean the runtime had touched the minimised state on its way to the
    // focus.
    EXPECT_FALSE(std::holds_alternative<pw::MinimizedSet>(r.what));
  }
  EXPECT_EQ(creadas, 2) << "the primary and the first opening";
  EXPECT_EQ(focos, 1);
  EXPECT_TRUE(b.extras[0]->minimized());
  EXPECT_EQ(b.ids(), (std::vector<std::uint64_t>{7}));
}

TEST(Secundarias, ClosingKeepsTheOthersInOrderAndNeverReachesTheApplication) {
  BancoSec b;
  std::vector<std::uint64_t> tras_cerrar;
  // Closes the middle one of three, so that 1 and 3 must stay in that order, then an unknown id,
  // which changes nothing. Last, the window's own close request goes to extras[2], the third one
  // opened and so id 3.
  b.correr(banco_ui::pasos(
      BancoSec::abrir(b.t0() + 5ms, 1), BancoSec::abrir(b.t0() + 6ms, 2),
      BancoSec::abrir(b.t0() + 7ms, 3), evento(b.t0() + 10ms, UserEvent{UserEvent::CloseWindow{2}}),
      evento(b.t0() + 11ms, UserEvent{UserEvent::CloseWindow{99}}),  // no such window
      sonda(b.t0() + 12ms, [&](Runtime&, pw::ActiveLoop&) { tras_cerrar = b.ids(); }),
      a_ventana(b.t0() + 20ms, b.extras[2]->id(), pw::CloseRequested{})));
  EXPECT_EQ(tras_cerrar, (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(b.ids(), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(b.aplicados.empty()) << "no update for a close";
}

TEST(Secundarias, KeysReachTheApplicationWithTheWindowsOwnModifiers) {
  BancoSec b;
  const pw::KeyInput k{.logical = pw::CharacterKey{"k"}, .text = "k"};
  pw::KeyInput suelta = k;
  suelta.state = pw::ElementState::Released;
  suelta.text.reset();
  // Starts as true, so the check below passes only if the probe really ran and read false from the
  // main window.
  bool ctrl_principal = true;
  b.correr(banco_ui::pasos(BancoSec::abrir(b.t0() + 5ms, 1),
                           a_ventana(b.t0() + 10ms, b.extras[0]->id(), pw::KeyboardInput{k}),
                           a_ventana(b.t0() + 11ms, b.extras[0]->id(), pw::KeyboardInput{suelta}),
                           a_ventana(b.t0() + 12ms, b.extras[0]->id(),
                                     pw::ModifiersChanged{pw::ModifierState{.control = true}}),
                           a_ventana(b.t0() + 13ms, b.extras[0]->id(), pw::KeyboardInput{k}),
                           sonda(b.t0() + 14ms, [&](Runtime& rt, pw::ActiveLoop&) {
                             ctrl_principal = rt.state()->input.modifiers.ctrl;
                           })));
  // The first press comes without Ctrl and gives 701, the release gives nothing, and the press
  // after ModifiersChanged gives 700.
  EXPECT_EQ(b.aplicados, (std::vector<int>{701, 700}));
  EXPECT_FALSE(ctrl_principal) << "the main window keeps its own modifiers";
}

// A tree the test puts in place of the window's retained one.
SecondaryCache arbol(View<int> raiz) {
  SecondaryCache c{{}, {}};
  LayoutTree tree = LayoutTree::make();
  vistral_text::TypesetterProsa t;
  c.mounted = vc::render::montaje::mount(tree, std::move(raiz));
  // Uses the size that abrir requests, so a node of 100 % covers the whole window. The result is
  // dereferenced unchecked: a layout must come back.
  c.layout = *vc::render::medicion::compute_layout(tree, c.mounted, 320.f, 200.f, t);
  return c;
}

// Covers the whole window, so the pointer positions in the cases always land on it.
View<int> lleno() {
  return View<int>().size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)});
}

TEST(Secundarias, InputReachesTheNodesOfTheRetainedTree) {
  struct Caso {
    const char* nombre;
    // A factory and not a view, because the tree is rebuilt before each event and mounting uses
    // the view up.
    std::function<View<int>()> raiz;
    std::vector<pw::WindowEvent> eventos;  // after the tree is set
    std::vector<int> esperados;
  };
  const pw::MouseInput pulsar{pw::ElementState::Pressed, pw::MouseButton::Left};
  const pw::MouseInput soltar{pw::ElementState::Released, pw::MouseButton::Left};
  const std::vector<Caso> casos{
      {"a click is applied at the press",
       [] { return lleno().on_click(7); },
       {pw::PointerMoved{50, 50}, pulsar},
       {7}},
      {"a click at a point gets it relative to the node",
       [] {
         // The node starts at the window's origin and is 320 wide, so a press at (10, 20) gives 10
         // + 20 + 320 = 350.
         return lleno().on_click_at(
             [](float x, float y, float w, float) { return std::optional<int>(int(x + y + w)); });
       },
       {pw::PointerMoved{10, 20}, pulsar},
       {350}},
      {"a press outside every clickable node does nothing",
       [] {
         // Just the 10 × 10 child has a click handler and the root has none, so a press at (100,
         // 100) finds nothing to run.
         return View<int>().children(
             views(View<int>().size({lay::px(10.f), lay::px(10.f)}).on_click(1)));
       },
       {pw::PointerMoved{100, 100}, pulsar},
       {}},
      {"a drag feeds moves and ends at the release",
       [] {
         // dx is the step since the previous move: 10 to 15 gives 5, and 15 to 18 gives 3. The
         // repeated position at 15 adds no message, nor does the press; the release gives 1000.
         return lleno().draggable([](vc::DragPhase f, float dx, float) {
           return std::optional<int>(f == vc::DragPhase::End ? 1000 : static_cast<int>(dx));
         });
       },
       {pw::PointerMoved{10, 10}, pulsar, pw::PointerMoved{15, 10}, pw::PointerMoved{15, 10},
        pw::PointerMoved{18, 12}, soltar},
       {5, 3, 1000}},
      {"a payload is dropped onto the drop node before the drag ends",
       [] {
         // The press lands on the 50 × 50 child and the release at (100, 100) on the root outside
         // it. The move gives -2, the root then receives the payload 77, and the child's End gives
         // -1 last.
         return lleno()
             .on_drop([](std::uint64_t p) { return std::optional<int>(int(p)); })
             .children(views(View<int>()
                                 .size({lay::px(50.f), lay::px(50.f)})
                                 .drag_payload(77)
                                 .draggable([](vc::DragPhase f, float, float) {
                                   return std::optional<int>(f == vc::DragPhase::End ? -1 : -2);
                                 })));
       },
       {pw::PointerMoved{10, 10}, pulsar, pw::PointerMoved{100, 100}, soltar},
       {-2, 77, -1}},
      {"a velocity drag ends with the speed of its last 100 ms",
       [] {
         // Messages are held back until End, so the expected list contains just the speed: 20 px
         // in 0.020 s is 1000 px per second.
         return lleno().on_drag_fling([](vc::DragPhase f, float, float, float vx, float) {
           return f == vc::DragPhase::End ? std::optional<int>(static_cast<int>(vx)) : std::nullopt;
         });
       },
       // 10 ms apart: 20 px over the 20 ms from the first move to the release.
       {pw::PointerMoved{0, 0}, pulsar, pw::PointerMoved{10, 0}, pw::PointerMoved{20, 0}, soltar},
       {1000}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new bench for each case, so that messages, clock and any drag in progress do not leak into
    // the next one.
    BancoSec b;
    std::vector<pw::ScriptStep> pasos;
    pasos.push_back(BancoSec::abrir(b.t0() + 5ms, 1));
    pasos.push_back(sonda(b.t0() + 10ms, [&](Runtime& rt, pw::ActiveLoop&) {
      rt.secondaries()[0].render_cache = arbol(c.raiz());
    }));
    // Each event finds the test's tree again: a repaint puts the default root back. A drag keeps
    // its own handler. Past 100 ms of the clock, so the release velocity has its whole window.
    auto t = b.t0() + 200ms;
    for (const pw::WindowEvent& e : c.eventos) {
      // Runs 1 ms before its event, so no repaint gets between the two. It refers to c, which
      // outlives the run at the end of this iteration.
      pasos.push_back(sonda(t, [&](Runtime& rt, pw::ActiveLoop&) {
        rt.secondaries()[0].render_cache = arbol(c.raiz());
      }));
      pasos.push_back(a_ventana(t + 1ms, b.extras[0]->id(), e));
      // Event number i, counted from 0, therefore arrives at 201 + 10 × i ms; the velocity case
      // depends on this spacing.
      t += 10ms;
    }
    b.correr(std::move(pasos));
    EXPECT_EQ(b.aplicados, c.esperados);
  }
}

TEST(Secundarias, ASuspensionDropsEverySecondaryWindowForGood) {
  BancoSec b;
  std::size_t abiertas = 0;
  b.correr(banco_ui::pasos(
      BancoSec::abrir(b.t0() + 5ms, 1), BancoSec::abrir(b.t0() + 6ms, 2),
      sonda(b.t0() + 8ms,
            [&](Runtime& rt, pw::ActiveLoop&) { abiertas = rt.secondaries().size(); }),
      paso(b.t0() + 10ms, pw::Suspend{}), paso(b.t0() + 20ms, pw::Resume{})));
  EXPECT_EQ(abiertas, 2u);
  EXPECT_TRUE(b.runtime->secondaries().empty());
  // The primary state is back after the resumption, while the secondary windows are not reopened.
  EXPECT_TRUE(b.runtime->state());
}

}  // namespace

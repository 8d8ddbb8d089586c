// Rebuilding the GPU stack after a lost device or a surface that keeps failing: what survives,
// which lines are printed, and when a failed rebuild is tried again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "banco_ventanas.hpp"
#include "plat/sys/diag.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::a_ventana;
using banco_ui::mensaje;
using banco_ui::sonda;
using banco_ventanas::BancoVentanas;
using banco_ventanas::evento;
using banco_ventanas::FallosDeRebuild;
namespace pw = plat::window;
namespace gpu = plat::gpu;

// A counter whose scroll position is part of the state.
struct Desplazable {
  using Msg = int;
  struct State {
    int cuenta = 0;
    float scroll = 0.f;
  };
  static std::string_view title() { return "recuperacion"; }
  static State init(Handle<Msg>&) { return {}; }
  // Each message adds one to cuenta whatever its value, and adds its value to scroll, so twelve
  // messages of 1 leave 12 and 12.f. A model recreated during a rebuild would start again from
  // zero in both.
  static State update(State s, Msg m, Handle<Msg>&) {
    ++s.cuenta;
    s.scroll += static_cast<float>(m);
    return s;
  }
  // The fill ignores the state, so a message changes the model without changing the picture.
  static View<Msg> view(const State&) { return View<Msg>().fill({0.1f, 0.2f, 0.3f, 1.f}); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

// Plain substring search: matches are copied in the order given, and the result is empty when
// nothing matches.
std::vector<std::string> con(const std::vector<std::string>& lineas, std::string_view trozo) {
  std::vector<std::string> out;
  for (const auto& l : lineas)
    if (l.find(trozo) != std::string::npos) out.push_back(l);
  return out;
}

// Call it only while the runtime holds a window state, because the result of rt.state() is
// dereferenced directly.
const Desplazable::State& modelo(Runtime& rt) {
  return rt.state()->model.get<Desplazable::State>();
}

TEST(Recuperacion, SimulatedLossEveryThirdAcquisitionRebuildsOnceAndKeepsTheState) {
  BancoVentanas b({}, {{"VISTRAL_SIMULATE_DEVICE_LOSS", "3"}});
  plat::sys::CapturedLines lineas;
  const TextSelection seleccion{plat::text::Selection{{2}, {5}}, 42, false};
  std::vector<pw::ScriptStep> pasos;
  // Planted at 5 ms, ahead of the first message at 20 ms, so the selection is already there for
  // the rebuilds that those messages' frames bring about.
  pasos.push_back(sonda(b.t0() + 5ms, [&](Runtime& rt, pw::ActiveLoop&) {
    rt.state()->input.selection = seleccion;
  }));
  for (int i = 1; i <= 12; ++i)
    pasos.push_back(mensaje(b.t0() + i * 20ms, 1));
  b.correr<Desplazable>(std::move(pasos));

  // The expected rebuilds come from the simulation's own count and not from the twelve messages,
  // because start-up acquires too. Integer division drops an incomplete group: 14 checks would
  // mean 4 rebuilds.
  const auto comprobaciones = b.entorno_mut->loss_simulation->count();
  const auto rehechos = con(lineas.texts(), "stack GPU reconstruido");
  EXPECT_GE(comprobaciones, 12u);
  EXPECT_EQ(rehechos.size(), comprobaciones / 3) << "one rebuild per third acquisition";
  Runtime& rt = *b.runtime;
  EXPECT_EQ(modelo(rt).cuenta, 12);
  // Sums of 1.f up to 12 are exact in a float, so plain equality is enough.
  EXPECT_EQ(modelo(rt).scroll, 12.f);
  // Stops the test if a rebuild lost the selection, since the next lines dereference it.
  ASSERT_TRUE(rt.state()->input.selection);
  EXPECT_EQ(rt.state()->input.selection->range, seleccion.range);
  EXPECT_EQ(rt.state()->input.selection->key, 42u);
  EXPECT_FALSE(rt.state()->gpu_rebuild_pending);
}

// The eighth failure rebuilding in the same redraw is the frame's own test (runtime_test.cpp).
TEST(Recuperacion, SevenFailedAcquisitionsThenASuccessOnlySkipFrames) {
  BancoVentanas b;
  plat::sys::CapturedLines lineas;
  // One outcome is used per acquisition; once the seven are spent, the next acquisition succeeds.
  b.superficie->acquire_outcomes.assign(7, gpu::SurfaceStatus::Timeout);
  b.correr<Desplazable>({});
  const auto textos = lineas.texts();
  // Seven failures print three lines, so the message is not repeated for each skipped frame.
  EXPECT_EQ(con(textos, "salteo el frame").size(), 3u);
  EXPECT_TRUE(con(textos, "stack GPU reconstruido").empty());
  // No script step drives this run: each failure has to bring about the next redraw itself, which
  // gives 2 + 7 = 9.
  EXPECT_EQ(b.redraws_de(b.ventana->id()), 2 + 7) << "start-up's two, one per failure";
  EXPECT_EQ(b.superficie->presented.size(), 1u) << "the eighth acquisition draws";
  // The success clears the count. Otherwise a single later timeout would be the eighth failure and
  // force a rebuild.
  EXPECT_EQ(b.runtime->state()->acquire_failures, 0u);
}

TEST(Recuperacion, AfterARealLossTheRebuiltStackPresentsAndTheLineCountsSecondaryWindows) {
  BancoVentanas b;
  plat::sys::CapturedLines lineas;
  std::size_t presentados_antes = 0;
  b.correr<Desplazable>(banco_ui::pasos(
      evento(b.t0() + 5ms, UserEvent{UserEvent::OpenWindow{1, "una", 320, 200}}),
      evento(b.t0() + 6ms, UserEvent{UserEvent::OpenWindow{2, "otra", 320, 200}}),
      sonda(b.t0() + 10ms,
            [&](Runtime& rt, pw::ActiveLoop&) {
              // Reported after both secondary windows have been opened at 5 and 6 ms, so the
              // rebuild has two of them to count.
              rt.state()->hal.device.report_lost(gpu::DeviceLostReason::Unknown, "prueba");
              presentados_antes = b.superficie->presented.size();
            }),
      mensaje(b.t0() + 20ms, 1),  // drawn but not presented: the device is gone
      mensaje(b.t0() + 40ms, 1),  // acquire answers DeviceLost: rebuild
      mensaje(b.t0() + 60ms, 1)));
  const auto rehechos = con(lineas.texts(), "stack GPU reconstruido");
  // Must hold before the next line indexes the first match.
  ASSERT_EQ(rehechos.size(), 1u);
  EXPECT_NE(rehechos[0].find("+2 secundaria/s"), std::string::npos) << rehechos[0];
  // The rebuilt stack's first frame; the last message changes nothing on screen.
  EXPECT_GE(b.superficie->presented.size(), presentados_antes + 1) << "the new stack presents";
  // The model takes all three messages, including the one whose frame was not presented.
  EXPECT_EQ(modelo(*b.runtime).cuenta, 3);
  EXPECT_EQ(b.runtime->secondaries().size(), 2u);
}

// The retries are the runtime's own: its idle step waits for each attempt's instant and asks
// for the redraw that runs it. A failed attempt leaves the rebuild pending, and redraws that
// come before the next instant (a resize here) draw nothing.
TEST(Recuperacion, AFailingRebuildIsRetriedAtGrowingIntervalsAndTheFirstSuccessDrawsAgain) {
  struct Caso {
    const char* nombre;
    // Picks the stage that fails: false refuses the device request itself, true hands out a device
    // that is already lost, so the renderer's initialisation fails instead.
    bool device_lost;
    int fallos;
    std::string primera;  // the line of the first failed attempt
    // Gaps between consecutive attempts. With n failures there are n + 1 attempts, hence n gaps,
    // as many as fallos.
    std::vector<long> pasos_ms;
  };
  // The gap doubles from 100 ms after each failure. After 1600 doubling would give 3200, so the
  // ceiling of 2000 applies and then repeats.
  const std::vector<Caso> casos{
      {"a device refused five times",
       false,
       5,
       "vistral-ui: rebuild de device tras DeviceLost falló: request_device failed: sin device; "
       "reintento al próximo frame",
       {100, 200, 400, 800, 1600}},
      {"a device refused seven times reaches the 2 s ceiling",
       false,
       7,
       "vistral-ui: rebuild de device tras DeviceLost falló: request_device failed: sin device; "
       "reintento al próximo frame",
       {100, 200, 400, 800, 1600, 2000, 2000}},
      {"the renderer refuses the new device, lost as soon as it is made",
       true,
       2,
       "vistral-ui: renderer plat-vector no reinicializó tras DeviceLost: plat-vector init: driver "
       "caído; reintento al próximo frame",
       {100, 200}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BancoVentanas b;
    plat::sys::CapturedLines lineas;
    FallosDeRebuild& f = *b.fallos_de_rebuild;
    f.device_lost = c.device_lost;
    std::size_t presentados_entre = 0;
    std::size_t presentados_antes = 0;
    bool pendiente_entre_intentos = false;
    b.correr<Desplazable>(banco_ui::pasos(
        sonda(b.t0() + 10ms,
              [&](Runtime& rt, pw::ActiveLoop&) {
                // Forgets anything recorded during start-up, so intentos[0] is the first attempt
                // after the loss, and arms the failures only now.
                f.intentos.clear();
                f.fallos = c.fallos;
                rt.state()->hal.device.report_lost(gpu::DeviceLostReason::Unknown, "prueba");
              }),
        // The loss shows at the second frame's acquisition: the first attempt, at 40 ms.
        mensaje(b.t0() + 20ms, 1), mensaje(b.t0() + 40ms, 1),
        sonda(b.t0() + 89ms,
              [&](Runtime& rt, pw::ActiveLoop&) {
                // Taken at 89 ms, between the first attempt at 40 ms and the second at 140 ms. The
                // resize at 90 ms and the redraw at 95 ms fall inside the same gap.
                pendiente_entre_intentos = rt.state()->gpu_rebuild_pending;
                presentados_entre = b.superficie->presented.size();
                // The window takes its new size before the Resized event announces it, so both
                // agree when the stack is finally rebuilt.
                b.ventana->set_pixel_size({800, 500});
              }),
        a_ventana(b.t0() + 90ms, b.ventana->id(), pw::Resized{{800, 500}}),
        a_ventana(b.t0() + 95ms, b.ventana->id(), pw::RedrawRequested{}),
        sonda(b.t0() + 96ms, [&](Runtime&, pw::ActiveLoop&) {
          presentados_antes = b.superficie->presented.size();
        })));

    const auto fallidos = con(lineas.texts(), "reintento al próximo frame");
    ASSERT_EQ(fallidos.size(), static_cast<std::size_t>(c.fallos)) << "one line per attempt";
    EXPECT_EQ(fallidos[0], c.primera);
    EXPECT_TRUE(pendiente_entre_intentos);
    EXPECT_EQ(presentados_antes, presentados_entre)
        << "redraws before the next attempt draw nothing";
    // Also guarantees that the lists compared below have matching lengths.
    ASSERT_EQ(f.intentos.size(), c.pasos_ms.size() + 1) << "the last attempt succeeds";
    std::vector<long> pasos_ms;
    // Starts at 1 because each gap needs a predecessor: attempts at 40, 140 and 340 ms give 100
    // and 200.
    for (std::size_t i = 1; i < f.intentos.size(); ++i)
      pasos_ms.push_back(static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(f.intentos[i] - f.intentos[i - 1])
              .count()));
    EXPECT_EQ(pasos_ms, c.pasos_ms);
    // Every retry's instant was a deadline the loop waited for.
    for (std::size_t i = 1; i < f.intentos.size(); ++i) {
      // The match is exact: an attempt run by some other event, earlier or later than its
      // deadline, finds no equal WaitUntil.
      const bool esperado = std::ranges::any_of(b.loop->records(), [&](const pw::Record& r) {
        const auto* w = std::get_if<pw::Waited>(&r.what);
        const auto* hasta = w ? std::get_if<pw::WaitUntil>(&w->flow) : nullptr;
        return hasta && hasta->deadline == f.intentos[i];
      });
      EXPECT_TRUE(esperado) << "attempt " << i;
    }
    // Failed attempts do not print the success line, however many precede it.
    EXPECT_EQ(con(lineas.texts(), "stack GPU reconstruido").size(), 1u);
    EXPECT_FALSE(b.runtime->state()->gpu_rebuild_pending);
    EXPECT_GT(b.superficie->presented.size(), presentados_antes) << "the first success draws";
    EXPECT_EQ(b.superficie->presented.back().size.width, 800u) << "at the size set meanwhile";
    // The loop slept between attempts: a few turns for seconds, not a spin.
    int vueltas = 0;
    // The seven-failure case spans 7.1 s from first to last attempt, so a loop that polled instead
    // of sleeping would soon pass the limit below.
    for (const pw::Record& r : b.loop->records())
      vueltas += std::holds_alternative<pw::Waited>(r.what) ? 1 : 0;
    EXPECT_LT(vueltas, 60);
  }
}

}  // namespace

/*
 * Drives the slow-call reports for update, view and view_overlay and checks their exact texts,
 * with time passing only when a manual clock is advanced. Lenta supplies operations that advance
 * that clock, and en_hilo_nuevo runs a scenario on its own thread under a chosen environment and
 * hands back the captured lines. The reports depend on what was measured earlier in the same run,
 * so the order of calls inside a scenario is part of what is tested. The last test covers the path
 * shortening seen in the reported call sites.
 */
#include "vistral_ui/vigia.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/env.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::vigia {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::duration<double, std::milli>;

// An application whose update and views take exactly as long as told, on a manual clock.
struct Lenta {
  plat::sys::ManualClock reloj;
  // Shared by view and view_overlay, so entries follow the order of calls across both. Running
  // past the end throws from at().
  std::vector<Ms> vistas;  // one duration per view call, in order
  std::size_t siguiente = 0;

  void avanzar(Ms d) { reloj.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(d)); }

  // The lambdas hold this, so the Lenta must outlive the returned operations and stay at the same
  // address.
  AppOps ops() {
    AppOps a;
    // The message is the duration itself and must be boxed as a double: 150.0, not 150.
    a.update = [this](Estado&, MsgBox m) { avanzar(Ms(*m.take<double>())); };
    a.view = [this](const Estado&) {
      avanzar(vistas.at(siguiente++));
      return ViewCore{};
    };
    a.view_overlay = [this](const Estado&) -> std::optional<ViewCore> {
      avanzar(vistas.at(siguiente++));
      return std::nullopt;
    };
    return a;
  }
};

// Runs `f` on a fresh thread, as a new UI thread would start, and returns what it printed.
std::vector<std::string> en_hilo_nuevo(std::map<std::string, std::string, std::less<>> env,
                                       std::function<void()> f) {
  // Both the environment and the capture are in place before the thread starts, so its first
  // reading of the switches sees env and its first line is caught.
  switches::usar_entorno(plat::sys::Env::of(std::move(env)));
  plat::sys::CapturedLines lineas;
  // Joining here lets f capture the caller's locals by reference and completes the output before
  // it is read.
  std::thread(std::move(f)).join();
  // Puts back an empty environment so that the next test starts from the defaults.
  switches::usar_entorno(plat::sys::Env::of({}));
  return lineas.texts();
}

// The full advice expected from a site's first report. The time is rounded to whole milliseconds,
// so 150.0 prints as 150.
std::string primer_update(double ms, const std::string& sitio) {
  return fmt::format(
      "vistral: update bloqueó el hilo de UI {:.0f} ms ({}) — el trabajo pesado va a un worker "
      "(ver COMPUTO-FUERA-DEL-HILO-UI.md)",
      ms, sitio);
}

TEST(Vigia, UpdateThresholdIsReachedAtExactlyItsValue) {
  struct Caso {
    const char* name;
    std::map<std::string, std::string, std::less<>> env;
    double ms;
    bool habla;
  };
  // Each duration is picked to tell two readings of the variable apart. With "50 " accepted as 50,
  // 60 ms would report; with "0x10" read only up to the x, the result would be 0 and 100 ms would
  // stay silent.
  const Caso casos[] = {
      {"99.9 ms under the default", {}, 99.9, false},
      {"100.0 ms reaches the default", {}, 100.0, true},
      {"1e3 sets a threshold of 1000", {{"VISTRAL_UI_SLOW_MS", "1e3"}}, 999.0, false},
      {"50 with a trailing blank keeps 100", {{"VISTRAL_UI_SLOW_MS", "50 "}}, 60.0, false},
      {"NaN never reports", {{"VISTRAL_UI_SLOW_MS", "NaN"}}, 5000.0, false},
      {"infinity never reports", {{"VISTRAL_UI_SLOW_MS", "inf"}}, 5000.0, false},
      {"zero switches it off", {{"VISTRAL_UI_SLOW_MS", "0"}}, 5000.0, false},
      {"0x10 is no number: 100", {{"VISTRAL_UI_SLOW_MS", "0x10"}}, 100.0, true},
  };
  for (const Caso& c : casos) {
    Lenta app;
    AppOps ops = app.ops();
    // Set on the same source line as the call, since the report names the line of the call.
    // Splitting that line would make the expected number wrong.
    int linea = 0;
    auto texts = en_hilo_nuevo(c.env, [&] {
      Estado e = Estado::of(0);
      // clang-format off
      linea = __LINE__; aplicar_update(ops, e, MsgBox::of(c.ms), app.reloj.clock());
      // clang-format on
    });
    if (c.habla) {
      // The last case expects the first-report text again although this same call site already
      // reported in the second case, so each run must begin without a record.
      EXPECT_EQ(texts,
                std::vector{primer_update(c.ms, fmt::format("tests/vigia_test.cpp:{}", linea))})
          << c.name;
    } else {
      EXPECT_TRUE(texts.empty()) << c.name;
    }
  }
}

TEST(Vigia, AThresholdOfZeroReadsNoClock) {
  std::atomic<int> lecturas = 0;
  // Each reading counts itself and lies one second after the previous one, so a measured call
  // would seem to take at least 1000 ms.
  plat::sys::MonotonicClock contado(
      [&] { return plat::sys::MonotonicClock::time_point{} + 1s * ++lecturas; }, [](auto) {});
  AppOps ops;
  ops.update = [](Estado&, MsgBox) {};
  ops.view = [](const Estado&) { return ViewCore{}; };
  // Uses a negative value for update and zero for view, so both ways of switching off are covered.
  auto texts = en_hilo_nuevo({{"VISTRAL_UI_SLOW_MS", "-1"}, {"VISTRAL_UI_SLOW_VIEW_MS", "0"}}, [&] {
    Estado e = Estado::of(0);
    aplicar_update(ops, e, MsgBox::of(1), contado);
    aplicar_view(ops, e, contado);
  });
  EXPECT_EQ(lecturas.load(), 0);
  EXPECT_TRUE(texts.empty());
}

// 150 ms gets the full text, 120 ms is silent because it is no new worst, and 200 ms gets the
// short text. The silent call still counts, hence "3 veces".
TEST(Vigia, ASiteSpeaksFirstThenOnlyOnANewWorst) {
  Lenta app;
  AppOps ops = app.ops();
  std::string sitio;
  auto texts = en_hilo_nuevo({}, [&] {
    Estado e = Estado::of(0);
    for (double ms : {150.0, 120.0, 200.0}) {
      // Passed explicitly so that the reported line is this one and the expected text can be built
      // from the same object.
      std::source_location aqui = std::source_location::current();
      sitio = fmt::format("tests/vigia_test.cpp:{}", aqui.line());
      aplicar_update(ops, e, MsgBox::of(ms), app.reloj.clock(), aqui);
    }
  });
  EXPECT_EQ(texts, (std::vector<std::string>{
                       primer_update(150, sitio),
                       "vistral: update bloqueó el hilo de UI 200 ms (" + sitio +
                           ") — peor de 3 veces en este sitio",
                   }));
}

// The durations are equal on purpose: with one shared record, the second 150 ms would not be a new
// worst and would print nothing.
TEST(Vigia, EachCallSiteHasItsOwnRecord) {
  Lenta app;
  AppOps ops = app.ops();
  auto texts = en_hilo_nuevo({}, [&] {
    Estado e = Estado::of(0);
    aplicar_update(ops, e, MsgBox::of(150.0), app.reloj.clock());
    aplicar_update(ops, e, MsgBox::of(150.0), app.reloj.clock());
  });
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_TRUE(texts[1].ends_with("(ver COMPUTO-FUERA-DEL-HILO-UI.md)")) << texts[1];
}

// The 5 ms call is silent and does not use up the cold-cache line, which goes to the first 20 ms.
// The second 20 ms gets the full advice (1000 / 20 = 50 fps), the third only ties and is silent,
// and 25 ms is a new worst (1000 / 25 = 40 fps). The count of 3 leaves out the 5 ms call and the
// cold one.
TEST(Vigia, ViewsSpendTheFirstSlowCallOnColdCaches) {
  Lenta app;
  app.vistas = {5ms, Ms(20), Ms(20), Ms(20), Ms(25)};
  AppOps ops = app.ops();
  auto texts = en_hilo_nuevo({}, [&] {
    Estado e = Estado::of(0);
    for (int i = 0; i < 5; ++i)
      aplicar_view(ops, e, app.reloj.clock());
  });
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "vistral: el primer view() tardó 20.0 ms — incluye cachés frías (fuentes), "
                       "así que todavía no dice nada sobre el régimen. Si se repite, se avisa de "
                       "nuevo",
                       "vistral: view() tardó 20.0 ms y corre en CADA cuadro — si la ventana "
                       "repinta en continuo, eso es un techo de 50 fps; el trabajo pesado se "
                       "precomputa en `update` o va a un worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
                       "vistral: view() tardó 25.0 ms (techo 40 fps) — peor de 3 cuadros",
                   }));
}

// The overlay runs first, so this also shows that its slow call does not use up the cold-cache
// allowance of view.
TEST(Vigia, OverlayNeverGetsTheFirstViewLine) {
  Lenta app;
  app.vistas = {Ms(20), Ms(20)};
  AppOps ops = app.ops();
  auto texts = en_hilo_nuevo({}, [&] {
    Estado e = Estado::of(0);
    aplicar_view_overlay(ops, e, app.reloj.clock());
    aplicar_view(ops, e, app.reloj.clock());  // the first slow view still gets its own line
  });
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].starts_with("vistral: view_overlay() tardó 20.0 ms y corre en CADA cuadro"))
      << texts[0];
  EXPECT_TRUE(texts[1].starts_with("vistral: el primer view() tardó 20.0 ms")) << texts[1];
}

TEST(Vigia, NombreCortoKeepsWhatFollowsTheLastLibraryFolder) {
  struct Caso {
    std::string_view path, want;
  };
  // The second row would give "b/vistral-ui/src/x.cpp" if the first match were taken. The last row
  // shows that the folder name must be followed by a slash; without a match the path comes back
  // whole.
  const Caso casos[] = {
      {"/src/vistral-ui/src/eventloop/mod.cpp", "src/eventloop/mod.cpp"},
      {"/a/vistral-ui/b/vistral-ui/src/x.cpp", "src/x.cpp"},
      {"vistral-ui/", ""},
      {"/elsewhere/main.cpp", "/elsewhere/main.cpp"},
      {"/a/vistral-uix/y.cpp", "/a/vistral-uix/y.cpp"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(nombre_corto(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace vistral_ui::vigia

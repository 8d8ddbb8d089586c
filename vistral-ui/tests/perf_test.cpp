/*
 * Checks the statistics line built from frame samples and the switches that decide when it is
 * printed. The first tests pass samples and a context straight to linea and compare the text, so
 * they need no clock or environment. The others set the environment and drive the collecting side:
 * submit fills a window of samples, report prints it together with counters gathered in between,
 * and timers add up the time spent on events. That side keeps state between calls, so several
 * tests run their body on a new thread to begin with none.
 */
#include "vistral_ui/perf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/env.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::perf {
namespace {

using namespace std::chrono_literals;

// Two frames with every segment of the line present.
std::vector<FrameSample> dos_cuadros() {
  FrameSample a{.view_us = 100,
                .mount_us = 10,
                .layout_us = 20,
                .paint_us = 30,
                .raster_us = 40,
                .gpu_us = 50,
                .over_paint_us = 4,
                .over_tex_us = 2,
                .over_raster_us = 6,
                .submit_us = 8,
                .present_us = 60,
                .acquire_us = 70,
                .entre_us = 1000,
                .otros_us = 200,
                .total_us = 400,
                .nodos = 12,
                .boundary_hits = 5,
                .boundary_miss = 1,
                .over_cache_hit = true,
                .layout_reuso = true};
  FrameSample b{.view_us = 300,
                .mount_us = 30,
                .layout_us = 40,
                .paint_us = 50,
                .raster_us = 60,
                .gpu_us = 70,
                .over_paint_us = 6,
                .over_tex_us = 4,
                .over_raster_us = 8,
                .submit_us = 10,
                .present_us = 80,
                .acquire_us = 90,
                .entre_us = 3000,
                .otros_us = 400,
                .total_us = 600,
                .nodos = 15,
                .boundary_hits = 9,
                .boundary_miss = 4,
                .salteado = true,
                .mount_reciclo = true,
                .layout_reciclo = true};
  return {a, b};
}

// End of the line when the context reports no counting allocator. It is printed in place of the
// figures, not left out.
constexpr const char* kNoAlloc = " | alloc n/a (--features vistral-ui/perf-alloc)";

TEST(Perf, WholeLineWithEverySegment) {
  // Wall time is the sum of the means 2000 + 80 + 500 = 2580 µs, and 1000000 / 2580 gives 387.6
  // fps. Idle time is the gap less the events: 2000 - 300 = 1700. The boundary figures are
  // differences between the frames, 9 - 5 hits and 4 - 1 misses, because those counters
  // accumulate; nodes is 15, not an average.
  const Contexto ctx{.tam_view = 184, .censo_total = 40, .censo_raros = 10, .retenidos = 2};
  EXPECT_EQ(linea(dos_cuadros(), ctx),
            "[vistral-perf] n=2 nodes=15 View=184B rare=10/40(25%) | total 500/600 | view 200/300 "
            "mount 20/30 layout 30/40 paint 40/50 raster 50/60 gpu 60/70 present 70/80 µs "
            "(media/p95) | pared 2580 = entre 2000/3000 (eventos 300 + ocio 1700) + acquire 80/90 "
            "+ total 500 ⇒ 387.6 fps | layout-reuso 1/2 mount-reciclo 1/2 layout-reciclo 1/2 | "
            "salteados 1/2 retenidos 2 tapados 0 | boundary 4 hits / 3 miss | over-paint 5 "
            "over-tex 3 over-raster 7 over-cache 1/2 submit 9 | alloc n/a "
            "(--features vistral-ui/perf-alloc)");
}

TEST(Perf, SegmentsAppearOnlyWithSomethingToSay) {
  // 9000 + 500 + 6500 µs between frames: 16000 µs of wall time, 62.5 frames a second.
  FrameSample quieto{.acquire_us = 500, .entre_us = 9000, .total_us = 6500, .nodos = 3};
  // Equal samples make each mean the same as its p95. With no over-layer times, skipped frames or
  // boundary counts, those three segments are missing entirely, while the reuse counts stay at
  // 0/4.
  const std::vector<FrameSample> s(4, quieto);
  EXPECT_EQ(linea(s, {.tam_view = 184}),
            "[vistral-perf] n=4 nodes=3 View=184B | total 6500/6500 | view 0/0 mount 0/0 layout "
            "0/0 paint 0/0 raster 0/0 gpu 0/0 present 0/0 µs (media/p95) | pared 16000 = entre "
            "9000/9000 (eventos 0 + ocio 9000) + acquire 500/500 + total 6500 ⇒ 62.5 fps | "
            "layout-reuso 0/4 mount-reciclo 0/4 layout-reciclo 0/4" +
                std::string(kNoAlloc));

  struct Caso {
    const char* name;
    Contexto ctx;
    std::function<void(FrameSample&, FrameSample&)> cambiar;
    std::string aparece;
  };
  // Each case changes one thing from two empty samples. Misses going from 7 to 8 print as 1, and a
  // submit of 4 in one of the two frames prints as its mean, 2. A single value above zero is
  // enough to bring in its whole segment.
  const Caso casos[] = {
      {"boundary counts that moved",
       {},
       [](auto& a, auto& b) {
         a.boundary_miss = 7;
         b.boundary_miss = 8;
       },
       " | boundary 0 hits / 1 miss"},
      {"a retained frame alone",
       {.retenidos = 1},
       [](auto&, auto&) {},
       " | salteados 0/2 retenidos 1 tapados 0"},
      {"an occluded frame alone",
       {.tapados = 3},
       [](auto&, auto&) {},
       " | salteados 0/2 retenidos 0 tapados 3"},
      {"a submit alone makes the over-layer segment",
       {},
       [](auto&, auto& b) { b.submit_us = 4; },
       " | over-paint 0 over-tex 0 over-raster 0 over-cache 0/2 submit 2"},
      {"census after it was taken",
       {.censo_total = 3, .censo_raros = 1},
       [](auto&, auto&) {},
       "View=0B rare=1/3(33%) | total"},
      {"no census: the size runs into the total", {}, [](auto&, auto&) {}, "View=0B | total"},
  };
  for (const Caso& c : casos) {
    FrameSample a, b;
    c.cambiar(a, b);
    std::string l = linea(std::vector{a, b}, c.ctx);
    EXPECT_NE(l.find(c.aparece), std::string::npos) << c.name << "\n" << l;
    // A segment the expected text does not contain must be absent from the line, so a case also
    // fails if its change brings in another segment.
    for (std::string_view otro : {" | boundary", " | salteados", " | over-paint"}) {
      if (c.aparece.find(otro) == std::string::npos) {
        EXPECT_EQ(l.find(otro), std::string::npos) << c.name << " has " << otro;
      }
    }
  }
}

TEST(Perf, AllocationSegmentWithTheCountingAllocator) {
  FrameSample a{.alloc_total = 10,
                .alloc_view = 2,
                .alloc_mount = 1,
                .alloc_paint = 2,
                .bytes_total = 2048,
                .bytes_view = 1024,
                .bytes_paint = 1024};
  FrameSample b{.alloc_total = 30,
                .alloc_view = 4,
                .alloc_mount = 1,
                .alloc_paint = 2,
                .bytes_total = 4096,
                .bytes_view = 1024,
                .bytes_paint = 1024};
  // The context says that allocations are counted, which replaces the n/a text. The rest is what
  // the named steps leave: 20 - 3 - 1 - 0 - 2 = 14 allocations, and 3072 - 1024 - 1024 = 1024
  // bytes, printed as 1K.
  std::string l = linea(std::vector{a, b}, {.asignaciones = 1});
  EXPECT_TRUE(l.ends_with(
      " | alloc 20/30 (3 KB) [view 3·1K mount 1·0K layout 0·0K paint 2·1K resto 14·1K]"))
      << l;
}

TEST(Perf, PercentileIsTheElementAtFloorOf95Percent) {
  std::vector<FrameSample> s(60);
  std::vector<double> valores(60);
  std::iota(valores.begin(), valores.end(), 1.0);
  // The order is mixed so that the result depends on linea sorting the values; the fixed seed
  // keeps the run repeatable. The mean of 1 to 60 is 30.5, which the line prints as 30.
  std::shuffle(valores.begin(), valores.end(), std::mt19937(7));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i].total_us = valores[i];
  // Sorted, index 57 holds 58: the 58th smallest.
  EXPECT_NE(linea(s, {}).find("| total 30/58 |"), std::string::npos) << linea(s, {});
}

// Replaces the environment that the switches read, and empties it after each test so a setting
// does not reach the next one.
class PerfSwitches : public ::testing::Test {
 protected:
  void usar(std::map<std::string, std::string, std::less<>> env) {
    switches::usar_entorno(plat::sys::Env::of(std::move(env)));
  }
  void TearDown() override { usar({}); }
};

TEST_F(PerfSwitches, SubmitReportsEveryWindowOfNSamples) {
  struct Caso {
    std::map<std::string, std::string, std::less<>> env;
    int muestras;
    std::size_t lineas;
  };
  // "0" turns the statistics off, but "00" does not and gives a window of 60: 119 samples fill one
  // and leave 59 over. A leading plus sign is accepted, so "+30" reports twice in 60 samples.
  const Caso casos[] = {
      {{}, 200, 0},                        // unset: off
      {{{"VISTRAL_PERF", "0"}}, 200, 0},   // "0": off
      {{{"VISTRAL_PERF", "2"}}, 5, 2},     // the last, incomplete window says nothing
      {{{"VISTRAL_PERF", "00"}}, 119, 1},  // 60
      {{{"VISTRAL_PERF", "+30"}}, 60, 2},
  };
  for (const Caso& c : casos) {
    usar(c.env);
    // A new thread starts with an empty window. Otherwise the sample left over from the case with
    // 2 would count towards the next, make 120 of its 119 and print a second line.
    std::thread([&] {
      plat::sys::CapturedLines lineas;
      for (int i = 0; i < c.muestras; ++i)
        submit(FrameSample{.total_us = 1});
      EXPECT_EQ(lineas.texts().size(), c.lineas) << c.muestras;
    }).join();
  }
}

TEST_F(PerfSwitches, ReportCountsRetainedAndOccludedSinceTheLastReport) {
  plat::sys::CapturedLines lineas;
  const std::vector<FrameSample> s(2);
  contar_retenido();
  contar_retenido();
  contar_ocluido();
  // The first report prints the counters and sets them back to zero. The second has the same
  // samples but nothing to say about retained or occluded frames, so the segment disappears.
  report(s);
  report(s);
  ASSERT_EQ(lineas.texts().size(), 2u);
  EXPECT_NE(lineas.texts()[0].find(" | salteados 0/2 retenidos 2 tapados 1"), std::string::npos);
  EXPECT_EQ(lineas.texts()[1].find(" | salteados"), std::string::npos);
}

TEST_F(PerfSwitches, SuggestionsComeOnEveryKthCall) {
  usar({{"VISTRAL_BOUNDARY_HINT", "5"}});
  std::thread([] {
    plat::sys::CapturedLines lineas;
    const std::vector<Sugerencia> dos = {{4, "  nodo 3 · 4 nodos"}, {6, "  nodo 9 · 6 nodos"}};
    std::vector<std::size_t> cuando;
    // Compares the number of captured lines before and after each call to learn which calls
    // printed. Calls 5 and 15 do; call 10 is due but has nothing to list, and the next report
    // still waits for five more calls.
    for (int llamada = 1; llamada <= 15; ++llamada) {
      const std::size_t antes = lineas.lines().size();
      // The 10th call comes with no suggestions: it prints nothing but still restarts the count.
      reportar_boundaries(llamada == 10 ? std::span<const Sugerencia>() : std::span(dos));
      if (lineas.lines().size() != antes) cuando.push_back(static_cast<std::size_t>(llamada));
    }
    EXPECT_EQ(cuando, (std::vector<std::size_t>{5, 15}));
    const auto todas = lineas.lines();
    // Two reports of three lines: a heading and one line per suggestion. The heading adds up the
    // node counts, 4 + 6 = 10.
    ASSERT_EQ(todas.size(), 6u);
    EXPECT_EQ(todas[0].stream, plat::sys::Stream::Out);
    EXPECT_EQ(todas[0].text,
              "[vistral] 2 subárbol(es) quieto(s), 10 nodos que se repintan de gusto — poneles "
              ".repaint_boundary(clave):");
    EXPECT_EQ(todas[1].text, "  nodo 3 · 4 nodos");
  }).join();
}

TEST_F(PerfSwitches, EventTimeIsCollectedOnlyWhileStatisticsAreOn) {
  for (bool encendidas : {false, true}) {
    usar(encendidas ? std::map<std::string, std::string, std::less<>>{{"VISTRAL_PERF", "5"}}
                    : std::map<std::string, std::string, std::less<>>{});
    // The new thread makes sure that no frame end has been recorded when the second round starts,
    // so hueco has to give 0 again.
    std::thread([encendidas] {
      plat::sys::ManualClock reloj;
      const plat::sys::MonotonicClock clock = reloj.clock();
      EXPECT_EQ(hueco(clock), 0.0);  // no frame yet
      {
        // The time is added when the timer leaves its scope, so the inner braces matter. The two
        // scopes add up to 3000 + 1500 = 4500 µs.
        CronometroOtros t(clock);
        reloj.advance(3ms);
      }
      {
        CronometroOtros t(clock);
        reloj.advance(1500us);
      }
      EXPECT_EQ(tomar_otros(), encendidas ? 4500.0 : 0.0);
      // Taking the total also resets it, so the same event time is not charged to two frames.
      EXPECT_EQ(tomar_otros(), 0.0);
      // Marks the end of a frame, from which hueco measures. The gap is 2000 µs in both rounds, so
      // it does not depend on the statistics being on.
      sellar_fin(clock);
      reloj.advance(2ms);
      EXPECT_EQ(hueco(clock), 2000.0);
    }).join();
  }
}

}  // namespace
}  // namespace vistral_ui::perf

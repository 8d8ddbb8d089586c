/*
 * Runs the runtime on a scripted loop with a small counter application and checks start-up,
 * frames, published geometry and user events. A test builds a Banco, passes timed steps to correr,
 * and then reads the outcome from Visto, the loop's records, the fake surface's presented frames
 * or the captured lines. The application's functions are static and reach Visto through g_visto,
 * so one Banco may be alive at a time. Expected counts include the frame and the redraw requests
 * that start-up makes before the first scripted step.
 */
#include "vistral_ui/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/env.hpp"
#include "plat/window/scripted_loop.hpp"
#include "vistral_ui/arranque.hpp"
#include "vistral_ui/file_reply.hpp"
#include "vistral_ui/geometria.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/switches.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
namespace pw = plat::window;
namespace gpu = plat::gpu;

// What the test application saw; one per test, reset by the fixture.
struct Visto {
  int inits = 0;
  int updates = 0;
  int views = 0;
  std::vector<int> mensajes;
  // How far init moves the clock; it has to be set before correr, which is where init runs.
  std::chrono::milliseconds init_tarda{0};
  // Copied from the bench's clock, yet advancing it has to move the time the runtime reads: the
  // slow-init test depends on that.
  plat::sys::ManualClock reloj;  // the runtime's
};
// Null outside a Banco's lifetime. Contador dereferences it unchecked, so its init, update and
// view need a live Banco.
Visto* g_visto = nullptr;

// The model is the running sum of the messages: 5 and then 2 leave 7. A lost, repeated or
// restarted state therefore shows up in the final number.
struct Contador {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "contador"; }
  static State init(Handle<Msg>&) {
    ++g_visto->inits;
    // Simulates a slow start without sleeping, which keeps the threshold test exact to the
    // millisecond.
    g_visto->reloj.advance(g_visto->init_tarda);
    return 0;
  }
  static State update(State s, Msg m, Handle<Msg>&) {
    ++g_visto->updates;
    g_visto->mensajes.push_back(m);
    return s + m;
  }
  static View<Msg> view(const State& s) {
    ++g_visto->views;
    // One 100 × 40 child, whose measure key follows the state: 7 while the sum is 0, 8 once it is
    // 1. The geometry test looks up both keys.
    return View<Msg>()
        .fill({0.2f, 0.2f, 0.2f, 1.f})
        .children(views(View<Msg>()
                            .size({plat::layout::LengthOrAuto::length(100.f),
                                   plat::layout::LengthOrAuto::length(40.f)})
                            .measure_key(static_cast<std::uint64_t>(7 + s))));
  }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path p) {
    std::string ext = p.extension().string();
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // may hold for non-ASCII bytes.
    for (char& c : ext)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wav") return 100;
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};
static_assert(App<Contador>);

// The runtime for the counter, which records what it sees.
struct Banco : banco_ui::BancoUi {
  // The pointer is taken in the body, after the base and visto have been built.
  explicit Banco(const banco_ui::Vars& env = {}) : BancoUi(env) { g_visto = &visto; }
  ~Banco() { g_visto = nullptr; }
  void correr(std::vector<pw::ScriptStep> steps) { BancoUi::correr<Contador>(std::move(steps)); }
  // The base is constructed first, so its reloj is ready to copy here; the other fields keep their
  // defaults.
  Visto visto{.reloj = reloj};
};

using banco_ui::a_ventana;
using banco_ui::mensaje;
using banco_ui::paso;
using banco_ui::pasos;
using banco_ui::Vars;

// ---- start-up -------------------------------------------------------------------------------

TEST(Arranque, WindowHiddenUntilTheAdapterAndTheStateExistThenShownBeforeTheFirstFrame) {
  Banco b;
  plat::sys::CapturedLines quiet;
  b.correr({});
  ASSERT_EQ(b.grabacion->ventanas.size(), 1u);
  EXPECT_FALSE(b.grabacion->ventana_visible_al_crear[0]) << "adapter met a visible window";
  EXPECT_EQ(b.visto.inits, 1);
  // Three kinds of record are flattened into one list, so a single comparison checks their
  // relative order as well as their number.
  std::vector<std::string> orden;
  for (const pw::Record& r : b.loop->records()) {
    if (auto* c = std::get_if<pw::WindowCreated>(&r.what))
      orden.push_back(c->attributes.visible ? "creada visible" : "creada oculta");
    if (std::holds_alternative<pw::RedrawRequest>(r.what)) orden.push_back("redraw");
    if (auto* v = std::get_if<pw::VisibleSet>(&r.what))
      orden.push_back(v->visible ? "mostrada" : "ocultada");
  }
  // Showing the window asks for a redraw of its own, served by the same first frame.
  EXPECT_EQ(orden, (std::vector<std::string>{"creada oculta", "redraw", "mostrada", "redraw"}));
  // The first redraw was served: one frame presented, one view call.
  EXPECT_EQ(b.superficie->presented.size(), 1u);
  EXPECT_EQ(b.visto.views, 1);
}

// Having the variable set is what turns the milestones on: an empty value and "0" both print them,
// and leaving it unset prints none.
TEST(Arranque, MilestonesWithTimingSetAnyValueAndNoneUnset) {
  struct Caso {
    const char* nombre;
    std::optional<std::string> valor;
    std::vector<std::string> esperados;
  };
  const std::vector<std::string> todos{"resumed:entrada", "resumed:antes-de-Hal",
                                       "resumed:Hal-listo", "resumed:renderer-listo"};
  for (const Caso& c :
       {Caso{"empty", "", todos}, Caso{"zero", "0", todos}, Caso{"unset", std::nullopt, {}}}) {
    Vars env;
    if (c.valor) env["VISTRAL_TIMING"] = *c.valor;
    Banco b(env);
    plat::sys::CapturedLines lineas;
    b.correr({});
    std::vector<std::string> vistos;
    // The prefix "[vistral-timing] " is 17 characters long, so the cut keeps just the name between
    // it and " epoch_ms=". The primer-present line is left out of the comparison.
    for (const std::string& l : lineas.texts())
      if (l.starts_with("[vistral-timing] ") && !l.contains("primer-present"))
        vistos.push_back(l.substr(17, l.find(" epoch_ms=") - 17));
    EXPECT_EQ(vistos, c.esperados) << c.nombre;
  }
}

TEST(Arranque, MilestoneLineCountsWholeMillisecondsAndZeroBeforeTheEpoch) {
  using std::chrono::system_clock;
  // The extra 999 µs are cut off, not rounded up to 1234568.
  EXPECT_EQ(linea_hito("x", system_clock::time_point(1234567ms + 999us)),
            "[vistral-timing] x epoch_ms=1234567");
  // Five seconds before the epoch would be -5000 ms; the line shows 0 instead of a negative count.
  EXPECT_EQ(linea_hito("x", system_clock::time_point(-5s)), "[vistral-timing] x epoch_ms=0");
}

TEST(Arranque, InitOfExactlyTheThresholdWarnsAndThresholdZeroNever) {
  struct Caso {
    const char* umbral;
    std::chrono::milliseconds tarda;
    bool avisa;
  };
  // The limit is inclusive: 40 ms against 40 warns, 39 ms does not. Zero and negative thresholds
  // turn the warning off, even for an init of 500 ms.
  for (const Caso& c : {Caso{"40", 40ms, true}, Caso{"40", 39ms, false}, Caso{"0", 500ms, false},
                        Caso{"-1", 500ms, false}}) {
    Banco b(Vars{{"VISTRAL_UI_SLOW_MS", c.umbral}});
    b.visto.init_tarda = c.tarda;
    plat::sys::CapturedLines lineas;
    b.correr({});
    bool avisado = false;
    for (const std::string& l : lineas.texts())
      avisado |= l.starts_with("vistral: init tardó ");
    EXPECT_EQ(avisado, c.avisa) << c.umbral << " " << c.tarda.count();
  }
}

TEST(Arranque, SuspendAndResumeRebuildTheWindowKeepTheStateAndSkipInit) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  // The sum reaches 5 before the suspension and 7 after the resumption. A second init would have
  // started again from 0 and ended at 2.
  b.correr(pasos(mensaje(t + 1ms, 5), paso(t + 2ms, pw::Suspend{}), paso(t + 3ms, pw::Resume{}),
                 mensaje(t + 4ms, 2)));
  EXPECT_EQ(b.visto.inits, 1);
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{5, 2}));
  EXPECT_EQ(b.grabacion->ventanas.size(), 2u) << "a new window, with its own adapter";
  ASSERT_TRUE(b.runtime->state());
  EXPECT_EQ(b.runtime->state()->model.get<int>(), 7);
}

// ---- frames ---------------------------------------------------------------------------------

TEST(Cuadro, UnchangedRedrawTakesTheFastPathWithoutAViewCall) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  const auto id = b.ventana->id();
  // The counter outlives a single runtime, so the test compares the difference and not the
  // absolute value.
  const std::uint64_t antes = redraw::retenidos();
  // Nothing changes between these redraws, so both present the retained content: three presented
  // frames in all, from the one view call of the first frame.
  b.correr(pasos(a_ventana(t + 1ms, id, pw::RedrawRequested{}),
                 a_ventana(t + 2ms, id, pw::RedrawRequested{})));
  EXPECT_EQ(b.visto.views, 1);
  EXPECT_EQ(redraw::retenidos() - antes, 2u);
  EXPECT_EQ(b.superficie->presented.size(), 3u);
}

TEST(Cuadro, TimeoutOnTheFastPathBecomesAFullFrameInTheSameCall) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  // First frame succeeds; the fast path's acquire times out, the full frame's succeeds.
  b.superficie->acquire_outcomes = {gpu::SurfaceStatus::Success, gpu::SurfaceStatus::Timeout};
  b.correr(pasos(a_ventana(t + 1ms, b.ventana->id(), pw::RedrawRequested{})));
  // One view call for the first frame and one for the fallback. The timed-out acquisition
  // presented nothing, hence two presented frames.
  EXPECT_EQ(b.visto.views, 2);
  EXPECT_EQ(b.superficie->presented.size(), 2u);
}

TEST(Cuadro, ResizeMakesTheNextRedrawFull) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  // The script sends no RedrawRequested, so the second frame has to follow from the resize itself.
  b.correr(pasos(a_ventana(t + 1ms, b.ventana->id(), pw::Resized{{800, 600}})));
  EXPECT_EQ(b.visto.views, 2);
  ASSERT_EQ(b.superficie->presented.size(), 2u);
  EXPECT_EQ(b.superficie->presented[1].size.width, 800u);
}

TEST(Cuadro, EightFailedAcquisitionsPrintThreeLinesRetrySevenTimesAndRebuild) {
  Banco b;
  plat::sys::CapturedLines lineas;
  // Failures one to three print a line each, four to seven retry silently, and the eighth triggers
  // the rebuild. That makes seven retries, and view is not called for any of the failed frames.
  b.superficie->acquire_outcomes.assign(8, gpu::SurfaceStatus::Timeout);
  b.correr({});
  std::vector<std::string> vistas;
  for (const std::string& l : lineas.texts())
    if (l.starts_with("vistral-ui: ")) vistas.push_back(l);
  EXPECT_EQ(vistas, (std::vector<std::string>{
                        "vistral-ui: acquire falló (Timeout), salteo el frame (1/8)",
                        "vistral-ui: acquire falló (Timeout), salteo el frame (2/8)",
                        "vistral-ui: acquire falló (Timeout), salteo el frame (3/8)",
                        "vistral-ui: 8 acquire fallidos seguidos (último: Timeout) → rehago el "
                        "stack GPU",
                        "vistral-ui: stack GPU reconstruido tras DeviceLost "
                        "(device+surface+renderer+compositores+0 secundaria/s)."}));
  EXPECT_EQ(b.redraws(), 2 + 7 + 1)
      << "start-up's and showing's requests, seven retries and the rebuild's";
  ASSERT_TRUE(b.runtime->state());
  // The rebuild has to clear both the pending mark and the failure count; a count left at 8 would
  // carry the old stack's failures over to the new one.
  EXPECT_FALSE(b.runtime->state()->gpu_rebuild_pending);
  EXPECT_EQ(b.runtime->state()->acquire_failures, 0u);
  EXPECT_EQ(b.visto.views, 1) << "the rebuilt stack draws";
}

TEST(Cuadro, OccludedDrawsAndAsksForNothingAndKeepsTheFailureCount) {
  Banco b;
  plat::sys::CapturedLines quiet;
  // The first frame times out, which sets the count to 1 and asks for a retry. The retry meets
  // Occluded, which asks for no further redraw and neither raises nor clears the count.
  b.superficie->acquire_outcomes = {gpu::SurfaceStatus::Timeout, gpu::SurfaceStatus::Occluded};
  const std::uint64_t antes = redraw::ocluidos();
  b.correr({});
  EXPECT_EQ(redraw::ocluidos() - antes, 1u);
  EXPECT_EQ(b.redraws(), 3) << "start-up's and showing's requests and the timeout's retry only";
  EXPECT_EQ(b.runtime->state()->acquire_failures, 1u);
  EXPECT_TRUE(b.superficie->presented.empty());
}

TEST(Cuadro, GeometryIsPublishedInPreOrderAndTheFirstOfAKeyWins) {
  Banco b;
  plat::sys::CapturedLines quiet;
  b.correr({});
  const auto g = geometria::geometria();
  ASSERT_TRUE(g);
  // No message was sent, so the state is 0 and the child carries key 7. Key 8 would belong to
  // state 1, which was not drawn.
  const auto r = g->rect(7);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (geometria::Rect{0.f, 0.f, 100.f, 40.f}));
  EXPECT_FALSE(g->rect(8));
}

TEST(Geometria, EmptyListReplacesEarlierRectanglesWithAHigherGeneration) {
  // Both entries carry key 9, and the lookup returns the first, {1, 2, 3, 4}.
  geometria::publicar_geometria({{{1, 2, 3, 4, 9, 0}, {5, 6, 7, 8, 9, 1}}, 0});
  const auto primera = geometria::geometria();
  ASSERT_TRUE(primera);
  EXPECT_EQ(primera->rect(9), (geometria::Rect{1, 2, 3, 4}));
  geometria::publicar_geometria({});
  const auto segunda = geometria::geometria();
  EXPECT_TRUE(segunda->medidos.empty());
  // Compared with the previous snapshot because the generation is process-wide and earlier tests
  // may have published already.
  EXPECT_EQ(segunda->cuadro, primera->cuadro + 1);
  EXPECT_EQ(primera->rect(9), (geometria::Rect{1, 2, 3, 4})) << "a reader keeps its snapshot";
}

// ---- user events ----------------------------------------------------------------------------

TEST(Eventos, TwoMessagesRunTwoUpdatesWithOneFrameAfterBoth) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  // Both messages fall due at the same instant, so both updates run before the redraw is served.
  // Drawing after each one would give three view calls.
  b.correr(pasos(mensaje(t + 1ms, 3), mensaje(t + 1ms, 4)));
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{3, 4}));
  EXPECT_EQ(b.visto.views, 2) << "the first frame and one after both messages";
  EXPECT_EQ(b.runtime->state()->model.get<int>(), 7);
}

TEST(Eventos, DroppedFilesGiveAMessageOnlyForWav) {
  struct Caso {
    const char* path;
    std::vector<int> mensajes;
    int views;
  };
  // The upper-case name passes because Contador lowers the extension before comparing. The .txt
  // file yields no message, and so no second view call either.
  for (const Caso& c : {Caso{"x.txt", {}, 1}, Caso{"X.WAV", {100}, 2}, Caso{"a.wav", {100}, 2}}) {
    Banco b;
    plat::sys::CapturedLines quiet;
    const auto t = b.t0();
    b.correr(pasos(a_ventana(t + 1ms, b.ventana->id(), pw::DroppedFile{c.path})));
    EXPECT_EQ(b.visto.mensajes, c.mensajes) << c.path;
    EXPECT_EQ(b.visto.views, c.views) << c.path;
  }
}

TEST(Eventos, MessageWithoutAWindowStateIsDroppedNotQueued) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  // The message arrives between the suspension and the resumption. Had it been queued, 9 would
  // reach update after the resume.
  b.correr(pasos(paso(t + 1ms, pw::Suspend{}), mensaje(t + 2ms, 9), paso(t + 3ms, pw::Resume{})));
  EXPECT_TRUE(b.visto.mensajes.empty());
  EXPECT_EQ(b.visto.updates, 0);
}

TEST(Eventos, PickFileIsAnsweredEmptyAtOnceEvenWithoutAWindow) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  auto promesa = std::make_shared<FileReply>();
  // Taken before the run, because the event shares ownership of the reply and answers it while the
  // script is running.
  auto respuesta = promesa->promise.get_future();
  b.correr(pasos(
      paso(t + 1ms, pw::Suspend{}),
      paso(t + 2ms, pw::PostUser{pw::UserPayload::of(UserEvent{UserEvent::PickFile{promesa}})})));
  // Asserted before get(), which would block the test forever if no answer had been given.
  ASSERT_EQ(respuesta.wait_for(0s), std::future_status::ready);
  EXPECT_FALSE(respuesta.get().has_value());
}

TEST(Eventos, InvalidarRenderTwiceKeepsTheTreeForRecycling) {
  Banco b;
  plat::sys::CapturedLines quiet;
  b.correr({});
  RuntimeState& s = *b.runtime->state();
  ASSERT_TRUE(s.render_cache);
  // Counted before invalidating, since the call empties render_cache and moves its tree to
  // prev_mounted.
  const std::size_t nodos = s.render_cache->mounted.nodes.size();
  s.invalidar_render();
  // The second call finds no cache to hand over and must leave prev_mounted as it is; overwriting
  // it would lose the tree meant for recycling.
  s.invalidar_render();
  EXPECT_FALSE(s.render_cache);
  ASSERT_TRUE(s.prev_mounted);
  EXPECT_EQ(s.prev_mounted->nodes.size(), nodos);
  EXPECT_TRUE(s.prev_rects);
}

}  // namespace

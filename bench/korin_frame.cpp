// korin's frames through the runtime at 1200 × 640 with its real views, each including the present
// (onto a fake surface, as bench/ui_frame): a full frame after a `Tick` that changes nothing, on
// home, the overview and the track editor with their bodies as they stand (goal ≤ 2 ms each:
// korin redraws after each of the twenty ticks a second), and an unchanged redraw (≤ 1 ms). Run
// with VISTRAL_PERF=60 for the phases of each frame. Screens join as they are built.
//
// The home screen's hum step while a take records: a frame after a `Tick` that moves the level
// bar and the seconds, goal ≤ 4 ms.
//
// The overview of 8 lanes while playing (4 waveform lanes of the listening fixtures' recordings,
// 4 note lanes of 250 notes): a frame after a `Tick` that moves the playhead, goal ≤ 12 ms (the
// envelopes' rasterizing is most of it); its body built, laid out and painted into a scene
// without rasterizing, goal ≤ 1 ms.
//
// The piano roll of 2,000 notes on 8 tracks, both lanes of 16 points on the active track and
// both sidebars beside it: a frame after one drag movement of the selected note, goal ≤ 8 ms; its
// snapshot taken and painted into a scene without rasterizing, goal ≤ 0.6 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/paint.hpp"
#include "korin_app_vistral/proyecto.hpp"
#include "korin_app_vistral/screens.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "plat/audio_io/fake.hpp"
#include "plat/text/font.hpp"
#include "ui_bench.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"

namespace {

using korin_app_vistral::Korin;
using korin_app_vistral::msg::Msg;

std::uint8_t g_screen = 0;
// What a benchmark adds to the started state, and the audio host it starts on (none by default).
std::function<korin_app_vistral::appmodel::Model(korin_app_vistral::appmodel::Model,
                                                 vistral_ui::Handle<Msg>&)>
    g_prepare;
std::shared_ptr<plat::audio_io::FakeHost> g_host;

// korin started without audio, on an empty environment (the demo score, nothing read from the
// user's folders) and without the tick thread, on screen `g_screen`.
struct KorinBench {
  using Msg = Korin::Msg;
  using State = Korin::State;
  static std::string_view title() { return Korin::title(); }
  static State init(vistral_ui::Handle<Msg>& h) {
    korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
    p.env = plat::sys::Env::of({});
    p.audio_host = g_host;
    State s = korin_app_vistral::appmodel::iniciar(korin_app_vistral::appmodel::Handle::Detached(),
                                                   std::move(p));
    s.screen = g_screen;
    if (g_prepare) s = g_prepare(std::move(s), h);
    return s;
  }
  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    return Korin::update(std::move(s), std::move(m), h);
  }
  static vistral_ui::View<Msg> view(const State& s) { return Korin::view(s); }
  static std::optional<vistral_ui::View<Msg>> view_overlay(const State& s) {
    return Korin::view_overlay(s);
  }
  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& k) {
    return Korin::on_key(s, k);
  }
  static std::optional<Msg> on_file_drop(const State& s, std::filesystem::path p) {
    return Korin::on_file_drop(s, std::move(p));
  }
  static std::optional<Msg> on_wheel(const State& s, float dx, float dy, vistral_ui::Modifiers m) {
    return Korin::on_wheel(s, dx, dy, m);
  }
};

struct Banco : ui_bench::BancoDe<KorinBench> {};

std::unique_ptr<Banco> settle();

// The entry animation of the first frames runs out first (it lasts 320 ms).
std::unique_ptr<Banco> settled(std::uint8_t screen) {
  g_screen = screen;
  g_prepare = nullptr;
  g_host = nullptr;
  return settle();
}

std::unique_ptr<Banco> settle() {
  plat::sys::CapturedLines quiet;
  auto b = std::make_unique<Banco>();
  const auto until = plat::sys::system_monotonic_clock().now() + std::chrono::milliseconds(400);
  while (plat::sys::system_monotonic_clock().now() < until)
    b->redraw();
  return b;
}

void BM_FrameAfterATickOnHome(benchmark::State& st) {
  auto b = settled(0);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnHome)->Unit(benchmark::kMillisecond);

// The hum step of the home screen with a take recording: the level bar and the seconds.
korin_app_vistral::appmodel::Model humming(korin_app_vistral::appmodel::Model m,
                                           vistral_ui::Handle<Msg>& h) {
  m.inicio.step = 1;
  return Korin::update(std::move(m), Msg::HumRecordStart{}, h);
}

// 10 ms of the microphone, a tone whose loudness changes from one block to the next.
bool hum_a_little(std::size_t block) {
  std::array<float, 480> samples{};
  const float gain = 0.2f + 0.1f * static_cast<float>(block % 7);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = gain * std::sin(static_cast<float>(i) * 0.06f);
  return g_host->input_stream()->push<float>(samples);
}

void BM_FrameAfterATickOnTheHumStepWhileATakeRuns(benchmark::State& st) {
  g_screen = 0;
  g_host = std::make_shared<plat::audio_io::FakeHost>();
  g_prepare = humming;
  auto b = settle();
  if (!g_host->input_stream() || !hum_a_little(0)) {
    st.SkipWithError("the take did not start");
    return;
  }
  std::size_t block = 1;
  for (auto _ : st) {
    st.PauseTiming();
    hum_a_little(block++);
    st.ResumeTiming();
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
  st.counters["goal_ms"] = 4.0;
  b.reset();
  g_prepare = nullptr;
  g_host = nullptr;
}
BENCHMARK(BM_FrameAfterATickOnTheHumStepWhileATakeRuns)->Unit(benchmark::kMillisecond);

void BM_FrameAfterATickOnTheOverview(benchmark::State& st) {
  auto b = settled(1);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnTheOverview)->Unit(benchmark::kMillisecond);

void BM_FrameAfterATickOnTheTrackEditor(benchmark::State& st) {
  auto b = settled(2);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnTheTrackEditor)->Unit(benchmark::kMillisecond);

void BM_UnchangedRedrawOnTheOverview(benchmark::State& st) {
  auto b = settled(1);
  for (auto _ : st)
    b->redraw();
}
BENCHMARK(BM_UnchangedRedrawOnTheOverview)->Unit(benchmark::kMillisecond);

// A mono 16 kHz recording of the listening library's fixtures.
korin_core::AudioClip fixture_clip(const char* name) {
  std::ifstream in(std::filesystem::path(KORIN_FIXTURES_DIR) / "korin-escucha" / name,
                   std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return {.sample_rate = 16000, .samples = korin_core::Samples(std::move(samples))};
}

korin_core::Score eight_lanes() {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.sections = {{"intro", 0.f}, {"verso", 16.f}, {"coro", 32.f}, {"final", 48.f}};
  for (const char* name : {"progression.f32", "tarareo.f32", "voz.f32", "drums.f32"})
    score.add_track(korin_core::Track{
        .name = name, .view = korin_core::TrackView::Onda, .audio = fixture_clip(name)});
  for (int t = 0; t < 4; ++t) {
    korin_core::Track track{.name = "notas " + std::to_string(t)};
    for (int j = 0; j < 250; ++j)
      track.add(korin_core::ScoreNote::make(
          korin_core::Pitch{static_cast<std::uint8_t>(48 + (j * 7 + t * 5) % 24)},
          static_cast<float>(j) * 0.25f, 0.25f, 90));
    score.add_track(std::move(track));
  }
  return score;
}

// The eight lanes' score with its envelopes, playing on a fake device.
korin_app_vistral::appmodel::Model playing_eight_lanes(korin_app_vistral::appmodel::Model m,
                                                       vistral_ui::Handle<Msg>& h) {
  m.editor = korin_editor_core::EditorState::with_score(eight_lanes());
  for (std::size_t i = 0; i < 4; ++i)
    m.onda_peaks[i] = korin_app_vistral::overview::compute_onda_peaks(m.editor.score, i);
  return Korin::update(std::move(m), Msg::PlayToggle{}, h);
}

// 10 ms of the device's playing: the position moves.
void play_a_little() {
  benchmark::DoNotOptimize(g_host->output_stream()->pull<float>(2 * 480));
}

void BM_FrameAfterATickOnEightPlayingLanes(benchmark::State& st) {
  g_screen = 1;
  g_host = std::make_shared<plat::audio_io::FakeHost>();
  g_prepare = playing_eight_lanes;
  auto b = settle();
  for (auto _ : st) {
    play_a_little();
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
  st.counters["goal_ms"] = 12.0;
  b.reset();
  g_prepare = nullptr;
  g_host = nullptr;
}
BENCHMARK(BM_FrameAfterATickOnEightPlayingLanes)->Unit(benchmark::kMillisecond);

// Out of line: inlined into the benchmark, g++ 12 warns falsely about the view's storage.
[[gnu::noinline]] std::size_t body_into(plat::vector::Scene& scene,
                                        vistral_text::TypesetterProsa& text,
                                        const korin_app_vistral::appmodel::Model& m) {
  namespace render = vistral_compositor::render;
  auto tree = vistral_compositor::LayoutTree::make();
  auto mounted =
      render::montaje::mount(tree, korin_app_vistral::overview::body(m, m.theme).take_core());
  // The body's share of the window below the menubar and the toolbar.
  const auto layout = render::medicion::compute_layout(tree, mounted, 1200.f, 572.f, text);
  const vistral_compositor::PaintFrame frame{mounted.nodes, *layout, std::nullopt, std::nullopt};
  render::rango::paint_range(scene, frame, text, 0, mounted.nodes.size());
  return mounted.nodes.size();
}

void BM_EightPlayingLanesBodyIntoAScene(benchmark::State& st) {
  g_host = std::make_shared<plat::audio_io::FakeHost>();
  vistral_ui::Handle<Msg> handle = vistral_ui::Handle<Msg>::Detached();
  korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  p.audio_host = g_host;
  plat::sys::CapturedLines quiet;
  korin_app_vistral::appmodel::Model m =
      playing_eight_lanes(korin_app_vistral::appmodel::iniciar(
                              korin_app_vistral::appmodel::Handle::Detached(), std::move(p)),
                          handle);
  play_a_little();
  vistral_text::TypesetterProsa text(std::make_unique<plat::text::FixedFontSource>());
  plat::vector::Scene scene;
  std::size_t nodes = body_into(scene, text, m);  // warms the text
  for (auto _ : st) {
    scene.reset();
    nodes = body_into(scene, text, m);
    benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
  }
  st.counters["nodes"] = static_cast<double>(nodes);
  st.counters["draws"] = static_cast<double>(scene.encoding().draw_tags.size());
  st.counters["goal_ms"] = 1.0;
  g_host = nullptr;
}
BENCHMARK(BM_EightPlayingLanesBodyIntoAScene)->Unit(benchmark::kMicrosecond);

// 250 notes a track on 8 tracks over 62.5 beats; the first track with both lanes of 16 points.
korin_core::Score two_thousand_notes() {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.sections = {{"intro", 0.f}, {"verso", 16.f}, {"coro", 32.f}, {"final", 48.f}};
  for (int t = 0; t < 8; ++t) {
    korin_core::Track track{.name = "pista " + std::to_string(t)};
    for (int j = 0; j < 250; ++j)
      track.add(korin_core::ScoreNote::make(
          korin_core::Pitch{static_cast<std::uint8_t>(48 + (j * 7 + t * 5) % 24)},
          static_cast<float>(j) * 0.25f, 0.25f, 90));
    score.add_track(std::move(track));
  }
  korin_core::AutomationLane volume, pan;
  for (int i = 0; i < 16; ++i) {
    volume.points.push_back({static_cast<float>(i) * 4.f, 0.5f + 0.05f * static_cast<float>(i)});
    pan.points.push_back({static_cast<float>(i) * 4.f + 2.f, i % 2 == 0 ? -0.5f : 0.5f});
  }
  score.tracks[0].volume_automation = volume;
  score.tracks[0].pan_automation = pan;
  return score;
}

// The canvas between the two inline sidebars' rails, below the menubar and the toolbar.
constexpr float kCanvasX = 46.f, kCanvasY = 68.f, kCanvasW = 1108.f, kCanvasH = 572.f;

// The track editor of that score with its first track's last note selected, as pressed: a drag
// from x = 57 (left of the note's right edge by far) moves it.
korin_app_vistral::appmodel::Model roll_of_2000(korin_app_vistral::appmodel::Model m,
                                                vistral_ui::Handle<Msg>&) {
  m.editor = korin_editor_core::EditorState::with_score(two_thousand_notes());
  m.editor.selected = korin_editor_core::NoteRef{0, 249};
  m.canvas_size = std::pair(kCanvasW, kCanvasH);
  m.screen = 2;
  return m;
}

void BM_FrameAfterADragMovementOnA2000NoteRoll(benchmark::State& st) {
  g_screen = 2;
  g_prepare = roll_of_2000;
  auto b = settle();
  // One beat (1052 px over 62.5 beats is below the 24 px floor) right, then back.
  float dx = 24.f;
  for (auto _ : st) {
    b->mensaje(Msg::RollDrag{dx, 0.f, 57.f, 300.f, vistral_compositor::DragPhase::Move});
    b->redraw();
    dx = -dx;
  }
  st.counters["goal_ms"] = 8.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterADragMovementOnA2000NoteRoll)->Unit(benchmark::kMillisecond);

void BM_RollSnapshotAndPainterIntoAScene(benchmark::State& st) {
  vistral_ui::Handle<Msg> handle = vistral_ui::Handle<Msg>::Detached();
  korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  p.audio_host = nullptr;
  plat::sys::CapturedLines quiet;
  const korin_app_vistral::appmodel::Model m =
      roll_of_2000(korin_app_vistral::appmodel::iniciar(
                       korin_app_vistral::appmodel::Handle::Detached(), std::move(p)),
                   handle);
  vistral_text::TypesetterProsa text(std::make_unique<plat::text::FixedFontSource>());
  plat::vector::Scene scene;
  const vistral_compositor::PaintRect rect{kCanvasX, kCanvasY, kCanvasW, kCanvasH};
  korin_app_vistral::paint::paint_piano_roll(scene, text, rect,
                                             korin_app_vistral::main_view::roll_snapshot(m));
  for (auto _ : st) {
    scene.reset();
    korin_app_vistral::paint::paint_piano_roll(scene, text, rect,
                                               korin_app_vistral::main_view::roll_snapshot(m));
    benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
  }
  st.counters["draws"] = static_cast<double>(scene.encoding().draw_tags.size());
  st.counters["goal_ms"] = 0.6;
}
BENCHMARK(BM_RollSnapshotAndPainterIntoAScene)->Unit(benchmark::kMicrosecond);

}  // namespace

// The project sidebar beside the piano roll: a project of 200 versions and a score of 50 tracks
// of 40 notes (2,000 in all). Building `left_sidebar` with no search, `historia` included (it
// decodes every version on every build): goal ≤ 0.6 ms. A full frame after one character typed
// into the drawer's search (its `SetQuery`, alternately "1" and back to ""), present included:
// goal ≤ 10 ms. The piano roll's share is whatever its painter draws in this tree. Most of the
// drawer's rows lie below the window; every row's button casts a blurred shadow.
korin_proyecto::Proyecto two_hundred_versions(const korin_core::Score& score) {
  korin_proyecto::Proyecto p = korin_proyecto::Proyecto::nuevo("banda", score);
  for (int v = 1; v <= 200; ++v) {
    korin_core::Score s = score;
    s.tempo_bpm = 60.f + static_cast<float>(v);
    p.set_score(std::move(s));
    (void)p.push("korin", "versión " + std::to_string(v),
                 1700000000u + static_cast<std::uint64_t>(v));
  }
  p.set_score(score);
  return p;
}

korin_core::Score fifty_tracks() {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  for (int t = 0; t < 50; ++t) {
    korin_core::Track track{.name = "pista " + std::to_string(t + 1)};
    for (int j = 0; j < 40; ++j)
      track.add(korin_core::ScoreNote::make(
          korin_core::Pitch{static_cast<std::uint8_t>(36 + (j * 5 + t * 7) % 48)},
          static_cast<float>(j) * 0.5f, 0.5f, 90));
    score.add_track(std::move(track));
  }
  return score;
}

korin_app_vistral::appmodel::Model sidebar_of_200_versions(korin_app_vistral::appmodel::Model m,
                                                           vistral_ui::Handle<Msg>&) {
  const korin_core::Score score = fifty_tracks();
  m.proyectos = {two_hundred_versions(score)};
  m.active_proyecto = 0;
  m.editor = korin_editor_core::EditorState::with_score(score);
  m.sidebar_izq.open_tooth = 0;
  m.sidebar_izq.last_tooth = 0;
  m.sidebar_izq.search_open = true;
  m.screen = 2;
  return m;
}

void BM_LeftSidebarOf200VersionsAnd50Tracks(benchmark::State& st) {
  vistral_ui::Handle<Msg> handle = vistral_ui::Handle<Msg>::Detached();
  korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  plat::sys::CapturedLines quiet;
  const korin_app_vistral::appmodel::Model m =
      sidebar_of_200_versions(korin_app_vistral::appmodel::iniciar(
                                  korin_app_vistral::appmodel::Handle::Detached(), std::move(p)),
                              handle);
  for (auto _ : st) {
    auto view = korin_app_vistral::proyecto::left_sidebar(m, m.theme);
    benchmark::DoNotOptimize(view);
  }
  st.counters["goal_ms"] = 0.6;
  st.counters["versions"] = static_cast<double>(m.proyectos[0].historia().size());
  st.counters["tracks"] = static_cast<double>(m.editor.score.tracks.size());
}
BENCHMARK(BM_LeftSidebarOf200VersionsAnd50Tracks)->Unit(benchmark::kMicrosecond);

void BM_FrameAfterACharacterInTheSidebarSearch(benchmark::State& st) {
  g_screen = 2;
  g_prepare = sidebar_of_200_versions;
  auto b = settle();
  bool typed = false;
  for (auto _ : st) {
    typed = !typed;
    b->mensaje(Msg::SidebarLeft{rag_sidebar::msg::SetQuery{typed ? "1" : ""}});
    b->redraw();
  }
  st.counters["goal_ms"] = 10.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterACharacterInTheSidebarSearch)->Unit(benchmark::kMillisecond);

// The waveform editor at 1200 × 640 on a clip-only track of the densest fixture recording, its
// envelope spread over the clip: a full frame after one `WaveDrag` movement that widens the
// selection, present included, goal ≤ 16 ms (rasterizing the envelope is most of it). The
// recording panel: a full frame after a `RecordNoteOn` lights a key, goal ≤ 4 ms.
namespace {

korin_app_vistral::appmodel::Model wave_of_progression(korin_app_vistral::appmodel::Model m,
                                                       vistral_ui::Handle<Msg>& h) {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.add_track(korin_core::Track{.name = "progression",
                                    .view = korin_core::TrackView::Onda,
                                    .audio = fixture_clip("progression.f32")});
  m.editor = korin_editor_core::EditorState::with_score(std::move(score));
  m.onda_peaks[0] = korin_app_vistral::overview::compute_onda_peaks(m.editor.score, 0);
  m.screen = 2;
  return Korin::update(std::move(m), Msg::WavePress{200.f, 1200.f}, h);
}

void BM_FrameAfterAWaveDragOnTheWaveformEditor(benchmark::State& st) {
  g_screen = 2;
  g_prepare = wave_of_progression;
  auto b = settle();
  float dx = 40.f;
  for (auto _ : st) {
    b->mensaje(Msg::WaveDrag{dx, 200.f, vistral_compositor::DragPhase::Move});
    b->redraw();
    dx = -dx;
  }
  st.counters["goal_ms"] = 16.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterAWaveDragOnTheWaveformEditor)->Unit(benchmark::kMillisecond);

korin_app_vistral::appmodel::Model recording_panel(korin_app_vistral::appmodel::Model m,
                                                   vistral_ui::Handle<Msg>& h) {
  m.screen = 2;
  return Korin::update(std::move(m), Msg::RecordToggle{}, h);
}

void BM_FrameAfterANoteOnInTheRecordingPanel(benchmark::State& st) {
  g_screen = 2;
  g_prepare = recording_panel;
  auto b = settle();
  for (auto _ : st) {
    b->mensaje(Msg::RecordNoteOn{60});
    b->redraw();
    st.PauseTiming();  // the release, its note recorded and its frame, are not measured
    b->mensaje(Msg::RecordNoteOff{60});
    b->redraw();
    st.ResumeTiming();
  }
  st.counters["goal_ms"] = 4.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterANoteOnInTheRecordingPanel)->Unit(benchmark::kMillisecond);

}  // namespace

// The chord screen with the circle on, 16 slots and 20 patterns (the 11 factory ones and 9 of
// 16 steps, one of them shown) with slot 3 selected: a full frame after one `Seleccionar`,
// present included, goal ≤ 6 ms; `acordes::body` built alone, goal ≤ 0.15 ms.
korin_app_vistral::appmodel::Model busy_chord_screen(korin_app_vistral::appmodel::Model m,
                                                     vistral_ui::Handle<Msg>&) {
  namespace ka = korin_acordes;
  auto& e = m.acordes;
  e.ver_circulo = true;
  e.cancion.progresion.ranuras.clear();
  for (std::size_t i = 0; i < 16; ++i)
    e.cancion.progresion.ranuras.push_back(
        {.acorde = e.cancion.paleta.grado(i % 7), .compases = i % 3 == 0 ? 0.5f : 1.f});
  for (std::size_t p = 0; p < 9; ++p) {
    ka::Patron patron = ka::Patron::vacio("ritmo " + std::to_string(p + 1), 16);
    for (std::size_t s = 0; s < 16; s += 2)
      patron.pasos[s].golpe = ka::Golpe{ka::Golpe::Rasgueo{}};
    e.banco.agregar(std::move(patron));
  }
  e.patron_sel = e.banco.patrones.size() - 1;
  e.ranura_sel = 3;
  m.screen = 3;
  return m;
}

void BM_FrameAfterASelectionOnTheChordScreen(benchmark::State& st) {
  g_screen = 3;
  g_prepare = busy_chord_screen;
  auto b = settle();
  std::size_t i = 0;
  for (auto _ : st) {
    using korin_app_vistral::acordes::Accion;
    b->mensaje(Msg::Acordes{Accion{Accion::Seleccionar{i++ % 16}}});
    b->redraw();
  }
  st.counters["goal_ms"] = 6.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterASelectionOnTheChordScreen)->Unit(benchmark::kMillisecond);

void BM_ChordScreenBody(benchmark::State& st) {
  vistral_ui::Handle<Msg> handle = vistral_ui::Handle<Msg>::Detached();
  korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  p.audio_host = nullptr;
  plat::sys::CapturedLines quiet;
  const korin_app_vistral::appmodel::Model m =
      busy_chord_screen(korin_app_vistral::appmodel::iniciar(
                            korin_app_vistral::appmodel::Handle::Detached(), std::move(p)),
                        handle);
  for (auto _ : st) {
    auto view = korin_app_vistral::acordes::body(m.acordes, m.theme, false);
    benchmark::DoNotOptimize(view);
  }
  st.counters["goal_ms"] = 0.15;
}
BENCHMARK(BM_ChordScreenBody)->Unit(benchmark::kMicrosecond);

// The right dock's track list open beside the piano roll: 16 tracks of 125 notes (2,000 in
// all) and no save path. A full frame after one movement of a "vol" slider (its
// `AdjustTrackVolume`, alternately up and down), present included: goal ≤ 8 ms. Building
// `right_sidebar` with that track list alone: goal ≤ 0.1 ms.
namespace {

korin_core::Score sixteen_tracks() {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  for (int t = 0; t < 16; ++t) {
    korin_core::Track track{.name = "pista " + std::to_string(t + 1)};
    for (int j = 0; j < 125; ++j)
      track.add(korin_core::ScoreNote::make(
          korin_core::Pitch{static_cast<std::uint8_t>(48 + (j * 7 + t * 5) % 24)},
          static_cast<float>(j) * 0.5f, 0.5f, 90));
    score.add_track(std::move(track));
  }
  return score;
}

korin_app_vistral::appmodel::Model dock_track_list(korin_app_vistral::appmodel::Model m,
                                                   vistral_ui::Handle<Msg>&) {
  m.editor = korin_editor_core::EditorState::with_score(sixteen_tracks());
  m.sidebar_der.open_tooth = 0;
  m.sidebar_der.last_tooth = 0;
  m.screen = 2;
  return m;
}

void BM_FrameAfterAVolumeSliderMovementInTheDock(benchmark::State& st) {
  g_screen = 2;
  g_prepare = dock_track_list;
  auto b = settle();
  float delta = 0.125f;
  for (auto _ : st) {
    b->mensaje(Msg::Edit{korin_editor_core::EditCommand{
        korin_editor_core::EditCommand::AdjustTrackVolume{.delta = delta, .track = 3}}});
    b->redraw();
    delta = -delta;
  }
  st.counters["goal_ms"] = 8.0;
  b.reset();
  g_prepare = nullptr;
}
BENCHMARK(BM_FrameAfterAVolumeSliderMovementInTheDock)->Unit(benchmark::kMillisecond);

void BM_RightSidebarWithATrackListOf16(benchmark::State& st) {
  vistral_ui::Handle<Msg> handle = vistral_ui::Handle<Msg>::Detached();
  korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  plat::sys::CapturedLines quiet;
  const korin_app_vistral::appmodel::Model m =
      dock_track_list(korin_app_vistral::appmodel::iniciar(
                          korin_app_vistral::appmodel::Handle::Detached(), std::move(p)),
                      handle);
  for (auto _ : st) {
    auto view = korin_app_vistral::chrome::right_sidebar(m, m.theme);
    benchmark::DoNotOptimize(view);
  }
  st.counters["goal_ms"] = 0.1;
  st.counters["tracks"] = static_cast<double>(m.editor.score.tracks.size());
}
BENCHMARK(BM_RightSidebarWithATrackListOf16)->Unit(benchmark::kMicrosecond);

}  // namespace

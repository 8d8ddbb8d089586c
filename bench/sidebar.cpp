// The sidebar's per-frame and per-drag costs. Goals: a width change saved by update_persistente
// within 1 ms (a divider drag writes the widths file at pointer rate); a rail of 12 entries with
// badges built within 20 µs; both sidebars of 12 teeth each built, one drawer open with its
// search field, within 100 µs; one divider step (the widths file written, then a full frame of
// the 2,000-node screen with both sidebars open, present included) within 1 ms of the frame
// after one changed label (BM_FrameAfterOneLabelChanged, run here too for the comparison). A
// width change moves and repaints the content beside the sidebars.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dock_rail/dock_rail.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "rag_sidebar/persistencia.hpp"
#include "rag_sidebar/unified.hpp"
#include "ui_bench.hpp"
#include "vistral_icons/icon_view.hpp"

namespace {

void BM_UpdatePersistenteWidthChange(benchmark::State& state) {
  std::string dir = "/tmp/korin-bench-sidebar-XXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const plat::sys::Env env = plat::sys::Env::of({{"XDG_CONFIG_HOME", dir}});
  const auto clock = plat::sys::system_monotonic_clock();
  rag_sidebar::persistencia::guardar_ancho("korin", "izq", 300.f, env);
  rag_sidebar::RagSidebarState s;
  float step = 1.f;
  for (auto _ : state) {
    rag_sidebar::persistencia::update_persistente(s, rag_sidebar::msg::ResizeBy{step}, "korin",
                                                  "der", env, clock);
    step = -step;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_UpdatePersistenteWidthChange)->Unit(benchmark::kMicrosecond);

struct Msg {
  std::uint64_t id = 0;
};

void BM_RailOfTwelveWithBadges(benchmark::State& state) {
  using dock_rail::BadgeTone;
  using dock_rail::DockBadge;
  namespace vc = vistral_compositor;
  std::vector<dock_rail::DockRailItem> items;
  for (std::uint64_t i = 0; i < 12; ++i)
    items.push_back({.label = "entrada " + std::to_string(i), .id = i, .active = i == 3});
  dock_rail::DockRailPalette palette;
  dock_rail::DockRailCallbacks<Msg> cb;
  cb.icon = decltype(cb.icon)([](std::uint64_t, float size, dock_rail::Color c) {
    return std::optional<vc::View<Msg>>(vc::View<Msg>().size({vc::px(size), vc::px(size)}).fill(c));
  });
  cb.select = decltype(cb.select)([](std::uint64_t id) { return Msg{id}; });
  cb.badge = decltype(cb.badge)([](std::uint64_t id) -> std::optional<DockBadge> {
    if (id % 2 == 0)
      return DockBadge{DockBadge::Count{static_cast<std::uint32_t>(id * 20), BadgeTone::Info}};
    return DockBadge{DockBadge::Dot{BadgeTone::Danger}};
  });
  cb.context = decltype(cb.context)([](std::uint64_t) { return std::optional<Msg>(); });
  for (auto _ : state) {
    vc::View<Msg> rail = dock_rail::dock_rail_view_core_at<Msg>(items, 44.f, 0, palette, cb);
    benchmark::DoNotOptimize(rail);
  }
}
BENCHMARK(BM_RailOfTwelveWithBadges)->Unit(benchmark::kMicrosecond);

namespace sb = rag_sidebar;

sb::MsgMaker<sb::RagSidebarMsg> to_screen() {
  return sb::MsgMaker<sb::RagSidebarMsg>(
      [](sb::RagSidebarMsg) { return vistral_compositor::MsgBox::of(bench_screen::Msg::Cerrar); });
}

// One sidebar's description as an application builds it each frame: 12 teeth with icons.
sb::RagSidebarView twelve_teeth(const std::string& query) {
  namespace vc = vistral_compositor;
  sb::RagSidebarView v;
  static const vistral_icons::Icon kIcons[] = {
      vistral_icons::Icon::music, vistral_icons::Icon::layers, vistral_icons::Icon::folder};
  v.teeth.reserve(12);
  for (std::uint64_t i = 0; i < 12; ++i) {
    v.teeth.emplace_back(i, "diente " + std::to_string(i),
                         sb::IconPainter([icon = kIcons[i % 3]](float size, vc::Color c) {
                           return vc::ViewCore()
                               .size({vc::px(size), vc::px(size)})
                               .child(vistral_icons::icon_view_core(icon, c, 1.9f));
                         }));
  }
  v.on_msg = to_screen();
  v.attention = !query.empty();
  v.body = vc::ViewCore().size({vc::pct(100.f), vc::pct(100.f)});
  return v;
}

struct TwoSidebars {
  sb::RagSidebarState left, right;
  sb::RagSidebarPalette palette =
      sb::RagSidebarPalette::from_theme(vistral_theme::Theme::default_());
  TwoSidebars() {
    for (sb::RagSidebarState* s : {&left, &right}) {
      s->rail_mode = 1;
      s->width = 244.f;
    }
    left.open_tooth = left.last_tooth = 3;
    left.search_open = true;
    left.update(sb::msg::SetQuery{"estribillo"});
  }
};

void BM_BothSidebarsTwelveTeethOneDrawerWithSearch(benchmark::State& state) {
  TwoSidebars s;
  for (auto _ : state) {
    vistral_compositor::ViewCore l =
        sb::rag_sidebar_view_core(s.left, twelve_teeth(s.left.query), 0, s.palette);
    vistral_compositor::ViewCore r =
        sb::rag_sidebar_view_core(s.right, twelve_teeth(s.right.query), 1, s.palette);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BothSidebarsTwelveTeethOneDrawerWithSearch)->Unit(benchmark::kMicrosecond);

// The timed frames, each after message `m`, in a function of their own so that a profiler can
// collect exactly them (callgrind --toggle-collect='*timed_frames*').
template <class Banco>
[[gnu::noinline]] void timed_frames(benchmark::State& st, Banco& b, bench_screen::Msg m) {
  for (auto _ : st) {
    b.mensaje(m);
    b.redraw();
  }
}

void BM_FrameAfterOneLabelChanged(benchmark::State& st) {
  ui_bench::Banco b;
  timed_frames(st, b, bench_screen::Msg::Abrir);
}
BENCHMARK(BM_FrameAfterOneLabelChanged)->Unit(benchmark::kMillisecond);

// Where the divider's steps save the widths file.
const plat::sys::Env* g_env = nullptr;

// The 2,000-node screen between two open sidebars; Abrir is one divider step of the right one,
// by turns 1 px wider and narrower, saved as the application saves it.
struct PantallaBarras {
  using Msg = bench_screen::Msg;
  struct State {
    TwoSidebars bars;
    float step = 1.f;
  };
  static std::string_view title() { return "bench"; }
  static State init(vistral_ui::Handle<Msg>&) {
    State s;
    s.bars.right.open_tooth = s.bars.right.last_tooth = 0;
    return s;
  }
  static State update(State s, Msg m, vistral_ui::Handle<Msg>&) {
    if (m != Msg::Abrir) return s;
    sb::persistencia::update_persistente(s.bars.right, sb::msg::ResizeBy{s.step}, "korin", "der",
                                         *g_env, plat::sys::system_monotonic_clock());
    s.step = -s.step;
    return s;
  }
  static bench_screen::V view(const State& s) {
    namespace lay = plat::layout;
    return bench_screen::V()
        .flex_direction(lay::FlexDirection::Row)
        .size({lay::pct(100), lay::pct(100)})
        .children(bench_screen::views(
            sb::rag_sidebar_view<Msg>(s.bars.left, twelve_teeth(s.bars.left.query), 0,
                                      s.bars.palette),
            bench_screen::screen().flex_grow(1),
            sb::rag_sidebar_view<Msg>(s.bars.right, twelve_teeth(s.bars.right.query), 1,
                                      s.bars.palette)));
  }
  static std::optional<bench_screen::V> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent&) {
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};

// Frames of the two-sidebar screen after `m`: a divider step (Abrir) or nothing (Cerrar).
void frames_with_sidebars(benchmark::State& st, bench_screen::Msg m) {
  std::string dir = "/tmp/korin-bench-sidebar-XXXXXX";
  if (!mkdtemp(dir.data())) {
    st.SkipWithError("mkdtemp failed");
    return;
  }
  const plat::sys::Env env = plat::sys::Env::of({{"XDG_CONFIG_HOME", dir}});
  g_env = &env;
  {
    ui_bench::BancoDe<PantallaBarras> b;
    timed_frames(st, b, m);
  }
  g_env = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
void BM_DividerStepFrame(benchmark::State& st) {
  frames_with_sidebars(st, bench_screen::Msg::Abrir);
}
BENCHMARK(BM_DividerStepFrame)->Unit(benchmark::kMillisecond);

// What the sidebars themselves add to a frame, without a width change.
void BM_FrameWithSidebarsAfterAnUpdateThatChangesNothing(benchmark::State& st) {
  frames_with_sidebars(st, bench_screen::Msg::Cerrar);
}
BENCHMARK(BM_FrameWithSidebarsAfterAnUpdateThatChangesNothing)->Unit(benchmark::kMillisecond);

}  // namespace

// Building a right-dock-sized panel of standard controls: a toolbar of 16 entries, 8 sliders,
// 4 segmented controls of 6 options, 10 buttons and a stack of 3 toasts. Goal: <= 50 us a build;
// the allocations of one build are printed beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "button/button.hpp"
#include "segmented/segmented.hpp"
#include "slider/slider.hpp"
#include "support/counting_new.hpp"
#include "toast/toast.hpp"
#include "toolbar/toolbar.hpp"
#include "vistral_icons/icon_view.hpp"

namespace {

namespace vc = vistral_compositor;

// Times the building of views for a panel of ready-made controls, without mounting or painting
// them. `Panel` prepares the toolbar entries, options, toasts and palettes once, and its `build`
// reads them to create a new view tree on each call. The controls report through one small message
// type, whose `kind` tells the control families apart: 1 toolbar, 2 slider, 3 segmented, 4 button,
// 5 toast.
struct Msg {
  std::uint32_t kind = 0;
  // The entry, slider or button number, the chosen option, or the toast's id, depending on `kind`.
  std::uint64_t index = 0;
  // Set by the sliders only.
  float amount = 0.f;
};

using Item = toolbar::ToolbarItem<Msg>;
using Hover = Msg (*)(std::optional<std::uint64_t>);

struct Panel {
  std::vector<toolbar::ToolbarGroup<Msg>> groups;
  std::vector<std::string> options{"1/4", "1/8", "1/16", "1/32", "3/8", "libre"};
  std::vector<toast::Toast> toasts;
  button::ButtonPalette button_palette{.bg = {0.1f, 0.12f, 0.16f, 1.f},
                                       .bg_hover = {0.2f, 0.22f, 0.26f, 1.f},
                                       .fg = {0.9f, 0.9f, 0.9f, 1.f},
                                       .radius = 6.0};
  segmented::SegmentedPalette seg_palette{};
  slider::SliderPalette slider_palette{};
  toolbar::ToolbarPalette toolbar_palette{};

  Panel() {
    for (int g = 0; g < 4; ++g) {
      toolbar::ToolbarGroup<Msg> group;
      for (int i = 0; i < 4; ++i) {
        // The icon callback captures nothing: size is ignored and the colour comes from the
        // caller.
        Item item([](float, vc::Color c) {
          return vistral_icons::icon_view<Msg>(vistral_icons::Icon::play, c, 1.8f);
        },
                  Msg{1, static_cast<std::uint64_t>(g * 4 + i)});
        // Only the first entry of each group gets a label, so 4 of the 16 have one. The index g *
        // 4 + i numbers them across groups: g = 2, i = 3 is 11.
        group.items.push_back(i == 0 ? std::move(item).with_label("Tocar") : std::move(item));
      }
      groups.push_back(std::move(group));
    }
    // A fixed time point instead of the clock's, so the toasts are the same in every run.
    const auto now = plat::sys::MonotonicClock::time_point{};
    for (std::uint64_t id = 0; id < 3; ++id)
      toasts.push_back(toast::Toast::success(id, "Guardado", std::chrono::seconds(4), now));
  }

  vc::View<Msg> build() const {
    std::vector<vc::View<Msg>> kids;
    // Exactly the children added below: 1 toolbar + 8 sliders + 4 segmented + 10 buttons + 1 toast
    // stack. Keep it in step with them, or the vector's regrowth adds to the time and the
    // allocation count.
    kids.reserve(24);
    kids.push_back(toolbar::toolbar_view_ext<Msg>(groups, toolbar_palette, std::nullopt,
                                                  std::optional<Hover>()));
    // The callback captures `i` by value because it lives on in the returned view, after the loop
    // has ended.
    for (std::uint64_t i = 0; i < 8; ++i)
      kids.push_back(slider::slider_view<Msg>("vol", 0.75f, 0.f, 1.5f, slider_palette,
                                              [i](float d) { return Msg{2, i, d}; }));
    // `i` stays between 0 and 3, within the six options. The message carries the option `k`, not
    // which of the four controls sent it.
    for (std::uint64_t i = 0; i < 4; ++i)
      kids.push_back(segmented::segmented_view<Msg>(
          options, i, [](std::uint64_t k) { return Msg{3, k}; }, seg_palette));
    for (std::uint64_t i = 0; i < 10; ++i)
      kids.push_back(button::button_view<Msg>("Aplicar", button_palette, Msg{4, i}));
    kids.push_back(toast::toast_stack_view<Msg>(toasts, 360.f, 900.f,
                                                [](std::uint64_t id) { return Msg{5, id}; }));
    return vc::View<Msg>().children(std::move(kids));
  }
};

void BM_BuildControlsPanel(benchmark::State& state) {
  const Panel panel;
  for (auto _ : state) {
    // The view dies at the end of the iteration, so its destruction is timed as well.
    vc::View<Msg> v = panel.build();
    benchmark::DoNotOptimize(v);
  }
  // One more build, outside the timed loop, so the counters give the cost of a single build
  // whatever the number of iterations.
  const auto counted = korin_test::count_allocations([&] {
    vc::View<Msg> v = panel.build();
    benchmark::DoNotOptimize(v);
  });
  state.counters["allocs"] = static_cast<double>(counted.news);
  state.counters["bytes"] = static_cast<double>(counted.bytes);
}
BENCHMARK(BM_BuildControlsPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

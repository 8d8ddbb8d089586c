// Building the menu bar with a dropdown of 20 rows open under its second title, as one frame of
// the application does: the bar, then the overlay with its backdrop, panel, rows and the bar's
// copy. Goal: <= 30 us a build; the allocations of one build are printed beside it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>

#include "menubar/menubar.hpp"
#include "support/counting_new.hpp"

namespace {

namespace vc = vistral_compositor;
using app_bus::menu::AppMenu;
using app_bus::menu::Menu;
using app_bus::menu::MenuItem;

struct Msg {
  std::optional<std::size_t> open;
  std::string command;
};

AppMenu twenty_rows() {
  Menu edit{"Editar"};
  for (int i = 0; i < 18; ++i) {
    MenuItem item = app_bus::menu::shortcut(
        MenuItem::make("Orden número " + std::to_string(i), "edit.cmd" + std::to_string(i)),
        "Ctrl+" + std::to_string(i % 10));
    item.separator_before = i == 6 || i == 12;  // 18 items and 2 separators
    item.enabled = i % 5 != 4;
    edit.items.push_back(std::move(item));
  }
  return AppMenu{}.menu(Menu{"Archivo"}).menu(std::move(edit)).menu(Menu{"Ayuda"});
}

void BM_BuildOpenDropdownWithBar(benchmark::State& state) {
  const AppMenu menu = twenty_rows();
  const vistral_theme::Theme theme = vistral_theme::Theme::default_();
  const menubar::MenuBarSpec spec{
      .open = 1,
      .menu = menu,
      .theme = theme,
      .on_open = menubar::callback<Msg, menubar::OpenFn>([](std::optional<std::size_t> m) {
        return Msg{m, {}};
      }),
      .on_command = menubar::callback<Msg, menubar::CommandFn>([](std::string id) {
        return Msg{std::nullopt, std::move(id)};
      }),
      .window_w = 1200.f,
      .window_h = 640.f,
      .height = 30.f};
  const auto build = [&] {
    vc::View<Msg> bar = menubar::titles_row<Msg>(spec, false);
    std::optional<vc::View<Msg>> overlay = menubar::menubar_overlay<Msg>(spec, 3, 0.6f);
    benchmark::DoNotOptimize(bar);
    benchmark::DoNotOptimize(overlay);
  };
  for (auto _ : state)
    build();
  const auto counted = korin_test::count_allocations(build);
  state.counters["allocs"] = static_cast<double>(counted.news);
  state.counters["bytes"] = static_cast<double>(counted.bytes);
}
BENCHMARK(BM_BuildOpenDropdownWithBar)->Unit(benchmark::kMicrosecond);

}  // namespace

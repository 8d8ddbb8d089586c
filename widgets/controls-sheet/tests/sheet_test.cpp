// Every standard control in its states, painted through the view probe with the "Dark" theme and
// with the "Light" one, each on its own background, into one PNG under the build tree for a person to look at. The
// test itself checks only that no control's cell came out empty.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "badge/badge.hpp"
#include "button/button.hpp"
#include "empty/empty.hpp"
#include "panel/panel.hpp"
#include "plat/vector/png.hpp"
#include "segmented/segmented.hpp"
#include "slider/slider.hpp"
#include "support/view_probe.hpp"
#include "switch_/switch.hpp"
#include "toast/toast.hpp"
#include "toolbar/toolbar.hpp"
#include "vistral_icons/icon_view.hpp"
#include "vistral_theme/theme.hpp"

namespace controls_sheet::test {
namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using Icon = vistral_icons::Icon;

// The message type the views are instantiated with. The test only paints, so every callback here
// simply answers a default one.
struct Msg {
  int n = 0;
};

// One row of the sheet. The view is held as a factory, so building the list creates no views; each
// is made when its cell is painted.
struct Cell {
  std::string name;
  std::function<vc::View<Msg>()> view;
  // Width plus the 10 px margin has to stay within the 400 px column: the widest cells, at 380,
  // end at 390.
  float w = 200.f;
  float h = 40.f;
};

// Builds the rows for one theme. Names, order and sizes do not depend on the theme, only colours
// do, which keeps the two columns of the sheet aligned.
std::vector<Cell> cells(const vistral_theme::Theme& t) {
  const button::ButtonPalette bp{
      .bg = t.bg_button, .bg_hover = t.bg_button_hover, .fg = t.fg_text, .radius = 6.0};
  button::ButtonPalette hovered = bp;
  // No pointer event reaches the view, so the hovered look is made by using the hover colour as
  // the resting background.
  hovered.bg = bp.bg_hover;
  const switch_::SwitchPalette sp{.off = t.bg_input, .on = t.accent, .knob = t.fg_text};
  const segmented::SegmentedPalette gp{.track = t.bg_input,
                                       .selected = t.bg_selected,
                                       .selected_text = t.fg_text,
                                       .text = t.fg_muted,
                                       .hover = t.bg_row_hover};
  slider::SliderPalette themed;
  themed.track = t.bg_button;
  themed.track_hover = t.bg_button_hover;
  themed.label = t.fg_muted;
  themed.value = t.fg_text;
  slider::SliderPalette gradient = themed;
  gradient.fill_gradient = std::array<vc::Color, 4>{
      vc::Color{0.2f, 0.4f, 1.f, 1.f}, vc::Color{0.2f, 0.9f, 0.6f, 1.f},
      vc::Color{1.f, 0.8f, 0.2f, 1.f}, vc::Color{1.f, 0.3f, 0.3f, 1.f}};
  const auto icon = [](Icon i) {
    // Captures the icon by value because the inner callable outlives this call; the float it is
    // handed is ignored.
    return [i](float, vc::Color c) { return vistral_icons::icon_view<Msg>(i, c, 1.8f); };
  };
  using Item = toolbar::ToolbarItem<Msg>;
  Item active(icon(Icon::record), Msg{});
  active.active = true;
  Item disabled(icon(Icon::trash), Msg{});
  disabled.enabled = false;
  const std::vector<toolbar::ToolbarGroup<Msg>> groups{
      {{Item(icon(Icon::play), Msg{}).with_label("Tocar"), active}},
      {{disabled, Item(icon(Icon::search), Msg{})}}};
  // A fixed instant instead of the real clock, so the toasts are built the same way on every run.
  const auto now = plat::sys::MonotonicClock::time_point{};
  toast::Toast titled = toast::Toast::success(2, "piece.wav", std::chrono::seconds(4), now);
  titled.title = "Exportado";
  const std::vector<toast::Toast> toasts{
      toast::Toast::error(1, "Sin captura de voz", std::chrono::seconds(4), now), titled};
  const std::vector<std::string> options{"Do", "Re", "Mi"};
  const panel::PanelStyle ps{.bg = t.bg_panel,
                             .line = {1.f, 1.f, 1.f, 1.f},
                             .radius = 12.0,
                             .line_strength = 0.35f,
                             .spread = 0.05f};
  // The factories run after this function has returned, so those that need palettes, groups or
  // toasts capture copies; a reference to a local would dangle. Entries that give no size take the
  // default 200 by 40.
  return {
      {"button idle", [=] { return button::button_view<Msg>("Guardar", bp, Msg{}); }},
      {"button hovered", [=] { return button::button_view<Msg>("Guardar", hovered, Msg{}); }},
      {"badges",
       [] {
         return vc::View<Msg>()
             .gap({.width = vc::px(6.f), .height = vc::px(0.f)})
             .align_items(plat::layout::AlignItems::Center)
             .child(badge::dot_badge_view<Msg>(badge::BadgeTone::Danger))
             .child(badge::count_badge_view<Msg>(7, badge::BadgeTone::Info))
             .child(badge::count_badge_view<Msg>(150, badge::BadgeTone::Success));
       }},
      {"switch off", [=] { return switch_::switch_view<Msg>(0.f, Msg{}, sp); }},
      {"switch on (pressed)", [=] { return switch_::switch_view<Msg>(1.f, Msg{}, sp); }},
      {"segmented selected",
       [=] {
         return segmented::segmented_view<Msg>(options, 1, [](std::uint64_t) { return Msg{}; },
                                               gp);
       }},
      {"slider", [=] { return slider::slider_view<Msg>("vol", 0.75f, 0.f, 1.5f, themed, [](float) {
                        return Msg{};
                      }); },
       280.f, 30.f},
      {"slider gradient",
       [=] {
         // A range that crosses zero: 6 lies 30 above the minimum of a span of 48, or 62.5 %
         // along.
         return slider::slider_view<Msg>("tono", 6.f, -24.f, 24.f, gradient,
                                          [](float) { return Msg{}; });
       },
       280.f, 30.f},
      {"toolbar active and disabled",
       [=] {
         return toolbar::toolbar_view_ext<Msg>(groups, {}, std::nullopt,
                                               std::optional<Msg (*)(std::optional<std::uint64_t>)>());
       },
       280.f, 38.f},
      {"panel",
       [=] {
         // The view has no children to give it a size, so it is stretched to the whole cell for
         // the painter to fill.
         return vc::View<Msg>()
             .size({vc::pct(100.f), vc::pct(100.f)})
             .radius(12.0)
             .paint_with(panel::panel_signature_painter(ps));
       },
       200.f, 80.f},
      {"empty",
       [=] {
         return empty::empty_view<Msg>(Icon::music, "Sin pistas", "Añade una pista",
                                       {t.fg_muted, t.fg_text, t.fg_muted});
       },
       380.f, 200.f},
      {"toasts", [=] { return toast::toast_stack_view<Msg>(toasts, 380.f, 160.f, [](std::uint64_t) {
                   return Msg{};
                 }); },
       380.f, 160.f},
  };
}

TEST(ControlsSheet, EveryControlPaintsSomethingInBothThemes) {
  const std::optional<vistral_theme::Theme> light = vistral_theme::Theme::by_name("Light");
  // Stops the test here, since the next line dereferences the optional.
  ASSERT_TRUE(light.has_value());
  const std::vector<vistral_theme::Theme> themes{vistral_theme::Theme::default_(), *light};
  // Used only for the heights, so either theme would do.
  const std::vector<Cell> all = cells(themes[0]);
  const std::uint32_t col_w = 400, pad = 10;
  std::uint32_t height = pad;
  // The twelve heights add up to 778; with a margin under each and one on top the sheet is 908 px
  // high.
  for (const Cell& c : all) height += static_cast<std::uint32_t>(c.h) + pad;
  pv::Pixmap sheet{.width = col_w * 2, .height = height,
                   .data = std::vector<std::uint8_t>(std::size_t{col_w} * 2 * height * 4, 128)};
  for (std::size_t b = 0; b < themes.size(); ++b) {
    std::uint32_t y0 = pad;
    const std::vector<Cell> themed = cells(themes[b]);
    for (const Cell& c : themed) {
      vistral_test::ViewProbe p(c.view(), c.w, c.h);
      const pv::Pixmap pic = p.picture(themes[b].bg_app);
      // The corner pixel is the reference, and one differing pixel is enough to pass. A picture of
      // a single flat colour counts as empty, whatever that colour is.
      const auto base = pic.pixel(0, 0);
      bool inked = false;
      for (std::uint32_t y = 0; y < pic.height; ++y)
        for (std::uint32_t x = 0; x < pic.width; ++x) {
          const auto px = pic.pixel(x, y);
          inked = inked || px != base;
          // Byte offset of the pixel in the sheet, four bytes each. The first pixel of the second
          // theme's first cell is at (10 * 800 + 400 + 10) * 4 = 33640. Nothing clips here, so the
          // picture must fit its cell.
          const std::size_t at = ((std::size_t{y0} + y) * sheet.width + b * col_w + pad + x) * 4;
          for (int k = 0; k < 4; ++k) sheet.data[at + k] = px[k];
        }
      // Does not abort, so the remaining cells are still painted and the sheet is still written
      // for inspection.
      EXPECT_TRUE(inked) << c.name << " in theme " << themes[b].name;
      // Must advance exactly as the height sum above does, or the last rows would run past the
      // buffer.
      y0 += static_cast<std::uint32_t>(c.h) + pad;
    }
  }
  const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR);
  // Does nothing if the directory already exists.
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(pv::write_png(dir / "controls-sheet.png", sheet));
}

}  // namespace
}  // namespace controls_sheet::test

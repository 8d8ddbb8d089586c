// The voice recording bar.
#include "korin_app_vistral/voz.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "panel/panel.hpp"
#include "plat/num.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::voz {

namespace {

namespace lay = plat::layout;
using vistral_compositor::TextAlign;
using vistral_theme::Color;

constexpr Color kRed{230.f / 255.f, 70.f / 255.f, 70.f / 255.f, 1.f};
constexpr Color kAmber{230.f / 255.f, 180.f / 255.f, 60.f / 255.f, 1.f};
// Shared by the meter's trough and its fill, so a level of 1 fills it exactly.
constexpr float kMeterWidth = 200.f;

// Minutes are not folded into hours: 75 s reads 1:15 and 3725 s reads 62:05. Negative times show
// as 0:00, and the saturating cast keeps a huge value within the integer's range.
std::string elapsed(float seconds) {
  const std::int32_t whole = std::max(plat::num::saturating_cast<std::int32_t>(seconds), 0);
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

MsgView meter(float level, const vistral_theme::Theme& theme) {
  // NaN is tested first because `std::clamp` would hand it on, and it would end up as the fill's
  // width.
  const float l = std::isnan(level) ? 0.f : std::clamp(level, 0.f, 1.f);
  // Both limits are exclusive: 0.6 still shows the accent, 0.75 is amber with a 150 px fill, and
  // red starts above 0.9.
  const Color colour = l > 0.9f ? kRed : l > 0.6f ? kAmber : theme.accent;
  return MsgView()
      .size({lay::px(kMeterWidth), lay::px(12.f)})
      .radius(3.0)
      .clip()
      .fill(theme.bg_panel)
      .flex_shrink(0.f)
      .child(MsgView().size({lay::px(kMeterWidth * l), lay::pct(100.f)}).radius(3.0).fill(colour));
}

}  // namespace

MsgView overlay(float level, float seconds, const vistral_theme::Theme& theme) {
  MsgView dot =
      MsgView().size({lay::px(12.f), lay::px(12.f)}).radius(6.0).fill(kRed).flex_shrink(0.f);
  // Sends the same toggle that starts a take; `voice_record_toggle` finishes the take because
  // `model.voz` is set while one runs.
  MsgView stop = MsgView()
                     .size({lay::auto_length, lay::px(28.f)})
                     .padding(lay::px(12.f), lay::px(0.f))
                     .gap({.width = lay::px(6.f), .height = lay::px(0.f)})
                     .align_items(lay::AlignItems::Center)
                     .justify_content(lay::AlignContent::Center)
                     .flex_shrink(0.f)
                     .radius(5.0)
                     .fill(theme.accent)
                     .hover_fill(theme.bg_row_hover)
                     .on_click(msg::Msg::VoiceRecordToggle{})
                     .child(MsgView().text("Detener", 12.f, theme.bg_app));
  // The time has a fixed 52 px box, so the meter and the button beside it stay put as the digits
  // change.
  MsgView bar = MsgView()
                    .size({lay::auto_length, lay::px(44.f)})
                    .padding(lay::px(16.f), lay::px(0.f))
                    .gap({.width = lay::px(12.f), .height = lay::px(0.f)})
                    .align_items(lay::AlignItems::Center)
                    .flex_direction(lay::FlexDirection::Row)
                    .flex_shrink(0.f)
                    .radius(12.0)
                    .clip()
                    .paint_with(panel::panel_signature_painter(screens::card_panel(theme)))
                    .children(vistral_compositor::views(
                        std::move(dot),
                        MsgView()
                            .text_aligned("Grabando voz", 13.f, theme.fg_text, TextAlign::Start)
                            .flex_shrink(0.f),
                        MsgView()
                            .text_aligned(elapsed(seconds), 13.f, theme.fg_muted, TextAlign::Start)
                            .size({lay::px(52.f), lay::auto_length})
                            .flex_shrink(0.f),
                        meter(level, theme), std::move(stop)));
  // Fills the layer only to place the bar: centred across, 56 px below the top.
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_direction(lay::FlexDirection::Column)
      .padding_top(lay::px(56.f))
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Start)
      .flex_shrink(1.f)
      .child(std::move(bar));
}

}  // namespace korin_app_vistral::voz

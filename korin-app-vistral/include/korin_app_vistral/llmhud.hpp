// The banner near the top of the window that shows the text a language model is streaming.
//
//   View<Msg> hud = llmhud::overlay(*model.llm_hud, model.theme);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::llmhud {

// Characters (Unicode scalar values) of the streamed text the banner keeps.
inline constexpr std::size_t kShown = 70;

// "IA generando…", then two spaces and the text's newest 70 characters ("…" in front when some
// were cut); the prefix alone while the kept text is only white space.
std::string line(std::string_view text);

// A column over the whole window, 56 px padding on top, holding the 34 px banner, centred, with
// the line in `Theme::accent` on `Theme::bg_panel`. No handlers: clicks pass through it.
MsgView overlay(std::string_view text, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::llmhud

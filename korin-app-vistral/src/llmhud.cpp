/*
 * Builds a banner from a piece of text: a fixed caption followed by at most the last kShown
 * characters. line() prepares the string and overlay() sets it in a padded panel, centred across
 * the width near the top of a full-size column.
 */
#include "korin_app_vistral/llmhud.hpp"

#include "plat/unicode/text.hpp"

namespace korin_app_vistral::llmhud {

namespace lay = plat::layout;

// Counts scalar values rather than bytes, so the cut falls on the start of a character and never
// inside a multi-byte sequence.
std::string line(std::string_view text) {
  // Byte offsets of the scalar values, read as the text engine reads them.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(at);
    // The loop moves on by the reported length, so it ends only if that length is at least one for
    // non-empty input.
    at += plat::unicode::next_scalar(text.substr(at)).length;
  }
  std::string kept;
  // With three characters more than kShown, starts[3] is the first byte kept. A text of exactly
  // kShown characters stays whole and gets no leading ellipsis.
  if (starts.size() > kShown)
    kept = "…" + std::string(text.substr(starts[starts.size() - kShown]));
  else
    kept = std::string(text);
  std::string out = "IA generando…";
  // Trimming only decides whether there is something to show; the text is appended with its own
  // spaces intact.
  if (!plat::unicode::trim_white_space(kept).empty()) out += "  " + kept;
  return out;
}

MsgView overlay(std::string_view text, const vistral_theme::Theme& theme) {
  MsgView banner = MsgView()
                       .size({lay::auto_length, lay::px(34.f)})
                       .padding({.top = lay::px(0.f),
                                 .right = lay::px(16.f),
                                 .bottom = lay::px(0.f),
                                 .left = lay::px(16.f)})
                       .flex_shrink(0.f)
                       .align_items(lay::AlignItems::Center)
                       .flex_direction(lay::FlexDirection::Row)
                       .fill(theme.bg_panel)
                       .radius(8.0)
                       .child(MsgView().text_aligned(line(text), 12.f, theme.accent,
                                                     vistral_compositor::TextAlign::Start));
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .padding({.top = lay::px(56.f),
                .right = lay::px(0.f),
                .bottom = lay::px(0.f),
                .left = lay::px(0.f)})
      .flex_direction(lay::FlexDirection::Column)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Start)
      .child(std::move(banner));
}

}  // namespace korin_app_vistral::llmhud

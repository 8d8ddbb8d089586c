// The right dock's layout-options card in the overlay layer, beside the dock, over a backdrop
// that closes it.
#include <utility>

#include "korin_app_vistral/dock.hpp"
#include "rag_sidebar/unified.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::chrome {

namespace {
namespace vc = vistral_compositor;
using msg::Msg;
using rag_sidebar::RagSidebarMsg;

constexpr float kCardMinLeft = 4.f;
}  // namespace

std::optional<MsgView> right_multiselect_overlay(const appmodel::Model& model,
                                                 const vistral_theme::Theme& theme,
                                                 float window_width, float top) {
  const rag_sidebar::RagSidebarState& state = model.sidebar_der;
  if (!state.options_open) return std::nullopt;
  MsgView card = rag_sidebar::rag_multiselect_view<Msg>(
      state, {.rail = true, .space = true, .hide = true, .teeth = true, .background = false},
      vc::MsgMaker<RagSidebarMsg>(
          [](RagSidebarMsg m) { return vc::MsgBox::of(Msg(Msg::SidebarRight{std::move(m)})); }),
      rag_sidebar::RagSidebarPalette::from_theme(theme));
  // A width that is not a number fails the comparison and leaves the card at the minimum.
  const float wanted = window_width - kDockRailWidth - state.width + 4.f;
  const float left = wanted > kCardMinLeft ? wanted : kCardMinLeft;
  return screens::popup_over_backdrop(std::move(card), top, left,
                                      Msg(Msg::SidebarRight{rag_sidebar::msg::ToggleOptions{}}));
}

}  // namespace korin_app_vistral::chrome

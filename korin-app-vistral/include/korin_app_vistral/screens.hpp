// The bodies the main view places under its menubar and toolbar rows, one per screen, with the
// toolbar row itself. Until each screen is built its body is an empty panel in `Theme::bg_panel`
// that fills the content (so the layout and the entry animation can be seen and tested).
//
//   View<Msg> content = overview::body(model, model.theme);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/paint.hpp"
#include "toolbar/toolbar.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_icons/icon.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral {

using MsgView = vistral_compositor::View<msg::Msg>;

namespace screens {
// The node every view of the editing workspace starts from: direction row and flex-shrink 0, so a
// fixed-width row never shrinks because its layout left the property out (the toolkit's own
// default shrink is 1).
MsgView node();
// The empty panel a body shows until its screen is built: the content's width and all the height
// the window's column leaves it.
MsgView stub_body(const vistral_theme::Theme& theme);
}  // namespace screens

namespace inicio {
// (index in `Model::proyectos`, name), newest first.
using Recent = std::vector<std::pair<std::size_t, std::string>>;
// (level, elapsed seconds) of the microphone take under way.
using Voice = std::optional<std::pair<float, float>>;
// The home screen: the start wizard.
MsgView view(const appmodel::InicioState& state, const vistral_theme::Theme& theme, Voice voice,
             const Recent& recent);
}  // namespace inicio

namespace overview {
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme);
}

namespace waveedit {
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme);
}

namespace record {
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme);
}

namespace acordes {
MsgView body(const Estado& state, const vistral_theme::Theme& theme, bool playing);
}

namespace chrome {
// The toolbar row under the menubar on every screen but home: start and dialogs, the track
// editor's two items (screen 2 only), transport, edit, tracks, file, and the voice group while the
// active track's clip holds samples; pressed states read from the model.
MsgView toolbar_bar(const appmodel::Model& model, const vistral_theme::Theme& theme);
// The right dock beside or over the piano roll: a rail of four panels (dock.hpp has its pieces).
MsgView right_sidebar(const appmodel::Model& model, const vistral_theme::Theme& theme);
// The right dock's layout-option popup while it is open, its card's left edge by the drawer's
// (`window_width` is the overlay's estimate of the window's width).
std::optional<MsgView> right_multiselect_overlay(const appmodel::Model& model,
                                                 const vistral_theme::Theme& theme,
                                                 float window_width, float top);
// The icon painter of every toolbar item: the icon in the given colour, stroke width 2, filling
// the item's 16 × 16 box whatever size it is asked for.
toolbar::ToolbarItem<msg::Msg>::Icon tb(vistral_icons::Icon icon);
}  // namespace chrome

namespace proyecto {
// The left sidebar: a tooth per project, the active one's versions and the score's tracks
// (proyecto.hpp has its pieces).
MsgView left_sidebar(const appmodel::Model& model, const vistral_theme::Theme& theme);
// The left sidebar's layout-option popup while it is open, its card's left edge lined up with
// the drawer (`top` down).
std::optional<MsgView> left_multiselect_overlay(const appmodel::Model& model,
                                                const vistral_theme::Theme& theme, float top);
}  // namespace proyecto

namespace roll {
// A sidebar lies beside the piano roll when it keeps its place ("Fijo") and never hides;
// otherwise it floats over the roll.
bool sidebar_inline(const rag_sidebar::RagSidebarState& sidebar);

// Screen 2's piano-roll area: the canvas with the sidebars beside or over it.
MsgView area(const appmodel::Model& model, const vistral_theme::Theme& theme,
             paint::RollSnapshot snapshot);

// The piano-roll canvas alone in its holder: presses and drags become `RollPress`,
// `RollContextPress` and `RollDrag` with node-local values; its painter owns the snapshot.
MsgView canvas_holder(const vistral_theme::Theme& theme, paint::RollSnapshot snapshot);
}  // namespace roll

}  // namespace korin_app_vistral

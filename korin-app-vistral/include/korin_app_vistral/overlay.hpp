// The overlay: what floats over the main tree, as twelve layers stacked in a fixed order (later
// ones lie above and win clicks). A layer is present exactly while its state is in the model.
//
//   std::optional<View<Msg>> over = Korin::view_overlay(model);
//   std::array<std::optional<MsgView>, 12> slots = overlay::layers(model);  // slot 3: toasts
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "context_menu/context_menu.hpp"
#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::overlay {

inline constexpr std::size_t kSlots = 12;
using Layers = std::array<std::optional<MsgView>, kSlots>;

// Every layer in its slot: 0 the context menu or the menubar dropdown, 1 and 2 the sidebars'
// popups, 3 the toasts, 4 the voice dialog, 5 the language-model text display, 6 the generation
// dialog, 7 the instrument dialog, 8 the section-name form, 9 the WAV import dialog, 10 the
// listening panel, 11 the style dialog.
Layers layers(const appmodel::Model& model);

// Slot 0: the selection's context menu while the model holds its position (no row highlighted,
// kept inside the estimated window, its backdrop `MenuClose`, a row's pick `MenuCommand` with
// that row's id), else the open dropdown at the opening tween's eased progress; none when
// neither is open.
std::optional<MsgView> menu_layer(const appmodel::Model& model);

// The selection's context menu anchored at `at`, as slot 0 hands it to the widget.
context_menu::ContextMenuSpec selection_menu_spec(const appmodel::Model& model,
                                                  std::pair<float, float> at);

// Slot 8: the section-name dialog for `form` on the dialog kit's modal: the title "Sección n",
// the focused name field, and the buttons Cancelar, Borrar, "+ después" and the primary Guardar.
// A click on its backdrop only ends a text drag in the field; the form stays open.
MsgView section_form(const secedit::SectionEditForm& form, const vistral_theme::Theme& theme);

// The toasts whose expiry is later than `now` (their expiry message may still be on its way).
std::vector<toast::Toast> unexpired(const std::vector<toast::Toast>& toasts,
                                    plat::sys::MonotonicClock::time_point now);

// None without layers; a single layer as it is; several each in a holder over the whole window,
// in slot order, inside a window-sized container. Holders take no clicks.
std::optional<MsgView> assemble(Layers layers);

}  // namespace korin_app_vistral::overlay

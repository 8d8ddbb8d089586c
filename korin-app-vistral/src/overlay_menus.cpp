// Overlay slot 0: the selection's context menu, or else the menubar's open dropdown.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korin_app_vistral/menus.hpp"
#include "korin_app_vistral/overlay.hpp"

namespace korin_app_vistral::overlay {

namespace {

using msg::Msg;

// The tween's value now; its end value when it has no duration.
float dropdown_progress(const appmodel::Model& model) {
  const vistral_motion::Tween& tween = model.menu_tween;
  return tween.from + (tween.to - tween.from) * tween.progress(model.plataforma.clock);
}

}  // namespace

context_menu::ContextMenuSpec selection_menu_spec(const appmodel::Model& model,
                                                  std::pair<float, float> at) {
  menus::SelectionMenu menu = menus::selection_menu(model);
  const menus::WindowSize window = menus::estimated_window_size(model);
  auto ids = std::make_shared<const std::vector<std::string>>(std::move(menu.ids));
  // A row past the list picks the empty id, which closes the menus and runs nothing.
  auto pick = context_menu::callback<Msg, context_menu::PickFn>([ids](context_menu::RowIndex i) {
    const bool inside = i >= 0 && static_cast<std::size_t>(i) < ids->size();
    return Msg(Msg::MenuCommand{inside ? (*ids)[static_cast<std::size_t>(i)] : std::string()});
  });
  return {.items = std::move(menu.items),
          .header = std::move(menu.header),
          .on_dismiss = vistral_compositor::MsgBox::of(Msg(Msg::MenuClose{})),
          .on_pick = std::move(pick),
          .x = at.first,
          .y = at.second,
          .window_w = window.width,
          .window_h = window.height,
          .highlighted = context_menu::kNoRow,
          // The menubar's dropdown colours: the same theme fields in the same order.
          .palette = menubar::dropdown_palette(model.theme)};
}

std::optional<MsgView> menu_layer(const appmodel::Model& model) {
  if (model.context_menu)
    return context_menu::context_menu_view_ex<Msg>(selection_menu_spec(model, *model.context_menu),
                                                   {});
  const app_bus::menu::AppMenu menu = menus::app_menu();
  return menubar::menubar_overlay<Msg>(menus::menubar_spec(menu, model), model.menu_highlight,
                                       dropdown_progress(model));
}

}  // namespace korin_app_vistral::overlay

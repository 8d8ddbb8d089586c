// The menubar's dropdown and the selection's context menu in the update. A chosen command is
// posted through the handle, never run in place: it reaches a later update once the menus have
// closed.
#include "update_menus.hpp"

#include <chrono>
#include <utility>

#include "korin_app_vistral/menus.hpp"
#include "vistral_motion/animate.hpp"
#include "vistral_theme/curvas.hpp"

namespace korin_app_vistral::update {

namespace {

using namespace std::chrono_literals;
using msg::Msg;

constexpr auto kOpening = 80ms;

// Each opening starts its own frame thread; nothing stops an earlier one.
void menu_open(Model& model, const Msg::MenuOpen& m, const Cycle& cycle) {
  model.menu_open = m.index;
  model.menu_highlight = -1;
  model.context_menu.reset();
  if (!m.index) return;
  const plat::sys::MonotonicClock& clock = model.plataforma.clock;
  model.menu_tween = {.start = clock.now(),
                      .duration = kOpening,
                      .easing = vistral_theme::motion::ease_out_cubic,
                      .from = 0.f,
                      .to = 1.f};
  vistral_motion::animate(
      cycle.handle(), kOpening, [] { return Msg(Msg::MenuFrame{}); }, clock);
}

void menu_nav(Model& model, const Msg::MenuNav& m) {
  if (!model.menu_open) return;
  model.menu_highlight =
      menubar::menubar_nav(menus::app_menu(), *model.menu_open, model.menu_highlight, m.delta);
}

// The highlight stays as it was: the next opening resets it.
void menu_activate(Model& model, const Cycle& cycle) {
  if (!model.menu_open) return;
  const std::optional<std::string> id =
      menubar::menubar_command_at(menus::app_menu(), *model.menu_open, model.menu_highlight);
  if (!id) return;
  model.menu_open.reset();
  model.context_menu.reset();
  menus::handle_menu_command(*id, cycle.handle());
}

void menu_command(Model& model, const Msg::MenuCommand& m, const Cycle& cycle) {
  model.menu_open.reset();
  model.context_menu.reset();
  menus::handle_menu_command(m.id, cycle.handle());
}

void menu_close(Model& model) {
  model.menu_open.reset();
  model.menu_highlight = -1;
  model.context_menu.reset();
}

}  // namespace

void menu_message(Model& model, Msg message, const Cycle& cycle) {
  if (const auto* m = message.get_if<Msg::MenuOpen>()) {
    menu_open(model, *m, cycle);
  } else if (const auto* m = message.get_if<Msg::MenuNav>()) {
    menu_nav(model, *m);
  } else if (message.get_if<Msg::MenuActivate>()) {
    menu_activate(model, cycle);
  } else if (const auto* m = message.get_if<Msg::MenuCommand>()) {
    menu_command(model, *m, cycle);
  } else if (message.get_if<Msg::MenuClose>()) {
    menu_close(model);
  }
}

}  // namespace korin_app_vistral::update

/*
 * Connects the application's entry points to the code that does the work: starting and updating
 * are forwarded, while a dropped file, the wheel and a close request are turned into messages or
 * ignored.
 */
#include "korin_app_vistral/korin.hpp"

#include <string>

#include "korin_app_vistral/update.hpp"
#include "plat/num.hpp"

namespace korin_app_vistral {

namespace lay = plat::layout;
using msg::Msg;

Korin::State Korin::init(appmodel::Handle& handle) {
  return appmodel::iniciar(handle, appmodel::Plataforma::sistema());
}

Korin::State Korin::update(State state, Msg message, appmodel::Handle& handle) {
  return update::actualizar(std::move(state), std::move(message), handle);
}

std::optional<Msg> Korin::on_file_drop(const State&, std::filesystem::path path) {
  return drop_message(std::move(path));
}

std::optional<Msg> Korin::on_wheel(const State&, float, float dy, vistral_ui::Modifiers mods) {
  return wheel_message(dy, mods);
}

std::optional<Msg> Korin::on_close_requested(const State&) {
  return Msg(Msg::Quit{});
}

// Accepts only names ending in .wav, in either case; the contents are not looked at.
std::optional<Msg> drop_message(std::filesystem::path path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // The last dot must leave exactly four characters: "a.wav" gives 5 - 1 = 4. This also keeps the
  // three reads below within the name.
  if (dot == std::string::npos || name.size() - dot != 4) return std::nullopt;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (lower(name[dot + 1]) != 'w' || lower(name[dot + 2]) != 'a' || lower(name[dot + 3]) != 'v')
    return std::nullopt;
  return Msg(Msg::ImportWav{.path = std::move(path)});
}

std::optional<Msg> wheel_message(float dy, vistral_ui::Modifiers mods) {
  if (mods.shift || mods.ctrl || mods.alt) return std::nullopt;
  // A movement that rounds to 0, such as 0.3, is dropped and not carried over to the next event.
  const std::int32_t lines = plat::num::saturating_round<std::int32_t>(dy);
  if (lines == 0) return std::nullopt;
  return Msg(Msg::PitchScroll{.lines = lines});
}

}  // namespace korin_app_vistral

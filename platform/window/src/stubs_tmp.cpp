/*
 * Gives the cursor and event loop entry points fixed answers: a default theme, no image, an error
 * for the SDL loop and null for the scripted one.
 */
#include "plat/window/cursor.hpp"
#include "plat/window/scripted_loop.hpp"

namespace plat::window {

CursorTheme cursor_theme(const plat::sys::Env&) {
  return {};
}

std::optional<CursorImage> load_cursor_image(CursorIcon, const CursorTheme&) {
  return std::nullopt;
}

std::expected<std::unique_ptr<EventLoop>, std::string> EventLoop::sdl(SdlLoopOptions) {
  return std::unexpected("not yet");
}

std::unique_ptr<ScriptedLoop> EventLoop::scripted(Script, ScriptedLoopOptions) {
  return nullptr;
}

}  // namespace plat::window

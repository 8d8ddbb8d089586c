/*
 * Gives each scripted window a process-wide id, counted up atomically from 1.
 */
#include "plat/window/scripted.hpp"

namespace plat::window {

namespace {
std::atomic<std::uint64_t> next_scripted_id{1};
}  // namespace

ScriptedWindow::ScriptedWindow(Size pixel_size)
    : id_(next_scripted_id.fetch_add(1, std::memory_order_relaxed)), size_(pixel_size) {}

}  // namespace plat::window

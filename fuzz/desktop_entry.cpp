// parse_desktop_entry on any text: an entry that comes out has a label and a program, and its
// group is always one of the names the table gives.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app_bus/desktop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entry = app_bus::desktop::parse_desktop_entry("fuzz.desktop", text);
  if (!entry) return 0;
  const auto* exec = std::get_if<app_bus::entry::Exec>(&entry->launch);
  if (entry->label.empty() || !exec || exec->program.empty() || !entry->category) std::abort();
  for (const auto& arg : exec->args)
    if (arg.empty()) std::abort();
  return 0;
}

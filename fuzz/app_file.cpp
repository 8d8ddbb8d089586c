// parse_entry on any text: whatever entry it yields, entry_to_toml writes a text that reads back
// as the same entry.
#include "app_bus/app_file.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entry = app_bus::app_file::parse_entry(text);
  if (!entry) return 0;
  const auto written = app_bus::app_file::entry_to_toml(*entry);
  if (!written) std::abort();
  const auto again = app_bus::app_file::parse_entry(*written);
  if (!again || *again != *entry) std::abort();
  if (const auto seed = app_bus::app_file::seed_toml(*entry)) {
    const auto seeded = app_bus::app_file::parse_entry(*seed);
    if (!seeded || seeded->id != entry->id || seeded->label != entry->label) std::abort();
  }
  return 0;
}

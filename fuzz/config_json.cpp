// The configuration reader on arbitrary bytes, read as one layer file is. What the text reading
// accepts must read the same from its parsed value, and read back equal from what it writes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plat/json.hpp"
#include "vesk_config/config.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vesk_config::VeskConfig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto config = vesk_config::from_text<VeskConfig>(text);
  if (!config) {
    check(!to_string(config.error()).empty());
    return 0;
  }
  // Text that reads has no repeated key, so its value reads alike.
  const auto parsed = plat::json::parse(text);
  check(parsed.has_value());
  const auto from_parsed = vesk_config::from_value<VeskConfig>(*parsed);
  check(from_parsed && *from_parsed == *config);

  const plat::json::Value written = vesk_config::to_value(*config);
  const auto back = vesk_config::from_value<VeskConfig>(written);
  check(back && *back == *config);
  const std::string pretty = plat::json::to_text(written);
  const auto reread = vesk_config::from_text<VeskConfig>(pretty);
  check(reread && *reread == *config);
  check(plat::json::to_text(vesk_config::to_value(*reread)) == pretty);
  return 0;
}

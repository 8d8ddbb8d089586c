// The score reader on arbitrary bytes. Whatever it accepts must survive the round trip: written,
// read back equal, and written again to the same bytes.
#include "korin_core/score_json.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto score = korin_core::read_score_json(text);
  if (!score) {
    if (to_string(score.error()).empty()) std::abort();
    return 0;
  }
  const std::string written = korin_core::write_score_json(*score);
  const auto back = korin_core::read_score_json(written);
  if (!back || !(*back == *score)) std::abort();
  if (korin_core::write_score_json(*back) != written) std::abort();
  return 0;
}

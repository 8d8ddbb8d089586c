// The score decoder on any bytes: it fails cleanly or gives a score whose encoding is stable.
#include <cstdint>
#include <cstdlib>

#include "korin_proyecto/binario.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto score = korin_proyecto::decode_score({data, size});
  if (!score) return 0;
  // Decoded texts are UTF-8, so encoding cannot fail; decoding that encoding gives it back.
  const auto bytes = korin_proyecto::encode(*score);
  if (!bytes) std::abort();
  const auto again = korin_proyecto::decode_score(*bytes);
  if (!again) std::abort();
  if (korin_proyecto::encode(*again) != bytes) std::abort();
  return 0;
}

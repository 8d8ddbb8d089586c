// The WAV reader on any bytes: it never crashes, and what it accepts has a rate in the accepted
// range, no more samples than the bytes can hold (two bytes per sample at least) and only finite
// samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korin_app/clipstore.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace clipstore = korin_app::clipstore;
  const auto wav =
      clipstore::parse_f32_wav(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!wav) return 0;
  check(wav->sample_rate >= clipstore::kMinRate && wav->sample_rate <= clipstore::kMaxRate);
  check(wav->samples.size() <= size / 2);
  for (float s : wav->samples) check(std::isfinite(s));
  return 0;
}

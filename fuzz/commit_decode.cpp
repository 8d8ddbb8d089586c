// The commit decoder on any bytes: it fails cleanly or gives a commit whose encoding is stable.
#include <cstdint>
#include <cstdlib>

#include "korin_proyecto/binario.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto commit = korin_proyecto::decode_commit({data, size});
  if (!commit) return 0;
  const auto bytes = korin_proyecto::encode(*commit);
  if (!bytes) std::abort();
  const auto again = korin_proyecto::decode_commit(*bytes);
  if (!again || *again != *commit) std::abort();
  return 0;
}

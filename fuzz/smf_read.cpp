// The MIDI reader and the score import on any bytes. What the reader accepts, the writer writes
// in a form the reader reads back the same; an imported score exports to a file that imports.
#include <cstdint>
#include <cstdlib>

#include "korin_midi/smf.hpp"
#include "plat/smf.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = plat::smf::read({data, size});
  const auto score = korin_midi::from_smf({data, size});
  check(file.has_value() == score.has_value());
  if (!file) return 0;

  // Writing drops skipped events (their time moves to the next one), so compare from there on.
  const auto written = plat::smf::write(*file);
  const auto reread = plat::smf::read(written);
  check(reread.has_value());
  check(plat::smf::write(*reread) == written);

  check(korin_midi::from_smf(korin_midi::to_smf(*score)).has_value());
  return 0;
}

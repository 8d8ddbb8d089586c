// The chord-sheet song reader on arbitrary bytes. A song it accepts must survive the round trip
// (written, read back equal, written again to the same bytes) and render within its bound.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korin_acordes/cancion.hpp"
#include "korin_acordes/render.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korin_acordes;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto song = leer_cancion(text);
  if (!song) {
    check(!to_string(song.error()).empty());
    return 0;
  }
  const std::string written = escribir_cancion(*song);
  const auto back = leer_cancion(written);
  check(back && *back == *song);
  check(escribir_cancion(*back) == written);

  // The bound allows two hours at up to 1000 BPM; a slow tempo keeps each run to a few hundred
  // beats, which walks the same paths within the fuzzer's time and memory.
  Cancion c = *song;
  c.ajustes.bpm = std::fmin(c.ajustes.bpm, 4.f);
  const korin_core::Score score = c.score();
  check(!score.tracks.empty() && score.tracks[0].name == "Acordes");
  const float limite = render::beats_max(c.ajustes.bpm);
  for (const korin_core::Track& t : score.tracks) {
    check(!t.notes.empty() || t.name == "Acordes");
    check(t.notes.size() <= render::kPosicionesPorBeat * 5 * static_cast<std::size_t>(limite) +
                                2 * c.progresion.ranuras.size() +
                                64 * static_cast<std::size_t>(limite));
    for (const korin_core::ScoreNote& n : t.notes) {
      check(!std::isnan(n.start) && n.duration >= 0.05f && n.velocity <= 127);
    }
  }
  return 0;
}

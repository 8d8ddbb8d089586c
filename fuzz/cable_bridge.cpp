// The bridge on any bytes: chunks cut from the input go through one reassembler with a fixed
// buffer, and request and response bodies that read must write back to the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "format/cable.hpp"

namespace {

using namespace format::cable;

void absorb_all(std::span<const std::uint8_t> in) {
  // Each chunk is preceded by its length, one byte.
  std::array<std::uint8_t, 4096> buffer{};
  ArmadorPuente armador;
  while (!in.empty()) {
    const std::size_t n = std::min<std::size_t>(in[0], in.size() - 1);
    const auto result = armador.absorber(in.subspan(1, n), buffer);
    if (const auto* done = std::get_if<Completo>(&result)) {
      if (done->total > buffer.size() || armador.activo) std::abort();
    }
    if (armador.armado > buffer.size()) std::abort();
    in = in.subspan(1 + n);
  }
}

void bodies(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out(in.size());
  if (const auto request = leer_solicitud_puente(in)) {
    const auto n = escribir_solicitud_puente(out, *request);
    if (!n || *n != in.size() || !std::equal(out.begin(), out.end(), in.begin())) std::abort();
  }
  if (const auto response = leer_respuesta_puente(in)) {
    const auto n = escribir_respuesta_puente(out, *response);
    if (!n || *n != in.size() || !std::equal(out.begin(), out.end(), in.begin())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  absorb_all(in);
  bodies(in);
  // Whatever is cut must come back whole.
  if (const auto chunks = trocear_puente(1, 7, in)) {
    std::vector<std::uint8_t> whole(in.size());
    ArmadorPuente armador;
    ResultadoAbsorcion last;
    for (const auto& c : *chunks)
      last = armador.absorber(c, whole);
    const auto* done = std::get_if<Completo>(&last);
    if (!done || done->total != in.size() || !std::equal(whole.begin(), whole.end(), in.begin()))
      std::abort();
  }
  return 0;
}

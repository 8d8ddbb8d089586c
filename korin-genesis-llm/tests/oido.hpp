// What a bridge call heard and wrote besides its result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/sys/diag.hpp"
#include "scriv_llm_core/client.hpp"

namespace genesis_llm_test {

struct Oido {
  std::vector<std::string> piezas;  // what reached on_delta, in order
  std::vector<std::string> avisos;  // the diagnostic lines
};

// Runs call(on_delta) with the diagnostic lines captured.
template <class Call>
auto escuchar(Oido& oido, Call&& call) {
  plat::sys::CapturedLines captured;
  auto result = call(
      scriv_llm_core::OnDelta([&](std::string_view piece) { oido.piezas.emplace_back(piece); }));
  oido.avisos = captured.texts();
  return result;
}

}  // namespace genesis_llm_test

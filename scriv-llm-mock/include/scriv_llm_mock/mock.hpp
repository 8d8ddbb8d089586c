// A client that answers without any service: from an ordered list of rules, else by echoing the
// last user turn behind a prefix. It lets the whole request path run without a network or a key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scriv_llm_core/client.hpp"

namespace scriv_llm_mock {

// Where a rule's pattern is looked for.
enum class Donde : std::uint8_t {
  Usuario,  // the text of the request's last user turn
  Sistema,  // the request's system text (empty when it has none)
};

struct Regla {
  Donde donde = Donde::Usuario;
  std::string patron;     // matched byte for byte, case-sensitive; empty matches every request
  std::string respuesta;  // the whole reply when the rule wins

  bool operator==(const Regla&) const = default;
};

class MockChatClient final : public scriv_llm_core::ChatClient {
 public:
  std::vector<Regla> reglas;              // tried in order; the first that matches wins
  std::string prefijo = "mock:: ";        // put in front of the echoed user text
  std::string modelo = "scriv-llm-mock";  // what model_id answers

  // The same mock with one more rule, tried after the ones it has.
  MockChatClient con_regla(Donde donde, std::string patron, std::string respuesta) &&;
  MockChatClient con_regla(Donde donde, std::string patron, std::string respuesta) const& {
    return MockChatClient(*this).con_regla(donde, std::move(patron), std::move(respuesta));
  }

  std::string_view model_id() const override { return modelo; }
  bool ve_imagenes() const override { return false; }

 protected:
  // Never fails: the winning rule's reply, else prefijo + the last user text; stop reason
  // "mock_end" and four zero counters. Images, limits, temperature and time limit are ignored.
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;
};

}  // namespace scriv_llm_mock

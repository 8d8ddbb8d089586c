// The language-model choice and the text a running request streams.
#include "update_llm.hpp"

#include <fmt/format.h>

#include "korin_app_vistral/llmcfg.hpp"

namespace korin_app_vistral::update {

void llm_message(Model& model, const msg::Msg& message) {
  using msg::Msg;
  if (message.get_if<Msg::LlmNextBackend>()) {
    model.llm_backend = llmcfg::siguiente(model.llm_backend);
    model.llm_model = llmcfg::model_inicial(model.llm_backend);
    model.status = fmt::format("backend IA: {}", llmcfg::nombre(model.llm_backend));
  } else if (message.get_if<Msg::LlmNextModel>()) {
    model.llm_model = llmcfg::siguiente_modelo(model.llm_backend, model.llm_model);
    model.status = fmt::format("modelo IA: {}", model.llm_model.value_or("default"));
  } else if (const auto* m = message.get_if<Msg::LlmChunk>()) {
    // Chunks after a result hid the display are dropped.
    if (model.llm_hud) model.llm_hud->append(m->text);
  }
}

}  // namespace korin_app_vistral::update

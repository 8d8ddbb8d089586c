// A client that reports each of its calls to the AI-activity heartbeat: a running-request file
// while the call runs, then the last result of its application.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_core {

class Observado final : public ChatClient {
 public:
  // `inner` is never null. The heartbeat's root, clock and environment come from `plataforma`,
  // as they do for ia_latido::anunciar.
  Observado(std::string app, std::string backend, std::shared_ptr<const ChatClient> inner,
            ia_latido::Plataforma plataforma = ia_latido::Plataforma::sistema());

  const std::string app;      // the application the heartbeat names
  const std::string backend;  // a fixed back-end name, "deepseek"
  const std::shared_ptr<const ChatClient> inner;
  const ia_latido::Plataforma plataforma;

  // Both are the inner client's answers.
  std::string_view model_id() const override { return inner->model_id(); }
  bool ve_imagenes() const override { return inner->ve_imagenes(); }

 protected:
  // Each call announces itself with the inner client's model, runs the inner call with the same
  // arguments (pieces reach the caller's on_delta directly) and returns its result unchanged,
  // recording "ok" or the failure's display text. A cancelled call records nothing: its
  // running-request file is withdrawn and the last result stays as it was.
  ChatResult do_complete(const ChatRequest& request, std::stop_token stop) const override;
  ChatResult do_stream(const ChatRequest& request, const OnDelta& on_delta,
                       std::stop_token stop) const override;
};

}  // namespace scriv_llm_core

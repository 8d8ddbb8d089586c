// A chat client that follows a script: it streams the given pieces, then gives the given outcome,
// and keeps every request it was sent. For tests of code that asks a model something.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "scriv_llm_core/client.hpp"
#include "support/chat_print.hpp"

namespace korin_test {

class ChatGuion final : public scriv_llm_core::ChatClient {
 public:
  // Streams `piezas` one by one, then returns `final`, whatever was streamed.
  ChatGuion(std::vector<std::string> piezas, scriv_llm_core::ChatResult final)
      : piezas_(std::move(piezas)), final_(std::move(final)) {}

  // A reply streamed whole, once, as the HTTP back ends do (nothing for an empty text).
  static ChatGuion responde(std::string text) {
    std::vector<std::string> piezas;
    if (!text.empty()) piezas.push_back(text);
    return ChatGuion(std::move(piezas), scriv_llm_core::ChatResponse{.text = std::move(text)});
  }

  // The requests received so far, in order.
  std::vector<scriv_llm_core::ChatRequest> pedidos() const {
    std::lock_guard lock(mutex_);
    return pedidos_;
  }

  std::string_view model_id() const override { return "guion-1"; }
  bool ve_imagenes() const override { return false; }

 protected:
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token) const override {
    anotar(request);
    return final_;
  }
  scriv_llm_core::ChatResult do_stream(const scriv_llm_core::ChatRequest& request,
                                       const scriv_llm_core::OnDelta& on_delta,
                                       std::stop_token) const override {
    anotar(request);
    for (const std::string& p : piezas_)
      on_delta(p);
    return final_;
  }

 private:
  void anotar(const scriv_llm_core::ChatRequest& request) const {
    std::lock_guard lock(mutex_);
    pedidos_.push_back(request);
  }

  std::vector<std::string> piezas_;
  scriv_llm_core::ChatResult final_;
  mutable std::mutex mutex_;
  mutable std::vector<scriv_llm_core::ChatRequest> pedidos_;
};

}  // namespace korin_test

// Stand-in clients for the tests: one that answers a fixed result, one that blocks until stopped.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "scriv_llm_core/client.hpp"
#include "support/chat_print.hpp"

namespace scriv_llm_falsos {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::OnDelta;

// Answers every request with the same result through the provided streaming, or, given pieces,
// streams them itself before answering.
class Fijo final : public scriv_llm_core::ChatClient {
 public:
  explicit Fijo(ChatResult result, std::vector<std::string> piezas = {})
      : result_(std::move(result)), piezas_(std::move(piezas)) {}

  std::string_view model_id() const override { return "fijo-1"; }
  bool ve_imagenes() const override { return true; }
  // Runs after each piece it streams itself; a test stops the call from here.
  std::function<void()> tras_pieza;

 protected:
  ChatResult do_complete(const ChatRequest&, std::stop_token) const override { return result_; }
  ChatResult do_stream(const ChatRequest& request, const OnDelta& on_delta,
                       std::stop_token stop) const override {
    if (piezas_.empty()) return ChatClient::do_stream(request, on_delta, stop);
    for (const std::string& p : piezas_) {
      on_delta(p);
      if (tras_pieza) tras_pieza();
    }
    return result_;
  }

 private:
  ChatResult result_;
  std::vector<std::string> piezas_;
};

// Blocks in every call until its stop is requested, then reports the cancellation. `entrado`
// runs once the call is inside.
class Bloqueado final : public scriv_llm_core::ChatClient {
 public:
  std::function<void()> entrado;

  std::string_view model_id() const override { return "lento-1"; }
  bool ve_imagenes() const override { return false; }

 protected:
  ChatResult do_complete(const ChatRequest&, std::stop_token stop) const override {
    if (entrado) entrado();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
    return std::unexpected(ChatError::cancelled());
  }
};

}  // namespace scriv_llm_falsos

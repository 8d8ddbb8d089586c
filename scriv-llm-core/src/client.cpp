/*
 * Puts one cancellation rule around what the back ends implement: a stop is checked before the
 * call, so nothing is sent, and again after it, so a result that arrives together with a stop is
 * dropped and reported as cancelled.
 */
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_core {

ChatResult ChatClient::complete(const ChatRequest& request, std::stop_token stop) const {
  if (stop.stop_requested()) return std::unexpected(ChatError::cancelled());
  ChatResult result = do_complete(request, stop);
  if (stop.stop_requested()) return std::unexpected(ChatError::cancelled());
  return result;
}

ChatResult ChatClient::stream(const ChatRequest& request, const OnDelta& on_delta,
                              std::stop_token stop) const {
  if (stop.stop_requested()) return std::unexpected(ChatError::cancelled());
  // Once the caller has asked to stop it hears nothing more, whatever the back end does.
  const OnDelta hasta_parar = [&](std::string_view piece) {
    if (on_delta && !stop.stop_requested()) on_delta(piece);
  };
  ChatResult result = do_stream(request, hasta_parar, stop);
  if (stop.stop_requested()) return std::unexpected(ChatError::cancelled());
  return result;
}

// The default for a back end that does not stream: the whole text goes out as one piece, and an
// empty or failed reply calls nothing.
ChatResult ChatClient::do_stream(const ChatRequest& request, const OnDelta& on_delta,
                                 std::stop_token stop) const {
  ChatResult result = do_complete(request, stop);
  if (result && !result->text.empty()) on_delta(result->text);
  return result;
}

}  // namespace scriv_llm_core

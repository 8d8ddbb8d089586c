// The interface every language-model back end implements.
#pragma once

#include <expected>
#include <functional>
#include <stop_token>
#include <string_view>

#include "scriv_llm_core/chat.hpp"

namespace scriv_llm_core {

using ChatResult = std::expected<ChatResponse, ChatError>;

// Receives one piece of the reply text; the view is valid only during the call.
using OnDelta = std::function<void(std::string_view piece)>;

// A client holds configuration only and never changes after it is built, so one client may
// serve several threads at once. It is shared as std::shared_ptr<const ChatClient>.
class ChatClient {
 public:
  virtual ~ChatClient() = default;

  // The model the client asks for (the command-line agent answers a label); lives as long as
  // the client.
  virtual std::string_view model_id() const = 0;
  // Whether the back end takes the images of ChatMessage::images.
  virtual bool ve_imagenes() const = 0;

  // Sends the request and waits for the whole reply, on the calling thread.
  ChatResult complete(const ChatRequest& request, std::stop_token stop = {}) const;

  // The same, handing the reply text to `on_delta` as it arrives: each piece once, in order, on
  // the calling thread, never after the call returns. A failed call may have delivered pieces
  // before it failed.
  ChatResult stream(const ChatRequest& request, const OnDelta& on_delta,
                    std::stop_token stop = {}) const;

  // For both: once `stop` is requested no piece is delivered any more and the call returns
  // ChatError::Cancelled, whatever the back end produced; requested before the call, nothing is
  // sent at all. How promptly a running call notices is up to the back end.

 protected:
  ChatClient() = default;
  ChatClient(const ChatClient&) = default;
  ChatClient& operator=(const ChatClient&) = default;

  // What a back end implements. `stop` is not yet requested on entry.
  virtual ChatResult do_complete(const ChatRequest& request, std::stop_token stop) const = 0;

  // Streaming for back ends without their own: do_complete, then the whole text to `on_delta`
  // once, unless the call failed or the text is empty.
  virtual ChatResult do_stream(const ChatRequest& request, const OnDelta& on_delta,
                               std::stop_token stop) const;
};

}  // namespace scriv_llm_core

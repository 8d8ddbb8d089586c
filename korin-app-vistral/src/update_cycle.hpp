// What every handling is given besides the model: the handle, and the one way to run a derived
// message in the same update.
#pragma once

#include "korin_app_vistral/update.hpp"

namespace korin_app_vistral::update {

class Cycle {
 public:
  Cycle(const Handle& handle, bool derived) : handle_(handle), derived_(derived) {}

  const Handle& handle() const { return handle_; }

  // Handles `derived` in full on the same model, as if it had come from outside; a derived
  // message that tries to derive again is ignored, so re-entry never nests.
  void derive(Model& model, msg::Msg derived) const;

 private:
  const Handle& handle_;
  bool derived_;
};

// One message's handling.
void dispatch(Model& model, msg::Msg message, const Cycle& cycle);

// The update's own messages (toasts, quit, and those that only make a redraw).
void toast_expire(Model& model, const msg::Msg::ToastExpire& m);
void quit(const Cycle& cycle);

}  // namespace korin_app_vistral::update

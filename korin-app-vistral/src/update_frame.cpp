// Toasts.
#include <algorithm>

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

void push_toast(Model& model, const Handle& handle, std::string text, toast::ToastKind kind) {
  // The id ties the toast to its timer; indexes would shift as other toasts go.
  const std::uint64_t id = model.next_toast_id++;
  const plat::sys::MonotonicClock& clock = model.plataforma.clock;
  model.toasts.push_back(toast::Toast{.message = std::move(text),
                                      .expires = clock.now() + kToastLife,
                                      .id = id,
                                      .kind = kind});
  // The clock is captured by copy, so the sleeping job holds no reference into the model.
  handle.spawn([clock, id] {
    clock.sleep_for(kToastLife);
    return msg::Msg(msg::Msg::ToastExpire{.id = id});
  });
}

// An id already gone matches nothing and is harmless.
void toast_expire(Model& model, const msg::Msg::ToastExpire& m) {
  std::erase_if(model.toasts, [&](const toast::Toast& t) { return t.id == m.id; });
}

}  // namespace korin_app_vistral::update

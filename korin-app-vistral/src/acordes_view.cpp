#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::acordes {

MsgView body(const Estado&, const vistral_theme::Theme& theme, bool) {
  return screens::stub_body(theme);
}

}  // namespace korin_app_vistral::acordes

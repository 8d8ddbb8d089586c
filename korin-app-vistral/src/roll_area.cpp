#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::roll {

MsgView area(const appmodel::Model&, const vistral_theme::Theme& theme) {
  return screens::stub_body(theme);
}

}  // namespace korin_app_vistral::roll

#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::record {

MsgView body(const appmodel::Model&, const vistral_theme::Theme& theme) {
  return screens::stub_body(theme);
}

}  // namespace korin_app_vistral::record

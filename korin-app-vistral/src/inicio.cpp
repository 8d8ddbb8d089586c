#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::inicio {

MsgView view(const appmodel::InicioState&, const vistral_theme::Theme& theme, Voice,
             const Recent&) {
  return screens::stub_body(theme);
}

}  // namespace korin_app_vistral::inicio

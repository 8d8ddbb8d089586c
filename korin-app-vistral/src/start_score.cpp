// Start-up step 1: the score korin starts with.
#include "korin_app/demo.hpp"
#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::appmodel {

StartScore start_score(const Plataforma& plataforma) {
  return korin_app::demo::load_score_or_demo(plataforma.env);
}

}  // namespace korin_app_vistral::appmodel

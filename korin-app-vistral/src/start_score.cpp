// Start-up step 1: the score korin starts with.
#include "korin_app/demo.hpp"
#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::appmodel {

StartScore start_score(const Plataforma&) {
  return StartScore{.score = korin_app::demo::demo_score(), .source = "demo built-in"};
}

}  // namespace korin_app_vistral::appmodel

// korin: the runtime with the application, nothing else.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "korin_app_vistral/korin.hpp"
#include "vistral_ui/run.hpp"

int main() {
  vistral_ui::run<korin_app_vistral::Korin>();
  // Toast, menu-animation and language-model threads may still run; static destructors under
  // them could crash the exit, so the process ends here without running them.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

#include "vistral_ui/fatal.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <typeinfo>

#include "plat/sys/diag.hpp"

namespace vistral_ui {

namespace {

std::atomic<bool> reportando{false};

// Only the first fatal error reports: a second thread failing at the same moment waits to be
// ended by the first instead of printing a second report.
[[noreturn]] void reportar_y_salir(const std::string& linea) {
  if (!reportando.exchange(true)) {
    plat::sys::write_line(plat::sys::Stream::Err, linea);
    std::_Exit(kSalidaFatal);
  }
  while (true)
    std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void al_terminar() {
  std::string que = "terminate sin excepción";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      que = fmt::format("excepción sin atrapar ({}): {}", typeid(ex).name(), ex.what());
    } catch (...) {
      que = "excepción sin atrapar de tipo desconocido";
    }
  }
  reportar_y_salir(fmt::format("vistral-ui · error fatal: {}", que));
}

}  // namespace

void fatal(std::string_view texto, std::source_location donde) {
  reportar_y_salir(
      fmt::format("vistral-ui · error fatal en {}:{}: {}", donde.file_name(), donde.line(), texto));
}

void instalar_manejador_fatal() {
  std::set_terminate(al_terminar);
}

}  // namespace vistral_ui

/*
 * Keeps one optional text for the whole process behind a mutex, so threads can publish and read
 * it. Readers get a copy; texto_seleccionado reports an empty text as no selection, while
 * contenido_de_ranura returns it as stored.
 */
#include "vistral_ui/ranura_seleccion.hpp"

#include <mutex>
#include <utility>

namespace vistral_ui {

namespace {

struct Ranura {
  std::mutex m;
  std::optional<std::string> texto;
};

Ranura& ranura() {
  static Ranura r;
  return r;
}

}  // namespace

void publicar_seleccion(std::optional<std::string> texto) {
  Ranura& r = ranura();
  std::lock_guard lock(r.m);
  r.texto = std::move(texto);
}

std::optional<std::string> texto_seleccionado() {
  Ranura& r = ranura();
  std::lock_guard lock(r.m);
  if (!r.texto || r.texto->empty()) return std::nullopt;
  return r.texto;
}

std::optional<std::string> contenido_de_ranura() {
  Ranura& r = ranura();
  std::lock_guard lock(r.m);
  return r.texto;
}

}  // namespace vistral_ui

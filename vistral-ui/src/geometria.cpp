#include "vistral_ui/geometria.hpp"

#include <mutex>
#include <utility>

namespace vistral_ui::geometria {

namespace {

// Never destroyed: threads may read the snapshot while the process ends.
struct Publicada {
  std::atomic<std::uint64_t> cuadro{0};
  std::mutex mutex;
  std::shared_ptr<const Geometria> actual;
};

Publicada& publicada() {
  static auto* p = new Publicada;
  return *p;
}

}  // namespace

std::optional<Rect> Geometria::rect(std::uint64_t key) const {
  for (const Medido& m : medidos)
    if (m.key == key) return Rect{m.x, m.y, m.w, m.h};
  return std::nullopt;
}

std::uint64_t cuadro_actual() {
  return publicada().cuadro.load();
}

void publicar_geometria(Geometria g) {
  Publicada& p = publicada();
  g.cuadro = p.cuadro.fetch_add(1) + 1;
  auto nueva = std::make_shared<const Geometria>(std::move(g));
  std::shared_ptr<const Geometria> vieja;
  {
    std::lock_guard lock(p.mutex);
    vieja = std::exchange(p.actual, std::move(nueva));
  }
  // The old snapshot is released outside the lock.
}

std::shared_ptr<const Geometria> geometria() {
  Publicada& p = publicada();
  std::lock_guard lock(p.mutex);
  return p.actual;
}

}  // namespace vistral_ui::geometria

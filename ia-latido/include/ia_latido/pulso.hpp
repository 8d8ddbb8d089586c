// The reading side: what runs now and how the last requests ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ia_latido/lineas.hpp"
#include "ia_latido/raiz.hpp"

namespace ia_latido {

struct Pulso {
  std::vector<Uso> usos;        // newest start first; equal starts in folder order
  std::vector<Ultimo> ultimos;  // newest end first; equal ends in folder order

  // The applications with a running request, in byte order, each once.
  std::vector<std::string> apps_activas() const;
  // The newest failure that ended less than 5 minutes before `ahora_us` (an end after it counts
  // as just now), or none.
  std::optional<Ultimo> fallo_fresco(std::uint64_t ahora_us) const;
};

// Reads both folders, deleting on the way the running-request files that are malformed, started
// more than 10 minutes ago, or belong to a process missing from <proc> (checked only when <proc>
// exists and the name yields a pid). Last results are never deleted. Unreadable files are left
// out and left in place.
Pulso leer_en(const std::filesystem::path& raiz,
              const Plataforma& plataforma = Plataforma::sistema());

// leer_en under raiz(plataforma).
Pulso leer(const Plataforma& plataforma = Plataforma::sistema());

}  // namespace ia_latido

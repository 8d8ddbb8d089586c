// What the heartbeat tests share: a clock set by hand, a machine of their own, and looks at files.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ia_latido/lineas.hpp"
#include "ia_latido/raiz.hpp"
#include "support/temp_dir.hpp"

namespace ia_latido {

inline void PrintTo(const Uso& u, std::ostream* os) {
  *os << "{" << u.app << " | " << u.backend << " | " << u.model << " | " << u.inicio_us << "}";
}
inline void PrintTo(const Ultimo& u, std::ostream* os) {
  *os << "{" << u.app << " | " << (u.ok ? "ok" : "err") << " | " << u.fin_us << " | " << u.backend
      << " | " << u.model << " | " << u.dur_ms << " | " << u.error << "}";
}

}  // namespace ia_latido

namespace ia_latido_prueba {

namespace fs = std::filesystem;

inline constexpr std::int64_t kAhora_us = 1'700'000'000'000'000;  // November 2023

// A wall clock that reads what the test last set, in microseconds since the epoch.
class RelojManual {
 public:
  explicit RelojManual(std::int64_t us = kAhora_us)
      : us_(std::make_shared<std::atomic<std::int64_t>>(us)) {}
  void poner(std::int64_t us) const { us_->store(us); }
  plat::sys::WallClock reloj() const {
    return [us = us_] {
      return std::chrono::system_clock::time_point(std::chrono::microseconds(us->load()));
    };
  }

 private:
  std::shared_ptr<std::atomic<std::int64_t>> us_;
};

// A machine with only the given variables, the test's clock and a process table of its own.
inline ia_latido::Plataforma maquina(std::map<std::string, std::string, std::less<>> env,
                                     const RelojManual& reloj, fs::path proc) {
  return {plat::sys::Env::of(std::move(env)), reloj.reloj(), std::move(proc)};
}

inline std::string contenido(const fs::path& archivo) {
  std::ifstream in(archivo, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A folder as the heartbeat makes its own: 0700 whatever the umask.
inline void carpeta(const fs::path& dir) {
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);
}

inline void escribir(const fs::path& archivo, std::string_view texto) {
  carpeta(archivo.parent_path());
  std::ofstream(archivo, std::ios::binary) << texto;
}

// The names in a folder, sorted; none when it is missing.
inline std::vector<std::string> nombres(const fs::path& carpeta) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline unsigned permisos(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace ia_latido_prueba

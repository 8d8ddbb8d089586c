#include "interno.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <system_error>

namespace ia_latido::interno {

bool carpeta_propia(const std::filesystem::path& carpeta, bool crear) {
  if (crear) {
    std::error_code ignored;
    std::filesystem::create_directories(carpeta.parent_path(), ignored);
    ::mkdir(carpeta.c_str(), 0700);  // EEXIST is settled by the checks below
  }
  struct stat st {};
  if (::lstat(carpeta.c_str(), &st) != 0) return false;
  // In a shared /tmp another user could have made the folder first, or planted a link to one of
  // ours: writing there would hand them the files, or write where the link points.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool escribir_entero(const std::filesystem::path& raiz, const std::filesystem::path& destino,
                     std::string_view contenido) {
  std::string temporal = (raiz / ".latido-XXXXXX").string();
  // mkostemp creates the name exclusively, 0600, and never through a link.
  const int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool escrito = true;
  while (escrito && !contenido.empty()) {
    const ssize_t n = ::write(fd, contenido.data(), contenido.size());
    if (n < 0) {
      escrito = errno == EINTR;
    } else {
      contenido.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // No fsync: these files describe running processes, and after a crash they are stale anyway.
  // The rename is what matters, so that a reader never sees a half-written line.
  escrito = ::close(fd) == 0 && escrito;
  if (escrito && ::rename(temporal.c_str(), destino.c_str()) == 0) return true;
  ::unlink(temporal.c_str());
  return false;
}

std::uint64_t micros(const plat::sys::WallClock& reloj) {
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(reloj().time_since_epoch()).count();
  return us < 0 ? 0 : static_cast<std::uint64_t>(us);
}

std::optional<std::uint64_t> numero(std::string_view texto, std::uint64_t max) {
  if (texto.starts_with('+')) texto.remove_prefix(1);
  if (texto.empty() || texto.front() < '0' || texto.front() > '9') return std::nullopt;
  std::uint64_t n = 0;
  const auto [ptr, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (ec != std::errc{} || ptr != texto.data() + texto.size() || n > max) return std::nullopt;
  return n;
}

}  // namespace ia_latido::interno

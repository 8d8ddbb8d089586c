// The writing side: a Latido announces one request when it is made and records how it ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "plat/sys/clock.hpp"

namespace ia_latido {

// The sequence number of this process's next announcement; every announcement takes one.
inline std::atomic<std::uint64_t> SEQ{0};

// The guard of one running request. Closing it with ok or fallo writes the last result and
// withdraws the running-request file; dropping it unclosed only withdraws the file.
class Latido {
 public:
  Latido(Latido&& other) noexcept;
  Latido& operator=(Latido&&) = delete;
  Latido(const Latido&) = delete;
  Latido& operator=(const Latido&) = delete;
  ~Latido();

  const std::filesystem::path& raiz() const { return raiz_; }
  const std::string& app() const { return app_; }  // cleaned, as are backend and model
  const std::string& backend() const { return backend_; }
  const std::string& model() const { return model_; }
  std::uint64_t inicio_us() const { return inicio_us_; }
  // The running-request file; none when it could not be written or the guard is closed.
  const std::optional<std::filesystem::path>& archivo_uso() const { return archivo_uso_; }

  // Records a success: "ok", its end time and duration, and "?" for the error.
  void ok() &&;
  // Records a failure with the first line of `error`, cleaned.
  void fallo(std::string_view error) &&;

 private:
  friend Latido anunciar_en(const std::filesystem::path&, std::string_view, std::string_view,
                            std::string_view, const Plataforma&);
  Latido(std::filesystem::path raiz, std::string app, std::string backend, std::string model,
         std::uint64_t inicio_us, std::optional<std::filesystem::path> archivo_uso,
         plat::sys::WallClock reloj);
  void cerrar(bool ok, std::string_view error);
  void retirar_uso();

  std::filesystem::path raiz_;
  std::string app_;
  std::string backend_;
  std::string model_;
  std::uint64_t inicio_us_ = 0;
  std::optional<std::filesystem::path> archivo_uso_;
  plat::sys::WallClock reloj_;
  bool abierto_ = true;  // false once closed or moved from
};

// Cleans the three texts, reads the clock and writes <raiz>/uso/<app>-<pid>-<SEQ>. A file that
// cannot be written still gives a guard, without a file.
Latido anunciar_en(const std::filesystem::path& raiz, std::string_view app,
                   std::string_view backend, std::string_view model,
                   const Plataforma& plataforma = Plataforma::sistema());

// anunciar_en under raiz(plataforma).
Latido anunciar(std::string_view app, std::string_view backend, std::string_view model,
                const Plataforma& plataforma = Plataforma::sistema());

// anunciar with app_por_defecto(plataforma) as the application.
Latido anunciar_auto(std::string_view backend, std::string_view model,
                     const Plataforma& plataforma = Plataforma::sistema());

}  // namespace ia_latido

// The recording clock: the file "reloj-de-grabacion.json" lets the suite's desktop run on a virtual
// timeline while the screen is recorded. While a recording runs, the clock time and the gradient
// clock follow the file; each take can end at a numbered stake (`Estaca`) that a later recording
// can start from.
//
// Times are seconds since the epoch as doubles; gradient seconds are real seconds times the
// gradient speed. "Now" is the platform's wall clock, 0 before the epoch. Readers never fail (a
// missing or malformed file is the empty clock); writers ignore failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "plat/json/record.hpp"
#include "vesk_config/platform.hpp"

namespace vesk_config {

struct VeskConfig;

struct Estaca {
  std::uint32_t n = 0;
  double hora = 0;                     // clock time at the stake
  double gradiente = 0;                // gradient clock at the stake
  std::optional<std::uint32_t> desde;  // the stake the take that ended here started from
  double creada = 0;                   // real time it was driven
  std::string archivo;                 // the take's file; empty for a recording's origin stake

  bool operator==(const Estaca&) const = default;
};

struct RelojDeGrabacion {
  bool grabando = false;
  double real_inicio = 0;                   // real time of the running or last start
  double hora_inicio = 0;                   // clock time at that start
  double gradiente_inicio = 0;              // gradient clock at that start
  double velocidad = 0;                     // gradient seconds per real second while recording
  std::uint32_t arco = 0;                   // gradient span while recording
  std::string hora_pedida;                  // the trimmed requested start time it began with
  double hora_fin = 0;                      // clock time at the last end
  double gradiente_fin = 0;                 // gradient clock at the last end
  std::vector<Estaca> estacas;              // in the order they were driven
  std::optional<std::uint32_t> desde;       // chosen to start the next recording from
  std::optional<std::uint32_t> toma_desde;  // the stake the current or next take continues

  const Estaca* estaca(std::uint32_t n) const;
  // `desde` when it names a stake, else `toma_desde`.
  std::optional<std::uint32_t> partida() const;
  // One more than the largest stake number (wrapping), 0 without stakes.
  std::uint32_t proxima() const;

  bool operator==(const RelojDeGrabacion&) const = default;
};

// ---- Pure operations ----
RelojDeGrabacion cierre(const RelojDeGrabacion& reloj, double now);
RelojDeGrabacion arranque(const RelojDeGrabacion& reloj, const VeskConfig& config, double now);
RelojDeGrabacion clavar(const RelojDeGrabacion& reloj, double now, std::string archivo);
// The clock without the listed stakes, and the take files of those removed (in stake order).
std::pair<RelojDeGrabacion, std::vector<std::string>> quitar_estacas(
    const RelojDeGrabacion& reloj, std::span<const std::uint32_t> numbers);
double gradiente_en(const RelojDeGrabacion& reloj, const VeskConfig& config, double t);

// "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD" (midnight) as local time of the
// process's time zone: a time in a daylight-saving gap is none, an ambiguous one the earlier
// instant, an impossible date none.
std::optional<double> leer_hora_falsa(std::string_view text);
double velocidad_del_escritorio(const VeskConfig& config);  // min(speed, 1000) / 100

// ---- Reading and writing the file ----
// The file's text and back: keys in table order, floats with a fraction ("0.0"), null for none.
std::string escribir_reloj(const RelojDeGrabacion& reloj);
RelojDeGrabacion leer_reloj(std::string_view text);  // the empty clock when it does not read

double reloj_real(const Platform& platform = system_platform());
// `home`/.local/state/vesk/reloj-de-grabacion.json, or without a home the platform's directory.
std::optional<std::filesystem::path> ruta_del_reloj(
    const std::optional<std::filesystem::path>& home, const Platform& platform = system_platform());
RelojDeGrabacion reloj_de_grabacion_en(const std::optional<std::filesystem::path>& home,
                                       const Platform& platform = system_platform());
// The default location's clock, read at most once per 500 ms (the platform's monotonic clock).
RelojDeGrabacion reloj_de_grabacion(const Platform& platform = system_platform());
double reloj_ahora(const Platform& platform = system_platform());
double tiempo_del_gradiente(const VeskConfig& config, const Platform& platform = system_platform());
std::uint32_t arco_del_gradiente(const VeskConfig& config,
                                 const Platform& platform = system_platform());

void guardar(const RelojDeGrabacion& reloj, const std::optional<std::filesystem::path>& home,
             const Platform& platform = system_platform());
void empezar_grabacion_en(const std::optional<std::filesystem::path>& home,
                          const VeskConfig& config, const Platform& platform = system_platform());
void terminar_grabacion_en(const std::optional<std::filesystem::path>& home,
                           const Platform& platform = system_platform());
void clavar_estaca_en(const std::optional<std::filesystem::path>& home, std::string archivo,
                      const Platform& platform = system_platform());
void elegir_estaca(std::optional<std::uint32_t> choice,
                   const Platform& platform = system_platform());
void borrar_estacas(const Platform& platform = system_platform());
// The removed stakes' take files, for the caller to delete.
std::vector<std::string> borrar_tomas(std::span<const std::uint32_t> numbers,
                                      const Platform& platform = system_platform());

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::Estaca> {
  using T = vesk_config::Estaca;
  static constexpr std::string_view name = "Estaca";
  static constexpr auto fields = std::tuple{
      field("n", &T::n),
      field("hora", &T::hora),
      field("gradiente", &T::gradiente),
      field("desde", &T::desde),
      field("creada", &T::creada, or_default),
      field("archivo", &T::archivo, or_default),
  };
};

template <>
struct plat::json::Record<vesk_config::RelojDeGrabacion> {
  using T = vesk_config::RelojDeGrabacion;
  static constexpr std::string_view name = "RelojDeGrabacion";
  static constexpr auto fields = std::tuple{
      field("grabando", &T::grabando, or_default),
      field("real_inicio", &T::real_inicio, or_default),
      field("hora_inicio", &T::hora_inicio, or_default),
      field("gradiente_inicio", &T::gradiente_inicio, or_default),
      field("velocidad", &T::velocidad, or_default),
      field("arco", &T::arco, or_default),
      field("hora_pedida", &T::hora_pedida, or_default),
      field("hora_fin", &T::hora_fin, or_default),
      field("gradiente_fin", &T::gradiente_fin, or_default),
      field("estacas", &T::estacas, or_default),
      field("desde", &T::desde),
      field("toma_desde", &T::toma_desde),
  };
};

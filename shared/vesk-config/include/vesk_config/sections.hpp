// Three small sections of the configuration: wheel directions (`entrada`), the quota feature
// (`cuota`) and the animated emblem (`voskari`). Each reads and writes by the rules of json.hpp;
// the default value, the value of a missing section and of a section with no keys are the same.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "plat/json/record.hpp"

namespace vesk_config {

struct EntradaConfig {
  std::string rueda_raton;     // "natural" scrolls the content with the finger
  std::string rueda_touchpad;  // the same for two-finger scrolling

  // The word trimmed of white space is exactly "natural" (case-sensitive).
  bool raton_natural() const;
  bool touchpad_natural() const;

  bool operator==(const EntradaConfig&) const = default;
};

struct CuotaSettings {
  std::string certificador_bin;  // empty: found on the search path
  std::uint64_t historias = 0;   // 0 stands for 1000

  bool operator==(const CuotaSettings&) const = default;
};

struct VoskariSettings {
  bool reactiva = true;  // a missing key reads as true, not false
  bool titila_idle = true;

  bool operator==(const VoskariSettings&) const = default;
};

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::EntradaConfig> {
  using T = vesk_config::EntradaConfig;
  static constexpr std::string_view name = "EntradaConfig";
  static constexpr auto fields = std::tuple{
      field("rueda_raton", &T::rueda_raton, or_default),
      field("rueda_touchpad", &T::rueda_touchpad, or_default),
  };
};

template <>
struct plat::json::Record<vesk_config::CuotaSettings> {
  using T = vesk_config::CuotaSettings;
  static constexpr std::string_view name = "CuotaSettings";
  static constexpr auto fields = std::tuple{
      field("certificador_bin", &T::certificador_bin, or_default),
      field("historias", &T::historias, or_default),
  };
};

template <>
struct plat::json::Record<vesk_config::VoskariSettings> {
  using T = vesk_config::VoskariSettings;
  static constexpr std::string_view name = "VoskariSettings";
  static constexpr auto fields = std::tuple{
      field("reactiva", &T::reactiva, true),
      field("titila_idle", &T::titila_idle, true),
  };
};

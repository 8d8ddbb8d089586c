// VeskConfig: the suite's one configuration record, thirty keys in declaration order (the order
// of the positional form). VeskConfig{} is the default value; a key missing from the JSON being
// read takes the same value except in three places: `wallpaper_kind` and `wallpaper_procedural`
// read as empty, and a missing `ai` has no back end where the default names "deepseek".
//
//   VeskConfig c = VeskConfig::load();                 // defaults + the three layer files
//   c.lang = "en-US";
//   auto written = VeskConfig::save(c);                // config.json holds {"lang": "en-US"}
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plat/json/record.hpp"
#include "vesk_config/agent.hpp"
#include "vesk_config/ai.hpp"
#include "vesk_config/json.hpp"
#include "vesk_config/layers.hpp"
#include "vesk_config/platform.hpp"
#include "vesk_config/sections.hpp"
#include "vesk_config/theme.hpp"

namespace vesk_config {

std::string default_lang();                     // "es-PE"
std::map<std::string, bool> default_modules();  // the six suite modules, each on

// The AI section of the default record: the principal back end is "deepseek".
AiConfig default_ai();

struct VeskConfig {
  std::string theme_variant = default_theme_variant();
  bool theme_drift = true;  // the palette's hue drifts with the clock
  std::uint32_t theme_drift_hours = 24;
  std::uint32_t accent_gradient_span = 180;      // degrees of hue
  std::uint32_t accent_gradient_intensity = 50;  // 0 grey .. 100 full colour
  std::uint32_t accent_gradient_speed = 100;     // 100 normal, 0 still
  std::string recording_fake_time;               // empty: the real time
  std::uint32_t recording_gradient_span = 180;
  std::uint32_t recording_gradient_speed = 100;
  std::string accent = default_accent();
  std::map<std::string, std::string> palette;  // slot -> colour over the theme's own
  std::map<std::string, std::string> icon_palette;
  std::vector<std::string> accents = default_accents();
  std::string lang = default_lang();
  bool timefmt_24h = true;
  bool confirmar_destructivas = true;
  std::map<std::string, bool> modules = default_modules();
  bool dientes_outside = false;
  bool sidebar_docked = true;
  std::uint8_t tenvo_opacidad = 92;  // percent; not range-checked
  std::string wallpaper_provider;
  std::uint32_t wallpaper_interval_hours = 1;
  std::string wallpaper_kind = "remoto";
  std::string wallpaper_anim_path;
  std::string wallpaper_procedural = "fluido";
  AiConfig ai = default_ai();
  CuotaSettings cuota;
  EntradaConfig entrada;
  VoskariSettings voskari;
  AgenteSettings agente;

  // ---- Modules: a module without an entry is on ----
  void toggle_module(std::string_view name);  // absent: inserted as off
  bool module_enabled(std::string_view name) const;

  // ---- Files (layers.hpp) ----
  // The effective record; the defaults when the merged layers do not fit the record (warning
  // "vesk-config: load fell back to defaults"). Never fails.
  static VeskConfig load(const Platform& platform = system_platform());
  // One layer's file read alone as JSON text; none for Defaults, a missing file, or a file that
  // cannot be read or does not fit (with a warning).
  static std::optional<VeskConfig> load_layer(ConfigLayer layer,
                                              const Platform& platform = system_platform());
  // `home`/.config/vesk/config.json read alone; the defaults on any failure, silently.
  static VeskConfig de_casa(const std::filesystem::path& home);
  static std::optional<std::filesystem::path> path(const Platform& platform = system_platform());
  // Defaults: none; User: config.json; any other: context.json.
  static std::optional<std::filesystem::path> path_for(
      ConfigLayer layer, const Platform& platform = system_platform());

  // save_to(config, ConfigLayer::User).
  static std::expected<std::filesystem::path, ConfigError> save(
      const VeskConfig& config, const Platform& platform = system_platform());
  // Writes what differs from the layers below (User: from the defaults alone, its secrets split
  // off into credenciales.json). Refuses, touching nothing, while a layer file cannot be read,
  // holds no JSON, or the merged layers do not fit the record: saving then would lose what they
  // hold. Files are owner-only. Saves of one layer, from any process, take turns on a lock file
  // ("config.json.lock", at most kSaveLockPatience); each writes temporaries of its own, all of
  // them before renaming any, and should config.json fail to be put in place the credentials go
  // back to what they were. A failed rename names its temporary. A layer file that is a link is
  // written through it, in the link target's folder.
  static std::expected<std::filesystem::path, ConfigError> save_to(
      const VeskConfig& config, ConfigLayer layer, const Platform& platform = system_platform());

  bool operator==(const VeskConfig&) const = default;
};

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::VeskConfig> {
  using T = vesk_config::VeskConfig;
  static constexpr std::string_view name = "VeskConfig";
  static constexpr auto fields = std::tuple{
      field("theme_variant", &T::theme_variant, made_by(vesk_config::default_theme_variant)),
      field("theme_drift", &T::theme_drift, true),
      field("theme_drift_hours", &T::theme_drift_hours, 24u),
      field("accent_gradient_span", &T::accent_gradient_span, 180u),
      field("accent_gradient_intensity", &T::accent_gradient_intensity, 50u),
      field("accent_gradient_speed", &T::accent_gradient_speed, 100u),
      field("recording_fake_time", &T::recording_fake_time, or_default),
      field("recording_gradient_span", &T::recording_gradient_span, 180u),
      field("recording_gradient_speed", &T::recording_gradient_speed, 100u),
      field("accent", &T::accent, made_by(vesk_config::default_accent)),
      field("palette", &T::palette, or_default),
      field("icon_palette", &T::icon_palette, or_default),
      field("accents", &T::accents, made_by(vesk_config::default_accents)),
      field("lang", &T::lang, made_by(vesk_config::default_lang)),
      field("timefmt_24h", &T::timefmt_24h, true),
      field("confirmar_destructivas", &T::confirmar_destructivas, true),
      field("modules", &T::modules, made_by(vesk_config::default_modules)),
      field("dientes_outside", &T::dientes_outside, false),
      field("sidebar_docked", &T::sidebar_docked, true),
      field("tenvo_opacidad", &T::tenvo_opacidad, std::uint8_t{92}),
      field("wallpaper_provider", &T::wallpaper_provider, or_default),
      field("wallpaper_interval_hours", &T::wallpaper_interval_hours, 1u),
      field("wallpaper_kind", &T::wallpaper_kind, or_default),
      field("wallpaper_anim_path", &T::wallpaper_anim_path, or_default),
      field("wallpaper_procedural", &T::wallpaper_procedural, or_default),
      field("ai", &T::ai, or_default),
      field("cuota", &T::cuota, or_default),
      field("entrada", &T::entrada, or_default),
      field("voskari", &T::voskari, or_default),
      field("agente", &T::agente, or_default),
  };
};

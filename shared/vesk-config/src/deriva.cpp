/*
 * Turns time into a slow colour rotation and into step numbers that show when it has moved on.
 * When the accent follows the gradient, the angle is a sum of three sines of the gradient clock;
 * otherwise the step is the wall clock's place in the drift period. deriva_paso_nuevo() compares
 * each step with the last one kept in the platform's shared state; there is no step while drift is
 * off or the machine runs on battery.
 */
#include "vesk_config/deriva.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "plat/num.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode/text.hpp"
#include "shared_state.hpp"
#include "vesk_config/config.hpp"
#include "vesk_config/reloj.hpp"

namespace vesk_config {

namespace fs = std::filesystem;

namespace {

// The sum of the three sines, in doubles, terms added in this order.
double gradient_sum(double x) {
  constexpr double kTau = 6.283185307179586;
  const auto frac = [x](double period) {
    const double q = x / period;
    return q - std::trunc(q);  // keeps the sign of x
  };
  // The amplitudes add up to about 35.73, which bounds the result either way. At x = 0 the phases
  // alone give about 4.67.
  return 17.865819812991607 * std::sin(kTau * frac(1091.0) + 0.0) +
         10.918000996828203 * std::sin(kTau * frac(1699.0) + 2.0) +
         6.9478188161634025 * std::sin(kTau * frac(2609.0) + 4.0);
}

// 2 S rounded half away from zero, in floats: the angle in half degrees.
float half_degrees(double sum) {
  return std::round(static_cast<float>(sum) * 2.f);
}

std::string trimmed_file(const fs::path& path) {
  const auto text = plat::sys::read_file(path);
  return text ? std::string(plat::unicode::trim_white_space(*text)) : std::string();
}

}  // namespace

// Divides the period into 720 steps, 0 to 719, with 0 hours taken as 1. For 2 hours and 7300 s:
// 100 s into a 7200 s period, 100 * 720 / 7200 = step 10.
std::uint32_t paso_de_deriva(std::uint64_t seconds, std::uint32_t hours) {
  const std::uint64_t period = std::uint64_t{std::max(hours, 1u)} * 3600u;
  // (period - 1) * 720 stays far below 2^64.
  return static_cast<std::uint32_t>((seconds % period) * 720u / period);
}

float giro_del_gradiente(double gradiente) {
  return half_degrees(gradient_sum(gradiente)) / 2.f;
}

float giro_continuo_con(const VeskConfig& config, const Platform& platform) {
  return static_cast<float>(gradient_sum(tiempo_del_gradiente(config, platform)));
}

float giro_del_gradiente_con(const VeskConfig& config, const Platform& platform) {
  return giro_del_gradiente(tiempo_del_gradiente(config, platform));
}

float giro_del_gradiente_ahora(const Platform& platform) {
  return giro_del_gradiente_con(VeskConfig::load(platform), platform);
}

std::optional<std::uint32_t> paso_de_deriva_ahora(const VeskConfig& config,
                                                  const Platform& platform) {
  if (!config.theme_drift || !en_corriente(platform)) return std::nullopt;
  if (sigue_al_gradiente(config)) {
    // At most ±72 half degrees; a sum that is not a number counts as 0.
    const auto steps = plat::num::saturating_cast<std::int32_t>(
        half_degrees(gradient_sum(tiempo_del_gradiente(config, platform))));
    // The offset keeps negative angles representable as unsigned: -4.5 degrees is -9 half degrees,
    // giving 99991.
    return static_cast<std::uint32_t>(std::clamp(steps, -100000, 100000) + 100000);
  }
  const auto since = platform.wall_clock().time_since_epoch();
  if (since.count() < 0) return std::nullopt;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return paso_de_deriva(static_cast<std::uint64_t>(seconds), config.theme_drift_hours);
}

bool deriva_paso_nuevo(const VeskConfig& config, const Platform& platform) {
  const auto step = paso_de_deriva_ahora(config, platform);
  if (!step) return false;
  // The first step seen is only recorded and does not count as a change; a spell without steps
  // leaves the old one for the next comparison.
  const std::uint32_t old = platform.shared->last_step.exchange(*step);
  return old != SharedState::kNoStep && old != *step;
}

bool en_corriente_ahora(const Platform& platform) {
  std::error_code ec;
  fs::directory_iterator it(platform.power_supply_root, ec);
  // Without a readable supply folder the machine is taken to be on mains.
  if (ec) return true;
  bool battery = false;
  bool mains_online = false;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string type = trimmed_file(it->path() / "type");
    if (type == "Mains") {
      mains_online = mains_online || trimmed_file(it->path() / "online") == "1";
    } else if (type == "Battery") {
      battery = true;
    }
  }
  // Only a battery with no online mains supply counts as battery power; a supply whose type cannot
  // be read is ignored.
  return !battery || mains_online;
}

bool en_corriente(const Platform& platform) {
  SharedState& shared = *platform.shared;
  {
    std::lock_guard lock(shared.power_mutex);
    if (shared.power && platform.monotonic_clock() - shared.power->first < std::chrono::seconds(10))
      return shared.power->second;
  }
  // Probed outside the lock: a slow read of the supplies holds nobody up; the later store wins.
  const bool answer = en_corriente_ahora(platform);
  std::lock_guard lock(shared.power_mutex);
  // Stamped after the probe, so the 10 s run from when the answer was obtained.
  shared.power = {platform.monotonic_clock(), answer};
  return answer;
}

}  // namespace vesk_config

/*
 * Decides whether the caret shows at a given moment and where it stands while it glides to a
 * target, and logs text widths that changed. The caret functions keep no state: the caller passes
 * in times, positions and style. The log's default record points at one counter for the whole
 * process, which both numbers the lines and limits them.
 */
#include "text_input/rico.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plat/num/fixed.hpp"
#include "plat/sys/append_file.hpp"
#include "plat/sys/dirs.hpp"
#include "plat/sys/env.hpp"

namespace text_input::rico {

namespace {

std::atomic<std::uint64_t> VECES{0};

constexpr std::uint64_t kMaxLines = 200;
constexpr const char* kLog = "vistral-input-jitter.log";

}  // namespace

bool CaretEstilo::visible_en(std::uint64_t now_ms, std::uint64_t activity_ms) const {
  if (!blink) return true;
  // The subtraction is unsigned, so an activity time later than now is taken as no idle time
  // instead of wrapping round.
  const std::uint64_t e = now_ms > activity_ms ? now_ms - activity_ms : 0;
  if (e < blink_delay_ms) return true;
  // Even phases show the caret. With a delay of 500 and a half period of 400, 899 ms is phase 0,
  // shown, and 900 ms is phase 1, hidden.
  return ((e - blink_delay_ms) / std::max<std::uint64_t>(blink_half_ms, 1)) % 2 == 0;
}

Persecucion perseguir(double target_x, double target_y, double x, double y, bool force, float dt,
                      const CaretEstilo& style, bool snap) {
  const double dx = target_x - x;
  const double dy = target_y - y;
  if ((!force && std::abs(dx) < 0.5) || snap || std::abs(dy) > 0.5 || !style.chase)
    return {target_x, target_y, false};
  const double r = std::min(std::abs(dx) / std::max(double{style.chase_far_px}, 1.0), 1.0);
  // The time constant grows with the distance. With near 20, far 60 and chase_far_px 200, a gap of
  // 100 px gives r = 0.5 and tau = 40. The floor of 1 keeps the division below valid.
  const double tau = std::max(double{style.chase_tau_near} +
                                  (double{style.chase_tau_far} - double{style.chase_tau_near}) * r,
                              1.0);
  const double k = std::min(1.0 - std::exp(-double{dt} / tau), 0.5);
  const double nx = x + k * dx;
  const double ny = y + k * dy;
  if (std::abs(target_x - nx) <= 0.5 && std::abs(target_y - ny) <= 0.5)
    return {target_x, target_y, false};
  return {nx, ny, true};
}

RegistroInestable registro_de(const plat::sys::Env& env) {
  return {plat::sys::runtime_dir(env), &VECES};
}

void avisar_ancho_inestable(float previous, float nuevo) {
  avisar_ancho_inestable(previous, nuevo, registro_de(plat::sys::Env::process()));
}

void avisar_ancho_inestable(float previous, float nuevo, const RegistroInestable& registro) {
  if (previous <= 1.f || std::abs(previous - nuevo) < 1.f || !registro.veces) return;
  // Counted before the directory is looked at, so reports with nowhere to go still use up numbers.
  const std::uint64_t n = registro.veces->fetch_add(1);
  if (n >= kMaxLines || !registro.runtime_dir) return;
  plat::sys::append_private(*registro.runtime_dir / kLog,
                            fmt::format("#{} ancho {} -> {}\n", n, plat::num::fixed(previous, 1),
                                        plat::num::fixed(nuevo, 1)));
}

}  // namespace text_input::rico

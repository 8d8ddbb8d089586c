/*
 * Estimates a tempo by comparing an onset envelope with delayed copies of itself. The delay with
 * the highest average product is taken as one beat, and input without a usable answer gives the
 * default.
 */
#include "korin_escucha/tempo.hpp"

#include <algorithm>
#include <limits>

#include "plat/num.hpp"

namespace korin_escucha {

namespace {

constexpr float kDefaultBpm = 120.f;

}  // namespace

float inferir_tempo(const OnsetEnvelope& envelope) {
  return inferir_tempo_en(envelope, 60.f, 180.f);
}

float inferir_tempo_en(const OnsetEnvelope& envelope, float lowest_bpm, float highest_bpm) {
  const std::vector<float>& e = envelope.values;
  const float dt = envelope.seconds_per_value;
  const std::size_t n = e.size();
  if (n < 8 || dt <= 0.f) return kDefaultBpm;

  // With 10 ms values, 60 to 180 BPM means lags 100 down to 33. The cap at n - 1 leaves at least
  // one pair to multiply.
  const std::size_t longest =
      std::min(plat::num::saturating_round<std::size_t>(60.f / (lowest_bpm * dt)), n - 1);
  const std::size_t shortest =
      std::max<std::size_t>(plat::num::saturating_round<std::size_t>(60.f / (highest_bpm * dt)), 1);
  if (shortest >= longest) return kDefaultBpm;

  float best = -std::numeric_limits<float>::infinity();
  std::size_t best_lag = shortest;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    float sum = 0.f;
    for (std::size_t i = 0; i + lag < n; ++i)
      sum += e[i] * e[i + lag];
    // Averaged over the pairs, since shorter lags have more of them to sum.
    const float r = sum / static_cast<float>(n - lag);
    if (r > best) {
      best = r;
      best_lag = lag;
    }
  }
  if (best <= 0.f) return kDefaultBpm;
  const float bpm = 60.f / (dt * static_cast<float>(best_lag));
  // A rounded lag can fall outside the range: lag 33 at 10 ms is 181.8 BPM and becomes 180.
  return std::min(std::max(bpm, lowest_bpm), highest_bpm);
}

}  // namespace korin_escucha

#include "korin_core/instrument.hpp"

namespace korin_core {

namespace {

// Raised to the lower bound, then lowered to the upper one; NaN fails both tests and stays.
float clamp_keep_nan(float v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

}  // namespace

Patch Patch::sanitized() const {
  Patch p = *this;
  p.attack = clamp_keep_nan(attack, 0.f, 3.f);
  p.decay = clamp_keep_nan(decay, 0.f, 3.f);
  p.sustain = clamp_keep_nan(sustain, 0.f, 1.f);
  p.release = clamp_keep_nan(release, 0.f, 4.f);
  p.cutoff_hz = clamp_keep_nan(cutoff_hz, 80.f, 20000.f);
  p.detune_cents = clamp_keep_nan(detune_cents, 0.f, 50.f);
  p.gain = clamp_keep_nan(gain, 0.f, 1.5f);
  return p;
}

}  // namespace korin_core

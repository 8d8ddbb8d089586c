#include "oscillator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "plat/num.hpp"

namespace korin_synth::oscillator {

namespace {

using korin_core::Wave;

constexpr float kMinDivisor = 1e-9f;
// Frames worked out together, four to a vector register.
constexpr std::size_t kChunk = 64;
// From 2^23 on every float is a whole number.
constexpr float kWholeFloats = 8388608.f;

typedef float V4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

V4 splat(float x) {
  return V4{x, x, x, x};
}

V4 load4(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(float* p, V4 v) {
  std::memcpy(p, &v, sizeof v);
}

// fmod(x, 1) for x ≥ 0, exactly, as x − trunc(x): also 0 past 2^23 and NaN for NaN and ∞. The
// conversion only ever sees values in range.
V4 frac(V4 x) {
  const I4 small = x < splat(kWholeFloats);
  const V4 in_range = small ? x : splat(0.f);
  const V4 whole = __builtin_convertvector(__builtin_convertvector(in_range, I4), V4);
  return small ? x - whole : x - x;
}

// sin(2π · p) for p in [0, 1), within two ulps: folded to a quarter turn around 0, then the odd
// Taylor series to x¹³, whose remainder is below a thousandth of an ulp there.
V4 sin_turns(V4 p) {
  const V4 q = p - (p >= splat(0.5f) ? splat(1.f) : splat(0.f));
  const V4 r = q > splat(0.25f) ? splat(0.5f) - q : (q < splat(-0.25f) ? splat(-0.5f) - q : q);
  const V4 x = r * splat(2.f * std::numbers::pi_v<float>);
  const V4 x2 = x * x;
  V4 s = splat(1.f / 6227020800.f);
  s = s * x2 - splat(1.f / 39916800.f);
  s = s * x2 + splat(1.f / 362880.f);
  s = s * x2 - splat(1.f / 5040.f);
  s = s * x2 + splat(1.f / 120.f);
  s = s * x2 - splat(1.f / 6.f);
  return x + x * x2 * s;
}

template <Wave W>
V4 shape(V4 p) {
  if constexpr (W == Wave::Sine) return sin_turns(p);
  if constexpr (W == Wave::Square) return p < splat(0.5f) ? splat(1.f) : splat(-1.f);
  if constexpr (W == Wave::Saw) return splat(2.f) * p - splat(1.f);
  if constexpr (W == Wave::Triangle)
    return p < splat(0.5f) ? splat(4.f) * p - splat(1.f) : splat(3.f) - splat(4.f) * p;
}

// The envelope as selects: every segment worked out and the right one kept.
V4 envelope_at(const NoteEnvelope& v, V4 t) {
  const V4 rising = t / splat(v.a);
  const V4 falling = splat(1.f) - (t - splat(v.attack)) / splat(v.d) * splat(1.f - v.sustain);
  const V4 held =
      t < splat(v.attack) ? rising : (t < splat(v.attack_decay) ? falling : splat(v.sustain));
  const V4 left = splat(1.f) - (t - splat(v.held)) / splat(v.r);
  const V4 released = (splat(0.f) < left ? left : splat(0.f)) * splat(v.level);  // max(0, left)
  return t >= splat(v.end) ? splat(0.f) : (t < splat(v.held) ? held : released);
}

// Per frame of the chunk, the gain and pan gains the lanes give at the frame's beat. The pan
// gains are cos and sin of (pan + 1) · π/4, worked out in turns by sin_turns.
void lane_gains(const PreparedNote& n, std::size_t k0, std::size_t len, float* g, float* lg,
                float* rg) {
  alignas(16) float beat[kChunk];
  for (std::size_t j = 0; j < len; ++j)
    beat[j] = static_cast<float>(k0 + j) * n.inv_sr * n.inv_spb;
  const std::span<const float> beats(beat, len);
  if (n.volume_lane) {
    n.volume_lane->values_at(beats, n.volume, {g, len});
    for (std::size_t j = 0; j < len; ++j)
      g[j] = std::max(0.f, g[j]) * n.velocity / 127.f;
  } else {
    std::fill_n(g, len, n.volume * n.velocity / 127.f);
  }
  if (!n.pan_lane) {
    std::fill_n(lg, len, n.left_gain);
    std::fill_n(rg, len, n.right_gain);
    return;
  }
  alignas(16) float pan[kChunk] = {};
  n.pan_lane->values_at(beats, 0.f, {pan, len});
  for (std::size_t j = 0; j < len; j += 4) {
    const V4 p = load4(pan + j);
    const V4 clamped = p < splat(-1.f) ? splat(-1.f) : (splat(1.f) < p ? splat(1.f) : p);
    const V4 u = (clamped + splat(1.f)) * splat(0.125f);
    store4(lg + j, sin_turns(u + splat(0.25f)));
    store4(rg + j, sin_turns(u));
  }
}

// Adds frames k0 … k0 + len − 1 of the note to `out` (frame k0 first). Past `len` the arrays are
// worked out to the end of the last vector and never added.
template <Wave W, bool Detuned, bool Lanes>
void mix_chunk(const PreparedNote& n, std::size_t k0, std::size_t len, float* out) {
  alignas(16) float t[kChunk + 3] = {};  // every value read is written first
  const std::size_t i0 = k0 - n.first;
  if (i0 + kChunk + 4 <= static_cast<std::size_t>(INT32_MAX)) {
    const I4 step = {0, 1, 2, 3};
    for (std::size_t j = 0; j < len; j += 4) {
      const I4 i = static_cast<std::int32_t>(i0 + j) + step;
      store4(t + j, __builtin_convertvector(i, V4) * splat(n.inv_sr));
    }
  } else {
    for (std::size_t j = 0; j < len + 3; ++j)
      t[j] = static_cast<float>(i0 + j) * n.inv_sr;
  }

  alignas(16) float g[kChunk + 3] = {}, lg[kChunk + 3] = {}, rg[kChunk + 3] = {};
  if constexpr (Lanes) lane_gains(n, k0, len, g, lg, rg);
  const float g_static = n.volume * n.velocity / 127.f;

  // The times rise through the chunk: when its first and last lie in the sustained stretch,
  // every one does, and the envelope is the sustain level throughout.
  const NoteEnvelope& env = n.envelope;
  const float t_last = t[(len + 3) / 4 * 4 - 1];
  const bool sustained =
      !(t[0] < env.attack) && !(t[0] < env.attack_decay) && t_last < env.held && t_last < env.end;
  for (std::size_t j = 0; j < len; j += 4) {
    const V4 tj = load4(t + j);
    const V4 e = sustained ? splat(env.sustain) : envelope_at(env, tj);
    const V4 o1 = shape<W>(frac(splat(n.freq1) * tj));
    V4 l = o1, r = o1;
    if constexpr (Detuned) {
      // Half a cycle behind, spread 85/15 across the channels.
      V4 p2 = frac(splat(n.freq2) * tj + splat(0.5f));
      p2 = p2 < splat(0.f) ? p2 + splat(1.f) : p2;
      const V4 o2 = shape<W>(p2);
      l = splat(0.85f) * o1 + splat(0.15f) * o2;
      r = splat(0.15f) * o1 + splat(0.85f) * o2;
    }
    V4 gj = splat(g_static), lgj = splat(n.left_gain), rgj = splat(n.right_gain);
    if constexpr (Lanes) {
      gj = load4(g + j);
      lgj = load4(lg + j);
      rgj = load4(rg + j);
    }
    const V4 left = l * e * gj * lgj;
    const V4 right = r * e * gj * rgj;
    float* o = out + 2 * j;
    if (len - j >= 4) {
      store4(o, load4(o) + __builtin_shufflevector(left, right, 0, 4, 1, 5));
      store4(o + 4, load4(o + 4) + __builtin_shufflevector(left, right, 2, 6, 3, 7));
    } else {
      for (std::size_t k = 0; k < len - j; ++k) {
        o[2 * k] += left[k];
        o[2 * k + 1] += right[k];
      }
    }
  }
}

template <Wave W, bool Detuned, bool Lanes>
void mix_chunks(const PreparedNote& n, std::size_t from, std::size_t to, float* out) {
  for (std::size_t k = from; k < to; k += kChunk)
    mix_chunk<W, Detuned, Lanes>(n, k, std::min(kChunk, to - k), out + 2 * (k - from));
}

// The wave, the second oscillator and the lanes chosen once per note.
template <Wave W>
void mix_wave(const PreparedNote& n, std::size_t from, std::size_t to, float* out) {
  const bool lanes = n.volume_lane || n.pan_lane;
  if (n.detuned) {
    if (lanes) return mix_chunks<W, true, true>(n, from, to, out);
    return mix_chunks<W, true, false>(n, from, to, out);
  }
  if (lanes) return mix_chunks<W, false, true>(n, from, to, out);
  return mix_chunks<W, false, false>(n, from, to, out);
}

}  // namespace

NoteEnvelope NoteEnvelope::make(const Envelope& e, float held_seconds) {
  NoteEnvelope v;
  v.attack = e.attack;
  v.sustain = e.sustain;
  v.a = std::max(e.attack, kMinDivisor);
  v.d = std::max(e.decay, kMinDivisor);
  v.r = std::max(e.release, kMinDivisor);
  v.attack_decay = e.attack + e.decay;
  v.held = held_seconds;
  v.end = held_seconds + e.release;
  // The level reached when the note ends, so a note shorter than its attack releases from below
  // full level.
  const float t = held_seconds;
  v.level = t < v.attack
                ? t / v.a
                : (t < v.attack_decay ? 1.f - (t - v.attack) / v.d * (1.f - v.sustain) : v.sustain);
  return v;
}

std::optional<PreparedNote> prepare(std::uint32_t sample_rate, const korin_core::ScoreNote& note,
                                    std::size_t frames, const NoteMix& mix) {
  const float sr = static_cast<float>(sample_rate);
  const float start_s = note.start * mix.seconds_per_beat;
  const float dur = note.duration * mix.seconds_per_beat;
  PreparedNote n;
  n.first = plat::num::saturating_cast<std::size_t>(start_s * sr);
  n.end = std::min(plat::num::saturating_cast<std::size_t>(
                       std::ceil((start_s + dur + mix.envelope.release) * sr)),
                   frames);
  if (n.end <= n.first) return std::nullopt;

  n.freq1 = 440.f * std::exp2((static_cast<float>(note.pitch.number) - 69.f) / 12.f);
  n.detuned = mix.detune_cents != 0.f;
  n.freq2 = n.detuned ? n.freq1 * std::exp2(mix.detune_cents / 1200.f) : n.freq1;
  n.inv_sr = 1.f / sr;
  n.inv_spb = 1.f / mix.seconds_per_beat;
  n.volume = mix.volume;
  n.velocity = static_cast<float>(note.velocity);
  n.left_gain = mix.left_gain;
  n.right_gain = mix.right_gain;
  n.volume_lane = mix.volume_lane;
  n.pan_lane = mix.pan_lane;
  n.wave = mix.wave;
  n.envelope = NoteEnvelope::make(mix.envelope, dur);
  return n;
}

void mix_range(const PreparedNote& note, std::size_t from, std::size_t to, float* out,
               std::size_t base) {
  float* at = out + 2 * (from - base);
  switch (note.wave) {
    case Wave::Sine:
      return mix_wave<Wave::Sine>(note, from, to, at);
    case Wave::Square:
      return mix_wave<Wave::Square>(note, from, to, at);
    case Wave::Saw:
      return mix_wave<Wave::Saw>(note, from, to, at);
    case Wave::Triangle:
      return mix_wave<Wave::Triangle>(note, from, to, at);
  }
}

}  // namespace korin_synth::oscillator

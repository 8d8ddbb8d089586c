/*
 * Adds decaying sine clicks to interleaved audio, one per beat, and can put a silent lead-in with
 * clicks before a take. Each of the two tones computes its waveform once and extends it on demand;
 * the beat loop then adds that waveform at each beat's start in every channel. The loop ends at
 * the last beat, at the end of the buffer or when its work budget runs out.
 */
#include "korin_synth/metronome.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "plat/num.hpp"

namespace korin_synth::metronome {

namespace {

constexpr float kHeld = 0.05f;  // every click is a note held this long
constexpr float kMinDivisor = 1e-9f;

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  // Unsigned addition wraps on overflow, which shows as a sum smaller than an operand.
  const std::uint32_t s = a + b;
  return s < a ? UINT32_MAX : s;
}

// The click envelope and its tone, identical for every click of one frequency: the value at
// an offset from the click's first frame is computed once and reused by every click.
class ClickShape {
 public:
  ClickShape(const ClickParams& p, std::uint32_t sample_rate, float frequency)
      : p_(p), sr_(static_cast<float>(sample_rate)), frequency_(frequency) {
    // The floors keep the divisions finite when a stage lasts 0 seconds. They must be set before
    // the level below, since held divides by them.
    a_ = std::max(p.attack, kMinDivisor);
    d_ = std::max(p.decay, kMinDivisor);
    r_ = std::max(p.release, kMinDivisor);
    // The release starts from the level actually reached when the note ends: with an attack of 0.1
    // s the click is only at 0.5 by then and fades from there.
    level_ = held(kHeld);
  }

  // The values of offsets 0..length − 1.
  const float* first(std::size_t length) {
    // Growing the vector may move it, so a pointer returned earlier is good only until the next
    // call.
    while (values_.size() < length)
      values_.push_back(compute(values_.size()));
    return values_.data();
  }

 private:
  float held(float t) const {
    if (t < p_.attack) return t / a_;
    if (t < p_.attack + p_.decay) return 1.f - (t - p_.attack) / d_ * (1.f - p_.sustain);
    return p_.sustain;
  }

  float compute(std::size_t offset) const {
    const float t = static_cast<float>(offset) / sr_;
    float env;
    if (t >= kHeld + p_.release) {
      env = 0.f;
    } else if (t < kHeld) {
      env = held(t);
    } else {
      env = std::max(0.f, 1.f - (t - kHeld) / r_) * level_;
    }
    const float x = t * frequency_;
    // Keeping just the fraction of a cycle gives the sine a small argument: 1000 Hz at 0.0125 s is
    // 12.5 cycles, hence phase 0.5.
    const float phase = x - std::floor(x);
    return std::sin(2.f * std::numbers::pi_v<float> * phase) * env * p_.gain;
  }

  const ClickParams& p_;
  float sr_;
  float frequency_;
  float a_ = 0.f, d_ = 0.f, r_ = 0.f, level_ = 0.f;
  std::vector<float> values_;
};

}  // namespace

void mix_clicks(std::span<float> samples, std::uint32_t sample_rate, std::uint16_t channels,
                float seconds_per_beat, const ClickParams& params, std::uint32_t first_beat,
                std::optional<std::uint32_t> count) {
  const std::size_t n = std::max<std::size_t>(channels, 1);
  const std::size_t frames = samples.size() / n;
  const float sr = static_cast<float>(sample_rate);
  const float spb = seconds_per_beat;

  // An exclusive bound with one beat to spare against rounding: 2 s at 0.5 s per beat gives 5, and
  // beat 4, starting right at the end, is stopped by the start check in the loop.
  std::uint32_t last = saturating_add(
      plat::num::saturating_cast<std::uint32_t>(std::ceil(static_cast<float>(frames) / sr / spb)),
      1);
  if (count) last = std::min(last, saturating_add(first_beat, *count));
  if (first_beat >= last) return;

  ClickShape accent(params, sample_rate, params.accent_hz);
  ClickShape beat(params, sample_rate, params.beat_hz);
  // At least 1, because the accent test takes a remainder by it.
  const std::uint32_t period = std::max<std::uint32_t>(params.beats_per_bar, 1);
  // Two hours of click frames, one more unit per beat so the beat loop itself is bounded too.
  const std::uint64_t budget = audio::max_frames(sample_rate);
  std::uint64_t work = 0;

  for (std::uint32_t b = first_beat; b < last; ++b) {
    const float beat_s = static_cast<float>(b) * spb;
    const auto start = plat::num::saturating_cast<std::size_t>(beat_s * sr);
    // Starts never decrease: once one is past the end, so are the rest.
    if (start >= frames) break;
    // The tail is cut at the end of the buffer, so the writes below stay within whole frames.
    const auto end = std::min(frames, plat::num::saturating_cast<std::size_t>(
                                          std::ceil((beat_s + kHeld + params.release) * sr)));
    const std::size_t span = end > start ? end - start : 0;
    work += span + 1;
    if (work > budget) break;
    // Beats are numbered from the start of the buffer, not from first_beat: with 4 beats per bar,
    // 4 and 8 are accented even when mixing starts at 3.
    const float* values = (b % period == 0 ? accent : beat).first(span);
    float* frame = samples.data() + start * n;
    for (std::size_t j = 0; j < span; ++j, frame += n) {
      for (std::size_t k = 0; k < n; ++k)
        frame[k] += values[j];
    }
  }
}

audio::AudioBuffer prepend_count_in(audio::AudioBuffer buffer, float seconds_per_beat,
                                    std::uint32_t beats, const ClickParams& params) {
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  // Four beats of 0.5 s at 44100 Hz need 88200 frames; a fraction rounds up to a whole frame.
  const float wanted = std::ceil(static_cast<float>(buffer.sample_rate) *
                                 static_cast<float>(beats) * seconds_per_beat);
  const std::uint64_t frames = std::min(plat::num::saturating_cast<std::uint64_t>(wanted),
                                        audio::max_frames(buffer.sample_rate));
  const std::size_t lead = static_cast<std::size_t>(frames) * c;
  buffer.samples.insert(buffer.samples.begin(), lead, 0.f);
  // Only the lead is passed on, so the last click's release cannot spill into the take. The span
  // is made after the insertion, which may reallocate the samples.
  mix_clicks(std::span(buffer.samples).first(lead), buffer.sample_rate, buffer.channels,
             seconds_per_beat, params, 0, beats);
  return buffer;
}

}  // namespace korin_synth::metronome

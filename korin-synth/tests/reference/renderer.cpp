// The oscillator renderer as first written: every note mixed frame by frame with fmod and sin,
// the tracks one after another, on one thread. Kept for the tests only, as the reference the
// library's faster render must match.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "../../src/bounds.hpp"
#include "korin_core/audio_math.hpp"
#include "korin_synth/effects.hpp"
#include "plat/num.hpp"
#include "reference.hpp"

namespace korin_synth::reference {

namespace {

using korin_core::AutomationLane;
using korin_core::Wave;
using renderer::Envelope;
using renderer::NoteMix;
using renderer::OscRenderer;

// Keeps the envelope's divisors above zero. A stage of length 0 is skipped anyway, since the
// comparisons use the unclamped times.
constexpr float kMinDivisor = 1e-9f;

// The envelope of one note, its constants worked out once.
class NoteEnvelope {
 public:
  NoteEnvelope(const Envelope& e, float held_seconds)
      : e_(e),
        a_(std::max(e.attack, kMinDivisor)),
        d_(std::max(e.decay, kMinDivisor)),
        r_(std::max(e.release, kMinDivisor)),
        attack_decay_(e.attack + e.decay),
        dur_(held_seconds),
        end_(held_seconds + e.release),
        // The level reached when the note ends, so a note shorter than its attack releases
        // from below full level.
        level_(held(held_seconds)) {}

  // t is in seconds from the note's first frame. With attack 0.2, release 0.8 and a note held 0.1
  // s, the level at the end is 0.5, and at t = 0.5 it is (1 - 0.4 / 0.8) · 0.5 = 0.25. The end is
  // tested first, so a release of 0 stops the note at once.
  float at(float t) const {
    if (t >= end_) return 0.f;
    if (t < dur_) return held(t);
    return std::max(0.f, 1.f - (t - dur_) / r_) * level_;
  }

 private:
  // The level while the key is down. With attack 0.2, decay 0.4 and sustain 0.5, t = 0.4 is
  // halfway through the decay and gives 0.75.
  float held(float t) const {
    if (t < e_.attack) return t / a_;
    if (t < attack_decay_) return 1.f - (t - e_.attack) / d_ * (1.f - e_.sustain);
    return e_.sustain;
  }

  Envelope e_;
  // Members are initialised in the order declared, and level_ calls held(), which reads e_, a_, d_
  // and attack_decay_: it must stay after them.
  float a_, d_, r_, attack_decay_, dur_, end_, level_;
};

// One sample of the wave at phase p, in cycles from 0 up to 1. The triangle starts at -1, crosses
// 0 at a quarter and peaks at 1 halfway.
template <Wave W>
float shape(float p) {
  if constexpr (W == Wave::Sine) return std::sin(2.f * std::numbers::pi_v<float> * p);
  if constexpr (W == Wave::Square) return p < 0.5f ? 1.f : -1.f;
  if constexpr (W == Wave::Saw) return 2.f * p - 1.f;
  if constexpr (W == Wave::Triangle) return p < 0.5f ? 4.f * p - 1.f : 3.f - 4.f * p;
}

// What the frame loop needs for one note. The range first to end, end excluded, counts stereo
// frames and must already fit the buffer, as the loop checks no bounds. The lanes point into the
// score's track, and null means the fixed volume or gains apply.
struct NoteRun {
  std::size_t first = 0, end = 0;
  float inv_sr = 0.f, inv_spb = 0.f;
  float freq1 = 0.f, freq2 = 0.f;
  bool detuned = false;
  float volume = 0.f, velocity = 0.f;
  float left_gain = 0.f, right_gain = 0.f;
  const AutomationLane* volume_lane = nullptr;
  const AutomationLane* pan_lane = nullptr;
};

template <Wave W, bool Lanes>
void mix_frames(const NoteRun& n, const NoteEnvelope& env, std::span<float> samples) {
  // Folded once for the loop without lanes.
  const float g_static = n.volume * n.velocity / 127.f;
  for (std::size_t k = n.first; k < n.end; ++k) {
    // Worked out from the frame number each time, not summed up, so rounding errors do not grow
    // along the note.
    const float t = static_cast<float>(k - n.first) * n.inv_sr;
    const float e = env.at(t);
    const float o1 = shape<W>(std::fmod(n.freq1 * t, 1.f));
    float left = o1, right = o1;
    if (n.detuned) {
      // The second oscillator starts half a cycle from the first, so the two do not begin in step.
      float p2 = std::fmod(n.freq2 * t + 0.5f, 1.f);
      if (p2 < 0.f) p2 += 1.f;
      const float o2 = shape<W>(p2);
      left = 0.85f * o1 + 0.15f * o2;
      right = 0.15f * o1 + 0.85f * o2;
    }
    float g = g_static, lg = n.left_gain, rg = n.right_gain;
    if constexpr (Lanes) {
      // Lanes run on beats from the start of the score, while the envelope and the phase run from
      // the start of the note.
      const float b = static_cast<float>(k) * n.inv_sr * n.inv_spb;
      if (n.volume_lane) {
        // The lane replaces the track's volume instead of scaling it. The product is grouped as in
        // g_static, because another order could round differently.
        const float v = std::max(0.f, n.volume_lane->value_at(b, n.volume));
        g = v * n.velocity / 127.f;
      }
      if (n.pan_lane)
        std::tie(lg, rg) = korin_core::constant_power_pan(n.pan_lane->value_at(b, 0.f));
    }
    // Added, not stored: overlapping notes and other tracks share these samples. The order of the
    // factors also matters to tests that compare bit for bit.
    samples[2 * k] += left * e * g * lg;
    samples[2 * k + 1] += right * e * g * rg;
  }
}

template <Wave W>
void mix_wave(const NoteRun& n, const NoteEnvelope& env, std::span<float> samples) {
  if (n.volume_lane || n.pan_lane) {
    mix_frames<W, true>(n, env, samples);
  } else {
    mix_frames<W, false>(n, env, samples);
  }
}

// A lane without points counts as no lane. The result points into the argument, so the track must
// outlive it.
const AutomationLane* lane_if_any(const std::optional<AutomationLane>& lane) {
  return lane && !lane->points.empty() ? &*lane : nullptr;
}

// Two one-pole stages in series over one channel of interleaved stereo.
void lowpass_channel(std::span<float> samples, std::size_t channel, float alpha) {
  // The state starts from silence on each call, so a channel must be filtered whole, in one call.
  // With alpha 0.5 an impulse of 1 comes out as 0.25, 0.25, 0.1875.
  float s1 = 0.f, s2 = 0.f;
  for (std::size_t i = channel; i < samples.size(); i += 2) {
    s1 += alpha * (samples[i] - s1);
    s2 += alpha * (s1 - s2);
    samples[i] = s2;
  }
}

void mix_note_stereo(std::uint32_t sample_rate, const korin_core::ScoreNote& note,
                     std::span<float> samples, const NoteMix& mix) {
  const float sr = static_cast<float>(sample_rate);
  const float start_s = note.start * mix.seconds_per_beat;
  const float dur = note.duration * mix.seconds_per_beat;
  NoteRun n;
  // The start is cut down to a whole frame and the end rounded up. At 48 kHz and 0.5 s per beat, a
  // note at beat 1 lasting 1 beat with a release of 0.25 s covers frames 24000 up to 60000. The
  // end is also held to the buffer, which cuts tails that run past it.
  n.first = plat::num::saturating_cast<std::size_t>(start_s * sr);
  n.end = std::min(plat::num::saturating_cast<std::size_t>(
                       std::ceil((start_s + dur + mix.envelope.release) * sr)),
                   samples.size() / 2);
  if (n.end <= n.first) return;

  // Equal temperament around key 69 at 440 Hz: key 81 gives 880. The detune is in cents, 1200 to
  // the octave.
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
  const NoteEnvelope env(mix.envelope, dur);

  switch (mix.wave) {
    case Wave::Sine:
      return mix_wave<Wave::Sine>(n, env, samples);
    case Wave::Square:
      return mix_wave<Wave::Square>(n, env, samples);
    case Wave::Saw:
      return mix_wave<Wave::Saw>(n, env, samples);
    case Wave::Triangle:
      return mix_wave<Wave::Triangle>(n, env, samples);
  }
}
constexpr std::array<std::size_t, 4> kRefCombLengths = {1116, 1277, 1422, 1557};
constexpr std::array<std::size_t, 2> kRefAllPassLengths = {556, 441};

// clamp with NaN taken as the low bound.
float clamp_or_low_ref(float x, float lo, float hi) {
  // std::clamp would hand NaN back, and as a feedback it would stay in the delay line for good.
  if (std::isnan(x)) return lo;
  return std::clamp(x, lo, hi);
}

void apply_master_delay(audio::AudioBuffer& buffer, float seconds_per_beat,
                        const korin_core::DelayParams& params) {
  const float frames_f =
      static_cast<float>(buffer.sample_rate) * seconds_per_beat * params.time_beats;
  std::size_t d = plat::num::saturating_round<std::size_t>(frames_f);
  // Written as a negation so that a NaN mix also leaves the buffer alone.
  if (d == 0 || !(params.mix > 0.f)) return;
  const float m = std::min(params.mix, 1.f);
  const float fb = clamp_or_low_ref(params.feedback, 0.f, 0.95f);
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  if (buffer.samples.size() < c) return;
  const std::size_t frames = buffer.samples.size() / c;
  // A line longer than the buffer is never read back: cutting it changes no output.
  d = std::min(d, frames);

  // One ring of d frames per channel, laid end to end. They share the position p, which moves on
  // only after all channels of a frame are done.
  std::vector<float> lines(d * c, 0.f);
  std::size_t p = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = buffer.samples.data() + f * c;
    for (std::size_t k = 0; k < c; ++k) {
      float& slot = lines[k * d + p];
      const float x = frame[k];
      // The slot holds what went in d frames ago and must be read before it is overwritten. It
      // takes the dry input x, not the mixed output, so the mix does not change how echoes decay.
      const float y = slot;
      frame[k] = (1.f - m) * x + m * y;
      slot = x + y * fb;
    }
    if (++p == d) p = 0;
  }
}

void apply_master_reverb(audio::AudioBuffer& buffer, const korin_core::ReverbParams& params) {
  if (!(params.mix > 0.f)) return;
  const float w = std::min(params.mix, 1.f);
  // Room sizes 0 to 1 map to feedback 0.7 to 0.98, with 0.5 giving 0.84. The 0 must come first in
  // std::max, which returns its first argument when the other is NaN.
  const float feedback =
      params.room_size > 1.f ? 0.98f : 0.7f + 0.28f * std::max(0.f, params.room_size);
  const float damping = clamp_or_low_ref(params.damping, 0.f, 1.f);
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  if (buffer.samples.size() < c) return;
  const std::size_t frames = buffer.samples.size() / c;

  // Lines longer than the buffer are never read back: cutting them changes no output.
  const auto length = [&](std::size_t at_44k1) {
    return std::min(effects::scaled_delay(at_44k1, buffer.sample_rate), frames);
  };
  struct Channel {
    std::array<effects::CombFilter, 4> combs;
    std::array<effects::AllPass, 2> all_passes;
  };
  std::vector<Channel> channels;
  channels.reserve(c);
  for (std::size_t k = 0; k < c; ++k) {
    Channel ch;
    for (std::size_t i = 0; i < kRefCombLengths.size(); ++i)
      ch.combs[i] = effects::CombFilter::make(length(kRefCombLengths[i]), feedback, damping);
    for (std::size_t i = 0; i < kRefAllPassLengths.size(); ++i)
      ch.all_passes[i] = effects::AllPass::make(length(kRefAllPassLengths[i]));
    channels.push_back(std::move(ch));
  }

  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = buffer.samples.data() + f * c;
    for (std::size_t k = 0; k < c; ++k) {
      Channel& ch = channels[k];
      const float x = frame[k];
      // The four combs all hear the same input and are averaged; the all-passes then run one after
      // the other on that average.
      float sum = 0.f;
      for (effects::CombFilter& comb : ch.combs)
        sum += comb.process(x);
      float s = sum * 0.25f;
      for (effects::AllPass& ap : ch.all_passes)
        s = ap.process(s);
      frame[k] = x * (1.f - w) + s * w;
    }
  }
}

}  // namespace

audio::AudioBuffer render(const OscRenderer& r, const korin_core::Score& score) {
  // Bound by position, so reordering the fields of OscRenderer would mix up these values.
  const auto [sample_rate, attack, decay, sustain, release, wave] = r;
  // The floor keeps a tempo of 0 or below from dividing by zero or giving negative times.
  const float spb = 60.f / std::max(score.tempo_bpm, 0.000001f);
  const float sr = static_cast<float>(sample_rate);
  const float wanted = std::ceil((score.duration_beats() * spb + release + 0.05f) * sr);
  // Capped before the buffer is allocated, since a very slow tempo can ask for an enormous length.
  const std::uint64_t frames =
      detail::cap_render_frames(plat::num::saturating_cast<std::uint64_t>(wanted), sample_rate);
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.f);
  std::vector<float> scratch;
  const Envelope own{attack, decay, sustain, release};

  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    if (!score.track_is_audible(i)) continue;
    const korin_core::Track& track = score.tracks[i];
    const auto [lg, rg] = track.pan_gains();
    NoteMix mix{.seconds_per_beat = spb,
                .volume = std::max(0.f, track.volume),
                .left_gain = lg,
                .right_gain = rg,
                .volume_lane = lane_if_any(track.volume_automation),
                .pan_lane = lane_if_any(track.pan_automation),
                .wave = wave,
                .envelope = own};

    // Without an instrument the notes go straight into the output, with the renderer's own wave
    // and envelope. With one they are first summed in scratch, because the low-pass and the gain
    // work on the whole track.
    if (!track.instrument) {
      for (const korin_core::ScoreNote& note : track.notes)
        mix_note_stereo(sample_rate, note, out, mix);
      continue;
    }
    const korin_core::Patch& patch = *track.instrument;
    mix.wave = patch.wave;
    mix.envelope = {patch.attack, patch.decay, patch.sustain, patch.release};
    mix.detune_cents = patch.detune_cents;
    scratch.assign(out.size(), 0.f);
    for (const korin_core::ScoreNote& note : track.notes)
      mix_note_stereo(sample_rate, note, scratch, mix);
    // A cutoff of 0 means no filter, and so does one at or above 0.45 of the rate, 21600 Hz at 48
    // kHz.
    if (patch.cutoff_hz > 0.f && patch.cutoff_hz < 0.45f * sr) {
      const float alpha = korin_core::lowpass_alpha(patch.cutoff_hz, sample_rate);
      lowpass_channel(scratch, 0, alpha);
      lowpass_channel(scratch, 1, alpha);
    }
    const float gain = std::max(0.f, patch.gain);
    for (std::size_t j = 0; j < out.size(); ++j)
      out[j] += scratch[j] * gain;
  }

  audio::AudioBuffer buffer{std::move(out), sample_rate, 2};
  // The order matters: the reverb also hears the delay's echoes, and normalizing comes last
  // because both effects can change the peak.
  if (score.master_delay) apply_master_delay(buffer, spb, *score.master_delay);
  if (score.master_reverb) apply_master_reverb(buffer, *score.master_reverb);
  buffer.normalize_if_clipping();
  return buffer;
}

}  // namespace korin_synth::reference

/*
 * Runs an optional delay and then an optional reverb over interleaved audio. Constructing the
 * chain turns the parameters into line lengths and clamped coefficients and gives each channel its
 * own lines; running it copies a block of one channel out, filters it and writes it back. Line
 * positions and filter states persist between calls, so a channel's stretches must arrive in
 * order, while different channels touch separate state and samples. The apply functions treat the
 * whole buffer as one stretch per channel, and the full master pass then turns down a clipping
 * result.
 */
#include "korin_synth/effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "master_chain.hpp"
#include "plat/num.hpp"
#include "plat/par.hpp"

namespace korin_synth::effects {

namespace {

// clamp with NaN taken as the low bound.
float clamp_or_low(float x, float lo, float hi) {
  // std::clamp would hand NaN back, since its comparisons are all false, and NaN in a feedback
  // line would keep circulating.
  if (std::isnan(x)) return lo;
  return std::clamp(x, lo, hi);
}

// Lengths in frames at 44100 Hz; scaled_delay converts them to the rate in use.
constexpr std::array<std::size_t, 4> kCombLengths = {1116, 1277, 1422, 1557};
constexpr std::array<std::size_t, 2> kAllPassLengths = {556, 441};
// Frames a reverb filter takes at a time.
constexpr std::size_t kRun = 256;

// The four combs' CombFilter::process over n samples, side by side, and their sum × 0.25 into
// s. Runs stop where any line wraps, so the inner loop has no test.
void combs_run(std::array<CombFilter, 4>& combs, const float* x, float* s, std::size_t n) {
  // The states and coefficients in registers: the line stores could otherwise alias them, and
  // each sample would wait on memory as well as on the four one-pole chains.
  std::array<float, 4> state, keep, pass, feedback;
  for (std::size_t c = 0; c < 4; ++c) {
    state[c] = combs[c].state;
    keep[c] = combs[c].damping;
    pass[c] = 1.f - combs[c].damping;
    feedback[c] = combs[c].feedback;
  }
  for (std::size_t i = 0; i < n;) {
    std::size_t run = n - i;
    std::array<float*, 4> line;
    for (std::size_t c = 0; c < 4; ++c) {
      // The run ends at the nearest wrap among the four lines. With the lengths for 44100 Hz and
      // the indices at 1024, a block of 256 splits into 92 (the first line wraps at 1116), 161
      // (the second at 1277) and the last 3.
      run = std::min(run, combs[c].buffer.size() - combs[c].index);
      line[c] = combs[c].buffer.data() + combs[c].index;
    }
    for (std::size_t j = 0; j < run; ++j) {
      const float in = x[i + j];
      float sum = 0.f;
#pragma GCC unroll 4
      for (std::size_t c = 0; c < 4; ++c) {
        // The old value must be read before the slot is overwritten below: it is this comb's
        // output, written one full line length earlier.
        const float delayed = line[c][j];
        state[c] = delayed * pass[c] + state[c] * keep[c];
        line[c][j] = state[c] * feedback[c] + in;
        sum += delayed;
      }
      s[i + j] = sum * 0.25f;
    }
    i += run;
    for (CombFilter& comb : combs) {
      comb.index += run;
      if (comb.index == comb.buffer.size()) comb.index = 0;
    }
  }
  // Without this write-back the next block would start from stale low-pass states.
  for (std::size_t c = 0; c < 4; ++c)
    combs[c].state = state[c];
}

// AllPass::process over n samples in place.
void all_pass_run(AllPass& ap, float* s, std::size_t n) {
  const std::size_t length = ap.buffer.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t run = std::min(n - i, length - ap.index);
    float* line = ap.buffer.data() + ap.index;
    for (std::size_t j = 0; j < run; ++j) {
      const float delayed = line[j];
      // The line is stored before the sample is replaced, because both formulas need the original
      // input.
      line[j] = delayed * 0.5f + s[i + j];
      s[i + j] = delayed - s[i + j];
    }
    i += run;
    ap.index += run;
    if (ap.index == length) ap.index = 0;
  }
}

}  // namespace

CombFilter CombFilter::make(std::size_t length, float feedback, float damping) {
  return {std::vector<float>(length, 0.f), 0, feedback, damping, 0.f};
}

float CombFilter::process(float x) {
  // The output is what was stored a full line ago, so an input is first heard length samples
  // later. The buffer must hold at least one sample for this read to be valid.
  const float y = buffer[index];
  state = y * (1.f - damping) + state * damping;
  buffer[index] = state * feedback + x;
  if (++index == buffer.size()) index = 0;
  return y;
}

AllPass AllPass::make(std::size_t length) {
  return {std::vector<float>(length, 0.f), 0};
}

float AllPass::process(float s) {
  const float y = buffer[index];
  buffer[index] = y * 0.5f + s;
  if (++index == buffer.size()) index = 0;
  return y - s;
}

std::size_t scaled_delay(std::size_t length_at_44k1, std::uint32_t sample_rate) {
  // At 48000 Hz a length of 1116 becomes 1214.69 and rounds to 1215. The floor of 1 below keeps a
  // very low rate from producing an empty line.
  const float scaled =
      static_cast<float>(length_at_44k1) * static_cast<float>(sample_rate) / 44100.f;
  return std::max<std::size_t>(plat::num::saturating_round<std::size_t>(scaled), 1);
}

MasterChain::MasterChain(std::uint32_t sample_rate, std::size_t channels, std::size_t frames,
                         float seconds_per_beat,
                         const std::optional<korin_core::DelayParams>& delay,
                         const std::optional<korin_core::ReverbParams>& reverb)
    : channels_(std::max<std::size_t>(channels, 1)) {
  // Lines longer than the buffer are never read back: cutting them changes no output.
  if (delay) {
    // Beats to frames: 48000 Hz at 0.5 seconds per beat and 0.75 beats gives 18000. A length that
    // rounds to 0 leaves the delay out, since the line in run needs at least one slot.
    const float frames_f = static_cast<float>(sample_rate) * seconds_per_beat * delay->time_beats;
    const std::size_t d = plat::num::saturating_round<std::size_t>(frames_f);
    if (d != 0 && delay->mix > 0.f && frames > 0)
      delay_ = Delay{.length = std::min(d, frames),
                     .mix = std::min(delay->mix, 1.f),
                     .feedback = clamp_or_low(delay->feedback, 0.f, 0.95f)};
  }
  float feedback = 0.f, damping = 0.f;
  if (reverb && reverb->mix > 0.f && frames > 0) {
    reverb_ = Reverb{.mix = std::min(reverb->mix, 1.f)};
    // Room size 0 to 1 maps to a feedback of 0.7 to 0.98, so 0.5 gives 0.84. Staying below 1 makes
    // the tail die away. Negative sizes and NaN end up at 0.7, because std::max returns its first
    // argument when the comparison fails.
    feedback = reverb->room_size > 1.f ? 0.98f : 0.7f + 0.28f * std::max(0.f, reverb->room_size);
    damping = clamp_or_low(reverb->damping, 0.f, 1.f);
  }
  if (empty()) return;
  const auto length = [&](std::size_t at_44k1) {
    // Never 0: scaled_delay returns at least 1, and the reverb is enabled only when there are
    // frames.
    return std::min(scaled_delay(at_44k1, sample_rate), frames);
  };
  state_.resize(channels_);
  for (Channel& ch : state_) {
    if (delay_) ch.line.assign(delay_->length, 0.f);
    if (!reverb_) continue;
    for (std::size_t i = 0; i < kCombLengths.size(); ++i)
      ch.combs[i] = CombFilter::make(length(kCombLengths[i]), feedback, damping);
    for (std::size_t i = 0; i < kAllPassLengths.size(); ++i)
      ch.all_passes[i] = AllPass::make(length(kAllPassLengths[i]));
  }
}

void MasterChain::run(float* samples, std::size_t first, std::size_t count, std::size_t k) {
  // An empty chain has no channel states, so indexing them below would be out of range.
  if (empty()) return;
  Channel& ch = state_[k];
  const std::size_t c = channels_;
  // Within the stretch each filter takes kRun frames at a time; every sample still goes through
  // the delay, the combs, their sum and the all-passes in that order.
  std::array<float, kRun> x, s;
  for (std::size_t f0 = first; f0 < first + count; f0 += kRun) {
    const std::size_t n = std::min(kRun, first + count - f0);
    for (std::size_t i = 0; i < n; ++i)
      x[i] = samples[(f0 + i) * c + k];
    if (delay_) {
      const float m = delay_->mix, dry = 1.f - m, feedback = delay_->feedback;
      // In runs that stop where the line wraps.
      for (std::size_t i = 0; i < n;) {
        const std::size_t run = std::min(n - i, delay_->length - ch.position);
        float* line = ch.line.data() + ch.position;
        for (std::size_t j = 0; j < run; ++j) {
          // The slot is read before it is rewritten, which makes the delay exactly the line's
          // length. What goes back in is the unmixed input plus the fed-back echo, so the mix sets
          // only how loud the echoes are, not how fast they fade.
          const float y = line[j];
          const float in = x[i + j];
          x[i + j] = dry * in + m * y;
          line[j] = in + y * feedback;
        }
        i += run;
        ch.position += run;
        if (ch.position == delay_->length) ch.position = 0;
      }
    }
    if (reverb_) {
      const float w = reverb_->mix;
      // The combs write to a separate block, leaving x as the dry signal for the mix after the
      // all-passes.
      combs_run(ch.combs, x.data(), s.data(), n);
      for (AllPass& ap : ch.all_passes)
        all_pass_run(ap, s.data(), n);
      for (std::size_t i = 0; i < n; ++i)
        x[i] = x[i] * (1.f - w) + s[i] * w;
    }
    for (std::size_t i = 0; i < n; ++i)
      samples[(f0 + i) * c + k] = x[i];
  }
}

void apply_master_delay(audio::AudioBuffer& buffer, float seconds_per_beat,
                        const korin_core::DelayParams& params) {
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  // Samples of an incomplete last frame are not counted and pass through unprocessed.
  const std::size_t frames = buffer.samples.size() / c;
  MasterChain chain(buffer.sample_rate, c, frames, seconds_per_beat, params, std::nullopt);
  plat::par::for_each_index(c,
                            [&](std::size_t k) { chain.run(buffer.samples.data(), 0, frames, k); });
}

void apply_master_reverb(audio::AudioBuffer& buffer, const korin_core::ReverbParams& params) {
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  const std::size_t frames = buffer.samples.size() / c;
  // The beat length is 0 because only the delay uses it, and there is none here.
  MasterChain chain(buffer.sample_rate, c, frames, 0.f, std::nullopt, params);
  plat::par::for_each_index(c,
                            [&](std::size_t k) { chain.run(buffer.samples.data(), 0, frames, k); });
}

void apply_master(audio::AudioBuffer& buffer, float seconds_per_beat,
                  const korin_core::Score& score) {
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  const std::size_t frames = buffer.samples.size() / c;
  MasterChain chain(buffer.sample_rate, c, frames, seconds_per_beat, score.master_delay,
                    score.master_reverb);
  plat::par::for_each_index(c,
                            [&](std::size_t k) { chain.run(buffer.samples.data(), 0, frames, k); });
  // Must wait until the channels are finished: one factor from the overall peak keeps the balance
  // between them.
  buffer.normalize_if_clipping();
}

}  // namespace korin_synth::effects

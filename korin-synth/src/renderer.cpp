#include "korin_synth/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bounds.hpp"
#include "korin_core/audio_math.hpp"
#include "korin_synth/effects.hpp"
#include "master_chain.hpp"
#include "oscillator.hpp"
#include "plat/num.hpp"
#include "plat/par.hpp"
#include "plat/sys/memory.hpp"

namespace korin_synth::renderer {

namespace {

using korin_core::AutomationLane;
using oscillator::PreparedNote;

// The render works on blocks of frames, each of which any core can fill: a block's samples get
// the tracks in track order and each track's notes in note order, as one pass over the whole
// score would add them. Blocks go in rounds: instrument tracks go through a scratch one round
// long, because their low-pass carries its state from block to block, and the master delay and
// reverb run on each round while the next one is mixed.
constexpr std::size_t kBlockFrames = 4096;
constexpr std::size_t kBlocksPerRound = 16;

const AutomationLane* lane_if_any(const std::optional<AutomationLane>& lane) {
  return lane && !lane->points.empty() ? &*lane : nullptr;
}

struct TrackPlan {
  std::vector<PreparedNote> notes;  // in the track's order, those with frames in the buffer
  // The notes sounding in block b, in the track's order: notes[at[k]] for k in
  // [first[b], first[b + 1]).
  std::vector<std::size_t> first;
  std::vector<std::size_t> at;
  const korin_core::Patch* instrument = nullptr;
  float gain = 1.f;            // max(patch gain, 0)
  std::optional<float> alpha;  // the patch's low-pass, when it filters
  std::size_t scratch = 0;     // which scratch row, for an instrument

  // Adds the notes' frames within [b0, b1) to `out`, whose first frame is b0.
  void mix_block(std::size_t block, std::size_t b0, std::size_t b1, float* out) const {
    for (std::size_t k = first[block]; k < first[block + 1]; ++k) {
      const PreparedNote& n = notes[at[k]];
      oscillator::mix_range(n, std::max(n.first, b0), std::min(n.end, b1), out, b0);
    }
  }
};

TrackPlan plan_track(const korin_core::Track& track, const OscRenderer& r, float spb,
                     std::size_t frames, std::size_t blocks) {
  const auto [lg, rg] = track.pan_gains();
  NoteMix mix{.seconds_per_beat = spb,
              .volume = std::max(0.f, track.volume),
              .left_gain = lg,
              .right_gain = rg,
              .volume_lane = lane_if_any(track.volume_automation),
              .pan_lane = lane_if_any(track.pan_automation),
              .wave = r.wave,
              .envelope = {r.attack, r.decay, r.sustain, r.release}};
  TrackPlan plan;
  if (track.instrument) {
    const korin_core::Patch& patch = *track.instrument;
    mix.wave = patch.wave;
    mix.envelope = {patch.attack, patch.decay, patch.sustain, patch.release};
    mix.detune_cents = patch.detune_cents;
    plan.instrument = &patch;
    plan.gain = std::max(0.f, patch.gain);
    if (patch.cutoff_hz > 0.f && patch.cutoff_hz < 0.45f * static_cast<float>(r.sample_rate))
      plan.alpha = korin_core::lowpass_alpha(patch.cutoff_hz, r.sample_rate);
  }
  for (const korin_core::ScoreNote& note : track.notes)
    if (auto n = oscillator::prepare(r.sample_rate, note, frames, mix)) plan.notes.push_back(*n);

  // Block lists in two passes: count, then fill in note order.
  plan.first.assign(blocks + 1, 0);
  for (const PreparedNote& n : plan.notes)
    for (std::size_t b = n.first / kBlockFrames; b <= (n.end - 1) / kBlockFrames; ++b)
      ++plan.first[b + 1];
  for (std::size_t b = 0; b < blocks; ++b)
    plan.first[b + 1] += plan.first[b];
  plan.at.resize(plan.first[blocks]);
  std::vector<std::size_t> next(plan.first.begin(), plan.first.end() - 1);
  for (std::size_t i = 0; i < plan.notes.size(); ++i)
    for (std::size_t b = plan.notes[i].first / kBlockFrames;
         b <= (plan.notes[i].end - 1) / kBlockFrames; ++b)
      plan.at[next[b]++] = i;
  return plan;
}

// n zero floats. A whole render is mostly fresh pages, whose clearing by the kernel on first
// touch would otherwise all fall to one thread: each core populates 2 MB stretches first.
std::vector<float> zeroed_on_every_core(std::size_t n) {
  constexpr std::uintptr_t kStretch = std::uintptr_t{2} << 20;
  std::vector<float> v;
  v.reserve(n);
  const std::size_t bytes = n * sizeof(float);
  plat::sys::advise_huge_pages(v.data(), bytes);
  const auto begin = reinterpret_cast<std::uintptr_t>(v.data());
  const std::uintptr_t end = begin + bytes;
  const std::uintptr_t grid = begin & ~(kStretch - 1);
  plat::par::for_each_index((end - grid + kStretch - 1) / kStretch, [&](std::size_t i) {
    const std::uintptr_t lo = std::max(begin, grid + i * kStretch);
    const std::uintptr_t hi = std::min(end, grid + (i + 1) * kStretch);
    plat::sys::populate(reinterpret_cast<void*>(lo), hi - lo);
  });
  v.resize(n);
  return v;
}

typedef float V4 __attribute__((vector_size(16)));

V4 load4(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(float* p, V4 v) {
  std::memcpy(p, &v, sizeof v);
}

// x[j] += y[j] × g for j < n, four at a time; g = 1 adds y unscaled.
void add_scaled(float* x, const float* y, float g, std::size_t n) {
  const V4 gv = {g, g, g, g};
  std::size_t j = 0;
  if (g == 1.f) {
    for (; j + 4 <= n; j += 4)
      store4(x + j, load4(x + j) + load4(y + j));
    for (; j < n; ++j)
      x[j] += y[j];
    return;
  }
  for (; j + 4 <= n; j += 4)
    store4(x + j, load4(x + j) + load4(y + j) * gv);
  for (; j < n; ++j)
    x[j] += y[j] * g;
}

// The largest |x[i]|, NaN skipped, 0 when empty: four running maxima side by side, whose
// largest is the same whichever order the samples came in.
float largest_magnitude(const float* x, std::size_t n) {
  typedef std::uint32_t U4 __attribute__((vector_size(16)));
  V4 best = {0.f, 0.f, 0.f, 0.f};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U4 bits;
    std::memcpy(&bits, x + i, sizeof bits);
    bits &= 0x7fffffffu;
    V4 v;
    std::memcpy(&v, &bits, sizeof v);
    best = best < v ? v : best;  // false for NaN
  }
  float m = std::max(std::max(best[0], best[1]), std::max(best[2], best[3]));
  for (; i < n; ++i)
    m = std::max(m, std::fabs(x[i]));
  return m;
}

float seconds_per_beat(const korin_core::Score& score) {
  return 60.f / std::max(score.tempo_bpm, 0.000001f);
}

// Frames of render(score): its notes and clips, the release and 50 ms, at most two hours.
std::size_t render_frames(const OscRenderer& r, const korin_core::Score& score) {
  const float sr = static_cast<float>(r.sample_rate);
  const float wanted =
      std::ceil((score.duration_beats() * seconds_per_beat(score) + r.release + 0.05f) * sr);
  return static_cast<std::size_t>(
      detail::cap_render_frames(plat::num::saturating_cast<std::uint64_t>(wanted), r.sample_rate));
}

// Two one-pole stages in series over frames [0, frames) of interleaved stereo, each channel going
// on from its own state; the two channels' chains run side by side.
void lowpass(float* samples, std::size_t frames, float alpha, std::array<float, 4>& state) {
  auto [l1, l2, r1, r2] = state;
  for (std::size_t i = 0; i < frames; ++i) {
    float& l = samples[2 * i];
    float& r = samples[2 * i + 1];
    l1 += alpha * (l - l1);
    r1 += alpha * (r - r1);
    l2 += alpha * (l1 - l2);
    r2 += alpha * (r1 - r2);
    l = l2;
    r = r2;
  }
  state = {l1, l2, r1, r2};
}

}  // namespace

void OscRenderer::mix_note_stereo(std::uint32_t sample_rate, const korin_core::ScoreNote& note,
                                  std::span<float> samples, const NoteMix& mix) {
  if (const auto n = oscillator::prepare(sample_rate, note, samples.size() / 2, mix))
    oscillator::mix_range(*n, n->first, n->end, samples.data(), 0);
}

std::size_t OscRenderer::frames(const korin_core::Score& score) const {
  return render_frames(*this, score);
}

audio::AudioBuffer OscRenderer::render(const korin_core::Score& score) const {
  const float spb = seconds_per_beat(score);
  const std::size_t frames = render_frames(*this, score);
  std::vector<float> out = zeroed_on_every_core(frames * 2);
  const std::size_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;

  std::vector<TrackPlan> tracks;
  for (std::size_t i = 0; i < score.tracks.size(); ++i)
    if (score.track_is_audible(i))
      tracks.push_back(plan_track(score.tracks[i], *this, spb, frames, blocks));
  std::vector<TrackPlan*> instrument_tracks;
  for (TrackPlan& t : tracks) {
    if (!t.instrument) continue;
    t.scratch = instrument_tracks.size();
    instrument_tracks.push_back(&t);
  }
  const std::size_t instruments = instrument_tracks.size();

  const auto block_end = [&](std::size_t b) { return std::min((b + 1) * kBlockFrames, frames); };
  const std::size_t round = kBlocksPerRound;
  std::vector<float> scratch(instruments * round * kBlockFrames * 2);
  std::vector<std::array<float, 4>> filter_state(instruments);
  const auto row = [&](std::size_t slot) {
    return scratch.data() + slot * round * kBlockFrames * 2;
  };
  // The master delay and reverb follow one round behind the mixing, on the frames it finished.
  effects::MasterChain master(sample_rate, 2, frames, spb, score.master_delay, score.master_reverb);
  const std::size_t master_jobs = master.empty() ? 0 : 2;
  const auto run_master = [&](std::size_t r0, std::size_t channel) {
    const std::size_t first = r0 * kBlockFrames;
    master.run(out.data(), first, block_end(std::min(r0 + round, blocks) - 1) - first, channel);
  };

  for (std::size_t r0 = 0; r0 < blocks; r0 += round) {
    const std::size_t count = std::min(round, blocks - r0);
    // Each instrument's notes, block by block, into its scratch row; beside them the master
    // effects on the round before.
    const std::size_t behind = r0 > 0 ? master_jobs : 0;
    plat::par::for_each_index(instruments * count + behind, [&](std::size_t job) {
      if (job >= instruments * count) return run_master(r0 - round, job - instruments * count);
      const TrackPlan& t = *instrument_tracks[job / count];
      const std::size_t b = r0 + job % count;
      float* dst = row(t.scratch) + (job % count) * kBlockFrames * 2;
      std::fill_n(dst, kBlockFrames * 2, 0.f);
      t.mix_block(b, b * kBlockFrames, block_end(b), dst);
    });
    if (instruments > 0) {
      // The low-pass runs through the round in order.
      const std::size_t round_frames = block_end(r0 + count - 1) - r0 * kBlockFrames;
      plat::par::for_each_index(instruments, [&](std::size_t slot) {
        const TrackPlan& t = *instrument_tracks[slot];
        if (t.alpha) lowpass(row(slot), round_frames, *t.alpha, filter_state[slot]);
      });
    }
    // Every block takes the tracks in order.
    plat::par::for_each_index(count, [&](std::size_t k) {
      const std::size_t b = r0 + k;
      const std::size_t b0 = b * kBlockFrames;
      float* dst = out.data() + 2 * b0;
      for (const TrackPlan& t : tracks) {
        if (!t.instrument) {
          t.mix_block(b, b0, block_end(b), dst);
          continue;
        }
        const float* src = row(t.scratch) + k * kBlockFrames * 2;
        const std::size_t n = 2 * (block_end(b) - b0);
        for (std::size_t j = 0; j < n; ++j)
          dst[j] += src[j] * t.gain;
      }
    });
  }
  if (blocks > 0) {
    const std::size_t last = (blocks - 1) / round * round;
    plat::par::for_each_index(master_jobs, [&](std::size_t channel) { run_master(last, channel); });
  }

  audio::AudioBuffer buffer{std::move(out), sample_rate, 2};
  buffer.normalize_if_clipping();
  return buffer;
}

namespace {

// One part of render_parts: its audible tracks, planned on the mix's blocks but with the notes
// of its own render only.
struct PartPlan {
  std::vector<TrackPlan> tracks;
  std::size_t own = 0;     // frames of its own render
  std::size_t extent = 0;  // frames it reaches in the mix: max(own, reach)
  float factor = 1.f;      // the scaling of its own render when that clips
};

}  // namespace

audio::AudioBuffer OscRenderer::render_parts(const PartsMix& mix) const {
  std::vector<PartPlan> parts(mix.parts.size());
  std::size_t frames = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    parts[p].own = render_frames(*this, mix.parts[p]);
    const std::uint64_t reach = std::min<std::uint64_t>(p < mix.reach.size() ? mix.reach[p] : 0,
                                                        audio::max_frames(sample_rate));
    parts[p].extent = std::max(parts[p].own, static_cast<std::size_t>(reach));
    frames = std::max(frames, parts[p].extent);
  }
  const std::size_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
  std::vector<TrackPlan*> instrument_tracks;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const korin_core::Score& score = mix.parts[p];
    for (std::size_t i = 0; i < score.tracks.size(); ++i)
      if (score.track_is_audible(i))
        parts[p].tracks.push_back(
            plan_track(score.tracks[i], *this, seconds_per_beat(score), parts[p].own, blocks));
  }
  for (PartPlan& part : parts)
    for (TrackPlan& t : part.tracks) {
      if (!t.instrument) continue;
      t.scratch = instrument_tracks.size();
      instrument_tracks.push_back(&t);
    }
  const std::size_t instruments = instrument_tracks.size();

  const auto block_end = [&](std::size_t b) { return std::min((b + 1) * kBlockFrames, frames); };
  const std::size_t round = kBlocksPerRound;
  const std::size_t rounds = (blocks + round - 1) / round;
  const auto round_blocks = [&](std::size_t q) { return std::min(round, blocks - q * round); };
  const auto round_frames = [&](std::size_t q) {
    return block_end(q * round + round_blocks(q) - 1) - q * round * kBlockFrames;
  };
  std::vector<float> out = zeroed_on_every_core(frames * 2);
  // Round q's instrument rows are the (q mod 3)th set: three rounds are in flight at once.
  constexpr std::size_t kRowSets = 3;
  const std::size_t row_floats = round * kBlockFrames * 2;
  std::vector<float> scratch(kRowSets * instruments * row_floats);
  const auto row = [&](std::size_t slot, std::size_t q) {
    return scratch.data() + ((q % kRowSets) * instruments + slot) * row_floats;
  };
  // One part's stretch of a block, per block of the round; the largest sample of each part's
  // own render per block of the round.
  std::vector<float> part_rows(row_floats);
  std::vector<float> block_peaks(round * parts.size());
  std::vector<float> peaks(parts.size(), 0.f);

  // The first pass takes every part unscaled and measures each part's peak. Once a part is seen
  // to clip, it only measures; a second pass then mixes with the parts scaled.
  for (bool scaled = false;; scaled = true) {
    bool mixing = true;
    std::vector<std::array<float, 4>> filter_state(instruments);
    effects::MasterChain master(sample_rate, 2, frames, mix.seconds_per_beat, mix.delay,
                                mix.reverb);
    const std::size_t master_jobs = master.empty() ? 0 : 2;

    // Round q's instruments' notes into their rows, block by block.
    const auto instrument_notes = [&](std::size_t q, std::size_t job) {
      const std::size_t count = round_blocks(q);
      const TrackPlan& t = *instrument_tracks[job / count];
      const std::size_t b = q * round + job % count;
      float* dst = row(t.scratch, q) + (job % count) * kBlockFrames * 2;
      std::fill_n(dst, kBlockFrames * 2, 0.f);
      t.mix_block(b, b * kBlockFrames, block_end(b), dst);
    };
    // Block k of round q: each part's stretch measured, scaled, shaped and added in part order.
    const auto mix_block = [&](std::size_t q, std::size_t k) {
      const std::size_t b = q * round + k;
      const std::size_t b0 = b * kBlockFrames;
      float* dst = out.data() + 2 * b0;
      float* x = part_rows.data() + k * kBlockFrames * 2;
      for (std::size_t p = 0; p < parts.size(); ++p) {
        const PartPlan& part = parts[p];
        block_peaks[k * parts.size() + p] = 0.f;
        if (b0 >= part.extent) continue;
        const std::size_t n = 2 * (std::min(block_end(b), part.extent) - b0);
        // Past its own render a part is silence: an instrument's low-pass rings on there.
        const std::size_t own = b0 < part.own ? 2 * (std::min(block_end(b), part.own) - b0) : 0;
        std::fill_n(x, n, 0.f);
        for (const TrackPlan& t : part.tracks) {
          if (own == 0) break;
          if (!t.instrument) {
            t.mix_block(b, b0, block_end(b), x);
            continue;
          }
          add_scaled(x, row(t.scratch, q) + k * kBlockFrames * 2, t.gain, own);
        }
        if (!scaled) {
          block_peaks[k * parts.size() + p] = largest_magnitude(x, own);
        } else if (part.factor != 1.f) {
          for (std::size_t j = 0; j < own; ++j)
            x[j] *= part.factor;
        }
        if (!mixing) continue;
        if (mix.shape) mix.shape({p, b0, part.own, std::span<float>(x, n)});
        if (p == 0)
          std::copy_n(x, n, dst);
        else
          add_scaled(dst, x, 1.f, n);
      }
    };

    // A pipeline, one step at a time: step s takes round s's instrument notes, round s − 1's
    // low-pass (in order within each instrument), round s − 2's mixing and round s − 3's master
    // effects (in order within each channel). The slow one-thread stages thus overlap the rest.
    for (std::size_t step = 0; step < rounds + 3; ++step) {
      const bool notes = step < rounds;
      const bool filter = step >= 1 && step <= rounds;
      const bool mixed = step >= 2 && step <= rounds + 1;
      const bool mastered = step >= 3 && mixing;
      const std::size_t n_master = mastered ? master_jobs : 0;
      const std::size_t n_filter = filter ? instruments : 0;
      const std::size_t n_notes = notes ? instruments * round_blocks(step) : 0;
      const std::size_t n_mix = mixed ? round_blocks(step - 2) : 0;
      plat::par::for_each_index(n_master + n_filter + n_notes + n_mix, [&](std::size_t job) {
        if (job < n_master) {
          const std::size_t q = step - 3;
          master.run(out.data(), q * round * kBlockFrames, round_frames(q), job);
          return;
        }
        job -= n_master;
        if (job < n_filter) {
          const TrackPlan& t = *instrument_tracks[job];
          const std::size_t q = step - 1;
          if (t.alpha) lowpass(row(job, q), round_frames(q), *t.alpha, filter_state[job]);
          return;
        }
        job -= n_filter;
        if (job < n_notes) return instrument_notes(step, job);
        mix_block(step - 2, job - n_notes);
      });
      if (scaled || !mixed) continue;
      for (std::size_t k = 0; k < n_mix; ++k)
        for (std::size_t p = 0; p < parts.size(); ++p)
          peaks[p] = std::max(peaks[p], block_peaks[k * parts.size() + p]);
      if (std::any_of(peaks.begin(), peaks.end(), [](float peak) { return peak > 1.f; }))
        mixing = false;
    }
    if (mixing) break;
    for (std::size_t p = 0; p < parts.size(); ++p)
      if (peaks[p] > 1.f) parts[p].factor = 1.f / peaks[p];
    plat::par::for_each_index(blocks, [&](std::size_t b) {
      std::fill(out.data() + 2 * b * kBlockFrames, out.data() + 2 * block_end(b), 0.f);
    });
  }

  audio::AudioBuffer buffer{std::move(out), sample_rate, 2};
  buffer.normalize_if_clipping();
  return buffer;
}

}  // namespace korin_synth::renderer

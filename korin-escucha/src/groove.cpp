/*
 * Finds a repeating drum loop in a recording or a score and writes a loop back out as a track.
 * Both searches mark hits on a grid of lane, bar and step, with 4 beats to a bar, and pass it to
 * fold, which measures how well shorter loops reproduce the grid and keeps one period for the
 * three lanes. Audio hits come from sudden rises in three frequency bands, score hits from the
 * pitches of percussion notes. A step count of 0 means 16 in both searches.
 */
#include "korin_escucha/groove.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "bounds.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/dsp.hpp"
#include "plat/num.hpp"

namespace korin_escucha {

namespace {

using korin_core::ScoreNote;
using korin_core::Track;

// Lane indices shared by the grids, lane_of and fold. The flux array in deducir_ritmo_audio is
// filled low, mid, high to match, so reordering one means reordering the other.
constexpr std::size_t kKick = 0;
constexpr std::size_t kSnare = 1;
constexpr std::size_t kHat = 2;

std::size_t steps_or_default(std::size_t pasos) {
  return pasos == 0 ? 16 : pasos;
}

// Pitches 35 to 59 all have a lane: 41, 43, 45, 47, 48 and 50 share the snare's, and 49 goes with
// the hats. Anything outside gives none, and the caller drops the note.
std::optional<std::size_t> lane_of(std::uint8_t pitch) {
  switch (pitch) {
    case 35:
    case 36:
      return kKick;
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 43:
    case 45:
    case 47:
    case 48:
    case 50:
      return kSnare;
    case 42:
    case 44:
    case 46:
    case 49:
      return kHat;
    default:
      if (pitch >= 51 && pitch <= 59) return kHat;
      return std::nullopt;
  }
}

Carriles empty_lanes(std::size_t bars, std::size_t steps) {
  const Compases lane(bars, std::vector<bool>(steps, false));
  return {lane, lane, lane};
}

// Whole bars of 4 beats in at most two hours at the tempo.
std::size_t max_bars(float bpm) {
  return plat::num::saturating_cast<std::size_t>(detail::max_beats(bpm) / 4.f);
}

// The shortest period of 1..8 bars whose fidelity reaches 0.85, else 2 when it beats 1 by more
// than 0.001, else 1; bars found below 2 give 1.
std::size_t choose_period(const Carriles& lanes, std::size_t bars_found, std::size_t steps) {
  if (bars_found < 2) return 1;
  const std::size_t rows = std::max<std::size_t>(bars_found, 1);
  // The period stays below the number of bars, because a loop as long as the material copies it
  // and would fit perfectly without showing any repetition. With 4 bars, periods 1 to 3 are tried.
  for (std::size_t p = 1; p < std::min<std::size_t>(rows, 9); ++p)
    if (fidelidad_periodo(lanes, p, steps) >= 0.85f) return p;
  // With exactly two bars, period 2 reproduces both and scores 1, so two bars that differ too much
  // for period 1 become a two-bar loop.
  return fidelidad_periodo(lanes, 2, steps) > fidelidad_periodo(lanes, 1, steps) + 0.001f ? 2 : 1;
}

LoopRitmo fold(const Carriles& lanes, std::size_t bars_found, std::size_t steps, float bpm) {
  const std::size_t p = choose_period(lanes, bars_found, steps);
  return LoopRitmo{
      .bombo = plegar(lanes[kKick], p, steps),
      .caja = plegar(lanes[kSnare], p, steps),
      .hihat = plegar(lanes[kHat], p, steps),
      .pasos = steps,
      .compases = p,
      .bpm = bpm,
  };
}

// Positive flux of one band: 0 for the first frame, then max(E[i] − E[i−1], 0).
std::vector<float> positive_flux(const std::vector<float>& energy) {
  std::vector<float> flux(energy.size(), 0.f);
  for (std::size_t i = 1; i < energy.size(); ++i)
    flux[i] = std::max(energy[i] - energy[i - 1], 0.f);
  return flux;
}

// Stops at SIZE_MAX where a wrapped product could pass for a short loop length in a_track.
std::size_t saturating_mul(std::size_t a, std::size_t b) {
  std::size_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? SIZE_MAX : out;
}

std::size_t saturating_add(std::size_t a, std::size_t b) {
  std::size_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? SIZE_MAX : out;
}

}  // namespace

// Bar j of the loop is a vote among bars j, j + p, j + 2p and so on. A bar shorter than steps
// votes off for its absent steps, a period of 0 counts as 1, and loop bars beyond the material
// stay off.
std::vector<bool> plegar(const Compases& bars, std::size_t period, std::size_t steps) {
  const std::size_t p = std::max<std::size_t>(period, 1);
  std::vector<bool> out(p * steps, false);
  for (std::size_t j = 0; j < p && j < bars.size(); ++j) {
    for (std::size_t i = 0; i < steps; ++i) {
      std::size_t count = 0;
      std::size_t on = 0;
      for (std::size_t b = j; b < bars.size(); b += p) {
        ++count;
        if (i < bars[b].size() && bars[b][i]) ++on;
      }
      // A strict majority: 3 hits in 4 bars give 6 > 4 and stay, while 2 in 4 give 4 > 4 and the
      // tie is dropped.
      out[j * steps + i] = 2 * on > count;
    }
  }
  return out;
}

// Hits present in both the bars and the repeated loop, divided by hits present in either, pooled
// over the lanes. One step hit in 2 of 3 bars at period 1 folds to on, so both is 2, either is 3
// and the result is 0.67.
float fidelidad_periodo(const Carriles& lanes, std::size_t period, std::size_t steps) {
  if (steps == 0) return 1.f;
  const std::size_t p = std::max<std::size_t>(period, 1);
  std::size_t both = 0;
  std::size_t either = 0;
  for (const Compases& lane : lanes) {
    const std::vector<bool> folded = plegar(lane, p, steps);
    for (std::size_t k = 0; k < lane.size(); ++k) {
      for (std::size_t i = 0; i < steps; ++i) {
        const bool in_bar = i < lane[k].size() && lane[k][i];
        const bool in_loop = folded[(k % p) * steps + i];
        both += in_bar && in_loop;
        either += in_bar || in_loop;
      }
    }
  }
  // Nothing played and nothing predicted counts as a perfect match, which also avoids 0 ÷ 0.
  if (either == 0) return 1.f;
  return static_cast<float>(both) / static_cast<float>(either);
}

LoopRitmo deducir_ritmo_audio(const korin_core::AudioClip& clip, float bpm, std::size_t pasos) {
  const std::size_t m = steps_or_default(pasos);
  const std::span<const float> x = clip.samples.view();
  const std::uint32_t r = clip.sample_rate;
  // The negated comparison sends a NaN tempo here too. The result is one silent bar, and fmax
  // turns a NaN or non-positive tempo into 1.
  if (!(bpm > 0.f) || r == 0 || x.empty()) {
    const std::vector<bool> off(m, false);
    return LoopRitmo{.bombo = off,
                     .caja = off,
                     .hihat = off,
                     .pasos = m,
                     .compases = 1,
                     .bpm = std::fmax(bpm, 1.f)};
  }

  // Frames advance by r / 200 samples, 5 ms, or 80 samples at 16000 Hz. The minimum of 1 covers
  // rates below 200, where the division gives 0.
  const BandEnergies e = band_energies(x, r, std::max<std::uint32_t>(r / 200, 1));
  const std::array<std::vector<float>, 3> flux = {positive_flux(e.low), positive_flux(e.mid),
                                                  positive_flux(e.high)};
  std::array<float, 3> threshold{};
  for (std::size_t lane = 0; lane < 3; ++lane) {
    const auto& f = flux[lane];
    // A quarter of the band's own largest rise, so a quiet band is judged against itself and not
    // against a louder one.
    threshold[lane] = f.empty() ? 0.f : 0.25f * *std::ranges::max_element(f);
  }

  // Seconds per beat times beats per step: at 120 BPM with 16 steps, 0.5 × 0.25 = 0.125 s.
  const float step_seconds = 60.f / bpm * (4.f / static_cast<float>(m));
  const std::size_t whole_steps = plat::num::saturating_cast<std::size_t>(
      std::floor(static_cast<float>(x.size()) / static_cast<float>(r) / step_seconds));
  // The division drops a trailing partial bar: 40 steps of 16 to the bar give 2 bars. A clip
  // shorter than one bar still gets a row below, but bars_found stays 0 and so the period is 1.
  const std::size_t bars_found = std::min(whole_steps / m, max_bars(bpm));
  const std::size_t rows = std::max<std::size_t>(bars_found, 1);

  Carriles lanes = empty_lanes(rows, m);
  const std::size_t frames = e.low.size();
  const float fs = std::max(e.frame_seconds, 1e-6f);
  for (std::size_t k = 0; k < rows; ++k) {
    for (std::size_t j = 0; j < m; ++j) {
      const float t0 = static_cast<float>(k * m + j) * step_seconds;
      const float t1 = t0 + step_seconds;
      const std::size_t a = plat::num::saturating_cast<std::size_t>(t0 / fs);
      // Capped at the frame count before the cast, so the scan cannot run past the flux. A step
      // starting beyond the last frame has an empty range and stays off.
      const std::size_t b =
          plat::num::saturating_cast<std::size_t>(std::min(t1 / fs, static_cast<float>(frames)));
      for (std::size_t lane = 0; lane < 3; ++lane) {
        if (!(threshold[lane] > 0.f)) continue;
        for (std::size_t f = a; f < b; ++f) {
          if (flux[lane][f] > threshold[lane]) {
            lanes[lane][k][j] = true;
            break;
          }
        }
      }
    }
  }
  return fold(lanes, bars_found, m, bpm);
}

LoopRitmo deducir_ritmo_score(const korin_core::Score& score, std::size_t pasos) {
  const std::size_t m = steps_or_default(pasos);
  const float step_beats = 4.f / static_cast<float>(m);

  std::vector<const Track*> drums;
  float total = 0.f;
  for (const Track& t : score.tracks) {
    if (!es_percusion(t)) continue;
    drums.push_back(&t);
    total = std::max(total, t.duration());
  }
  // Rounded up, unlike the audio search, so a last bar only partly filled is still read: 9 beats
  // give 3 bars. No percussion gives 0 bars and a silent loop.
  const std::size_t bars_found =
      drums.empty() ? 0
                    : plat::num::saturating_cast<std::size_t>(
                          std::ceil(std::min(total, detail::max_beats(score.tempo_bpm)) / 4.f));
  const std::size_t rows = std::max<std::size_t>(bars_found, 1);

  Carriles lanes = empty_lanes(rows, m);
  for (const Track* t : drums) {
    for (const ScoreNote& n : t->notes) {
      // Negative (and NaN) starts land in bar 0; bars past the analysed ones are dropped
      // before a step past the bar's end moves the note on, so bar + 1 cannot overflow.
      const float bar_start = std::max(std::floor(n.start / 4.f), 0.f);
      std::size_t bar = plat::num::saturating_cast<std::size_t>(bar_start);
      if (bar >= rows) continue;
      std::size_t step = plat::num::saturating_round<std::size_t>(
          (n.start - 4.f * static_cast<float>(bar)) / step_beats);
      // Rounding to the nearest step can reach the next bar line: a start of 3.9 with 16 steps is
      // 15.6, rounds to 16 and becomes step 0 of the following bar.
      if (step >= m) {
        step = 0;
        ++bar;
        if (bar >= rows) continue;
      }
      if (const auto lane = lane_of(n.pitch.number)) lanes[*lane][bar][step] = true;
    }
  }
  return fold(lanes, bars_found, m, score.tempo_bpm);
}

Track LoopRitmo::a_track(std::size_t repetitions) const {
  Track track{.name = "Batería"};
  const std::size_t n = saturating_mul(pasos, compases);
  // Also keeps pasos and compases from being 0 in the divisions below.
  if (n == 0) return track;
  const float step_beats = 4.f / static_cast<float>(pasos);

  // At most two hours of the loop at its tempo, and always one pass.
  const std::size_t cap =
      std::max<std::size_t>(plat::num::saturating_cast<std::size_t>(
                                detail::max_beats(bpm) / (4.f * static_cast<float>(compases))),
                            1);
  const std::size_t passes = std::min(std::max<std::size_t>(repetitions, 1), cap);
  // Indices past every lane add nothing, so the walk stops at the longest lane.
  const std::size_t flags = std::min(n, std::max({bombo.size(), caja.size(), hihat.size()}));
  for (std::size_t rep = 0; rep < passes; ++rep) {
    for (std::size_t j = 0; j < flags; ++j) {
      // Position in steps from the start of the track: with two bars of 16, step 4 of the second
      // pass is 32 + 4 = 36 steps, or beat 9.
      const float time = static_cast<float>(saturating_add(saturating_mul(rep, n), j)) * step_beats;
      auto add = [&](const std::vector<bool>& lane, std::uint8_t pitch) {
        if (j < lane.size() && lane[j])
          track.add(ScoreNote::make(korin_core::Pitch{pitch}, time, step_beats, 100));
      };
      // lane_of sends 36, 38 and 42 back to the lanes they are written from here.
      add(bombo, 36);
      add(caja, 38);
      add(hihat, 42);
    }
  }
  return track;
}

}  // namespace korin_escucha

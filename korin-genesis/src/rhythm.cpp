/*
 * Builds drum tracks bar by bar on a grid of sixteen quarter-beat steps. euclid turns the kick and
 * hat counts of the style's kit into step patterns once per call, and the bar loop walks those
 * patterns to add notes. Every velocity takes one draw from the caller's generator, so the order
 * of the notes, and which ones are skipped, decides what later users of that generator get.
 */
#include "korin_genesis/rhythm.hpp"

#include <algorithm>
#include <array>

#include "notes.hpp"

namespace korin_genesis {

using korin_core::Pitch;
using korin_core::ScoreNote;
using korin_core::Track;

// Spreads the pulses as evenly as whole steps allow: acc gains k per step and a hit falls when it
// reaches steps. Starting at steps − k makes step 0 a hit. For 5 of 16, acc starts at 11 and the
// hits land on 0, 4, 7, 10 and 13. More pulses than steps fill every step.
std::vector<bool> euclid(std::size_t pulses, std::size_t steps) {
  std::vector<bool> out(steps, false);
  if (steps == 0 || pulses == 0) return out;
  const std::size_t k = std::min(pulses, steps);
  std::size_t acc = steps - k;
  for (std::size_t i = 0; i < steps; ++i) {
    acc += k;
    if (acc >= steps) {
      acc -= steps;
      out[i] = true;
    }
  }
  return out;
}

namespace {

struct Kit {
  std::size_t kick_pulses;
  std::size_t hat_pulses;
  bool snare;
  bool open_hats;
};

// Rows are read by the numeric value of style, so their order must follow the enumerators.
Kit kit_of(Style style) {
  static constexpr std::array<Kit, 6> kKits = {{
      {4, 8, true, false},   // Pop
      {5, 8, true, false},   // Rock
      {2, 4, true, false},   // Folk
      {4, 16, true, true},   // Electronica
      {2, 4, false, false},  // Ambient
      {3, 0, true, false},   // Cinematica
  }};
  return kKits[static_cast<std::size_t>(style)];
}

constexpr std::uint8_t kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49;
constexpr std::array<std::uint8_t, 8> kFillToms = {48, 48, 48, 45, 45, 45, 41, 41};

// A velocity base: factor × base truncated, plus the offset; each hit adds a draw mod `spread`.
struct Hit {
  std::int64_t base;
  std::uint64_t spread;

  std::uint8_t velocity(Rng& rng) const {
    return detail::velocity(base + static_cast<std::int64_t>(rng.next_u64() % spread));
  }
};

Hit hit(float factor, float base, std::int64_t offset, std::uint64_t spread) {
  return {detail::scaled(factor, base) + offset, spread};
}

void add(Track& track, std::uint8_t pitch, float start, float duration, std::uint8_t velocity) {
  track.add(ScoreNote::make(Pitch{pitch}, start, duration, velocity));
}

}  // namespace

Track drum_section(const Brief& brief, std::size_t bars, std::size_t start_bar,
                   float velocity_factor, bool even_steps, bool crash, bool fill, Rng& rng) {
  Track track = detail::named_track("Batería");
  const Kit kit = kit_of(brief.style);
  const std::vector<bool> kicks = euclid(kit.kick_pulses, 16);
  const std::vector<bool> hats = euclid(kit.hat_pulses, 16);

  const float f = velocity_factor;
  const Hit crash_hit = hit(f, 118.f, -6, 13);
  // With f = 1 the stored base is 112 − 6 = 106 and the draw adds 0 to 12, so a strong kick lands
  // in 106 to 118.
  const Hit kick_strong = hit(f, 112.f, -6, 13);
  const Hit kick_weak = hit(f, 96.f, -6, 13);
  const Hit snare = hit(f, 104.f, -5, 11);
  const Hit hat_strong = hit(f, 84.f, -6, 13);
  const Hit hat_weak = hit(f, 66.f, -6, 13);
  const Hit fill_kick = hit(f, 112.f, -6, 13);
  std::array<Hit, 8> fill_notes;
  for (std::size_t k = 0; k < fill_notes.size(); ++k) {
    const float base = 72.f + 50.f * static_cast<float>(k) / 7.f;
    fill_notes[k] = hit(f, base, -4, 9);
  }

  for (std::size_t b = 0; b < bars; ++b) {
    const float a = static_cast<float>(start_bar + b) * 4.f;
    if (crash && b == 0) add(track, kCrash, a, 1.f, crash_hit.velocity(rng));

    // The last bar swaps the pattern for a kick on beat 0 and eight notes from beat 2 to 3.75. One
    // draw, taken after the kick's velocity, picks toms or snare for the whole fill.
    if (fill && b + 1 == bars) {
      add(track, kKick, a, 0.25f, fill_kick.velocity(rng));
      const bool toms = rng.next_f32() < 0.5f;
      for (std::size_t k = 0; k < fill_notes.size(); ++k) {
        const float t = a + 2.f + 0.25f * static_cast<float>(k);
        add(track, toms ? kFillToms[k] : kSnare, t, 0.225f, fill_notes[k].velocity(rng));
      }
      continue;
    }

    for (std::size_t s = 0; s < 16; ++s) {
      const float t = a + static_cast<float>(s) * 0.25f;
      if (kicks[s])
        add(track, kKick, t, 0.25f, (s % 4 == 0 ? kick_strong : kick_weak).velocity(rng));
      if (kit.snare && (s == 4 || s == 12)) add(track, kSnare, t, 0.25f, snare.velocity(rng));
      // A hat dropped by even_steps takes no draw. A 16-hat kit falls to 8 per bar; an 8-hat kit
      // already sits on even steps and is unchanged.
      if (hats[s] && (s % 2 == 0 || !even_steps)) {
        const std::uint8_t pitch = kit.open_hats && s % 4 == 2 ? kOpenHat : kClosedHat;
        add(track, pitch, t, 0.225f, (s % 4 == 0 ? hat_strong : hat_weak).velocity(rng));
      }
    }
  }
  return track;
}

Track drum_track(const Brief& brief, Rng& rng) {
  return drum_section(brief, brief.bars, 0, 1.f, false, false, false, rng);
}

}  // namespace korin_genesis

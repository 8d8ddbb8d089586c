/*
 * Writes melody and bass over one chord per bar. For the melody, all note lengths of a bar are
 * drawn first; each pitch then follows from the previous one, as a chord tone or a small scale
 * step, and is snapped to the scale and folded into the mood's range. The bass plays a fixed
 * pattern per style on the chord's root and draws only velocities. Both share the caller's
 * generator, so the order of the statements that draw is part of the result.
 */
#include "korin_genesis/melody.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "notes.hpp"

namespace korin_genesis {

using korin_core::Chord;
using korin_core::Pitch;
using korin_core::ScoreNote;
using korin_core::Track;

// Indexed by the enum's value, so the rows must stay in Mood's order.
MelodyMood melody_mood(Mood mood) {
  static constexpr std::array<MelodyMood, 6> kMoods = {{
      {5, 96, 0.7f},    // Brillante
      {4, 84, 0.5f},    // Oscuro
      {4, 64, 0.35f},   // Calmo
      {5, 108, 0.85f},  // Energico
      {4, 72, 0.45f},   // Melancolico
      {5, 68, 0.5f},    // Onirico
  }};
  return kMoods[static_cast<std::size_t>(mood)];
}

namespace {

// Repeated entries act as weights: pick is uniform over the five, so a length of 0.5 comes up
// three times in five.
constexpr std::array<float, 5> kBusy = {0.25f, 0.5f, 0.5f, 0.5f, 1.0f};
constexpr std::array<float, 5> kMedium = {0.5f, 1.0f, 1.0f, 1.0f, 2.0f};
constexpr std::array<float, 3> kSparse = {1.0f, 2.0f, 2.0f};

// The limits are exclusive: a density of exactly 0.7 still uses kMedium, and 0.85 uses kBusy.
std::span<const float> rhythm_table(float d) {
  if (d > 0.7f) return kBusy;
  if (d > 0.45f) return kMedium;
  return kSparse;
}

// Takes a 64-bit number so that a sum below 0 or above 127 is seen before it is narrowed to a
// byte.
std::optional<Pitch> checked(std::int64_t n) {
  if (n < 0 || n > 127) return std::nullopt;
  return Pitch{static_cast<std::uint8_t>(n)};
}

// The previous pitch when it is a chord tone, else the nearest chord tone above, then below,
// up to an octave away; the previous pitch when there is none.
Pitch chord_tone(Pitch prev, const Chord& chord) {
  if (chord.contains(prev)) return prev;
  for (int dist = 1; dist <= 12; ++dist) {
    for (int dir : {1, -1}) {
      const auto p = checked(std::int64_t{prev.number} + dir * dist);
      if (p && chord.contains(*p)) return *p;
    }
  }
  return prev;
}

// Raised an octave at a time (at most ten) while below low, then lowered while above high;
// an octave step that would leave 0..127 ends the adjustment.
Pitch into_range(Pitch p, Pitch low, Pitch high) {
  for (int i = 0; i < 10 && p < low; ++i) {
    const auto up = p.transpose(12);
    if (!up) return p;
    p = *up;
  }
  // An octave down from above high lands above high − 12, which is still above low because the
  // caller's range spans 19 semitones. A range narrower than an octave would break this.
  while (p > high) {
    const auto down = p.transpose(-12);
    if (!down) return p;
    p = *down;
  }
  return p;
}

// Note lengths filling one bar of 4 beats: one draw each.
std::vector<float> bar_lengths(std::span<const float> table, Rng& rng) {
  std::vector<float> lengths;
  float remaining = 4.f;
  do {
    const float entry = rng.pick(table);
    // The last length is cut to fit: draws of 2, 1 and 2 give 2, 1 and 1. The number of draws
    // therefore varies from bar to bar.
    const float len = std::min(entry, remaining);
    lengths.push_back(len);
    remaining -= len;
  } while (remaining > 0.01f);
  return lengths;
}

// True close to an even beat: 0 and 2 pass, 1 and 3 fail the remainder test, and 2.5 fails the
// distance test.
bool is_strong(float pos) {
  const float whole = std::round(pos);
  return std::abs(pos - whole) <= 0.01f && std::fmod(whole, 2.f) == 0.f;
}

}  // namespace

Track melody_section(const Brief& brief, std::span<const Chord> chords, std::size_t start_bar,
                     float density, float velocity_factor, Rng& rng) {
  const korin_core::Scale scale = brief.to_scale();
  const MelodyMood mm = melody_mood(brief.mood);
  const Pitch low = Pitch::from_class_octave(scale.root, mm.octave).value_or(Pitch{60});
  const Pitch high = low.transpose(19).value_or(Pitch{96});

  Track track = detail::named_track("Melodía");
  if (chords.empty()) return track;

  float d = density;
  // Written as a negation because NaN fails every comparison and would pass a plain "less than"
  // test.
  if (!(d >= 0.05f)) d = 0.05f;
  if (d > 1.f) d = 1.f;
  const std::span<const float> table = rhythm_table(d);
  // A density of 0.5 gives 0.14, and full density gives no rests.
  const float rest_chance = std::clamp((1.f - d) * 0.28f, 0.f, 1.f);
  const float v = std::clamp(velocity_factor * static_cast<float>(mm.velocity), 1.f, 127.f);
  const std::int64_t base_velocity = plat::num::saturating_cast<std::int32_t>(v);

  // Lives across bars and rests, so the line continues smoothly over a chord change; it starts
  // empty in each section.
  std::optional<Pitch> prev;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const Chord& chord = chords[i];
    const float bar_start = static_cast<float>(start_bar + i) * 4.f;
    const std::vector<float> lengths = bar_lengths(table, rng);

    float pos = 0.f;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      const float length = lengths[k];
      // The test of k comes first, so a bar's opening note takes no coin and cannot be a rest. A
      // rest moves pos but leaves prev alone.
      if (k > 0 && rng.chance(rest_chance)) {
        pos += length;
        continue;
      }
      const bool strong = is_strong(pos);

      Pitch candidate;
      if (!prev) {
        const std::vector<Pitch> voicing = chord.voicing(mm.octave);
        if (voicing.empty()) {
          // An empty voicing falls back to the chord's root without a draw, as pick needs a
          // non-empty list.
          candidate = Pitch::from_class_octave(chord.root, mm.octave).value_or(Pitch{60});
        } else {
          candidate = rng.pick(voicing);
        }
      } else if (strong) {
        // Strong beats settle on the chord without drawing a coin.
        candidate = chord_tone(*prev, chord);
      } else if (rng.next_f32() < 0.4f) {
        // Weak beats take a chord tone four times in ten, otherwise a step of one or two scale
        // degrees.
        candidate = chord_tone(*prev, chord);
      } else {
        // Direction is drawn before size; separate statements fix that order.
        const float g = rng.next_f32();
        const auto steps = static_cast<std::int32_t>(1 + (rng.next_u64() & 1));
        candidate = scale.step_in_scale(*prev, g < 0.5f ? steps : -steps).value_or(*prev);
      }

      // Snapping comes before folding, since octave shifts keep the pitch class and so stay in the
      // scale. A chord tone outside the scale is moved as well.
      const Pitch pitch = into_range(scale.nearest_in_scale(candidate), low, high);
      const auto r = static_cast<std::int64_t>(rng.next_u64() % 13);
      // With a base of 96, strong notes land on 96..108 and weak ones on 86..98.
      const std::int64_t vel = (strong ? base_velocity : base_velocity - 10) + r;
      // Sounding for 92% of the slot separates repeated notes; pos still advances by the full
      // length.
      track.add(ScoreNote::make(pitch, bar_start + pos, length * 0.92f, detail::velocity(vel)));
      pos += length;
      // Stores the final pitch, so the next step starts from the note actually written.
      prev = pitch;
    }
  }
  return track;
}

Track melody_track(const Brief& brief, std::span<const Chord> chords, Rng& rng) {
  return melody_section(brief, chords, 0, melody_mood(brief.mood).density, 1.f, rng);
}

namespace {

// One note of a bass bar, with start and length in beats from the bar line.
struct BassStep {
  float start;
  // Plays seven semitones above the chord's root instead of the root itself.
  bool fifth;
  float length;
};

// The patterns are static, so the returned span stays valid after the call.
std::span<const BassStep> bass_pattern(Style style) {
  static constexpr std::array<BassStep, 2> kPop = {{{0.f, false, 1.5f}, {2.f, true, 1.5f}}};
  static constexpr std::array<BassStep, 4> kRock = {
      {{0.f, false, 1.f}, {1.f, false, 1.f}, {2.f, true, 1.f}, {3.f, false, 1.f}}};
  static constexpr std::array<BassStep, 4> kElectronica = {
      {{0.f, false, 0.5f}, {1.f, false, 0.5f}, {2.f, false, 0.5f}, {3.f, false, 0.5f}}};
  static constexpr std::array<BassStep, 1> kAmbient = {{{0.f, false, 4.f}}};
  static constexpr std::array<BassStep, 2> kCinematica = {{{0.f, false, 2.f}, {2.f, true, 2.f}}};
  switch (style) {
    case Style::Pop:
    case Style::Folk:
      return kPop;
    case Style::Rock:
      return kRock;
    case Style::Electronica:
      return kElectronica;
    case Style::Ambient:
      return kAmbient;
    case Style::Cinematica:
      return kCinematica;
  }
  return kPop;
}

}  // namespace

Track bass_section(const Brief& brief, std::span<const Chord> chords, std::size_t start_bar,
                   float velocity_factor, Rng& rng) {
  Track track = detail::named_track("Bajo");
  // The −6 centres the 0..12 added per note: at factor 1 velocities run 86..98 around 92.
  const std::int64_t w = detail::scaled(velocity_factor, 92.f) - 6;
  const std::span<const BassStep> pattern = bass_pattern(brief.style);
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const float bar_start = static_cast<float>(start_bar + i) * 4.f;
    const Pitch root = Pitch::from_class_octave(chords[i].root, 2).value_or(Pitch{36});
    for (const BassStep& step : pattern) {
      const Pitch pitch = step.fifth ? root.transpose(7).value_or(root) : root;
      // Drawn for each step whatever the chord is, so the number of draws depends only on the
      // style and the number of bars.
      const auto r = static_cast<std::int64_t>(rng.next_u64() % 13);
      track.add(
          ScoreNote::make(pitch, bar_start + step.start, step.length, detail::velocity(w + r)));
    }
  }
  return track;
}

Track bass_track(const Brief& brief, std::span<const Chord> chords, Rng& rng) {
  return bass_section(brief, chords, 0, 1.f, rng);
}

}  // namespace korin_genesis

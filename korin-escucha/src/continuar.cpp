/*
 * Continues a fragment with new bars of chords and melody. The key and chords of the material
 * become scale degrees, which are cycled over the new bars; the melody then walks from the last
 * note, landing on chord tones at strong slots and following learned degree transitions elsewhere.
 * All random choices draw from one generator made from the seed, so adding, removing or reordering
 * a draw changes what later notes receive.
 */
#include "korin_escucha/continuar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "korin_escucha/chords.hpp"
#include "korin_escucha/key.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "korin_genesis/harmony.hpp"
#include "korin_genesis/rng.hpp"
#include "material.hpp"

namespace korin_escucha {

namespace {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::Pitch;
using korin_core::Scale;
using korin_core::ScoreNote;

// Index of the first scale note of the class; none when the class is not in the scale.
std::optional<std::size_t> degree_of_class(const Scale& scale, int pitch_class) {
  // Adding 12 keeps the offset from going negative: class 0 over root 11 gives 1. The class must
  // be in 0..11.
  const int offset = (pitch_class - korin_core::number(scale.root) + 12) % 12;
  for (std::size_t i = 0; i < scale.intervals.size(); ++i)
    if (scale.intervals[i] == offset) return i;
  return std::nullopt;
}

// Counts of degree → next degree over the material's notes; no smoothing.
struct Markov {
  std::size_t n = 0;
  std::vector<std::uint32_t> conteos;  // row-major n × n

  explicit Markov(std::size_t size) : n(size), conteos(size * size, 0) {}

  // Pairs follow list order, not start times, so notes sounding together count as transitions too.
  // The bounds check covers a scale with no intervals, where the degree falls back to 0 while n is
  // 0.
  void aprender(const Scale& scale, std::span<const ScoreNote> notes) {
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
      const std::size_t a = grado_de_pitch(scale, notes[i].pitch);
      const std::size_t b = grado_de_pitch(scale, notes[i + 1].pitch);
      if (a < n && b < n) ++conteos[a * n + b];
    }
  }

  // The next degree drawn from row `from`, or none (and no draw) when the row is empty.
  std::optional<std::size_t> siguiente(std::size_t from, korin_genesis::Rng& rng) const {
    if (from >= n) return std::nullopt;
    std::uint64_t total = 0;
    for (std::size_t j = 0; j < n; ++j)
      total += conteos[from * n + j];
    if (total == 0) return std::nullopt;
    // Each next degree is drawn in proportion to its count. With a row of 2, 0, 1 the total is 3:
    // r = 0 or 1 picks degree 0, r = 2 picks degree 2, and degree 1 cannot come out.
    const std::uint64_t r = rng.next_u64() % total;
    std::uint64_t running = 0;
    for (std::size_t j = 0; j < n; ++j) {
      running += conteos[from * n + j];
      if (running > r) return j;
    }
    return std::nullopt;  // unreachable: the running sum reaches the total
  }
};

// Durations in beats, drawn uniformly by index, so a repeated entry is a weight: kMedium gives one
// beat three times in five.
constexpr std::array<float, 3> kSparse = {1.f, 2.f, 2.f};
constexpr std::array<float, 5> kMedium = {0.5f, 1.f, 1.f, 1.f, 2.f};
constexpr std::array<float, 5> kDense = {0.25f, 0.5f, 0.5f, 0.5f, 1.f};

std::span<const float> duration_table(float density) {
  if (density <= 0.45f) return kSparse;
  if (density <= 0.7f) return kMedium;
  return kDense;
}

bool is_seventh(ChordQuality q) {
  // The plain qualities are listed and the rest count as sevenths, so a new triad added to
  // ChordQuality must be listed here.
  switch (q) {
    case ChordQuality::Major:
    case ChordQuality::Minor:
    case ChordQuality::Diminished:
    case ChordQuality::Augmented:
    case ChordQuality::Sus2:
    case ChordQuality::Sus4:
    case ChordQuality::Power5:
      return false;
    default:
      return true;
  }
}

// The nearest chord tone within 12 semitones, upward first at each distance; the pitch itself
// when it is one or when none is found.
Pitch pull_to_chord(Pitch current, const Chord& chord) {
  if (chord.contains(current)) return current;
  // On a tie the upper note wins: from D (62) over C major, distance 1 finds nothing and distance
  // 2 reaches E (64) before C (60) is tried. Transpositions that yield no pitch are skipped.
  for (std::int32_t d = 1; d <= 12; ++d) {
    if (const auto up = current.transpose(d); up && chord.contains(*up)) return *up;
    if (const auto down = current.transpose(-d); down && chord.contains(*down)) return *down;
  }
  return current;
}

// The pitch of class (root + interval of degree j) nearest the current pitch: its own octave
// block first, replaced by the one below or above only when strictly closer.
Pitch place_degree(const Scale& scale, std::size_t j, Pitch current) {
  const int cur = current.number;
  const int cls = (korin_core::number(scale.root) + scale.intervals[j]) % 12;
  // From B (71) to class 0 the own block gives 60, eleven away, so 72, one away, replaces it. From
  // 66 both 60 and 72 are six away and 60 stays.
  const int own = 12 * (cur / 12) + cls;
  int best = own <= 127 ? own : cur;
  for (int candidate : {own - 12, own + 12})
    if (candidate >= 0 && candidate <= 127 && std::abs(candidate - cur) < std::abs(best - cur))
      best = candidate;
  return Pitch{static_cast<std::uint8_t>(best)};
}

// Snapped into the scale, then moved by octaves into 55..84.
Pitch into_range(const Scale& scale, Pitch p) {
  // Snapping comes first because octave moves keep the pitch class, so the note stays in the
  // scale. The range spans more than an octave, so neither loop can overshoot its far side: 40
  // goes to 52, then 64.
  p = scale.nearest_in_scale(p);
  while (p.number <= 54) {
    const auto up = p.transpose(12);
    if (!up) break;
    p = *up;
  }
  while (p.number >= 85) {
    const auto down = p.transpose(-12);
    if (!down) break;
    p = *down;
  }
  return p;
}

// The bar's rhythm: durations drawn until the 4 beats are filled (within 0.01).
std::vector<float> draw_rhythm(std::span<const float> table, korin_genesis::Rng& rng) {
  std::vector<float> out;
  float remaining = 4.f;
  while (true) {
    // The last duration is cut to what is left, so a bar never spills over: draws of 1, 2, 2
    // become 1, 2, 1. The number of draws therefore varies from bar to bar.
    const float d = std::min(table[rng.next_u64() % table.size()], remaining);
    out.push_back(d);
    remaining -= d;
    if (remaining <= 0.01f) break;
  }
  return out;
}

// True at multiples of two beats, which within a bar means beats 0 and 2; the tolerance absorbs
// float error.
bool strong_slot(float p) {
  return std::fabs(p - 2.f * std::round(p / 2.f)) <= 0.01f;
}

// The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
std::uint8_t clamp_velocity(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 1, 127));
}

struct Fragmento {
  std::vector<ScoreNote> notes;
  float bpm = 120.f;
};

// Chord material yields no notes here; continuar_con_plan reads its chords directly.
Fragmento read_fragmento(const Semilla& material) {
  if (const auto* audio = std::get_if<Semilla::Audio>(&material.kind)) {
    const float bpm = detail::tempo_de_clip(audio->clip);
    return {tararear_a_notas(audio->clip, bpm), bpm};
  }
  if (const auto* pista = std::get_if<Semilla::Pista>(&material.kind))
    return {pista->track.notes, 120.f};
  return {{}, 120.f};
}

}  // namespace

// A root outside the scale counts as degree 0.
std::size_t grado_de_raiz(const Scale& scale, const Chord& chord) {
  return degree_of_class(scale, korin_core::number(chord.root)).value_or(0);
}

std::size_t grado_de_pitch(const Scale& scale, Pitch pitch) {
  const Pitch snapped = scale.nearest_in_scale(pitch);
  return degree_of_class(scale, snapped.number % 12).value_or(0);
}

std::vector<std::size_t> grados_de_fragmento(const Scale& scale, std::span<const Chord> chords) {
  std::vector<std::size_t> out;
  out.reserve(chords.size());
  for (const Chord& c : chords)
    out.push_back(grado_de_raiz(scale, c));
  return out;
}

// Wraps the notes in a one-track score to reuse the score analysis with four-beat windows. The
// track name matters, since a name with a drum keyword would make that analysis skip the track.
// Windows without sound yield no chord, so the result can be shorter than the fragment's bars.
std::vector<Chord> progresion_fragmento(std::span<const ScoreNote> notes, float tempo_bpm) {
  korin_core::Track track;
  track.name = "Melodía";
  track.notes.assign(notes.begin(), notes.end());
  korin_core::Score score;
  score.tempo_bpm = tempo_bpm;
  score.add_track(std::move(track));
  std::vector<Chord> out;
  for (const AcordeEnTiempo& c : deducir_acordes_score(score, 4.f))
    out.push_back(c.acorde);
  return out;
}

std::vector<AcordeEnTiempo> extender_con_grados(std::span<const std::size_t> grados,
                                                const Scale& scale, bool septimas, float desde,
                                                std::size_t compases) {
  std::vector<AcordeEnTiempo> out;
  if (grados.empty()) return out;
  const std::size_t size = scale.intervals.size();
  out.reserve(compases);
  for (std::size_t i = 0; i < compases; ++i) {
    // Degrees repeat in a cycle, and those past the scale's size wrap: in a seven-note scale 9
    // becomes 2.
    const std::size_t g = grados[i % grados.size()];
    const std::size_t degree = size > 0 ? g % size : g;
    out.push_back({desde + 4.f * static_cast<float>(i),
                   korin_genesis::diatonic_chord(scale, degree, septimas)});
  }
  return out;
}

Continuacion continuar(const Semilla& material, std::size_t compases, std::uint64_t seed) {
  return continuar_con_plan(material, compases, seed, PlanContinuacion{});
}

Continuacion continuar_con_plan(const Semilla& material, std::size_t compases, std::uint64_t seed,
                                const PlanContinuacion& plan) {
  compases = std::max<std::size_t>(compases, 1);
  const auto [notes, bpm] = read_fragmento(material);
  const auto* given = std::get_if<Semilla::Acordes>(&material.kind);

  // Key and the fragment's chords.
  Scale key = Scale::major(korin_core::PitchClass::C);
  std::vector<Chord> fragment;
  if (!notes.empty()) {
    key = inferir_tonalidad(detail::perfil_de_notas(notes));
    fragment = progresion_fragmento(notes, bpm);
  } else if (given) {
    for (const AcordeEnTiempo& c : given->acordes)
      fragment.push_back(c.acorde);
    key = inferir_tonalidad(perfil_de_acordes(fragment));
  }
  // One seventh in the fragment makes all the new chords sevenths.
  const bool septimas =
      std::ranges::any_of(fragment, [](const Chord& c) { return is_seventh(c.quality); });

  // The first whole bar after the material.
  float end = detail::fin_de_notas(notes);
  // The last given chord is taken to last four beats. An end at 9.5 then rounds up to bar 3, so
  // the continuation starts at beat 12.
  if (given && !given->acordes.empty()) end = std::max(end, given->acordes.back().tiempo + 4.f);
  const float bars_before = std::ceil(end / 4.f);
  const float desde = (bars_before > 0.f ? bars_before : 0.f) * 4.f;

  // The plan's degrees win, then the fragment's own; with neither, a fixed four-chord loop is
  // used. The list is never empty, so each new bar gets a chord.
  std::vector<std::size_t> grados;
  if (plan.grados && !plan.grados->empty())
    grados = *plan.grados;
  else if (fragment.empty())
    grados = {0, 4, 5, 3};
  else
    grados = grados_de_fragmento(key, fragment);
  std::vector<AcordeEnTiempo> chords = extender_con_grados(grados, key, septimas, desde, compases);

  korin_genesis::Rng rng = korin_genesis::Rng::make(seed);
  Markov markov(key.intervals.size());
  markov.aprender(key, notes);

  // A NaN in the plan is ignored. Otherwise notes per beat set the density: 16 notes over 8 beats
  // give 2 × 0.25 + 0.25 = 0.75, the dense table. Requiring a positive desde avoids dividing by
  // zero.
  float density = 0.5f;
  if (plan.densidad && !std::isnan(*plan.densidad))
    density = std::clamp(*plan.densidad, 0.05f, 1.f);
  else if (!notes.empty() && desde > 0.f)
    density = std::clamp(static_cast<float>(notes.size()) / desde * 0.25f + 0.25f, 0.3f, 0.85f);
  const std::span<const float> table = duration_table(density);

  // Without notes the melody starts from the root in 60..71 at velocity 90; with notes, from the
  // last in the list and their mean velocity.
  Pitch current{static_cast<std::uint8_t>(60 + korin_core::number(key.root))};
  std::int64_t base = 90;
  if (!notes.empty()) {
    current = notes.back().pitch;
    std::int64_t sum = 0;
    for (const ScoreNote& n : notes)
      sum += n.velocity;
    base = sum / static_cast<std::int64_t>(notes.size());
  }

  std::vector<ScoreNote> out;
  for (std::size_t b = 0; b < chords.size(); ++b) {
    const Chord& chord = chords[b].acorde;
    const float bar_start = desde + 4.f * static_cast<float>(b);
    const std::vector<float> rhythm = draw_rhythm(table, rng);
    float p = 0.f;
    for (float d : rhythm) {
      const bool strong = strong_slot(p);
      // Strong slots never rest and cost no draw here. At density 0.5 a weak slot rests with
      // chance 0.125, and its duration must still advance p to keep later notes in place.
      if (!strong && rng.chance((1.f - density) * 0.25f)) {
        p += d;
        continue;
      }
      std::int64_t accent = 6;
      Pitch next = current;
      if (strong) {
        next = pull_to_chord(current, chord);
      } else {
        accent = -4;
        const std::size_t e = grado_de_pitch(key, current);
        // An empty row, such as a degree the fragment never left, falls back to one scale step up
        // or down at even odds.
        if (const auto j = markov.siguiente(e, rng)) {
          next = place_degree(key, *j, current);
        } else {
          const std::int32_t step = rng.chance(0.5f) ? 1 : -1;
          next = key.step_in_scale(current, step).value_or(current);
        }
      }
      // The adjusted pitch is what the next note, even across a bar line, moves from.
      current = into_range(key, next);
      const std::uint8_t velocity = clamp_velocity(base + accent + rng.jitter(6));
      // Sounding 92% of the slot leaves a small gap before the next note.
      out.push_back(ScoreNote::make(current, bar_start + p, d * 0.92f, velocity));
      p += d;
    }
  }

  return Continuacion{
      .escala = std::move(key),
      .bpm = bpm,
      .desde = desde,
      .notas = std::move(out),
      .acordes = std::move(chords),
  };
}

}  // namespace korin_escucha

/*
 * Edits and queries a score: automation curves, gain edits, note lists, and the length and
 * audibility of tracks. Automation points and notes are kept in ascending order by their insert
 * methods, and the binary searches depend on it, so code that fills those vectors directly must
 * keep it too. A track's volume and pan queries go through its automation lane first and fall back
 * to the static field.
 */
#include "korin_core/score.hpp"

#include <algorithm>
#include <cmath>

#include "korin_core/audio_math.hpp"

namespace korin_core {

namespace {

// Serves as a floor for divisors, so coinciding points or a zero tempo cannot divide by zero, and
// as the distance within which two points count as one.
constexpr float kMinSpan = 0.000001f;

}  // namespace

ScoreNote ScoreNote::make(Pitch pitch, float start, float duration, std::uint8_t velocity) {
  return {pitch, start, duration, std::min<std::uint8_t>(velocity, 127)};
}

float AutomationLane::value_at(float beat, float default_value) const {
  if (points.empty()) return default_value;
  if (points.size() == 1) return points.front().value;
  if (beat <= points.front().beat) return points.front().value;
  if (beat >= points.back().beat) return points.back().value;
  // Finds the first point strictly after the beat; the value lies between it and the one before.
  // With points (0, 0) and (4, 1), beat 1 gives 0.25.
  const auto upper = std::ranges::upper_bound(points, beat, {}, &AutomationPoint::beat);
  // A NaN beat passes both tests above and finds no upper point: keep the index in 1..n−1.
  const auto i = std::clamp<std::size_t>(static_cast<std::size_t>(upper - points.begin()), 1,
                                         points.size() - 1);
  const AutomationPoint& a = points[i - 1];
  const AutomationPoint& b = points[i];
  return a.value + (b.value - a.value) * (beat - a.beat) / std::max(b.beat - a.beat, kMinSpan);
}

// `out` is indexed by the positions of `beats` with no size check, so it must be at least as long.
void AutomationLane::values_at(std::span<const float> beats, float default_value,
                               std::span<float> out) const {
  std::size_t i = 0;  // points[i − 1].beat ≤ beat < points[i].beat for the last inner beat
  for (std::size_t j = 0; j < beats.size(); ++j) {
    const float beat = beats[j];
    // Outside the span (NaN included) and short lanes as value_at has them.
    if (points.size() < 2 || !(beat > points.front().beat && beat < points.back().beat)) {
      out[j] = value_at(beat, default_value);
      continue;
    }
    // Searches afresh for the first inner beat, or when the beats have gone backwards.
    if (i == 0 || points[i - 1].beat > beat)
      i = static_cast<std::size_t>(
          std::ranges::upper_bound(points, beat, {}, &AutomationPoint::beat) - points.begin());
    // Cannot run off the end, because the beat is known to lie before the last point.
    while (points[i].beat <= beat)
      ++i;
    const AutomationPoint& a = points[i - 1];
    const AutomationPoint& b = points[i];
    // Must stay the same expression as in `value_at`, or the two would give different results.
    out[j] = a.value + (b.value - a.value) * (beat - a.beat) / std::max(b.beat - a.beat, kMinSpan);
  }
}

// The search yields the first point at or after the beat, and only that one is tested for
// closeness.
void AutomationLane::add_point(float beat, float value) {
  const auto at = std::ranges::lower_bound(points, beat, {}, &AutomationPoint::beat);
  if (at != points.end() && std::fabs(at->beat - beat) < kMinSpan) {
    at->value = value;
    return;
  }
  points.insert(at, AutomationPoint{beat, value});
}

// For a fade over beats 2 to 6, beat 3 gives t = 0.25: a fade-in returns 0.25 and a fade-out 0.75.
// With the end excluded, two edits that meet at a beat don't both apply there.
float WaveOp::gain_at(float beat) const {
  return std::visit(
      [beat]<class Op>(const Op& op) {
        const float lo = std::min(op.from, op.to);
        const float hi = std::max(op.from, op.to);
        if (beat < lo || beat >= hi) return 1.f;
        const float t = std::clamp((beat - lo) / std::max(hi - lo, kMinSpan), 0.f, 1.f);
        if constexpr (std::is_same_v<Op, Silence>) return 0.f;
        // A negative factor mutes instead of flipping the signal's phase.
        if constexpr (std::is_same_v<Op, Gain>) return std::max(op.factor, 0.f);
        if constexpr (std::is_same_v<Op, FadeIn>) return t;
        if constexpr (std::is_same_v<Op, FadeOut>) return 1.f - t;
      },
      kind);
}

float WaveLayer::gain_at(float beat) const {
  float g = 1.f;
  for (const WaveOp& op : ops)
    g *= op.gain_at(beat);
  return g;
}

std::size_t Track::add(const ScoreNote& note) {
  const auto at = std::ranges::upper_bound(notes, note.start, {}, &ScoreNote::start);
  // Named first: insert may move the notes, and begin() must be read after it.
  const auto inserted = notes.insert(at, note);
  return static_cast<std::size_t>(inserted - notes.begin());
}

std::optional<ScoreNote> Track::remove(std::size_t index) {
  if (index >= notes.size()) return std::nullopt;
  ScoreNote out = notes[index];
  notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

float Track::duration() const {
  float best = 0.f;
  for (const ScoreNote& n : notes)
    best = std::max(best, n.start + n.duration);
  return best;
}

std::vector<const ScoreNote*> Track::notes_at(float beat) const {
  std::vector<const ScoreNote*> out;
  for (const ScoreNote& n : notes) {
    if (n.start <= beat && beat < n.start + n.duration) out.push_back(&n);
  }
  return out;
}

// Every pitch is tried before any is changed, which also makes the dereference below valid.
bool Track::transpose(std::int32_t semitones) {
  const bool fits = std::ranges::all_of(
      notes, [&](const ScoreNote& n) { return n.pitch.transpose(semitones).has_value(); });
  if (!fits) return false;
  for (ScoreNote& n : notes)
    n.pitch = *n.pitch.transpose(semitones);
  return true;
}

namespace {

// A lane without points counts as no lane.
float lane_or(const std::optional<AutomationLane>& lane, float beat, float fallback) {
  if (lane && !lane->points.empty()) return lane->value_at(beat, fallback);
  return fallback;
}

}  // namespace

float Track::volume_at(float beat) const {
  return lane_or(volume_automation, beat, volume);
}
float Track::pan_at(float beat) const {
  return lane_or(pan_automation, beat, pan);
}

std::pair<float, float> Track::pan_gains() const {
  return constant_power_pan(pan);
}
std::pair<float, float> Track::pan_gains_at(float beat) const {
  return constant_power_pan(pan_at(beat));
}

float Track::wave_gain_at(float beat) const {
  return wave ? wave->gain_at(beat) : 1.f;
}

std::size_t Score::add_track(Track track) {
  tracks.push_back(std::move(track));
  return tracks.size() - 1;
}

// Tracks after the removed one move down by one index.
std::optional<Track> Score::remove_track(std::size_t index) {
  if (index >= tracks.size()) return std::nullopt;
  Track out = std::move(tracks[index]);
  tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

// Muted tracks count too. A clip's length is turned from seconds into beats: 48000 samples at rate
// 24000 last 2 seconds, which at tempo 120 (0.5 seconds a beat) is 4 beats.
float Score::duration_beats() const {
  float best = 0.f;
  // std::max(best, NaN) keeps best: NaN ends are skipped.
  for (const Track& t : tracks) {
    for (const ScoreNote& n : t.notes)
      best = std::max(best, n.start + n.duration);
    if (!t.audio || t.audio->samples.empty()) continue;
    const AudioClip& clip = *t.audio;
    float end = clip.start_beat;
    // A clip with rate 0 has no known length and ends where it starts.
    if (clip.sample_rate != 0) {
      const float seconds =
          static_cast<float>(clip.samples.size()) / static_cast<float>(clip.sample_rate);
      end = clip.start_beat + seconds / (60.f / std::max(tempo_bpm, kMinSpan));
    }
    best = std::max(best, end);
  }
  return best;
}

float Score::duration_seconds() const {
  if (tempo_bpm <= 0.f) return 0.f;
  return duration_beats() * 60.f / tempo_bpm;
}

// Muted tracks are included, so a track both muted and soloed still silences the others.
bool Score::has_solo() const {
  return std::ranges::any_of(tracks, &Track::solo);
}

// Mute is tested first and wins over the track's own solo.
bool Score::track_is_audible(std::size_t index) const {
  if (index >= tracks.size() || tracks[index].mute) return false;
  return has_solo() ? tracks[index].solo : true;
}

}  // namespace korin_core

/*
 * Compares two scores field by field so that EditorState can tell whether a command or a drag
 * changed anything. same_score starts with the score's own fields and descends through overloads
 * of same() for tracks, notes, lanes, wave layers and clips. Templates carry the comparison into
 * optionals and vectors, and every float ends in a bit comparison. The size assertions tie the
 * comparisons to the record layouts: when one fails, the matching same() has to be brought up to
 * date along with the number.
 */
#include "same_score.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korin_editor_core {

using namespace korin_core;

namespace {

// A field added to one of these records must be compared below; the size shows the addition.
static_assert(sizeof(ScoreNote) == 16);
static_assert(sizeof(AutomationPoint) == 8);
static_assert(sizeof(DelayParams) == 12 && sizeof(ReverbParams) == 12);
static_assert(sizeof(Patch) == 64);
static_assert(sizeof(AudioClip) == 96);
static_assert(sizeof(Track) == 352);
static_assert(sizeof(Score) == 128);

bool same(float a, float b) {
  // NaNs are equal only when their bits agree, so two NaNs with different payloads still count as
  // different.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Declared first so the list and optional forms below find every record's form.
bool same(const Scale& a, const Scale& b);
bool same(const DelayParams& a, const DelayParams& b);
bool same(const ReverbParams& a, const ReverbParams& b);
bool same(const SectionMarker& a, const SectionMarker& b);
bool same(const ScoreNote& a, const ScoreNote& b);
bool same(const AutomationPoint& a, const AutomationPoint& b);
bool same(const AutomationLane& a, const AutomationLane& b);
bool same(const WaveOp& a, const WaveOp& b);
bool same(const WaveLayer& a, const WaveLayer& b);
bool same(const Samples& a, const Samples& b);
bool same(const AudioClip& a, const AudioClip& b);
bool same(const Patch& a, const Patch& b);
bool same(const Track& a, const Track& b);

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  // After this test both sides are present or both absent, so checking a alone is enough before
  // dereferencing the two.
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}

template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
  // Vectors of different length differ without an element being visited, and order matters. The
  // lambda is needed because same names a set of overloads, which cannot be passed as a predicate
  // by itself.
  return std::ranges::equal(a, b, [](const T& x, const T& y) { return same(x, y); });
}

// Records without floats keep their own equality.
bool same(const Scale& a, const Scale& b) {
  return a == b;
}

bool same(const DelayParams& a, const DelayParams& b) {
  return same(a.time_beats, b.time_beats) && same(a.feedback, b.feedback) && same(a.mix, b.mix);
}

bool same(const ReverbParams& a, const ReverbParams& b) {
  return same(a.room_size, b.room_size) && same(a.damping, b.damping) && same(a.mix, b.mix);
}

bool same(const SectionMarker& a, const SectionMarker& b) {
  return a.name == b.name && same(a.start_beat, b.start_beat);
}

bool same(const ScoreNote& a, const ScoreNote& b) {
  return a.pitch == b.pitch && same(a.start, b.start) && same(a.duration, b.duration) &&
         a.velocity == b.velocity;
}

bool same(const AutomationPoint& a, const AutomationPoint& b) {
  return same(a.beat, b.beat) && same(a.value, b.value);
}

bool same(const AutomationLane& a, const AutomationLane& b) {
  return same(a.points, b.points);
}

bool same(const WaveOp& a, const WaveOp& b) {
  // Different kinds of operation differ even with equal ranges. The test also guarantees that
  // std::get below finds the alternative it asks for instead of throwing.
  if (a.kind.index() != b.kind.index()) return false;
  return std::visit(
      [&b]<class Op>(const Op& x) {
        const Op& y = std::get<Op>(b.kind);
        bool out = same(x.from, y.from) && same(x.to, y.to);
        // The branch is discarded at compile time for the other operations, so they need no factor
        // member. For those, from and to decide alone.
        if constexpr (std::is_same_v<Op, WaveOp::Gain>) out = out && same(x.factor, y.factor);
        return out;
      },
      a.kind);
}

bool same(const WaveLayer& a, const WaveLayer& b) {
  return same(a.ops, b.ops);
}

// Shared storage is the common case (undo snapshots), so it short-cuts the element walk.
bool same(const Samples& a, const Samples& b) {
  if (a.size() != b.size()) return false;
  // Equal size and equal start mean the same elements. Testing for empty here also keeps memcmp
  // from being handed the pointers of empty buffers.
  if (a.begin() == b.begin() || a.empty()) return true;
  // Comparing bytes applies the same rule as same(float, float) to the whole buffer, so a NaN
  // sample matches its own copy.
  return std::memcmp(a.begin(), b.begin(), a.size() * sizeof(float)) == 0;
}

// The cheap fields come first, and && stops at the first difference, before the samples are
// walked. Equal hashes do not settle the matter: samples and original are still compared.
bool same(const AudioClip& a, const AudioClip& b) {
  return a.hash == b.hash && a.sample_rate == b.sample_rate && same(a.start_beat, b.start_beat) &&
         same(a.pitch_semitones, b.pitch_semitones) &&
         same(a.formant_semitones, b.formant_semitones) && same(a.samples, b.samples) &&
         same(a.original, b.original);
}

bool same(const Patch& a, const Patch& b) {
  return a.name == b.name && a.wave == b.wave && same(a.attack, b.attack) &&
         same(a.decay, b.decay) && same(a.sustain, b.sustain) && same(a.release, b.release) &&
         same(a.cutoff_hz, b.cutoff_hz) && same(a.detune_cents, b.detune_cents) &&
         same(a.gain, b.gain);
}

// View, visibility, mute and solo count as well, so a command that only hides a track is a change
// and makes an undo step.
bool same(const Track& a, const Track& b) {
  return a.name == b.name && same(a.notes, b.notes) && a.view == b.view && a.visible == b.visible &&
         same(a.wave, b.wave) && same(a.audio, b.audio) && same(a.instrument, b.instrument) &&
         same(a.volume, b.volume) && a.mute == b.mute && a.solo == b.solo && same(a.pan, b.pan) &&
         same(a.volume_automation, b.volume_automation) && same(a.pan_automation, b.pan_automation);
}

}  // namespace

// Tracks and sections are compared position by position, so reordering them is a change even when
// their contents are the same.
bool same_score(const Score& a, const Score& b) {
  return same(a.tempo_bpm, b.tempo_bpm) && same(a.key, b.key) &&
         same(a.master_delay, b.master_delay) && same(a.master_reverb, b.master_reverb) &&
         same(a.sections, b.sections) && same(a.tracks, b.tracks);
}

}  // namespace korin_editor_core

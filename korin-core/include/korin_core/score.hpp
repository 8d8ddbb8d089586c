// The whole piece: tempo, key, master effects, section starts and tracks of notes, audio and
// automation. Field order is the file order of every stored form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/instrument.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"

namespace korin_core {

struct ScoreNote {
  Pitch pitch;
  float start = 0.f;     // beats
  float duration = 0.f;  // beats
  std::uint8_t velocity = 0;

  // A velocity above 127 becomes 127.
  static ScoreNote make(Pitch pitch, float start, float duration, std::uint8_t velocity);

  bool operator==(const ScoreNote&) const = default;
};

struct SectionMarker {
  std::string name;
  float start_beat = 0.f;
  bool operator==(const SectionMarker&) const = default;
};

struct AutomationPoint {
  float beat = 0.f;
  float value = 0.f;
  bool operator==(const AutomationPoint&) const = default;
};

struct AutomationLane {
  std::vector<AutomationPoint> points;  // ascending by beat

  // The default with no points, the only value with one, the end values outside the points'
  // span, else linear interpolation between the neighbours. A NaN beat gives NaN.
  float value_at(float beat, float default_value) const;
  // value_at for every beat of `beats` into `out` (as long), the same values. Rising beats, as a
  // render asks for, find their segment by stepping on from the one before.
  void values_at(std::span<const float> beats, float default_value, std::span<float> out) const;

  // Replaces the value of a point within 0.000001 beats at the insertion place, else inserts
  // keeping the points ascending.
  void add_point(float beat, float value);

  bool operator==(const AutomationLane&) const = default;
};

// A gain edit over the beat range between `from` and `to` (either order).
struct WaveOp {
  struct Silence {
    float from = 0.f, to = 0.f;
    bool operator==(const Silence&) const = default;
  };
  struct Gain {
    float from = 0.f, to = 0.f, factor = 1.f;
    bool operator==(const Gain&) const = default;
  };
  struct FadeIn {
    float from = 0.f, to = 0.f;
    bool operator==(const FadeIn&) const = default;
  };
  struct FadeOut {
    float from = 0.f, to = 0.f;
    bool operator==(const FadeOut&) const = default;
  };
  using Kind = std::variant<Silence, Gain, FadeIn, FadeOut>;

  Kind kind;

  // 1 outside the half-open range [min, max); inside it the variant's gain.
  float gain_at(float beat) const;

  bool operator==(const WaveOp&) const = default;
};

struct WaveLayer {
  std::vector<WaveOp> ops;  // in the order they were added

  // The product of every op's gain, so overlapping edits multiply.
  float gain_at(float beat) const;

  bool operator==(const WaveLayer&) const = default;
};

struct DelayParams {
  float time_beats = 0.f;
  float feedback = 0.f;
  float mix = 0.f;
  bool operator==(const DelayParams&) const = default;
};

struct ReverbParams {
  float room_size = 0.f;
  float damping = 0.f;
  float mix = 0.f;
  bool operator==(const ReverbParams&) const = default;
};

enum class TrackView : std::uint8_t { Midi, Onda };

struct Track {
  std::string name;
  std::vector<ScoreNote> notes;  // ascending start; equal starts keep insertion order
  TrackView view = TrackView::Midi;
  bool visible = true;
  std::optional<WaveLayer> wave;
  std::optional<AudioClip> audio;
  std::optional<Patch> instrument;  // none: the renderer's default
  float volume = 1.0f;
  bool mute = false;
  bool solo = false;
  float pan = 0.f;  // −1 left .. +1 right
  std::optional<AutomationLane> volume_automation;
  std::optional<AutomationLane> pan_automation;

  // Inserts after every note starting at or before the new one; returns the note's index.
  std::size_t add(const ScoreNote& note);

  // Removes and returns a note; none when the index is out of range.
  std::optional<ScoreNote> remove(std::size_t index);

  // The largest note end, never below 0.
  float duration() const;

  // Notes sounding at the beat (start ≤ beat < end), in list order.
  std::vector<const ScoreNote*> notes_at(float beat) const;

  // All or nothing: false, and no change, when any pitch would leave 0..127.
  bool transpose(std::int32_t semitones);

  // The lane's value when it holds a point, else the static value.
  float volume_at(float beat) const;
  float pan_at(float beat) const;

  // Constant-power (left, right) gains of the pan clamped to −1..1.
  std::pair<float, float> pan_gains() const;
  std::pair<float, float> pan_gains_at(float beat) const;

  // 1 without a wave layer.
  float wave_gain_at(float beat) const;

  bool operator==(const Track&) const = default;
};

// Equality compares every field by value, so a NaN anywhere makes a score unequal to itself.
struct Score {
  float tempo_bpm = 120.f;
  std::optional<Scale> key;
  std::optional<DelayParams> master_delay;
  std::optional<ReverbParams> master_reverb;
  std::vector<SectionMarker> sections;
  std::vector<Track> tracks;

  // Appends the track and returns its index.
  std::size_t add_track(Track track);

  // Removes and returns a track; none when the index is out of range.
  std::optional<Track> remove_track(std::size_t index);

  // The largest of 0, every note end and every non-empty clip end; NaN ends skipped.
  float duration_beats() const;

  // duration_beats × 60 / tempo; 0 when the tempo is not positive.
  float duration_seconds() const;

  bool has_solo() const;

  // False out of range or muted; with any solo track, the track's own solo; else true.
  bool track_is_audible(std::size_t index) const;

  bool operator==(const Score&) const = default;
};

}  // namespace korin_core

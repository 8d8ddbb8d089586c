// The JSON forms of the music core's values, declared once for every document that holds them
// (the score file, the chord-sheet song): records as objects in declaration order, enumerations
// as their variant names, `Pitch` as a bare integer.
#pragma once

#include <array>
#include <string_view>
#include <tuple>

#include "korin_core/audio_clip.hpp"
#include "korin_core/chord.hpp"
#include "korin_core/instrument.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "plat/json/record.hpp"

namespace plat::json {

// ---- Pitches, scales and chords ----

template <>
struct Codec<korin_core::Pitch> : Transparent<&korin_core::Pitch::number> {};

// Sharps are written with an s, so C sharp is "Cs" in a document, while Chord::name shows the same
// root as "C#". The two spellings are not interchangeable when reading.
template <>
struct Enum<korin_core::PitchClass> {
  using P = korin_core::PitchClass;
  static constexpr std::string_view name = "PitchClass";
  static constexpr std::array variants{
      named("C", P::C),   named("Cs", P::Cs), named("D", P::D),   named("Ds", P::Ds),
      named("E", P::E),   named("F", P::F),   named("Fs", P::Fs), named("G", P::G),
      named("Gs", P::Gs), named("A", P::A),   named("As", P::As), named("B", P::B),
  };
};

template <>
struct Enum<korin_core::ChordQuality> {
  using Q = korin_core::ChordQuality;
  static constexpr std::string_view name = "ChordQuality";
  // Lists all seventeen qualities of kChordQualityCount. These strings are the document's
  // vocabulary, separate from what suffix gives for display, so changing one makes documents that
  // hold the old string unreadable under it. A quality added to the enumeration needs its entry
  // here too.
  static constexpr std::array variants{
      named("Major", Q::Major),
      named("Minor", Q::Minor),
      named("Diminished", Q::Diminished),
      named("Augmented", Q::Augmented),
      named("Major7", Q::Major7),
      named("Minor7", Q::Minor7),
      named("Dominant7", Q::Dominant7),
      named("Sus2", Q::Sus2),
      named("Sus4", Q::Sus4),
      named("Power5", Q::Power5),
      named("Sixth", Q::Sixth),
      named("MinorSixth", Q::MinorSixth),
      named("Add9", Q::Add9),
      named("Diminished7", Q::Diminished7),
      named("HalfDiminished", Q::HalfDiminished),
      named("Dominant9", Q::Dominant9),
      named("Minor9", Q::Minor9),
  };
};

template <>
struct Record<korin_core::Scale> {
  using S = korin_core::Scale;
  static constexpr std::string_view name = "Scale";
  static constexpr auto fields =
      std::tuple{field("root", &S::root), field("intervals", &S::intervals)};
};

// Both members are enumerations, so a chord becomes two strings: C#m7 is {"root": "Cs", "quality":
// "Minor7"}. The display name is not stored, since Chord::name derives it from these two.
template <>
struct Record<korin_core::Chord> {
  using C = korin_core::Chord;
  static constexpr std::string_view name = "Chord";
  static constexpr auto fields = std::tuple{field("root", &C::root), field("quality", &C::quality)};
};

// ---- Instrument patch and audio clip ----

template <>
struct Enum<korin_core::Wave> {
  using W = korin_core::Wave;
  static constexpr std::string_view name = "Wave";
  // These names are fixed vocabulary, unlike the patch's own name, which is free text: the default
  // Patch has name "Seno" and wave "Sine".
  static constexpr std::array variants{named("Sine", W::Sine), named("Square", W::Square),
                                       named("Saw", W::Saw), named("Triangle", W::Triangle)};
};

template <>
struct Record<korin_core::Patch> {
  using P = korin_core::Patch;
  static constexpr std::string_view name = "Patch";
  // Each quoted key is what a document holds, and the member pointer beside it says where the
  // value lives. A member can be renamed in C++ as long as its key stays the same. The ranges
  // noted in Patch are not part of this table; Patch::sanitized is what clamps to them.
  static constexpr auto fields = std::tuple{
      field("name", &P::name),           field("wave", &P::wave),
      field("attack", &P::attack),       field("decay", &P::decay),
      field("sustain", &P::sustain),     field("release", &P::release),
      field("cutoff_hz", &P::cutoff_hz), field("detune_cents", &P::detune_cents),
      field("gain", &P::gain),
  };
};

// The samples never enter a document: "hash" names the stored audio.
template <>
struct Record<korin_core::AudioClip> {
  using A = korin_core::AudioClip;
  static constexpr std::string_view name = "AudioClip";
  // Neither samples nor original has a field, so a clip read from a document has its hash but no
  // audio until something fills it in. AudioClip's equality compares samples as well, so such a
  // clip differs from the one that was written if that one held samples. The 0.f given for both
  // shifts matches the members' own initial values and means no shift.
  static constexpr auto fields = std::tuple{
      field("hash", &A::hash),
      field("sample_rate", &A::sample_rate),
      field("start_beat", &A::start_beat),
      field("pitch_semitones", &A::pitch_semitones, 0.f),
      field("formant_semitones", &A::formant_semitones, 0.f),
  };
};

// ---- Score ----

template <>
struct Record<korin_core::ScoreNote> {
  using N = korin_core::ScoreNote;
  static constexpr std::string_view name = "ScoreNote";
  // Pitch has a transparent codec, so it appears as a plain number inside the note, as in "pitch":
  // 60, and not as a nested object.
  static constexpr auto fields =
      std::tuple{field("pitch", &N::pitch), field("start", &N::start),
                 field("duration", &N::duration), field("velocity", &N::velocity)};
};

template <>
struct Record<korin_core::SectionMarker> {
  using M = korin_core::SectionMarker;
  static constexpr std::string_view name = "SectionMarker";
  static constexpr auto fields =
      std::tuple{field("name", &M::name), field("start_beat", &M::start_beat)};
};

template <>
struct Record<korin_core::DelayParams> {
  using D = korin_core::DelayParams;
  static constexpr std::string_view name = "DelayParams";
  // The key "mix" also occurs in ReverbParams; they do not clash because Score keeps the delay and
  // the reverb as separate objects, under master_delay and master_reverb.
  static constexpr auto fields = std::tuple{field("time_beats", &D::time_beats),
                                            field("feedback", &D::feedback), field("mix", &D::mix)};
};

template <>
struct Record<korin_core::ReverbParams> {
  using R = korin_core::ReverbParams;
  static constexpr std::string_view name = "ReverbParams";
  static constexpr auto fields = std::tuple{field("room_size", &R::room_size),
                                            field("damping", &R::damping), field("mix", &R::mix)};
};

template <>
struct Record<korin_core::AutomationPoint> {
  using P = korin_core::AutomationPoint;
  static constexpr std::string_view name = "AutomationPoint";
  static constexpr auto fields = std::tuple{field("beat", &P::beat), field("value", &P::value)};
};

template <>
struct Record<korin_core::AutomationLane> {
  static constexpr std::string_view name = "AutomationLane";
  // The lane keeps its own object around the points, unlike Pitch, which is unwrapped: {"points":
  // [{"beat": 0.0, "value": 1.0}]}.
  static constexpr auto fields = std::tuple{field("points", &korin_core::AutomationLane::points)};
};

template <>
struct Record<korin_core::WaveOp::Silence> {
  using O = korin_core::WaveOp::Silence;
  // This qualified name labels the record; the key that a document carries for the operation is
  // the shorter "Silence", set by struct_variant in the WaveOp table below.
  static constexpr std::string_view name = "WaveOp::Silence";
  static constexpr auto fields = std::tuple{field("from", &O::from), field("to", &O::to)};
};

template <>
struct Record<korin_core::WaveOp::Gain> {
  using O = korin_core::WaveOp::Gain;
  static constexpr std::string_view name = "WaveOp::Gain";
  static constexpr auto fields =
      std::tuple{field("from", &O::from), field("to", &O::to), field("factor", &O::factor)};
};

template <>
struct Record<korin_core::WaveOp::FadeIn> {
  using O = korin_core::WaveOp::FadeIn;
  static constexpr std::string_view name = "WaveOp::FadeIn";
  // FadeIn, FadeOut and Silence have the same two fields, so their bodies can be identical. Only
  // the variant key around the body tells them apart when reading.
  static constexpr auto fields = std::tuple{field("from", &O::from), field("to", &O::to)};
};

template <>
struct Record<korin_core::WaveOp::FadeOut> {
  using O = korin_core::WaveOp::FadeOut;
  static constexpr std::string_view name = "WaveOp::FadeOut";
  static constexpr auto fields = std::tuple{field("from", &O::from), field("to", &O::to)};
};

// {"Gain": {"from": 4.0, "to": 8.0, "factor": 0.5}}: the variant name as the only key.
template <>
struct Variants<korin_core::WaveOp::Kind> {
  using O = korin_core::WaveOp;
  static constexpr std::string_view name = "WaveOp";
  // An operation needs both its Record above and an entry here, which ties the key to the type. A
  // fade over the first two beats-worth of range is {"FadeIn": {"from": 0.0, "to": 2.0}}.
  static constexpr auto alternatives =
      std::tuple{struct_variant<O::Silence>("Silence"), struct_variant<O::Gain>("Gain"),
                 struct_variant<O::FadeIn>("FadeIn"), struct_variant<O::FadeOut>("FadeOut")};
};

// WaveOp adds no level of its own: it is read and written as its kind, so the variant object
// stands directly in the list of ops.
template <>
struct Codec<korin_core::WaveOp> : Transparent<&korin_core::WaveOp::kind> {
  // WaveOp has no default constructor; reading starts from any op and replaces it.
  static korin_core::WaveOp blank() { return {korin_core::WaveOp::Silence{}}; }
};

template <>
struct Record<korin_core::WaveLayer> {
  static constexpr std::string_view name = "WaveLayer";
  // Put together with the codecs above, a layer with one operation reads {"ops": [{"Silence":
  // {"from": 0.0, "to": 1.0}}]}.
  static constexpr auto fields = std::tuple{field("ops", &korin_core::WaveLayer::ops)};
};

template <>
struct Enum<korin_core::TrackView> {
  using V = korin_core::TrackView;
  static constexpr std::string_view name = "TrackView";
  static constexpr std::array variants{named("Midi", V::Midi), named("Onda", V::Onda)};
};

template <>
struct Record<korin_core::Track> {
  using T = korin_core::Track;
  static constexpr std::string_view name = "Track";
  // The fields given a third argument have a neutral default: visible, unit volume, neither muted
  // nor soloed, pan in the centre. Pan 0 is the centre because constant_power_pan turns it into
  // equal gains of about 0.707 on both sides. The remaining fields state no default here.
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("notes", &T::notes),
      field("view", &T::view, korin_core::TrackView::Midi),
      field("visible", &T::visible, true),
      field("wave", &T::wave),
      field("audio", &T::audio),
      field("instrument", &T::instrument),
      field("volume", &T::volume, 1.0f),
      field("mute", &T::mute, false),
      field("solo", &T::solo, false),
      field("pan", &T::pan, 0.f),
      field("volume_automation", &T::volume_automation),
      field("pan_automation", &T::pan_automation),
  };
};

template <>
struct Record<korin_core::Score> {
  using S = korin_core::Score;
  static constexpr std::string_view name = "Score";
  // The root of the score's form: tracks brings in the notes, wave layers, clips, patches and
  // automation lanes declared above. Of these fields only sections is marked or_default.
  static constexpr auto fields = std::tuple{
      field("tempo_bpm", &S::tempo_bpm),           field("key", &S::key),
      field("master_delay", &S::master_delay),     field("master_reverb", &S::master_reverb),
      field("sections", &S::sections, or_default), field("tracks", &S::tracks),
  };
};

}  // namespace plat::json

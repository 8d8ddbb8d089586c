// Voice takes: the microphone take that becomes a waveform track, and the edits of the active
// track's clip (pitch and formant shifts, tuning to the score's key, back to the recording).
// The edits change the score directly: no undo step, no save, no restart of a playback.
//
// A shift edit's peaks render the whole track, tens of milliseconds on a long take, and a drag of
// the pitch slider sends one edit per movement; so they are computed on a worker from a copy of
// the score, and only the track's last voice edit may install its result.
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "korin_app_vistral/overview.hpp"
#include "korin_synth/voice.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "update_cycle.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using korin_core::AudioClip;

constexpr float kPitchRange = 24.f;
constexpr float kFormantRange = 12.f;

// How hard and how fast tuning pulls toward the key's notes.
struct VoiceTuning {
  float strength;
  float retune_ms;
};
constexpr VoiceTuning kHardTuning{1.0f, 0.f};
constexpr VoiceTuning kSoftTuning{0.8f, 140.f};

// The active track's clip; none when the index is past the tracks or the track has none.
AudioClip* active_voice_clip(Model& model) {
  std::vector<korin_core::Track>& tracks = model.editor.score.tracks;
  const std::size_t i = model.editor.active_track;
  if (i >= tracks.size() || !tracks[i].audio) return nullptr;
  return &*tracks[i].audio;
}

// A new voice edit of `track`: any result of its earlier ones is stale from now on.
std::uint64_t note_voice_edit(Model& model, std::size_t track) {
  const std::uint64_t edit = ++model.voice_edits;
  model.voice_edit_of[track] = edit;
  return edit;
}

// The track's peaks now, on this thread.
void refresh_peaks_now(Model& model, std::size_t track) {
  note_voice_edit(model, track);
  model.onda_peaks[track] = overview::compute_onda_peaks(model.editor.score, track);
}

// The track's peaks from a worker, as a `VoicePeaksReady`.
void refresh_peaks_later(Model& model, std::size_t track, const Handle& handle) {
  const std::uint64_t edit = note_voice_edit(model, track);
  handle.spawn([score = model.editor.score, track, edit]() {
    std::vector<float> peaks = overview::compute_onda_peaks(score, track);
    return msg::Msg(msg::Msg::VoicePeaksReady{.track = track,
                                              .edit = edit,
                                              .source = score.tracks[track],
                                              .tempo_bpm = score.tempo_bpm,
                                              .peaks = std::move(peaks)});
  });
}

// Still the track the peaks were computed from. Its samples must be the very same storage: a
// change always replaces it, and comparing a long take sample by sample would cost the UI
// thread a millisecond per result.
bool same_peaks_source(const korin_core::Track& then, const korin_core::Track& now) {
  if (then.audio.has_value() != now.audio.has_value()) return false;
  if (!then.audio) return then == now;
  const std::span<const float> a = then.audio->samples.view(), b = now.audio->samples.view();
  if (a.data() != b.data() || a.size() != b.size()) return false;
  // Copies share the samples; the rest is compared without them (the backup draws nothing).
  korin_core::Track x = then, y = now;
  for (korin_core::Track* t : {&x, &y}) {
    t->audio->samples = {};
    t->audio->original.reset();
  }
  return x == y;
}

void start_voice_take(Model& model, const Cycle& cycle) {
  if (const std::optional<std::uint32_t> rate = open_voice_take(model, cycle))
    model.status = fmt::format("grabando voz… (mic {} Hz)", *rate);
}

// Whichever message started the take: the toolbar's or the start wizard's hum step.
void finish_voice_take(Model& model, const Cycle& cycle) {
  appmodel::VozRec take = std::move(*model.voz);
  model.voz.reset();
  auto [samples, rate] = std::move(take.recorder).finish();
  if (samples.empty()) {
    model.status = loqen_localize::t(ids::no_voice_captured);
    return;
  }
  const float seconds =
      static_cast<float>(samples.size()) / static_cast<float>(std::max<std::uint32_t>(rate, 1));
  AudioClip clip{.sample_rate = rate, .samples = std::move(samples)};
  std::string name = fmt::format("voz {}", model.editor.score.tracks.size() + 1);
  agregar_clip_como_pista(model, cycle.handle(), std::move(clip), std::move(name),
                          fmt::format("Voz grabada · {:.1f}s", seconds));
}

}  // namespace

std::optional<std::uint32_t> open_voice_take(Model& model, const Cycle& cycle) {
  std::expected<korin_playback::recorder::Recorder, korin_playback::recorder::RecordError> started =
      model.plataforma.audio_host
          ? korin_playback::recorder::Recorder::start(*model.plataforma.audio_host)
          : std::unexpected(korin_playback::recorder::RecordError{
                korin_playback::recorder::RecordError::NoDevice{}});
  if (!started) {
    std::string text = loqen_localize::t_args(
        ids::no_mic, {{"err", korin_playback::recorder::to_string(started.error())}});
    model.status = text;
    push_toast(model, cycle.handle(), std::move(text), toast::ToastKind::Error);
    return std::nullopt;
  }
  const std::uint32_t rate = started->sample_rate();
  model.voz.emplace(appmodel::VozRec{.recorder = std::move(*started)});
  return rate;
}

void voice_record_toggle(Model& model, const Cycle& cycle) {
  if (model.voz)
    finish_voice_take(model, cycle);
  else
    start_voice_take(model, cycle);
}

void voice_pitch(Model& model, const msg::Msg::VoicePitch& m, const Cycle& cycle) {
  AudioClip* clip = active_voice_clip(model);
  if (!clip) {
    model.status = loqen_localize::t(ids::track_no_voice);
    return;
  }
  clip->pitch_semitones = std::clamp(clip->pitch_semitones + m.delta, -kPitchRange, kPitchRange);
  model.status = fmt::format("voz {:+.0f} semitonos", clip->pitch_semitones);
  refresh_peaks_later(model, model.editor.active_track, cycle.handle());
}

void voice_formant(Model& model, const msg::Msg::VoiceFormant& m, const Cycle& cycle) {
  AudioClip* clip = active_voice_clip(model);
  if (!clip) {
    model.status = loqen_localize::t(ids::track_no_voice);
    return;
  }
  clip->formant_semitones =
      std::clamp(clip->formant_semitones + m.delta, -kFormantRange, kFormantRange);
  model.status = fmt::format("formantes {:+.0f} semitonos", clip->formant_semitones);
  refresh_peaks_later(model, model.editor.active_track, cycle.handle());
}

void voice_tune(Model& model, const msg::Msg::VoiceTune& m) {
  const std::optional<korin_core::Scale> key = model.editor.score.key;
  const VoiceTuning tuning = m.hard ? kHardTuning : kSoftTuning;
  AudioClip* clip = active_voice_clip(model);
  if (!clip) {
    model.status = loqen_localize::t(ids::track_no_voice);
    return;
  }
  // From the recording every time, so tunings never pile up.
  const korin_core::Samples& source = clip->original ? *clip->original : clip->samples;
  clip->bake(korin_synth::voice::autotune(source.view(), clip->sample_rate, key, tuning.strength,
                                          tuning.retune_ms));
  refresh_peaks_now(model, model.editor.active_track);
  model.status = m.hard ? loqen_localize::t(ids::voice_tuned_hard)
                        : std::string("voz afinada · suave (glissa natural)");
}

void voice_restore_original(Model& model) {
  AudioClip* clip = active_voice_clip(model);
  if (!clip) return;
  clip->restore_original();
  refresh_peaks_now(model, model.editor.active_track);
  model.status = "voz en tono original";
}

void voice_peaks_ready(Model& model, msg::Msg::VoicePeaksReady& m) {
  const auto last = model.voice_edit_of.find(m.track);
  if (last == model.voice_edit_of.end() || last->second != m.edit) return;
  // No project switch, version restore or other change replaced the track meanwhile.
  const korin_core::Score& score = model.editor.score;
  if (m.track >= score.tracks.size() || score.tempo_bpm != m.tempo_bpm ||
      !same_peaks_source(m.source, score.tracks[m.track]))
    return;
  model.onda_peaks[m.track] = std::move(m.peaks);
}

}  // namespace korin_app_vistral::update

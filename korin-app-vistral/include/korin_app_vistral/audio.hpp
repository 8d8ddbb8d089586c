// How the application turns the edited score into audio: the built-in oscillators or the
// SoundFont that KORIN_SF2 names, audio clips and waveform gain edits mixed in, and the clicks,
// count-in and loop frames of a playback start. Every call renders whole and at once, on the
// caller's thread, and keeps no state.
//
//   auto [sf2, engine] = audio::load_sf2(score, device_rate, platform.env);  // at start-up
//   auto play = audio::build_play(editor, sf2, {.sample_rate = device_rate, .from_beat = 4.f});
//   player.play_with(std::move(play.buffer), play.options);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korin_core/score.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "korin_playback/player.hpp"
#include "korin_synth/audio.hpp"
#include "korin_synth/soundfont_multi.hpp"
#include "plat/sys/env.hpp"

namespace korin_app_vistral::audio {

using korin_synth::audio::AudioBuffer;
using korin_synth::soundfont_multi::MultiProgramRenderer;
// Absent: the built-in oscillators play.
using Sf2Renderer = std::optional<MultiProgramRenderer>;

// The notes of the score (no clips, no gain edits), with the SoundFont when there is one (a
// copy at another rate shares its loaded SoundFont and keeps its programs), else the
// oscillators with the application's envelope.
AudioBuffer render_score(const korin_core::Score& score, const Sf2Renderer& sf2,
                         std::uint32_t sample_rate);

// The full mix: every audible track rendered alone with its gain edits and its audio clip, then
// the master delay and reverb, scaled down only when it clips. Without clips or edits, exactly
// render_score. A clip starting two hours or more in is left out; one crossing that bound is cut.
AudioBuffer render_with_wave(const korin_core::Score& score, const Sf2Renderer& sf2,
                             std::uint32_t sample_rate);

// What one playback start asks for.
struct PlayRequest {
  std::uint32_t sample_rate = 44100;  // the output device's
  float from_beat = 0.f;              // where playback starts without a count-in
  bool count_in = false;              // a bar of clicks first; playback then starts at frame 0
};

struct PlayStart {
  AudioBuffer buffer;
  korin_playback::PlayOptions options;
};

// The full mix with the metronome's clicks when it is on, the count-in when asked, the loop
// region in frames (after the count-in) when it fits in the buffer, and the start frame.
PlayStart build_play(const korin_editor_core::EditorState& editor, const Sf2Renderer& sf2,
                     const PlayRequest& request);

// The end of the playing status texts: " · loop [4, 8)" with a loop, " · click 4/4" with the
// metronome, both in that order, or nothing.
std::string play_status_extras(const korin_editor_core::EditorState& editor);

struct SoundFontChoice {
  Sf2Renderer renderer;
  std::string engine;  // "engine sf2 {file}", "engine osc (SF2 error: {why})" or "engine osc"
};

// The SoundFont KORIN_SF2 names, at `sample_rate`, each track of `score` on the General MIDI
// program its name suggests. A file that does not load is reported in one "korin · " line on
// standard error and the oscillators play.
SoundFontChoice load_sf2(const korin_core::Score& score, std::uint32_t sample_rate,
                         const plat::sys::Env& env);

}  // namespace korin_app_vistral::audio

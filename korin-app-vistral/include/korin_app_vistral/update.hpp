// The update: the only place where the application state changes. Each message's variant has
// one handling, which changes the model in place; a handling may run one derived message on the
// same model (a press that becomes an edit), which itself derives nothing further.
//
//   m = update::actualizar(std::move(m), msg::Msg::Quit{}, handle);
//   update::push_toast(m, handle, "Guardado · a.json", toast::ToastKind::Success);
#pragma once

#include <cstdint>
#include <string>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"

namespace korin_app_vistral::update {

using appmodel::Handle;
using appmodel::Model;

inline constexpr std::chrono::seconds kToastLife{4};

appmodel::Model actualizar(appmodel::Model model, msg::Msg message, const Handle& handle);

// Appends a toast (next id, empty title, no actions, expiring 4 s from now on the platform's
// clock) and starts a thread that sleeps those 4 s on that clock and posts its `ToastExpire`.
// The application raises Success and Error toasts only.
void push_toast(Model& model, const Handle& handle, std::string text, toast::ToastKind kind);

// The one way to change `Model::screen` (0 home, 1 overview, 2 track editor, 3 chord screen):
// leaving the chord screen saves its song first, whatever the way out.
void show_screen(Model& model, std::uint8_t screen);

// Saves the chord song into the projects folder; a failure becomes the status line
// "korin-save-chords-failed" with the error, a success shows nothing.
void guardar_acordes(Model& model);

// The waveform peaks of every track shown as a waveform, recomputed; entries of every other
// index dropped. After a screen change or a version restore.
void refresh_onda_peaks(Model& model);

// The audio output, opened on the platform's host when the model has none: "korin-audio-ready"
// on success, "korin-no-audio" with the reason (and still no player) on failure.
void ensure_player(Model& model);

// Plays `score` once from its start over whatever sounds, at most once per 80 ms of the
// platform's clock, and never without a player or while a playback runs; `playing` is left
// alone. The SoundFont, when loaded, plays it with the active track's program on track 0.
void audition_blip(Model& model, korin_core::Score score);

// A half-beat note of `pitch` at velocity 96 through audition_blip; 128 and above do nothing.
void audition_pitch(Model& model, std::uint8_t pitch);

}  // namespace korin_app_vistral::update

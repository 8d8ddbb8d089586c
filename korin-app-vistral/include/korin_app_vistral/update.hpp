// The update: the only place where the application state changes. Each message's variant has
// one handling, which changes the model in place; a handling may run one derived message on the
// same model (a press that becomes an edit), which itself derives nothing further.
//
//   m = update::actualizar(std::move(m), msg::Msg::Quit{}, handle);
//   update::push_toast(m, handle, "Guardado · a.json", toast::ToastKind::Success);
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
// "korin-save-chords-failed" with the error (and false), a success shows nothing.
bool guardar_acordes(Model& model);

// Starts the chord song looping from its start, or stops whatever plays (status "detenido ·"
// and the summary). A song without notes reports "korin-no-chords-yet"; without an output
// device nothing changes at all.
void tocar_progresion(Model& model);

// Copies the editor's score into the active project (nothing when the index is not valid).
void sync_active_proyecto(Model& model);

// Writes the active project's file (the projects folder made first, owner-only); a failure
// becomes the status "korin-save-project-failed" and false. Nothing to write is true.
bool guardar_proyecto_activo(Model& model);

// Opens a made score as a new active project named "{label} {n}" on the overview, with its
// summary on the status line and a success toast. The project left is stored first.
void abrir_pieza_generada(Model& model, const Handle& handle, korin_core::Score score,
                          std::string_view label);

// Appends the clip as a new waveform track, active and shown with its peaks on the overview;
// `message` goes to the status line and a success toast. Returns the track's index.
std::size_t agregar_clip_como_pista(Model& model, const Handle& handle, korin_core::AudioClip clip,
                                    std::string name, std::string message);

// Builds a whole song around a hummed clip and opens it as a new project "Tarareo {n}" on the
// overview, the take under it as a muted waveform track starting at the first verse, the
// status the song's summary (also kept as the wizard's last one). A take where no pitch is
// found only becomes the track "voz 1" of the score being edited ("korin-no-pitch").
void armar_desde_tarareo(Model& model, const Handle& handle, korin_core::AudioClip clip);

// The track name of an imported WAV file: the path's file name without its last extension
// (bad bytes as U+FFFD); "sample {tracks + 1}" when the path has no file name ("/", "a/..").
std::string wav_track_name(const std::filesystem::path& path, std::size_t tracks);

// The path's last component as text (bad bytes as U+FFFD); the whole path when it has none.
std::string file_label(const std::filesystem::path& path);

// Whole seconds since 1970 on the clock; 0 before it.
std::uint64_t unix_now(const plat::sys::WallClock& clock);

// The file a project named `nombre` would have in `dir`: every character that is not a letter
// or digit of any script becomes "_", then ".korinproj" ("a/b:c*" → "a_b_c_.korinproj").
std::filesystem::path proyecto_path(const std::filesystem::path& dir, std::string_view nombre);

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

// A keyboard take into the active track: the player opened, the take's edits held out of the
// undo history until its end, the status "korin-recording", and the backing from beat 0; the
// take's beat 0 is set after the backing has been rendered.
void start_recording(Model& model);

// Ends the take, if any: every key still held becomes a note ending now, the take one undo step,
// the status "korin-rec-stopped" with the count. Then the player stops and the score is written
// to its save path (a failure is only its error line).
void stop_recording(Model& model);

// Plays the score from `from_beat` with the take's track muted in a copy; nothing without a take
// or a player.
void start_recording_backing(Model& model, float from_beat);

}  // namespace korin_app_vistral::update

// The whole application state and its start-up. The runtime owns one `Model` on the UI thread
// and moves it through every update; nothing else touches it. The outside world (environment,
// clocks, audio host) reaches the application only through the `Plataforma` kept inside it, so a
// test starts the application on its own fake platform.
//
//   appmodel::Model m = appmodel::iniciar(handle, appmodel::Plataforma::sistema());
//   m.status;          // "Space = play · device 48000 Hz / 2 ch"
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_app/demo.hpp"
#include "korin_app/geometry.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/score.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_playback/player.hpp"
#include "korin_playback/recorder.hpp"
#include "korin_proyecto/proyecto.hpp"
#include "korin_synth/soundfont_multi.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/secedit.hpp"
#include "plat/audio_io.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "rag_sidebar/state.hpp"
#include "text_input/text_input.hpp"
#include "toast/toast.hpp"
#include "vistral_motion/tween.hpp"
#include "vistral_theme/theme.hpp"
#include "vistral_ui/handle.hpp"

namespace korin_app_vistral {

namespace acordes {

// The chord screen's state; `acordes::aplicar` (acordes.hpp) is the one thing that changes it.
struct Estado {
  korin_acordes::Cancion cancion;
  korin_acordes::Banco banco;
  std::size_t ranura_sel = 0;
  std::size_t patron_sel = 0;
  std::size_t cualidad_libre = 0;  // 0..16
  bool paleta_libre = false;
  bool ver_circulo = false;
  // The song file was there but did not load: the next save keeps it aside first.
  bool respaldar = false;

  // The whole song: korin_acordes' rendering of the slots with this bank and the settings.
  korin_core::Score score() const;
  // The status line's summary: "C mayor · Rasgueo pop · 100 bpm · C G Am F" (the key, the
  // song's pattern or pattern 0 past the bank, the tempo truncated to a whole number, the
  // slots' chords; "korin-no-chords" without slots).
  std::string resumen() const;
};

}  // namespace acordes

namespace appmodel {

using Handle = vistral_ui::Handle<msg::Msg>;

// Everything the application takes from outside the process's own memory.
struct Plataforma {
  plat::sys::Env env;
  plat::sys::MonotonicClock clock;
  plat::sys::WallClock wall_clock;
  std::shared_ptr<plat::audio_io::Host> audio_host;  // where `Player` and `Recorder` open

  // The process's own environment, the system clocks and SDL's current audio driver.
  static Plataforma sistema();
};

// The default output of the platform's audio host; no device when the platform has no host.
std::expected<korin_playback::Player, korin_playback::OpenError> open_output(
    const Plataforma& plataforma);

// A computer-keyboard take.
struct Recording {
  plat::sys::MonotonicClock::time_point start;  // beat 0 of the take
  std::map<std::uint8_t, float> held;           // pitch → start beat of keys still down
  std::size_t track = 0;
  std::uint64_t count = 0;  // notes committed
  float bpm = 120.f;
  std::int32_t octave = 4;  // 0..8
  float beat = 0.f;         // at the last update, for the view
  bool backing = true;
};

enum class RollGestureKind : std::uint8_t { MoveNote = 0, ResizeNote = 1, MovePoint = 2, None = 3 };

// A piano-roll drag; its grid, pitch range and beat span are frozen at its first movement.
struct RollGesture {
  std::optional<korin_app::geometry::AutomationDotHit> armed;  // taken by the next drag
  RollGestureKind kind = RollGestureKind::None;
  bool volume_lane = false;
  std::size_t point = 0;
  std::size_t track = 0;
  float origin_beat = 0.f;
  float origin_duration = 0.f;
  float origin_value = 0.f;
  float dx = 0.f;  // movements summed, in pixels
  float dy = 0.f;
  float canvas_w = 0.f;
  float canvas_h = 0.f;
  float beats = 0.f;
  std::uint8_t origin_pitch = 0;
  std::uint8_t lo = 0;
  std::uint8_t hi = 0;

  bool operator==(const RollGesture&) const = default;
};

// A gesture on the overview's section ribbon.
struct SectionDrag {
  std::optional<std::size_t> marker;  // none: no movable marker within reach of the press
  std::size_t section = 0;            // under the press
  float width = 0.f;                  // of the ribbon at the press, px
  float total_beats = 0.f;            // spanned by the ribbon at the press
  float start_beat = 0.f;             // of the held marker at the press
  float displacement = 0.f;           // movements summed since the press, px
  bool moved = false;                 // the displacement once went beyond 4 px

  bool operator==(const SectionDrag&) const = default;
};

// The generation dialog; a default-made form is a fresh one.
struct GenesisForm {
  text_input::TextInputState prompt;
  std::size_t bars = 8;
  std::uint64_t seed = 1;
  korin_genesis::Parts parts{.melody = true, .chords = true, .bass = true, .drums = true};
  float tempo = 96.f;
  korin_genesis::ScaleKind scale = korin_genesis::ScaleKind::Mayor;
  bool use_llm = false;
  korin_genesis::Mood mood = korin_genesis::Mood::Brillante;
  korin_genesis::Style style = korin_genesis::Style::Pop;
  korin_core::PitchClass root = korin_core::PitchClass::C;

  // A fresh form: empty prompt, C major, 96 BPM, 8 bars, the first mood and style, every part,
  // seed 1, no language model.
  static GenesisForm make() { return {}; }
  // Every setting read again from the prompt's text with the form's seed (hand-made choices
  // replaced); the seed and the switch stay.
  void re_derive();
};

// The style (re-dress) dialog.
struct EstiloForm {
  std::string summary;
  std::size_t style = 0;
  std::size_t mood = 0;
  std::size_t bars = 8;
  float tempo = 120.f;
  bool keep_melody = true;
  bool keep_harmony = true;

  // The re-dress brief: C major, the form's tempo, at least 2 bars, the mood and style of the
  // indexes (each at most 5), every part, and `seed`.
  korin_genesis::Brief brief(std::uint64_t seed) const;

  bool operator==(const EstiloForm&) const = default;
};

// The instrument-from-description dialog, for the track active when it opened.
struct InstrForm {
  text_input::TextInputState prompt;
  std::uint64_t seed = 1;
  std::size_t track = 0;
  bool use_llm = false;

  // A fresh form for the track `track`: empty description, seed 1, no language model.
  static InstrForm make(std::size_t track) { return {.track = track}; }
};

// A microphone take in progress.
struct VozRec {
  korin_playback::recorder::Recorder recorder;
  float level = 0.f;    // meter with peak hold
  float seconds = 0.f;  // captured at the last refresh

  // Every tick: the level is the recorder's current one or the held one fallen by 18 %,
  // whichever is larger (the current one when either is NaN); the seconds are the recorder's.
  void refresh();
};

// The WAV import dialog.
struct WavImportForm {
  text_input::TextInputState path;

  // A fresh dialog: an empty path field.
  static WavImportForm make() { return {}; }
};

// The home wizard.
struct InicioState {
  std::optional<std::string> last_summary;
  std::size_t style = 0;
  std::size_t mood = 0;
  std::uint32_t bars = 8;
  std::uint64_t seed = 1;
  std::size_t tonic = 0;
  std::size_t progression = 0;
  bool drums_follow = true;
  bool minor = false;
  std::uint8_t step = 0;  // 0 cards, 1 hum, 2 chords

  bool operator==(const InicioState&) const = default;
};

// The listening panel.
struct EscuchaForm {
  std::string hint;
  std::size_t bars = 4;
  std::uint64_t seed = 1;
  std::uint8_t mode = 0;  // 0 continue, 1 decipher
  bool use_llm = false;

  bool operator==(const EscuchaForm&) const = default;
};

struct Model {
  explicit Model(Plataforma plataforma);
  // Out of line: moving or destroying the whole state is much code, which every file that moves a
  // model would otherwise compile again.
  Model(Model&&) noexcept;
  Model& operator=(Model&&) noexcept;
  ~Model();

  // Editing and the score.
  korin_editor_core::EditorState editor;
  std::int32_t pitch_offset = 0;
  std::optional<std::pair<float, float>> canvas_size;
  RollGesture roll_gesture;
  std::optional<SectionDrag> section_drag;
  std::optional<secedit::SectionEditForm> section_edit;
  std::optional<std::pair<float, float>> wave_selection;
  float wave_drag_dx = 0.f;  // the waveform drag's movements summed since its press, px
  std::map<std::size_t, std::vector<float>> onda_peaks;
  // Voice edits so far, and each track's last one: only that edit's peaks, computed off the UI
  // thread, may still replace the track's.
  std::uint64_t voice_edits = 0;
  std::map<std::size_t, std::uint64_t> voice_edit_of;

  // Screens, menus and sidebars.
  std::uint8_t screen = 0;  // 0 home, 1 overview, 2 track editor, 3 chord screen
  std::optional<std::size_t> menu_open;
  std::ptrdiff_t menu_highlight = -1;
  vistral_motion::Tween menu_tween;
  std::optional<std::pair<float, float>> context_menu;
  rag_sidebar::RagSidebarState sidebar_izq;
  rag_sidebar::RagSidebarState sidebar_der;
  bool versions_open = true;
  bool tracks_open = true;
  vistral_theme::Theme theme = vistral_theme::Theme::default_();

  // Dialogs and the screens' own state.
  InicioState inicio;
  std::optional<GenesisForm> genesis;
  std::optional<EstiloForm> estilo;
  std::optional<InstrForm> instr;
  std::optional<WavImportForm> wav_import;
  std::optional<EscuchaForm> escucha;
  acordes::Estado acordes;

  // Audio.
  std::optional<korin_playback::Player> player;
  std::optional<korin_synth::soundfont_multi::MultiProgramRenderer> sf2;
  std::string engine;
  bool playing = false;
  float play_bpm = 120.f;
  std::optional<plat::sys::MonotonicClock::time_point> last_blip;
  std::optional<Recording> recording;
  std::optional<VozRec> voz;

  // Projects.
  std::vector<korin_proyecto::Proyecto> proyectos;
  std::size_t active_proyecto = 0;
  std::filesystem::path proyectos_dir;
  // Each project's file, chosen at its first write in the run and kept: a project never
  // replaces another one's file, nor one left by an earlier run.
  std::map<std::size_t, std::filesystem::path> proyecto_files;
  // A `Quit` met a failed write and stayed: the next one quits whatever happens.
  bool quit_refused = false;

  // Feedback and the language model.
  std::string source;
  std::string status;
  std::vector<toast::Toast> toasts;
  std::uint64_t next_toast_id = 0;
  std::uint8_t llm_backend = 7;  // 7: the environment's default
  std::optional<std::string> llm_model;
  std::optional<std::string> llm_hud;

  Plataforma plataforma;
};

// The start-up sequence: builds the whole state, prints its "korin · " lines and starts the
// 50 ms tick on the handle. Never fails; creates nothing on disk but the projects folder korin
// chose itself (without `KORIN_PROJ_DIR`), owner-only, when it is missing.
Model iniciar(const Handle& handle, Plataforma plataforma);

// The start-up steps that later get their real sources, one call each.
using StartScore = korin_app::demo::StartScore;
// Step 1 (with step 7's save path): the score korin starts with.
StartScore start_score(const Plataforma& plataforma);

struct StartSound {
  std::optional<korin_synth::soundfont_multi::MultiProgramRenderer> sf2;
  std::string engine;
};
// Step 5: the SoundFont renderer for the start score at the device's rate, and the engine label.
StartSound start_sound(const Plataforma& plataforma, const korin_core::Score& score,
                       std::uint32_t sample_rate);

// Step 7: `KORIN_PROJ_DIR`, else "korin-proyectos" in korin's per-user data folder, else in the
// temporary folder. Nothing is created.
std::filesystem::path projects_dir(const plat::sys::Env& env);

}  // namespace appmodel

}  // namespace korin_app_vistral

// Projects, their versions and files, the score's three file outputs, and quitting after the
// writes that would otherwise be lost.
#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "korin_app/io.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_midi/smf.hpp"
#include "korin_synth/wav.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/make_dirs.hpp"
#include "plat/unicode/text.hpp"
#include "update_cycle.hpp"

namespace korin_app_vistral::update {

namespace {

namespace fs = std::filesystem;
namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using loqen_localize::t_args;

// Two copies of the music are kept in step: the editor's score, where edits land, and the active
// project's working score, which its project file is written from. Switching, adding, sealing and
// quitting sync the editor into the project before writing it; selecting or restoring goes the
// other way, through replace_editor. The plain save and the MIDI and WAV exports read the editor's
// score directly and leave the project alone. Each of those three reports its outcome as a line on
// stderr, a status and a toast.
constexpr std::uint32_t kWavRate = 44100;

void line(std::string_view text) {
  plat::sys::write_line(plat::sys::Stream::Err, fmt::format("korin · {}", text));
}

// With no projects this is false for any index, so callers need no separate check for an empty
// list.
bool valid_active(const Model& model) {
  return model.active_proyecto < model.proyectos.size();
}

// An export beside the save path, or "korin_{n}.{ext}" in korin's data folder (made owner-only).
fs::path export_path(const Model& model, std::string_view ext) {
  // A save path ending in "a.x" exports to "a.mid" in the same folder, so a repeated export
  // replaces the last one. Without a save path the name carries the current second.
  if (const auto& saved = model.editor.save_path) return fs::path(*saved).replace_extension(ext);
  const fs::path dir = korin_app::io::data_dir(model.plataforma.env);
  (void)plat::sys::make_dirs(dir, plat::sys::owner_only_dir);
  return dir / fmt::format("korin_{}.{}", unix_now(model.plataforma.wall_clock), ext);
}

// Taken when another open project holds it or a file (of an earlier run) is there.
bool path_taken(const Model& model, std::size_t index, const fs::path& path) {
  // The disk alone is not enough: chosen_path records a path before the file is written, so after
  // a failed write another project may hold a name with no file behind it.
  for (const auto& [other, held] : model.proyecto_files)
    if (other != index && held == path) return true;
  // The link itself is looked at, not its target, so a dangling symlink also counts as taken.
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The project's file: the one chosen at its first write in this run, else the first free of
// the name rule's file, "{name}-2", "{name}-3", ….
fs::path chosen_path(Model& model, std::size_t index) {
  // Once chosen, the path stays even if the project's name changes. The key is the position in
  // proyectos, so reordering that list would hand a project another one's file.
  if (auto it = model.proyecto_files.find(index); it != model.proyecto_files.end())
    return it->second;
  const fs::path first = proyecto_path(model.proyectos_dir, model.proyectos[index].nombre);
  fs::path path = first;
  // The suffix is added to the stem of `first`, not of the last attempt, so the third try is
  // "demo-3" and not "demo-2-3".
  for (std::size_t n = 2; path_taken(model, index, path); ++n)
    path = model.proyectos_dir / fmt::format("{}-{}.korinproj", first.stem().string(), n);
  model.proyecto_files[index] = path;
  return path;
}

// The whole editor state is replaced, not just its score. A running take is dropped with it, since
// its track index and held keys refer to the old score; those keys are not written as notes.
void replace_editor(Model& model, korin_core::Score score) {
  model.editor = korin_editor_core::EditorState::with_score(std::move(score));
  model.recording.reset();
}

void point_sidebar_at(Model& model, std::size_t index) {
  model.sidebar_izq.open_tooth = index;
  model.sidebar_izq.last_tooth = index;
  model.sidebar_izq.query.clear();
}

// The new project is active as soon as this returns, while the editor still holds the old score.
// Sync and write the old project before the call, and replace the editor after it, or the next
// sync would copy the old score into the new project.
void push_new(Model& model, std::string nombre, korin_core::Score score) {
  model.proyectos.push_back(korin_proyecto::Proyecto::nuevo(std::move(nombre), std::move(score)));
  model.active_proyecto = model.proyectos.size() - 1;
}

// The score to its save path, as the automatic saves write it; false on failure, reported.
bool save_score_if_it_has_a_path(Model& model) {
  // Having no path counts as success, so quit is not held back by a score that was never given a
  // file.
  const auto& path = model.editor.save_path;
  if (!path) return true;
  if (auto saved = korin_app::io::write_score(model.editor.score, *path); !saved) {
    line(fmt::format("save error en {}: {}", path->string(), saved.error().message()));
    model.status = fmt::format("save error: {}", saved.error().message());
    return false;
  }
  return true;
}

}  // namespace

// A clock set before 1970 gives 0; cast to unsigned, its negative count would become a huge
// number.
std::uint64_t unix_now(const plat::sys::WallClock& clock) {
  const auto since = clock().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// A path such as "dir/" has an empty last component, and "a/.." ends in one that names nothing
// useful, so both are shown in full.
std::string file_label(const fs::path& path) {
  const fs::path name = path.filename();
  const std::string text = name.empty() || name == ".." ? path.string() : name.string();
  return plat::unicode::to_utf8(plat::unicode::to_utf32(text));
}

// Goes by whole characters, so a letter of several bytes is kept intact and any other character
// becomes a single underscore: "a/b c" gives "a_b_c.korinproj". Different names can end up equal,
// as "a b" and "a_b" do; chosen_path tells them apart.
fs::path proyecto_path(const fs::path& dir, std::string_view nombre) {
  std::string safe;
  for (std::string_view rest = nombre; !rest.empty();) {
    const plat::unicode::Scalar c = plat::unicode::next_scalar(rest);
    if (plat::unicode::is_alphanumeric(c.value))
      safe.append(rest.substr(0, c.length));
    else
      safe.push_back('_');
    rest.remove_prefix(c.length);
  }
  return dir / (safe + ".korinproj");
}

// Must run before active_proyecto changes or the editor is replaced, or the edits made since the
// last sync are lost.
void sync_active_proyecto(Model& model) {
  if (valid_active(model)) model.proyectos[model.active_proyecto].set_score(model.editor.score);
}

// Writes the project as last synced: edits that are still only in the editor do not reach the
// file, so callers with such edits sync first.
bool guardar_proyecto_activo(Model& model) {
  // A failure here shows as the write's own failure below.
  (void)plat::sys::make_dirs(model.proyectos_dir, plat::sys::owner_only_dir);
  // True here means that nothing failed, not that a file was written.
  if (!valid_active(model)) return true;
  const fs::path path = chosen_path(model, model.active_proyecto);
  if (auto saved = model.proyectos[model.active_proyecto].guardar(path); !saved) {
    model.status =
        t_args(ids::save_project_failed, {{"err", korin_proyecto::to_string(saved.error())}});
    return false;
  }
  return true;
}

void abrir_pieza_generada(Model& model, const Handle& handle, korin_core::Score score,
                          std::string_view label) {
  // Counted first, because the score is moved into the editor further down.
  std::size_t notes = 0;
  for (const korin_core::Track& track : score.tracks)
    notes += track.notes.size();
  const std::size_t tracks = score.tracks.size();
  sync_active_proyecto(model);
  guardar_proyecto_activo(model);
  // The number is taken before the project is added: with two projects open, the label "Jazz"
  // gives "Jazz 3". The project receives a copy of the score and the editor the original.
  push_new(model, fmt::format("{} {}", label, model.proyectos.size() + 1), score);
  replace_editor(model, std::move(score));
  show_screen(model, 1);
  // Peaks are keyed by track index, so the previous score's would otherwise be drawn for the new
  // tracks.
  model.onda_peaks.clear();
  model.status = fmt::format("{} · {} pistas · {} notas", label, tracks, notes);
  push_toast(model, handle, fmt::format("Pieza generada · {} notas", notes),
             toast::ToastKind::Success);
}

std::size_t agregar_clip_como_pista(Model& model, const Handle& handle, korin_core::AudioClip clip,
                                    std::string name, std::string message) {
  korin_core::Track track;
  track.name = std::move(name);
  track.audio = std::move(clip);
  track.view = korin_core::TrackView::Onda;
  // The track has to be in the score before its peaks are computed, since they are looked up there
  // by this index.
  const std::size_t index = model.editor.score.add_track(std::move(track));
  model.editor.active_track = index;
  model.onda_peaks[index] = overview::compute_onda_peaks(model.editor.score, index);
  show_screen(model, 1);
  model.status = message;
  push_toast(model, handle, std::move(message), toast::ToastKind::Success);
  return index;
}

void save(Model& model, const Cycle& cycle) {
  // The default path is kept in the editor even if the write below fails. Later saves then go to
  // the same file, exports land beside it, and quit writes the score there too.
  if (!model.editor.save_path)
    model.editor.save_path = korin_app::io::default_save_path(
        unix_now(model.plataforma.wall_clock), korin_app::io::data_dir(model.plataforma.env));
  const fs::path path = *model.editor.save_path;
  if (auto saved = korin_app::io::write_score(model.editor.score, path); !saved) {
    const std::string error = saved.error().message();
    line(fmt::format("save error en {}: {}", path.string(), error));
    model.status = fmt::format("save error: {}", error);
    push_toast(model, cycle.handle(), fmt::format("No se pudo guardar: {}", error),
               toast::ToastKind::Error);
    return;
  }
  line(fmt::format("saved → {}", path.string()));
  model.status = fmt::format("saved → {}", path.string());
  push_toast(model, cycle.handle(), fmt::format("Guardado · {}", file_label(path)),
             toast::ToastKind::Success);
}

void export_midi(Model& model, const Cycle& cycle) {
  const fs::path path = export_path(model, "mid");
  const std::vector<std::uint8_t> bytes = korin_midi::to_smf(model.editor.score);
  // Through a temporary: a failed write keeps the previous export whole.
  fs::path temp = path;
  // Appended to the full name, so "song.mid" goes through "song.mid.tmp".
  temp += ".tmp";
  if (auto written = plat::sys::write_atomic(path, temp, std::as_bytes(std::span(bytes)));
      !written) {
    const std::string error = written.error().message();
    line(fmt::format("midi error en {}: {}", path.string(), error));
    model.status = fmt::format("midi error: {}", error);
    push_toast(model, cycle.handle(), fmt::format("No se pudo exportar MIDI: {}", error),
               toast::ToastKind::Error);
    return;
  }
  line(fmt::format("midi → {}", path.string()));
  model.status = fmt::format("midi → {}", path.string());
  push_toast(model, cycle.handle(), fmt::format("MIDI exportado · {}", file_label(path)),
             toast::ToastKind::Success);
}

void export_wav(Model& model, const Cycle& cycle) {
  const fs::path path = export_path(model, "wav");
  const auto buffer = audio::render_with_wave(model.editor.score, model.sf2, kWavRate);
  const float seconds = buffer.duration_seconds();
  if (auto written = korin_synth::wav::write_wav(buffer, path); !written) {
    const std::string error = korin_synth::wav::to_string(written.error());
    line(fmt::format("wav error en {}: {}", path.string(), error));
    model.status = fmt::format("wav error: {}", error);
    push_toast(model, cycle.handle(), fmt::format("No se pudo exportar WAV: {}", error),
               toast::ToastKind::Error);
    return;
  }
  line(fmt::format("wav → {} ({:.1f}s @ {} Hz)", path.string(), seconds, kWavRate));
  model.status = fmt::format("wav → {} · {:.1f}s", path.string(), seconds);
  push_toast(model, cycle.handle(),
             t_args(ids::wav_exported,
                    {{"nombre", file_label(path)}, {"secs", fmt::format("{:.1f}", seconds)}}),
             toast::ToastKind::Success);
}

void select_project(Model& model, const msg::Msg::SelectProject& m) {
  const std::size_t i = m.project;
  // Choosing the active project again does nothing; going on would replace the editor and drop a
  // running take.
  if (i == model.active_proyecto || i >= model.proyectos.size()) return;
  // Both calls act on active_proyecto, so they must come before it moves to the new index.
  sync_active_proyecto(model);
  guardar_proyecto_activo(model);
  model.active_proyecto = i;
  // The editor gets a copy of the working score; the two drift apart with each edit until the next
  // sync.
  replace_editor(model, model.proyectos[i].trabajo);
  model.wave_selection.reset();
  // The lanes shown as waveforms are the new project's.
  refresh_onda_peaks(model);
  model.status = fmt::format("proyecto «{}»", model.proyectos[i].nombre);
  point_sidebar_at(model, i);
}

void new_project(Model& model) {
  sync_active_proyecto(model);
  guardar_proyecto_activo(model);
  korin_core::Score score;
  korin_core::Track track;
  track.name = "pista 1";
  score.add_track(std::move(track));
  const std::string nombre = fmt::format("proyecto {}", model.proyectos.size() + 1);
  push_new(model, nombre, score);
  replace_editor(model, std::move(score));
  refresh_onda_peaks(model);
  model.status = t_args(ids::new_project, {{"nombre", nombre}});
  point_sidebar_at(model, model.active_proyecto);
}

void seal_version(Model& model) {
  sync_active_proyecto(model);
  if (!valid_active(model)) {
    model.status = t(ids::no_changes);
    return;
  }
  korin_proyecto::Proyecto& p = model.proyectos[model.active_proyecto];
  // The version about to be sealed is counted in: with two versions already there, the message is
  // for number 3.
  const std::string message =
      t_args(ids::version_n, {{"n", fmt::format("{}", p.num_versiones() + 1)}});
  // A refused push ends here, before the project file is touched.
  if (!p.push("korin", message, unix_now(model.plataforma.wall_clock))) {
    model.status = t(ids::no_changes);
    return;
  }
  const std::size_t count = p.num_versiones();
  guardar_proyecto_activo(model);
  model.status = t_args(ids::version_sealed, {{"n", fmt::format("{}", count)}});
}

void restore_version(Model& model, const msg::Msg::RestoreVersion& m) {
  if (!valid_active(model)) return;
  korin_proyecto::Proyecto& p = model.proyectos[model.active_proyecto];
  // If the checkout fails, the editor and the project file stay as they were.
  if (!p.checkout(m.commit)) return;
  // The editor must be rebuilt from the restored score, or the next sync would copy the old one
  // back over it.
  replace_editor(model, p.trabajo);
  refresh_onda_peaks(model);
  guardar_proyecto_activo(model);
  model.status = t(ids::version_restored);
}

void quit(Model& model, const Cycle& cycle) {
  bool written = true;
  sync_active_proyecto(model);
  // The call stands to the left of &&, so each write is attempted even after an earlier one has
  // failed.
  written = guardar_proyecto_activo(model) && written;
  written = save_score_if_it_has_a_path(model) && written;
  // Other screens need no chord save here, because show_screen already made one on leaving screen
  // 3.
  if (model.screen == 3) written = guardar_acordes(model) && written;
  // A failed write keeps korin open with the failure shown; asked again, it goes.
  if (!written && !model.quit_refused) {
    // The second request tries the writes again but quits whatever their result, so a disk that
    // keeps failing can't hold the program open.
    model.quit_refused = true;
    return;
  }
  cycle.handle().quit();
}

}  // namespace korin_app_vistral::update

// Projects through the update: their files (names, never replacing another's), switching,
// creating, sealing and restoring versions, made pieces and clips opened, the score's three
// file outputs read back by other programs, and quitting after what would be lost is written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host_files.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_app/io.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/sys/diag.hpp"
#include "test_platform.hpp"

namespace projects_test {

namespace fs = std::filesystem;
namespace upd = korin_app_vistral::update;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::TrackView;
using korin_test::command_output;
using korin_test::TestPlatform;

// Takes the model by value and returns the next one, so tests write f.m = run(std::move(f.m), ...)
// and must not rely on references into the old model afterwards.
Model run(Model m, Msg message, const Handle& h = Handle::Detached()) {
  return upd::actualizar(std::move(m), std::move(message), h);
}

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// comparing with a known text fails for a missing file too.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Tracks are named t0, t1 and so on, each with its notes on successive beats. The totals are easy
// to work out: score_of(4, 13) has 4 tracks and 52 notes.
korin_core::Score score_of(std::size_t tracks, std::size_t notes_each) {
  korin_core::Score s;
  for (std::size_t t = 0; t < tracks; ++t) {
    korin_core::Track track;
    track.name = fmt::format("t{}", t);
    for (std::size_t n = 0; n < notes_each; ++n)
      track.add(korin_core::ScoreNote::make({60}, static_cast<float>(n), 0.5f, 90));
    s.add_track(std::move(track));
  }
  return s;
}

// A constant level of 0.25 at 8000 samples per second; 0.5 s gives 4000 samples.
korin_core::AudioClip clip_of_seconds(float seconds) {
  korin_core::AudioClip clip;
  clip.sample_rate = 8000;
  clip.samples = std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.25f);
  return clip;
}

// Changes only the editor's score, not the project's stored copy, so a test can tell whether an
// action carried the edit over. The score needs at least one track.
void add_note(Model& m) {
  m.editor.score.tracks[0].add(korin_core::ScoreNote::make({72}, 1.f, 1.f, 100));
}

// A start with its projects folder under the test's own folder.
struct Fixture {
  // The member order matters: p comes first because projects takes its path from p.dir, and m last
  // because its initialiser sets the variable in p and then starts from it. The variable has to be
  // set before start() for the projects to land in this folder.
  TestPlatform p;
  fs::path projects = p.dir / "proj";
  Model m = [this] {
    p.vars["KORIN_PROJ_DIR"] = projects.string();
    return p.start();
  }();
};

// Each unsuitable character becomes one underscore, with no trimming or merging: three spaces give
// ___. Letters and number characters beyond ASCII, such as ó, Ⅻ and ½, stay, and an empty name
// leaves just the extension.
TEST(ProjectFiles, NamesBecomeFileNamesOfLettersDigitsAndUnderscores) {
  const struct {
    const char* nombre;
    const char* file;
  } rows[] = {{"a/b:c*", "a_b_c_.korinproj"},
              {"   ", "___.korinproj"},
              {"", ".korinproj"},
              {"Mi canción 2!", "Mi_canción_2_.korinproj"},
              {"Ⅻ ½ ñ", "Ⅻ_½_ñ.korinproj"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nombre);
    Fixture f;
    f.m.proyectos[0].nombre = r.nombre;
    ASSERT_TRUE(upd::guardar_proyecto_activo(f.m));
    // Comparing the whole folder also shows that no temporary file stays beside the project.
    EXPECT_EQ(korin_test::tree(f.projects), std::set<std::string>{r.file});
  }
}

// Both "a b" and "a/b" turn into a_b, a name already taken by a file this run did not write. The
// first project therefore gets a_b-2 and the second a_b-3, and writing the first again goes back
// to a_b-2 instead of taking a new number.
TEST(ProjectFiles, AProjectNeverReplacesAnotherFileAndKeepsItsOwn) {
  Fixture f;
  fs::create_directories(f.projects);
  korin_test::write_file(f.projects / "a_b.korinproj", "an earlier run's");
  f.m.proyectos[0].nombre = "a b";
  f.m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("a/b", f.m.editor.score));
  ASSERT_TRUE(upd::guardar_proyecto_activo(f.m));    // "a b"
  f.m = run(std::move(f.m), Msg::SelectProject{1});  // writes "a b" again
  f.m = run(std::move(f.m), Msg::SelectProject{0});  // writes "a/b"
  EXPECT_EQ(read(f.projects / "a_b.korinproj"), "an earlier run's");
  EXPECT_EQ(korin_test::tree(f.projects),
            (std::set<std::string>{"a_b.korinproj", "a_b-2.korinproj", "a_b-3.korinproj"}));
  // The model remembers the file chosen for each project index, which is how a later write finds
  // its own file again.
  EXPECT_EQ(f.m.proyecto_files.at(0), f.projects / "a_b-2.korinproj");
  EXPECT_EQ(f.m.proyecto_files.at(1), f.projects / "a_b-3.korinproj");
}

TEST(ProjectFiles, TheProjectsFolderKorinMakesIsOwnerOnly) {
  TestPlatform p;
  Model m = p.start();
  // The folder has to be gone first, so that the save makes it and its permissions are the ones
  // korin sets.
  fs::remove_all(m.proyectos_dir);
  ASSERT_TRUE(upd::guardar_proyecto_activo(m));
  // The mask leaves just the nine read, write and execute bits for the comparison.
  EXPECT_EQ(fs::status(m.proyectos_dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(ScoreFiles, SaveWithoutAPathTakesTheFileOfTheCurrentSecondAndKeepsIt) {
  Fixture f;
  plat::sys::CapturedLines lines;
  ASSERT_FALSE(f.m.editor.save_path);
  const fs::path expected = f.p.dir / "data" / "korin" / "korin_1700000000.korin.json";
  // The first round starts without a path and has to choose one; the second finds save_path set
  // and must write to the same file. Each round adds one toast, hence i + 1.
  for (int i = 0; i < 2; ++i) {
    f.m = run(std::move(f.m), Msg::Save{});
    EXPECT_EQ(f.m.editor.save_path, expected);
    EXPECT_EQ(f.m.status, "saved → " + expected.string());
    ASSERT_EQ(f.m.toasts.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(f.m.toasts.back().message, "Guardado · korin_1700000000.korin.json");
    EXPECT_EQ(f.m.toasts.back().kind, toast::ToastKind::Success);
  }
  EXPECT_EQ(korin_app::io::load_score(expected), f.m.editor.score);
  EXPECT_EQ(lines.texts().back(), "korin · saved → " + expected.string());
}

// Unlike Save, an export leaves save_path unset, so exporting does not decide where the score
// itself will be saved.
TEST(ScoreFiles, ExportsWithoutASavePathGoToTheDataFolderAndSetNone) {
  Fixture f;
  plat::sys::CapturedLines lines;
  f.m = run(std::move(f.m), Msg::ExportMidi{});
  const fs::path mid = f.p.dir / "data" / "korin" / "korin_1700000000.mid";
  EXPECT_TRUE(fs::exists(mid));
  EXPECT_FALSE(f.m.editor.save_path);
  EXPECT_EQ(f.m.status, "midi → " + mid.string());
  EXPECT_EQ(f.m.toasts.back().message, "MIDI exportado · korin_1700000000.mid");
  EXPECT_EQ(lines.texts().back(), "korin · midi → " + mid.string());
}

// Just the last extension is replaced: song.korin.json gives song.korin.mid and song.korin.wav.
// The results are read with midicsv and sox, so these programs must be installed where the test
// runs.
TEST(ScoreFiles, ExportsBesideTheSavePathReadBackByOtherPrograms) {
  Fixture f;
  plat::sys::CapturedLines lines;
  const fs::path song = f.p.dir / "song.korin.json";
  f.m.editor.save_path = song;
  f.m = run(std::move(f.m), Msg::ExportMidi{});
  f.m = run(std::move(f.m), Msg::ExportWav{});
  EXPECT_TRUE(fs::exists(f.p.dir / "song.korin.mid"));
  EXPECT_TRUE(fs::exists(f.p.dir / "song.korin.wav"));
  EXPECT_EQ(f.m.editor.save_path, song);

  const std::string csv = command_output("midicsv " + (f.p.dir / "song.korin.mid").string());
  // In midicsv's Header row the fields after the name are the format, here 1, the number of tracks
  // and the ticks per quarter note, here 480.
  EXPECT_TRUE(csv.starts_with("0, 0, Header, 1, ")) << csv;
  EXPECT_TRUE(csv.find(", 480\n") != std::string::npos) << csv;
  std::size_t note_ons = 0;
  std::istringstream rows(csv);
  // A Note_on_c row ends with its velocity, and by MIDI convention velocity 0 ends a note, so
  // those rows are not counted. The comma and space in the suffix matter: a row ending in ", 100"
  // does not end with ", 0".
  for (std::string row; std::getline(rows, row);)
    if (row.find("Note_on_c") != std::string::npos && !row.ends_with(", 0")) ++note_ons;
  EXPECT_EQ(note_ons, 12u);

  const std::string wav = (f.p.dir / "song.korin.wav").string();
  EXPECT_EQ(command_output("sox --i -r " + wav), "44100\n");
  const double secs = std::stod(command_output("sox --i -D " + wav));
  // The length is compared as text rounded to one decimal, the way the messages show it; stod
  // ignores the newline sox prints after the number.
  const std::string shown = fmt::format("{:.1f}", secs);
  EXPECT_EQ(f.m.status, fmt::format("wav → {} · {}s", wav, shown));
  EXPECT_EQ(f.m.toasts.back().message, fmt::format("WAV exportado · song.korin.wav ({}s)", shown));
  EXPECT_EQ(lines.texts().back(), fmt::format("korin · wav → {} ({}s @ 44100 Hz)", wav, shown));
}

// One kind of write and how its failure is reported. The status, toast and line fields are
// prefixes, because the text of the error itself follows them.
struct FailRow {
  const char* what;
  Msg message;
  // Goes after "song." to name the file written when the save path is song.korin.json; for the
  // save row that is the save path itself.
  const char* ext;
  const char* status;
  const char* toast;
  const char* line;
};
const FailRow kFailRows[] = {
    {"save", Msg::Save{}, "korin.json",
     "save error: ", "No se pudo guardar: ", "korin · save error en "},
    {"midi", Msg::ExportMidi{}, "korin.mid",
     "midi error: ", "No se pudo exportar MIDI: ", "korin · midi error en "},
    {"wav", Msg::ExportWav{}, "korin.wav",
     "wav error: ", "No se pudo exportar WAV: ", "korin · wav error en "},
};

// An ASSERT here ends just this helper, not the calling test. It is there so that back() is not
// called on an empty list.
void expect_reported(const Model& m, const plat::sys::CapturedLines& lines, const FailRow& r) {
  EXPECT_TRUE(m.status.starts_with(r.status)) << m.status;
  ASSERT_FALSE(m.toasts.empty());
  EXPECT_TRUE(m.toasts.back().message.starts_with(r.toast)) << m.toasts.back().message;
  EXPECT_EQ(m.toasts.back().kind, toast::ToastKind::Error);
  ASSERT_FALSE(lines.texts().empty());
  EXPECT_TRUE(lines.texts().back().starts_with(r.line)) << lines.texts().back();
}

TEST(ScoreFiles, AFailedWriteIsReportedAndLeavesNothingBehind) {
  for (const FailRow& r : kFailRows) {
    SCOPED_TRACE(r.what);
    Fixture f;
    // A folder in the path is a regular file (tests may run as root, so no permissions).
    korin_test::write_file(f.p.dir / "plain", "x");
    // A regular file cannot be a parent folder, so neither the target nor a temporary beside it
    // can be made.
    f.m.editor.save_path = f.p.dir / "plain" / "song.korin.json";
    // Taken after the setup and before the message, so any difference later comes from the failed
    // write.
    const auto before = korin_test::tree(f.p.dir.path());
    plat::sys::CapturedLines lines;
    f.m = run(std::move(f.m), r.message);
    expect_reported(f.m, lines, r);
    EXPECT_EQ(korin_test::tree(f.p.dir.path()), before);
  }
}

TEST(ScoreFiles, AFailedWriteKeepsThePreviousFileWhole) {
  for (const FailRow& r : kFailRows) {
    SCOPED_TRACE(r.what);
    Fixture f;
    f.m.editor.save_path = f.p.dir / "song.korin.json";
    const fs::path target = f.p.dir / fmt::format("song.{}", r.ext);
    korin_test::write_file(target, "the previous one");
    // The write's temporary cannot be made: a folder holds its name.
    const fs::path temp = std::string_view(r.what) == "save" ? korin_app::io::temp_sibling(target)
                                                             : fs::path(target.string() + ".tmp");
    // The inner folder keeps this one from being empty, so a plain remove cannot clear the way for
    // the temporary. Saving and exporting name their temporaries differently, which is why the
    // path above depends on the row.
    fs::create_directories(temp / "inside");
    plat::sys::CapturedLines lines;
    f.m = run(std::move(f.m), r.message);
    expect_reported(f.m, lines, r);
    EXPECT_EQ(read(target), "the previous one");
  }
}

TEST(Projects, SealingStoresAVersionOnceAndWritesOnlyThen) {
  Fixture f;
  f.m = run(std::move(f.m), Msg::SealVersion{});
  EXPECT_EQ(f.m.status, "versión 1 sellada");
  // Refers into the current model, which the next run replaces; the last check therefore indexes
  // proyectos again.
  const auto& p = f.m.proyectos[0];
  ASSERT_EQ(p.historia().size(), 1u);
  EXPECT_EQ(p.historia()[0].second.message, "versión 1");
  const fs::path file = f.m.proyecto_files.at(0);
  // With the file gone, its absence after the second seal proves that an unchanged score is not
  // written.
  ASSERT_TRUE(fs::remove(file));
  f.m = run(std::move(f.m), Msg::SealVersion{});
  EXPECT_EQ(f.m.status, "sin cambios desde la última versión");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(f.m.proyectos[0].num_versiones(), 1u);
}

TEST(Projects, RestoringLoadsTheVersionRefreshesThePeaksAndWrites) {
  Fixture f;
  f.m.editor.score.add_track(
      korin_core::Track{.name = "voz", .view = TrackView::Onda, .audio = clip_of_seconds(1.f)});
  f.m = run(std::move(f.m), Msg::SealVersion{});
  // Copied from the project after sealing, because sealing stamps the clip and a copy made earlier
  // would not compare equal to what is restored.
  const korin_core::Score sealed = f.m.proyectos[0].trabajo;  // its clip stamped
  const auto key = f.m.proyectos[0].head;
  ASSERT_TRUE(key);
  add_note(f.m);
  f.m.onda_peaks.clear();
  // A stale entry under an index with no track. Restoring must drop it and leave one entry, for
  // the waveform track.
  f.m.onda_peaks[7] = {1.f};
  ASSERT_TRUE(fs::remove(f.m.proyecto_files.at(0)));
  f.m = run(std::move(f.m), Msg::RestoreVersion{*key});
  EXPECT_EQ(f.m.editor.score, sealed) << "the unstored note is gone";
  EXPECT_EQ(f.m.status, "versión restaurada");
  EXPECT_TRUE(fs::exists(f.m.proyecto_files.at(0)));
  // The clip's track was added last, so its index is the track count less one.
  const std::size_t wave = sealed.tracks.size() - 1;
  ASSERT_EQ(f.m.onda_peaks.size(), 1u);
  EXPECT_EQ(f.m.onda_peaks.at(wave).size(), 1600u);

  // An unknown version changes nothing and shows nothing.
  f.m.status = "x";
  f.m = run(std::move(f.m), Msg::RestoreVersion{{1, 2, 3}});
  EXPECT_EQ(f.m.status, "x");
}

TEST(Projects, SelectingTheActiveProjectChangesNothing) {
  Fixture f;
  f.m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", score_of(1, 1)));
  // Switching projects clears the recording, as the next test shows, so finding it still set means
  // that no switch took place.
  f.m.recording.emplace();
  f.m.status = "still";
  f.m = run(std::move(f.m), Msg::SelectProject{0});
  // Index 9 is past the two projects and is ignored just like the active index.
  f.m = run(std::move(f.m), Msg::SelectProject{9});
  EXPECT_TRUE(f.m.recording);
  EXPECT_EQ(f.m.status, "still");
  EXPECT_FALSE(fs::exists(f.projects / "demo_built_in.korinproj"));
}

TEST(Projects, SelectingAnotherStoresTheOneLeftAndShowsTheNewOne) {
  Fixture f;
  korin_core::Score dos = score_of(1, 3);
  dos.tracks[0].view = TrackView::Onda;
  dos.tracks[0].audio = clip_of_seconds(0.5f);
  f.m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", dos));
  add_note(f.m);
  // Copied before the switch, which replaces the editor's score; it is what the project left
  // behind must hold afterwards.
  const korin_core::Score edited = f.m.editor.score;
  f.m.recording.emplace();
  f.m.wave_selection = std::pair{1.f, 2.f};
  // The peaks are keyed by track index, so entries of the old project would be drawn on the new
  // one's tracks. After the switch just track 0 of the new score, which has a clip, may have an
  // entry.
  f.m.onda_peaks[1] = {0.5f};  // the first project's lane
  f.m.sidebar_izq.query = "busca";
  f.m = run(std::move(f.m), Msg::SelectProject{1});
  EXPECT_EQ(f.m.active_proyecto, 1u);
  EXPECT_EQ(f.m.editor.score, dos);
  EXPECT_FALSE(f.m.recording);
  EXPECT_FALSE(f.m.wave_selection);
  EXPECT_EQ(f.m.status, "proyecto «dos»");
  EXPECT_EQ(f.m.sidebar_izq.open_tooth, 1u);
  EXPECT_EQ(f.m.sidebar_izq.last_tooth, 1u);
  EXPECT_EQ(f.m.sidebar_izq.query, "");
  ASSERT_EQ(f.m.onda_peaks.size(), 1u);
  EXPECT_EQ(f.m.onda_peaks.at(0).size(), 1600u);
  EXPECT_EQ(f.m.proyectos[0].trabajo, edited);
  EXPECT_TRUE(fs::exists(f.projects / "demo_built_in.korinproj"));
}

TEST(Projects, ANewProjectHasOneEmptyTrackAtTheDefaultTempo) {
  Fixture f;
  f.m.recording.emplace();
  // A new project stays on the current screen, unlike a made piece, which moves to screen 1.
  f.m.screen = 2;
  f.m = run(std::move(f.m), Msg::NewProject{});
  ASSERT_EQ(f.m.proyectos.size(), 2u);
  EXPECT_EQ(f.m.active_proyecto, 1u);
  // The number is the count of projects including the new one.
  EXPECT_EQ(f.m.proyectos[1].nombre, "proyecto 2");
  EXPECT_EQ(f.m.status, "proyecto «proyecto 2» nuevo");
  ASSERT_EQ(f.m.editor.score.tracks.size(), 1u);
  EXPECT_EQ(f.m.editor.score.tracks[0].name, "pista 1");
  EXPECT_TRUE(f.m.editor.score.tracks[0].notes.empty());
  EXPECT_EQ(f.m.editor.score.tempo_bpm, 120.f);
  EXPECT_FALSE(f.m.recording);
  EXPECT_EQ(f.m.screen, 2);
  EXPECT_EQ(f.m.sidebar_izq.open_tooth, 1u);
  EXPECT_TRUE(fs::exists(f.projects / "demo_built_in.korinproj"));
}

TEST(Projects, AProjectFileThatCannotBeWrittenDoesNotStopTheSwitch) {
  Fixture f;
  // A regular file at the folder's path makes every project write fail.
  korin_test::write_file(f.projects, "a file where the folder goes");
  f.m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", score_of(1, 1)));
  f.m = run(std::move(f.m), Msg::SelectProject{1});
  EXPECT_EQ(f.m.active_proyecto, 1u);
  EXPECT_EQ(f.m.status, "proyecto «dos»");
  // The switch put its own status over the write's error, so the error text is checked through a
  // direct save.
  ASSERT_FALSE(upd::guardar_proyecto_activo(f.m));
  EXPECT_TRUE(f.m.status.starts_with("error guardando proyecto: ")) << f.m.status;
}

TEST(Projects, AMadePieceOpensAsANewProjectOnTheOverview) {
  Fixture f;
  f.m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", score_of(1, 1)));
  f.m.screen = 3;
  f.m.onda_peaks[0] = {1.f};
  upd::abrir_pieza_generada(f.m, Handle::Detached(), score_of(4, 13), "acordes");
  ASSERT_EQ(f.m.proyectos.size(), 3u);
  EXPECT_EQ(f.m.active_proyecto, 2u);
  // The number comes from the project count, now 3, and not from how many pieces were made.
  EXPECT_EQ(f.m.proyectos[2].nombre, "acordes 3");
  EXPECT_EQ(f.m.status, "acordes · 4 pistas · 52 notas");
  ASSERT_EQ(f.m.toasts.size(), 1u);
  EXPECT_EQ(f.m.toasts[0].message, "Pieza generada · 52 notas");
  EXPECT_EQ(f.m.screen, 1);
  // None of the made tracks has a clip, so the entry set above must go and nothing replaces it.
  EXPECT_TRUE(f.m.onda_peaks.empty());
  EXPECT_TRUE(fs::exists(f.projects / korin_acordes::kArchivoCancion));
  EXPECT_EQ(f.m.editor.score, score_of(4, 13));

  // The status counts the score handed over, 0 tracks, while the editor still ends up with one
  // track to work on.
  upd::abrir_pieza_generada(f.m, Handle::Detached(), korin_core::Score{}, "Tarareo");
  EXPECT_EQ(f.m.status, "Tarareo · 0 pistas · 0 notas");
  EXPECT_EQ(f.m.editor.score.tracks.size(), 1u) << "the editor's own track";
}

TEST(Projects, AClipBecomesTheLastTrackShownAsAWaveform) {
  Fixture f;
  // The count before adding is also the index of the new last track, which the function returns.
  const std::size_t before = f.m.editor.score.tracks.size();
  const std::size_t i = upd::agregar_clip_como_pista(f.m, Handle::Detached(), clip_of_seconds(2.f),
                                                     "voz", "voz importada");
  EXPECT_EQ(i, before);
  ASSERT_EQ(f.m.editor.score.tracks.size(), before + 1);
  EXPECT_EQ(f.m.editor.score.tracks[i].view, TrackView::Onda);
  EXPECT_EQ(f.m.editor.active_track, i);
  // The number of buckets is fixed at 1600, whatever the clip's length.
  EXPECT_EQ(f.m.onda_peaks.at(i).size(), 1600u);
  EXPECT_EQ(f.m.screen, 1);
  EXPECT_EQ(f.m.status, "voz importada");
  EXPECT_EQ(f.m.toasts.back().message, "voz importada");
}

TEST(Quit, WritesTheProjectAndTheScoreBeforeQuitting) {
  Fixture f;
  // Shared between the test and the handle: Quit raises it through the handle and the test reads
  // it here.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  const Handle h = Handle::Detached().with_quit_flag(flag);
  f.m.editor.save_path = f.p.dir / "song.korin.json";
  add_note(f.m);
  f.m = run(std::move(f.m), Msg::Quit{}, h);
  EXPECT_TRUE(flag->load());
  // Read back from disk, so the edit made just before quitting is known to have reached the file
  // and not just the model.
  EXPECT_EQ(korin_app::io::load_score(f.p.dir / "song.korin.json"), f.m.editor.score);
  EXPECT_EQ(f.m.proyectos[0].trabajo, f.m.editor.score);
  EXPECT_TRUE(fs::exists(f.projects / "demo_built_in.korinproj"));
}

TEST(Quit, AFailedWriteKeepsKorinOpenOnceThenItQuits) {
  const struct {
    const char* what;
    const char* status;
  } rows[] = {{"project", "error guardando proyecto: "}, {"score", "save error: "}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Fixture f;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const Handle h = Handle::Detached().with_quit_flag(flag);
    korin_test::write_file(f.p.dir / "plain", "x");
    if (std::string_view(r.what) == "project")
      f.m.proyectos_dir = f.p.dir / "plain" / "proj";
    else
      f.m.editor.save_path = f.p.dir / "plain" / "song.korin.json";
    plat::sys::CapturedLines quiet;
    f.m = run(std::move(f.m), Msg::Quit{}, h);
    EXPECT_FALSE(flag->load());
    EXPECT_TRUE(f.m.status.starts_with(r.status)) << f.m.status;
    // The cause of the failure is still in place, so a raised flag now means that a second request
    // quits in spite of it.
    f.m = run(std::move(f.m), Msg::Quit{}, h);
    EXPECT_TRUE(flag->load());
  }
}

// A path whose last component is empty, as in "/", or is ".." has no useful name and is shown
// whole. Bytes that are not valid UTF-8 become the replacement character, so the label is always
// valid text.
TEST(FileLabel, IsTheLastComponentOrTheWholePath) {
  const struct {
    fs::path path;
    std::string label;
  } rows[] = {{"/a/b/song.mid", "song.mid"},
              {"song.wav", "song.wav"},
              {"/", "/"},
              {"/a/..", "/a/.."},
              {"/a/bad\xff.mid", "bad\xEF\xBF\xBD.mid"}};
  for (const auto& r : rows)
    EXPECT_EQ(upd::file_label(r.path), r.label) << r.path;
}

TEST(UnixNow, CountsWholeSecondsAndNothingBefore1970) {
  using std::chrono::system_clock;
  // The clock is passed in as a callable. 5999 ms gives 5, so the fraction is cut and not rounded.
  EXPECT_EQ(upd::unix_now([] { return system_clock::time_point(std::chrono::milliseconds(5999)); }),
            5u);
  // Times before the epoch stop at 0, where a plain conversion to an unsigned number would wrap to
  // a huge one.
  EXPECT_EQ(upd::unix_now([] { return system_clock::time_point(std::chrono::seconds(-3)); }), 0u);
}

}  // namespace projects_test

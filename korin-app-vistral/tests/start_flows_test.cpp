// The home screen's ways in through the update: the wizard's settings and cards, a hummed take
// (the fake host's microphone fed the listening fixtures' hum at 16 kHz) built into a song, the
// chord song, and a WAV file imported as a track, typed in its dialog or sent as a drop.
// Statuses come from the es-PE catalog.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korin_acordes/cancion.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_escucha/armar.hpp"
#include "test_platform.hpp"

namespace start_flows_test {

namespace fs = std::filesystem;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::InicioState;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::AudioClip;
using korin_core::Track;
using korin_core::TrackView;
using korin_test::TestPlatform;
using vistral_entrada::Key;
namespace update = korin_app_vistral::update;

// Sends messages through the real update and compares the resulting model with expected state.
// Each rig starts the application on a test platform with a fake audio host, and send() replaces
// the model with what the update returns, so messages act in the order they are sent. Hum tests
// must start a take before pushing samples, then build from it. WAV tests make their files with
// sox in the rig's own folder. Where a result is computed by another module, such as the arranger
// or the peaks, the test calls that module directly and compares.
constexpr std::uint32_t kHumRate = 16000;

// One channel at kHumRate, so the samples pushed are the samples of the captured clip and can be
// compared one for one.
plat::audio_io::FakeHostSetup mic_at_16k() {
  return {.input =
              plat::audio_io::FakeDeviceSetup{.config = plat::audio_io::StreamConfig{
                                                  1, kHumRate, plat::audio_io::SampleFormat::F32}}};
}

// korin started on the fake host; the update runs on a detached handle.
struct StartRig {
  // Declared before model because members are built in this order and model comes from
  // platform.start(). Destruction runs the other way, so the platform outlives the model.
  TestPlatform platform;
  Model model;

  explicit StartRig(plat::audio_io::FakeHostSetup audio = mic_at_16k())
      : platform(std::move(audio)), model(platform.start()) {}

  void send(Msg m) {
    // The old model is moved in and the result assigned to the same member, so a reference to
    // rig.model taken earlier, as several tests do, sees the new state.
    model = update::actualizar(std::move(model), std::move(m), Handle::Detached());
  }

  // Returns a copy of the host's current input stream handle, which still reports later changes
  // such as closing. It dereferences without a check, so a take must have been started first.
  plat::audio_io::FakeStream mic() const { return *platform.host->input_stream(); }

  // The samples pushed into the running take in device-sized blocks.
  void sing(std::span<const float> samples) {
    // Blocks of 320 samples are 20 ms at 16 kHz, and the last one may be shorter. A failed ASSERT
    // leaves only this method, not the test that called it.
    for (std::size_t at = 0; at < samples.size(); at += 320)
      ASSERT_TRUE(
          mic().push<float>(samples.subspan(at, std::min<std::size_t>(320, samples.size() - at))));
  }
};

// The listening fixtures' hum: a melody in G major, mono 16 kHz, 8.57 s.
std::vector<float> start_flows_hum() {
  // The fixture is raw 32-bit floats with no header, copied as they lie in the file. If the file
  // can't be opened the vector is empty, and the arranged-song test then stops at its check for
  // melody notes.
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin-escucha" / "tarareo.f32",
                   std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// ---- the wizard's settings and cards ----------------------------------------------------------

TEST(StartWizard, SettingsAreCappedOrClampedAndTheStepsFollowTheCardsAndBack) {
  struct Row {
    const char* what;
    InicioState before;
    Msg message;
    InicioState after;
  };
  // Starts from a default state and applies one change, so each row spells out only the field that
  // differs.
  const auto with = [](auto change) {
    InicioState s;
    change(s);
    return s;
  };
  // Bars stay within 2 to 32 and the choices stop at their last index. For example, 3 bars with a
  // delta of -2 would be 1 and becomes 2, while 31 with +2 would be 33 and becomes 32. The lowest
  // 32-bit delta also has to end at 2.
  const Row rows[] = {
      {"bars -2 at 3", with([](auto& s) { s.bars = 3; }), Msg::HomeBars{-2},
       with([](auto& s) { s.bars = 2; })},
      {"bars +2 at 31", with([](auto& s) { s.bars = 31; }), Msg::HomeBars{2},
       with([](auto& s) { s.bars = 32; })},
      {"bars +100", {}, Msg::HomeBars{100}, with([](auto& s) { s.bars = 32; })},
      {"bars by the lowest delta",
       {},
       Msg::HomeBars{std::numeric_limits<std::int32_t>::min()},
       with([](auto& s) { s.bars = 2; })},
      {"tonic 14", {}, Msg::HomeSetTonic{14}, with([](auto& s) { s.tonic = 11; })},
      {"tonic 4", {}, Msg::HomeSetTonic{4}, with([](auto& s) { s.tonic = 4; })},
      {"progression 12", {}, Msg::HomeSetProgression{12}, with([](auto& s) { s.progression = 9; })},
      {"style 9", {}, Msg::HomeSetStyle{9}, with([](auto& s) { s.style = 5; })},
      {"mood 9", {}, Msg::HomeSetMood{9}, with([](auto& s) { s.mood = 5; })},
      {"mood 2", {}, Msg::HomeSetMood{2}, with([](auto& s) { s.mood = 2; })},
      {"drums by the style", {}, Msg::HomeSetDrumsFollow{false}, with([](auto& s) {
         s.drums_follow = false;
       })},
      {"minor", {}, Msg::HomeSetMinor{true}, with([](auto& s) { s.minor = true; })},
      {"card 0", {}, Msg::HomeChoose{0}, with([](auto& s) { s.step = 1; })},
      {"card 1", {}, Msg::HomeChoose{1}, with([](auto& s) { s.step = 2; })},
      {"back from the chords", with([](auto& s) { s.step = 2; }), Msg::HomeBack{}, {}},
      {"back from the hum", with([](auto& s) { s.step = 1; }), Msg::HomeBack{}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StartRig rig;
    rig.model.inicio = r.before;
    const std::size_t projects = rig.model.proyectos.size();
    rig.send(r.message);
    // Compares the whole state, so a message that also disturbs another setting fails its row.
    EXPECT_EQ(rig.model.inicio, r.after);
    EXPECT_EQ(rig.model.screen, 0);
    EXPECT_EQ(rig.model.proyectos.size(), projects);
    EXPECT_FALSE(rig.model.genesis || rig.model.wav_import);
  }
}

TEST(StartWizard, TheOtherCardsOpenTheirFlowsOnTheOverviewOrANewProjectOnHome) {
  struct Row {
    std::size_t card;
    std::uint8_t screen;
    bool genesis;
    bool wav_dialog;
    bool new_project;
  };
  // Cards 2 and 3 go to the overview with their own dialog or state. Card 7 is expected to act
  // like card 4 and make a new project.
  const Row rows[] = {
      {2, 1, true, false, false},
      {3, 1, false, true, false},
      {4, 0, false, false, true},
      {7, 0, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.card);
    StartRig rig;
    rig.model.inicio.step = 2;  // as left by an earlier visit
    rig.send(Msg::HomeChoose{r.card});
    EXPECT_EQ(rig.model.screen, r.screen);
    EXPECT_EQ(rig.model.genesis.has_value(), r.genesis);
    EXPECT_EQ(rig.model.wav_import.has_value(), r.wav_dialog);
    if (r.wav_dialog) {
      EXPECT_EQ(rig.model.wav_import->path.text(), "");
    }
    EXPECT_EQ(rig.model.proyectos.size(), r.new_project ? 2u : 1u);
    // The remaining checks concern the new project, which is appended at index 1, made active and
    // named by its place, hence "proyecto 2".
    if (!r.new_project) continue;
    EXPECT_EQ(rig.model.inicio.step, 0);
    EXPECT_EQ(rig.model.active_proyecto, 1u);
    EXPECT_EQ(rig.model.proyectos[1].nombre, "proyecto 2");
    ASSERT_EQ(rig.model.editor.score.tracks.size(), 1u);
    EXPECT_TRUE(rig.model.editor.score.tracks[0].notes.empty());
  }
}

TEST(StartWizard, ARecentProjectOpensOnTheOverview) {
  struct Row {
    const char* what;
    std::size_t project;
    std::size_t active_after;
  };
  // The list holds two projects here, so index 5 is out of range: the screen still changes but the
  // active project stays 0.
  const Row rows[] = {
      {"another project", 1, 1},
      {"the active one: the overview only", 0, 0},
      {"past the list: the overview only", 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StartRig rig;
    korin_core::Score other;
    other.add_track(Track{.name = "otra"});
    // Added to the list directly, without making it active, so the editor still shows the first
    // project's score when the message is sent.
    rig.model.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", other));
    // Copied before sending, because opening another project replaces the editor's score.
    const korin_core::Score first = rig.model.editor.score;
    rig.send(Msg::HomeOpenRecent{r.project});
    EXPECT_EQ(rig.model.screen, 1);
    EXPECT_EQ(rig.model.active_proyecto, r.active_after);
    EXPECT_EQ(rig.model.editor.score, r.active_after == 1 ? other : first);
  }
}

// ---- the hum --------------------------------------------------------------------------------

TEST(HumStep, StartingATakeReportsTheMicrophonesRateOrWhyThereIsNone) {
  StartRig rig;
  rig.send(Msg::HumRecordStart{});
  EXPECT_EQ(rig.model.status, "cantá lo que quieras… (mic 16000 Hz)");
  ASSERT_TRUE(rig.model.voz.has_value());
  EXPECT_TRUE(rig.model.toasts.empty());
  // A second start drops the first take's stream.
  const plat::audio_io::FakeStream first = rig.mic();
  rig.send(Msg::HumRecordStart{});
  EXPECT_TRUE(first.closed());
  EXPECT_TRUE(rig.mic().started());

  // With no input device on the host the take can't start: no recording is kept, and the same
  // reason appears in the status and in an error toast.
  StartRig deaf({.input = std::nullopt});
  deaf.send(Msg::HumRecordStart{});
  const std::string why = "sin micrófono: no hay dispositivo de captura (micrófono)";
  EXPECT_EQ(deaf.model.status, why);
  EXPECT_FALSE(deaf.model.voz.has_value());
  ASSERT_EQ(deaf.model.toasts.size(), 1u);
  EXPECT_EQ(deaf.model.toasts[0].message, why);
  EXPECT_EQ(deaf.model.toasts[0].kind, toast::ToastKind::Error);
}

TEST(HumStep, TheHumBecomesAnArrangedSongWithTheTakeSilentFromTheFirstVerse) {
  StartRig rig;
  // Settings of the wizard the song must be built with.
  for (Msg m : {Msg(Msg::HomeSetStyle{3}), Msg(Msg::HomeSetMood{4}), Msg(Msg::HomeBars{4}),
                Msg(Msg::HomeSetDrumsFollow{false})})
    rig.send(std::move(m));
  const std::vector<float> hum = start_flows_hum();
  rig.send(Msg::HumRecordStart{});
  rig.sing(hum);
  rig.send(Msg::HumBuild{});

  // The reference song comes from the arranger itself, given the same samples, settings and seed,
  // so this test checks how the update uses it and not the music it writes.
  const korin_escucha::Armado expected = korin_escucha::armar(
      korin_escucha::Semilla{
          korin_escucha::Semilla::Audio{AudioClip{.sample_rate = kHumRate, .samples = hum}}},
      {.bars = 12,
       .seed = 1,
       .parts = {},
       .beats_por_acorde = 4.f,
       .ritmo_de_audio = false,
       .mood = korin_genesis::Mood::Melancolico,
       .style = korin_genesis::Style::Electronica});
  // Without melody notes the comparison would mean little, as a take with no pitch follows another
  // path, tested below.
  ASSERT_FALSE(expected.melodia.notes.empty());
  // Intro of 6 bars, then the first verse.
  ASSERT_GE(expected.secciones.size(), 2u);
  // Six bars of 4 beats put the first verse at beat 24, which is the start_beat expected of the
  // take.
  EXPECT_EQ(expected.secciones[0].bars, 6u);
  EXPECT_EQ(expected.secciones[1].kind, korin_genesis::SectionKind::Verso);

  const Model& m = rig.model;
  EXPECT_FALSE(m.voz.has_value());
  EXPECT_TRUE(rig.mic().closed());
  ASSERT_EQ(m.proyectos.size(), 2u);
  EXPECT_EQ(m.active_proyecto, 1u);
  EXPECT_EQ(m.proyectos[1].nombre, "Tarareo 2");
  EXPECT_EQ(m.screen, 1);
  const std::vector<Track>& tracks = m.editor.score.tracks;
  const std::size_t n = expected.score.tracks.size();
  ASSERT_EQ(tracks.size(), n + 1);
  // All tracks but the last must equal the arrangement; the size check above makes the end() - 1
  // valid.
  EXPECT_EQ(std::vector<Track>(tracks.begin(), tracks.end() - 1), expected.score.tracks);
  const Track& take = tracks[n];
  EXPECT_EQ(take.name, "voz " + std::to_string(n + 1));
  EXPECT_TRUE(take.mute);
  EXPECT_EQ(take.view, TrackView::Onda);
  EXPECT_EQ(take.audio, (AudioClip{.sample_rate = kHumRate, .start_beat = 24.f, .samples = hum}));
  // The take sits after the arranged tracks, at index n, which is also the key of its cached
  // waveform peaks.
  EXPECT_EQ(m.editor.active_track, n);
  EXPECT_TRUE(m.onda_peaks.contains(n));

  EXPECT_EQ(m.status, expected.resumen());
  EXPECT_EQ(m.inicio.last_summary, expected.resumen());
  ASSERT_EQ(m.toasts.size(), 2u);
  EXPECT_TRUE(m.toasts[0].message.starts_with("Pieza generada · ")) << m.toasts[0].message;
  // The hum lasts 8.57 s, shown with one decimal as 8.6s.
  EXPECT_EQ(m.toasts[1].message, "tu tarareo · 8.6s · en silencio, para que no tape el arreglo");
  EXPECT_EQ(m.toasts[1].kind, toast::ToastKind::Success);
}

TEST(HumStep, ATakeWithoutPitchStaysInTheCurrentScoreAsVoz1) {
  StartRig rig;
  rig.model.screen = 3;  // the chord song is written on the way out
  rig.model.acordes.cancion.nombre = "antes del tarareo";
  const korin_core::Score before = rig.model.editor.score;
  rig.send(Msg::HumRecordStart{});
  // Silence has no pitch to find; 24000 samples at 16000 Hz last the 1.5 s quoted in the message.
  rig.sing(std::vector<float>(24000, 0.f));
  rig.send(Msg::HumBuild{});

  const std::string text = "no le encontré tono al tarareo (1.5s) — te dejo la voz como pista";
  const Model& m = rig.model;
  EXPECT_EQ(m.proyectos.size(), 1u);
  EXPECT_EQ(m.screen, 1);
  ASSERT_EQ(m.editor.score.tracks.size(), before.tracks.size() + 1);
  EXPECT_EQ(std::vector<Track>(m.editor.score.tracks.begin(), m.editor.score.tracks.end() - 1),
            before.tracks);
  const Track& take = m.editor.score.tracks.back();
  // Here the voice is the only material kept, so it is not muted, and it has the clip's default
  // start instead of a verse's beat.
  EXPECT_EQ(take.name, "voz 1");
  EXPECT_FALSE(take.mute);
  EXPECT_EQ(take.audio,
            (AudioClip{.sample_rate = kHumRate, .samples = std::vector<float>(24000, 0.f)}));
  EXPECT_EQ(m.status, text);
  EXPECT_FALSE(m.inicio.last_summary.has_value());
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].message, text);
  EXPECT_EQ(m.toasts[0].kind, toast::ToastKind::Success);
  // Reads the song back from the projects folder, so the check covers the file written on leaving
  // the chord screen and not just the model.
  const auto written = korin_acordes::cargar_cancion(m.proyectos_dir);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->nombre, "antes del tarareo");
}

TEST(HumStep, NothingCapturedBuildsNothing) {
  struct Row {
    const char* what;
    bool take;  // a take was started (and nothing sung into it)
    bool error_toast;
  };
  // Both rows end with the same status, but the error toast is expected only when a take had been
  // started.
  const Row rows[] = {{"no take", false, false}, {"an empty take", true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StartRig rig;
    if (r.take) rig.send(Msg::HumRecordStart{});
    const korin_core::Score before = rig.model.editor.score;
    rig.send(Msg::HumBuild{});
    const Model& m = rig.model;
    EXPECT_EQ(m.status, "voz: no se capturó audio");
    EXPECT_FALSE(m.voz.has_value());
    EXPECT_EQ(m.editor.score, before);
    EXPECT_EQ(m.proyectos.size(), 1u);
    EXPECT_EQ(m.screen, 0);
    ASSERT_EQ(m.toasts.size(), r.error_toast ? 1u : 0u);
    if (!r.error_toast) continue;
    EXPECT_EQ(m.toasts[0].message, "voz: no se capturó audio");
    EXPECT_EQ(m.toasts[0].kind, toast::ToastKind::Error);
  }
}

// ---- the chords step -------------------------------------------------------------------------

TEST(ChordsStep, ASongFromTheKeyAndCadenceOpensOnTheChordScreen) {
  StartRig rig;
  // Tonic 9 counts semitones from C, so with the minor flag the key is A minor, as the palette
  // check below confirms.
  for (Msg m : {Msg(Msg::HomeChoose{1}), Msg(Msg::HomeSetTonic{9}), Msg(Msg::HomeSetMinor{true}),
                Msg(Msg::HomeSetProgression{1})})
    rig.send(std::move(m));
  // This reference stays usable after send(), which assigns into the same model object.
  auto& estado = rig.model.acordes;
  // The screen's own choices survive; the selections are reset.
  estado.cualidad_libre = 3;
  estado.paleta_libre = true;
  estado.ver_circulo = true;
  // The two selections get values away from 0 so that the reset shows: the slot must return to 0
  // and the pattern to the new song's own.
  estado.ranura_sel = 5;
  estado.patron_sel = 12;
  rig.send(Msg::HomeBuildChords{});

  const korin_acordes::Cancion& song = estado.cancion;
  EXPECT_EQ(song.nombre, "Sin título");
  EXPECT_EQ(song.paleta, (korin_acordes::Paleta{.tonica = korin_core::PitchClass::A,
                                                .tipo = korin_acordes::TipoTonalidad::Menor}));
  std::vector<std::string> chords;
  for (const korin_acordes::Ranura& r : song.progresion.ranuras)
    chords.push_back(r.nombre());
  EXPECT_EQ(chords, (std::vector<std::string>{"F", "Dm", "Am", "Em"})) << "vi–IV–I–V in A minor";
  // The factory patterns, then the new song's own (none).
  EXPECT_EQ(estado.banco.patrones, korin_acordes::banco::de_fabrica());
  EXPECT_EQ(estado.banco.fabrica, korin_acordes::banco::kFabrica);
  EXPECT_EQ(estado.ranura_sel, 0u);
  EXPECT_EQ(estado.patron_sel, song.ajustes.patron);
  EXPECT_EQ(estado.cualidad_libre, 3u);
  EXPECT_TRUE(estado.paleta_libre);
  EXPECT_TRUE(estado.ver_circulo);
  EXPECT_EQ(rig.model.screen, 3);
  // The pattern's name is looked up in the bank through the song's index, so the expected status
  // follows the factory list.
  EXPECT_EQ(rig.model.status, "A menor · " + estado.banco.patrones[song.ajustes.patron].nombre +
                                  " · 100 bpm · F Dm Am Em");
  EXPECT_TRUE(rig.model.toasts.empty());
}

// ---- the WAV import --------------------------------------------------------------------------

// A 440 Hz tone of 22050 samples at `rate`, written by sox.
fs::path start_flows_sox_wav(const fs::path& dir, const std::string& name,
                             std::uint32_t rate = 44100) {
  const fs::path file = dir / name;
  // The length is given in samples, so it is 22050 at any rate: 0.5 s at 44100 Hz, about 5.5 s at
  // 4000 Hz. The quotes keep a file name with a space as one shell argument.
  const std::string command = "sox -r " + std::to_string(rate) + " -n -c 1 -b 16 '" +
                              file.string() + "' synth 22050s sine 440 vol 0.5";
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return file;
}

TEST(WavImport, ASoxFileBecomesTheActiveWaveformTrackNamedByItsStem) {
  struct Row {
    const char* what;
    bool by_dialog;  // typed in the dialog with spaces around, else sent as a drop
    bool dialog_after;
  };
  const Row rows[] = {{"dropped while the dialog is open", false, true},
                      {"typed in the dialog", true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StartRig rig;
    // The space in the name checks that the track takes the whole stem.
    const fs::path wav = start_flows_sox_wav(rig.platform.dir.path(), "toma corta.wav");
    rig.send(Msg::WavImportOpen{});
    if (r.by_dialog) {
      // The blanks and the tab around the path must be trimmed before the file is opened.
      rig.model.wav_import->path.set_text("  " + wav.string() + " \t");
      rig.send(Msg::WavImportSubmit{});
    } else {
      // A drop imports its own path and must leave the dialog open with this half-typed text
      // untouched.
      rig.model.wav_import->path.set_text("a medias");
      rig.send(Msg::ImportWav{.path = wav});
    }
    const Model& m = rig.model;
    EXPECT_EQ(m.status, "WAV importado · 0.5s");
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].message, "WAV importado · 0.5s");
    EXPECT_EQ(m.toasts[0].kind, toast::ToastKind::Success);
    // The demo score brings two tracks, so the import lands at index 2, the index used below for
    // the active track and the peaks.
    ASSERT_EQ(m.editor.score.tracks.size(), 3u);
    const Track& track = m.editor.score.tracks[2];
    EXPECT_EQ(track.name, "toma corta");
    EXPECT_EQ(track.view, TrackView::Onda);
    ASSERT_TRUE(track.audio.has_value());
    EXPECT_EQ(track.audio->sample_rate, 44100u);
    EXPECT_EQ(track.audio->samples.size(), 22050u);
    EXPECT_EQ(m.editor.active_track, 2u);
    EXPECT_EQ(m.screen, 1);
    // The cached peaks must equal a fresh computation from the score, which would catch a cache
    // filled before the clip was in place.
    EXPECT_EQ(m.onda_peaks.at(2),
              korin_app_vistral::overview::compute_onda_peaks(m.editor.score, 2));
    EXPECT_EQ(m.wav_import.has_value(), r.dialog_after);
    if (r.dialog_after) {
      EXPECT_EQ(m.wav_import->path.text(), "a medias");
    }
  }
}

TEST(WavImport, AFileThatIsNoWavIsReportedAndAddsNothing) {
  struct Row {
    const char* what;
    const char* file;  // written with this text; none: missing, or made by sox at `rate`
    std::uint32_t rate;
    const char* status;
  };
  const Row rows[] = {
      {"a text file", "solo texto, ningún RIFF", 0, "no se pudo importar el WAV: no es un WAV"},
      {"a missing file", nullptr, 0, "no se pudo importar el WAV: No such file or directory"},
      {"a rate below the reader's range", nullptr, 4000,
       "no se pudo importar el WAV: formato WAV no soportado (esperaba f32 o PCM16)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StartRig rig;
    const fs::path path = rig.platform.dir / "nota.wav";
    // The row's two fields choose how the file is made; with a null text and a rate of 0 neither
    // line writes, and the path stays missing.
    if (r.file) korin_test::write_file(path, r.file);
    if (r.rate) start_flows_sox_wav(rig.platform.dir.path(), "nota.wav", r.rate);
    const korin_core::Score before = rig.model.editor.score;
    rig.send(Msg::ImportWav{.path = path});
    EXPECT_EQ(rig.model.status, r.status);
    ASSERT_EQ(rig.model.toasts.size(), 1u);
    EXPECT_EQ(rig.model.toasts[0].message, r.status);
    EXPECT_EQ(rig.model.toasts[0].kind, toast::ToastKind::Error);
    // A failed import must leave the score as it was and the user on the home screen.
    EXPECT_EQ(rig.model.editor.score, before);
    EXPECT_EQ(rig.model.screen, 0);
  }
}

TEST(WavImport, TheTrackIsNamedByTheFileStemOrByItsPlace) {
  struct Row {
    fs::path path;
    const char* name;
  };
  // Only the last extension is cut, and a leading dot belongs to the name. The byte FF is not
  // valid UTF-8 and becomes the replacement character EF BF BD. Paths that give no usable file
  // name fall back to the track's place.
  const Row rows[] = {
      {"/a/toma.wav", "toma"}, {"mezcla.final.wav", "mezcla.final"},
      {".oculto", ".oculto"},  {"/a/\xff.wav", "\xEF\xBF\xBD"},
      {"/", "sample 3"},       {"/a/..", "sample 3"},
      {"", "sample 3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    // The second argument is a zero-based index, so 2 gives "sample 3".
    EXPECT_EQ(update::wav_track_name(r.path, 2), r.name);
  }
}

TEST(WavImportDialog, TheFieldTakesKeysAndEventsOnlyWhileTheDialogIsOpen) {
  StartRig rig;
  const std::string status = rig.model.status;
  const Msg key_a = Msg::WavImportKey{.key = {.key = Key::character("a"), .text = "a"}};
  const Msg drag_end = Msg::WavImportInput{.event = {text_input::TextInputEvent::DragEnd{}}};
  // With the dialog closed none of these may open it, and submitting must not report an empty
  // path, which the status check after the loop confirms.
  for (const Msg& m : {key_a, drag_end, Msg(Msg::WavImportClose{}), Msg(Msg::WavImportSubmit{})}) {
    rig.send(m);
    EXPECT_FALSE(rig.model.wav_import.has_value());
  }
  EXPECT_EQ(rig.model.status, status);

  rig.send(Msg::WavImportOpen{});
  rig.send(key_a);
  rig.send(drag_end);
  ASSERT_TRUE(rig.model.wav_import.has_value());
  // The drag end must change nothing in the text: only the key's character is there.
  EXPECT_EQ(rig.model.wav_import->path.text(), "a");
  // Opening again starts over.
  rig.send(Msg::WavImportOpen{});
  EXPECT_EQ(rig.model.wav_import->path.text(), "");
  rig.send(Msg::WavImportClose{});
  EXPECT_FALSE(rig.model.wav_import.has_value());
}

TEST(WavImportDialog, SubmittingOnlySpacesClosesTheDialogAndSaysThePathIsEmpty) {
  StartRig rig;
  const korin_core::Score before = rig.model.editor.score;
  rig.send(Msg::WavImportOpen{});
  // Trimming leaves an empty path, so no import is tried: the dialog closes, and the reason goes
  // to the status alone, without the toast that a failed read gives.
  rig.model.wav_import->path.set_text("   ");
  rig.send(Msg::WavImportSubmit{});
  EXPECT_FALSE(rig.model.wav_import.has_value());
  EXPECT_EQ(rig.model.status, "importar WAV: ruta vacía");
  EXPECT_TRUE(rig.model.toasts.empty());
  EXPECT_EQ(rig.model.editor.score, before);
}

}  // namespace start_flows_test

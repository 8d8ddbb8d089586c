// The chord screen through the update, on the fake audio host (the test pulls the device's
// buffers itself) and the manual clock: statuses, the song's loop, slot auditions, the piano
// roll and the toolbar's way in and out. Statuses come from the es-PE catalog.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device_audio.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_app_vistral/acordes.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace acordes_update_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace audio = korin_app_vistral::audio;
namespace update = korin_app_vistral::update;
using korin_app_vistral::acordes::Accion;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_test::passes_through;
using korin_test::TestPlatform;

// korin started on the fake host with the starting chord song (C G Am F at 100 BPM).
struct Rig {
  // Declared above the model because members are built in declaration order and the constructor
  // gets the model from `platform.start()`.
  TestPlatform platform;
  Handle handle = Handle::Detached();
  Model model;

  // With `device` false the fake host is set up without an output, and the started model then has
  // no player.
  explicit Rig(bool device = true)
      : platform(device ? plat::audio_io::FakeHostSetup{}
                        : plat::audio_io::FakeHostSetup{.output = std::nullopt}),
        model(platform.start()) {}

  // The model is moved into the update and replaced by what comes back, so a reference taken into
  // it before a send should not be used after it.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }
  void act(Accion a) { send(Msg::Acordes{std::move(a)}); }

  // Runs the device's callback over `frames` stereo frames, in blocks as a device would.
  std::vector<float> pull(std::uint64_t frames) const {
    return korin_test::pull_device(platform, frames);
  }

  // Dereferences the player, so it must not be called on a rig built without an output device.
  std::uint64_t position() const { return model.player->position_frames(); }
  fs::path song_file() const { return model.proyectos_dir / korin_acordes::kArchivoCancion; }
};

TEST(ChordUpdate, AnActionLeavesTheSummaryOnTheStatusLine) {
  Rig r;
  // The tempo action carries a change, not a value: 100 + 4 gives the 104 in the status.
  r.act({Accion::Tempo{4.f}});
  EXPECT_EQ(r.model.status, "C mayor · Rasgueo pop · 104 bpm · C G Am F");
  // Slot 0 is the selected one at the start, so removing it takes the first C out of the summary
  // and leaves G Am F.
  r.act({Accion::Quitar{}});
  EXPECT_EQ(r.model.status, "C mayor · Rasgueo pop · 104 bpm · G Am F");
  EXPECT_FALSE(r.model.player->is_playing()) << "only auditions and the loop sound";
}

TEST(ChordUpdate, TheLoopPlaysTheWholeSongAgainAndAgainUntilTheNextPress) {
  Rig r;
  r.act({Accion::Tempo{-10.f}});  // 90 BPM
  // Rendered after the tempo change so that this reference is the same 90 BPM song the loop is
  // about to play.
  const audio::AudioBuffer buffer =
      audio::render_score(r.model.acordes.score(), std::nullopt, 48000);
  const std::uint64_t frames = buffer.frames();
  // The pulls below need more than 4800 frames: with fewer, the unsigned `frames - 4800` would
  // wrap and the span would run past the samples.
  ASSERT_GT(frames, 48000u);

  r.act({Accion::TocarLoop{}});
  EXPECT_TRUE(r.model.playing);
  EXPECT_TRUE(r.model.player->is_playing());
  EXPECT_EQ(r.model.play_bpm, 90.f);
  EXPECT_EQ(r.model.status, fmt::format("en loop · {:.1f}s · C mayor · Rasgueo pop · 90 bpm · C G "
                                        "Am F",
                                        buffer.duration_seconds()));
  EXPECT_EQ(r.position(), 0u);
  // Samples are interleaved stereo, so 4800 frames are 9600 floats.
  EXPECT_TRUE(passes_through(r.pull(4800), std::span(buffer.samples).first(2 * 4800)));
  // Past its last frame it is back at its first one, and the tick leaves it playing.
  r.pull(frames - 4800 + 2400);
  // The two pulls add up to 4800 + (frames - 4800 + 2400) = frames + 2400, which is 2400 frames
  // into the second pass.
  EXPECT_EQ(r.position(), 2400u);
  r.send(Msg::Tick{});
  EXPECT_TRUE(r.model.playing);

  // The same action is a toggle: sent while the loop sounds, it stops it and puts "detenido"
  // before the summary.
  r.act({Accion::TocarLoop{}});
  EXPECT_FALSE(r.model.playing);
  EXPECT_FALSE(r.model.player->is_playing());
  EXPECT_EQ(r.model.status, "detenido · C mayor · Rasgueo pop · 90 bpm · C G Am F");
}

TEST(ChordUpdate, TheLoopStopsTheMainScoreInsteadOfStarting) {
  Rig r;
  r.send(Msg::PlayToggle{});
  ASSERT_TRUE(r.model.playing);
  // Kept to show that a press which only stops leaves the playback tempo alone.
  const float bpm = r.model.play_bpm;
  r.act({Accion::TocarLoop{}});
  EXPECT_FALSE(r.model.playing);
  EXPECT_FALSE(r.model.player->is_playing());
  EXPECT_EQ(r.model.play_bpm, bpm);
  EXPECT_EQ(r.model.status, "detenido · C mayor · Rasgueo pop · 100 bpm · C G Am F");
}

TEST(ChordUpdate, ASongWithoutNotesSaysSoAndPlaysNothing) {
  // Captureless lambdas convert to this plain function pointer, and each one spoils the song of a
  // fresh rig before the loop is pressed.
  struct Caso {
    const char* que;
    void (*preparar)(Model&);
  };
  const Caso casos[] = {
      {"no slots", [](Model& m) { m.acordes.cancion.progresion.ranuras.clear(); }},
      {"slots voiced where no tone exists",
       [](Model& m) {
         // The four slots remain here, so the refusal has to come from the lack of notes and not
         // from an empty slot list.
         for (auto& s : m.acordes.cancion.progresion.ranuras)
           s.octava = 12;
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Rig r;
    c.preparar(r.model);
    r.act({Accion::TocarLoop{}});
    EXPECT_EQ(r.model.status, "no hay acordes que tocar todavía");
    EXPECT_FALSE(r.model.playing);
    EXPECT_FALSE(r.model.player->is_playing());
  }
}

TEST(ChordUpdate, WithoutAnOutputDeviceTheLoopChangesNothingAtAll) {
  Rig r(false);
  ASSERT_FALSE(r.model.player);
  // A marker text that no action writes, so finding it again shows that the status was not
  // touched.
  r.model.status = "antes";
  const float bpm = r.model.play_bpm;
  r.act({Accion::TocarLoop{}});
  EXPECT_FALSE(r.model.player);
  EXPECT_FALSE(r.model.playing);
  EXPECT_EQ(r.model.play_bpm, bpm);
  EXPECT_EQ(r.model.status, "antes");

  // A device that appears later is opened by the next press.
  r.model.plataforma.audio_host = std::make_shared<plat::audio_io::FakeHost>();
  r.act({Accion::TocarLoop{}});
  ASSERT_TRUE(r.model.player);
  EXPECT_TRUE(r.model.playing);
  // Only the beginning is compared, because the loop's length in seconds follows it.
  EXPECT_TRUE(r.model.status.starts_with("en loop · ")) << r.model.status;
}

TEST(ChordUpdate, SlotAuditionsKeepOnePer80MillisecondsAndNoneWhilePlaying) {
  struct Caso {
    std::chrono::milliseconds gap;
    bool second_plays;
  };
  // A rig per gap, so the first audition in each case has no earlier one to hold it back.
  for (const Caso& c : {Caso{50ms, false}, Caso{100ms, true}}) {
    SCOPED_TRACE(c.gap.count());
    Rig r;
    r.act({Accion::Seleccionar{1}});
    ASSERT_TRUE(r.model.player->is_playing());
    EXPECT_FALSE(r.model.playing) << "an audition is not a playback";
    EXPECT_EQ(r.model.status, "C mayor · Rasgueo pop · 100 bpm · C G Am F");
    // Slot 1 exists, so the optional audition score holds a value and can be dereferenced.
    const audio::AudioBuffer g = audio::render_score(
        *korin_app_vistral::acordes::blip_de_ranura(r.model.acordes, 1), std::nullopt, 48000);
    // Besides comparing the sound, this pull moves the position to 480, which later tells an
    // audition left running from one restarted at 0.
    EXPECT_TRUE(passes_through(r.pull(480), std::span(g.samples).first(2 * 480)));

    // Pulling audio does not move the manual clock, so the gap between the two auditions is
    // exactly this: 50 ms falls inside the 80 ms limit and 100 ms is past it.
    r.platform.clock.advance(c.gap);
    r.act({Accion::Seleccionar{2}});
    EXPECT_EQ(r.position(), c.second_plays ? 0u : 480u);
    // The selection moves even when its audition is dropped.
    EXPECT_EQ(r.model.acordes.ranura_sel, 2u);
  }

  Rig playing;
  playing.act({Accion::TocarLoop{}});
  playing.pull(480);
  // An edit made during the loop still refreshes the status, but it neither restarts the sound nor
  // records an audition time.
  playing.act({Accion::Octava{1}});
  EXPECT_EQ(playing.position(), 480u) << "the loop goes on";
  EXPECT_FALSE(playing.model.last_blip);
  EXPECT_EQ(playing.model.status, "C mayor · Rasgueo pop · 100 bpm · C G Am F");
}

TEST(ChordUpdate, SelectingPastTheSlotsPlaysNothingButRefreshesTheStatus) {
  Rig r;
  r.model.status = "antes";
  // The song has slots 0 to 3, so index 9 has nothing to audition.
  r.act({Accion::Seleccionar{9}});
  EXPECT_FALSE(r.model.player->is_playing());
  EXPECT_FALSE(r.model.last_blip);
  EXPECT_EQ(r.model.status, "C mayor · Rasgueo pop · 100 bpm · C G Am F");
}

TEST(ChordUpdate, ThePianoRollWritesTheSongThenOpensItAsAProject) {
  // Screen 1 is the piano roll and 3 the chord screen; the action has to give the same result from
  // both.
  for (const std::uint8_t from : {std::uint8_t{1}, std::uint8_t{3}}) {
    SCOPED_TRACE(from);
    Rig r;
    r.model.screen = from;
    // Moves the tempo from 100 to 120, so the file read back can be told from an untouched
    // starting song.
    r.act({Accion::Tempo{20.f}});
    r.model.acordes.cancion.nombre = "Mi canción";
    // Taken before the action, as the value that both the new project and the editor must equal
    // afterwards.
    const korin_core::Score score = r.model.acordes.score();
    std::size_t notes = 0;
    for (const auto& t : score.tracks)
      notes += t.notes.size();
    // The old count is also the index of the appended project, whose name counts from one: with
    // one project before, the new one is index 1 and "acordes 2".
    const std::size_t before = r.model.proyectos.size();
    ASSERT_FALSE(fs::exists(r.song_file()));

    r.act({Accion::AlPianoRoll{}});
    // Written even when the chord screen was not showing, where leaving it writes nothing.
    const auto read = korin_acordes::cargar_cancion(r.model.proyectos_dir);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nombre, "Mi canción");
    EXPECT_EQ(read->ajustes.bpm, 120.f);

    ASSERT_EQ(r.model.proyectos.size(), before + 1);
    EXPECT_EQ(r.model.active_proyecto, before);
    EXPECT_EQ(r.model.proyectos.back().nombre, fmt::format("acordes {}", before + 1));
    EXPECT_EQ(r.model.proyectos.back().trabajo, score);
    EXPECT_EQ(r.model.editor.score, score);
    EXPECT_EQ(r.model.screen, 1);
    EXPECT_EQ(r.model.status,
              fmt::format("acordes · {} pistas · {} notas", score.tracks.size(), notes));
    ASSERT_EQ(r.model.toasts.size(), 1u);
  }
}

TEST(ChordUpdate, TheToolbarButtonEntersWithTheSummaryAndLeavesSavingQuietly) {
  Rig r;
  r.model.screen = 1;
  r.send(Msg::ToggleAcordes{});
  EXPECT_EQ(r.model.screen, 3);
  EXPECT_EQ(r.model.status, "C mayor · Rasgueo pop · 100 bpm · C G Am F");
  // Entering the screen writes no song file; only the way out does.
  EXPECT_FALSE(fs::exists(r.song_file()));

  r.act({Accion::CiclarPaso{0}});  // an own pattern, saved with the song
  // Replaces the summary with a marker, so that leaving can be seen to save without writing a
  // status.
  r.model.status = "tocado";
  r.send(Msg::ToggleAcordes{});
  EXPECT_EQ(r.model.screen, 1);
  EXPECT_EQ(r.model.status, "tocado");
  const auto read = korin_acordes::cargar_cancion(r.model.proyectos_dir);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->propios.size(), 1u);
  EXPECT_EQ(read->propios[0].nombre, "Rasgueo pop 2");

  // The screen's state survives the way out and back.
  r.send(Msg::ToggleAcordes{});
  // The factory bank fills indices 0 to 10, so the pattern made by editing a step of "Rasgueo pop"
  // sits at 11 and is still chosen.
  EXPECT_EQ(r.model.acordes.patron_sel, 11u);
  EXPECT_EQ(r.model.screen, 3);
}

}  // namespace acordes_update_test

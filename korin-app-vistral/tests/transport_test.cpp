// The transport on the fake audio host: the test pulls the device's buffers itself, so the
// player's position and end move only when it says; auditions and the recording beat read the
// platform's manual clock. Statuses come from the es-PE catalog.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device_audio.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace transport_test {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Score;
using korin_editor_core::LoopRegion;
using korin_test::passes_through;
using korin_test::TestPlatform;
namespace audio = korin_app_vistral::audio;
namespace update = korin_app_vistral::update;

constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Frames per second of the fake device. It turns a length in seconds into the number of frames to
// pull.
constexpr std::uint64_t kRate = 48000;

struct RigOptions {
  bool device = true;      // the host has an output device at start-up
  bool soundfont = false;  // KORIN_SF2 names TimGM6mb
};

// korin started on the fake host (the demo: 8 beats at 120 BPM, "melodía" and "bajo").
struct Rig {
  // Members are initialized in declaration order, and `model` is started from `platform`, so
  // `platform` has to stay above it.
  TestPlatform platform;
  Handle handle = Handle::Detached();
  Model model;

  explicit Rig(RigOptions o = {})
      : platform(o.device ? plat::audio_io::FakeHostSetup{}
                          : plat::audio_io::FakeHostSetup{.output = std::nullopt}),
        model(start(platform, o.soundfont)) {}

  // Static because it runs in the constructor's initializer list, before `model` exists. The
  // variable has to be set before `p.start()`, which reads the environment.
  static Model start(TestPlatform& p, bool soundfont) {
    if (soundfont) p.vars["KORIN_SF2"] = kTimGM6mb;
    return p.start();
  }

  // The model is moved into the update and replaced by the result, so do not keep references into
  // `model` across a send.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }

  plat::audio_io::FakeStream device() const { return *platform.host->output_stream(); }

  // Runs the device's callback over `frames` stereo frames, in blocks as a device would.
  std::vector<float> pull(std::uint64_t frames) const {
    return korin_test::pull_device(platform, frames);
  }

  // Needs an open player: on a rig started without a device `model.player` is empty.
  std::uint64_t position() const { return model.player->position_frames(); }

  // What a start of the edited score renders, in seconds.
  float length(bool count_in = false) const {
    // Renders again from the editor's current state, so the loop and the metronome must already be
    // set as they were for the start being compared.
    return audio::build_play(model.editor, model.sf2, {.sample_rate = 48000, .count_in = count_in})
        .buffer.duration_seconds();
  }
};

// One track of `beats` quarter notes at 120 BPM: 0.5 s, 24000 frames per beat.
Score long_score(int beats) {
  Score s;
  s.tempo_bpm = 120.f;
  korin_core::Track t{.name = "melodía"};
  // Note `b` starts on beat `b` and lasts one beat, so the notes join without gaps. 24 beats make
  // 12 s, or 576000 frames.
  for (int b = 0; b < beats; ++b)
    t.add(korin_core::ScoreNote::make(korin_core::Pitch{60}, static_cast<float>(b), 1.f, 90));
  s.add_track(std::move(t));
  return s;
}

TEST(Transport, PlayToggleStartsWithTheBufferLengthAndItsExtrasThenStops) {
  struct Case {
    const char* name;
    bool metronome;
    std::optional<LoopRegion> loop;
    const char* extras;
  };
  // The extras appear in a fixed order, the loop before the click, and each is left out when it is
  // off.
  const Case cases[] = {
      {"plain", false, std::nullopt, ""},
      {"click", true, std::nullopt, " · click 4/4"},
      {"loop and click", true, LoopRegion{0.f, 4.f}, " · loop [0, 4) · click 4/4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    if (c.metronome) r.model.editor.toggle_metronome();
    r.model.editor.set_loop_region(c.loop);
    // The editor is set up first because the buffer is rendered when playback starts.
    r.send(Msg::PlayToggle{});
    EXPECT_TRUE(r.model.playing);
    EXPECT_TRUE(r.model.player->is_playing());
    EXPECT_EQ(r.model.status, fmt::format("playing · {:.1f}s{}", r.length(), c.extras));
    // 4800 frames are 0.1 s at 48000 Hz. The position counts exactly the frames the device has
    // pulled.
    r.pull(4800);
    EXPECT_EQ(r.position(), 4800u);

    r.send(Msg::PlayToggle{});
    EXPECT_FALSE(r.model.playing);
    EXPECT_FALSE(r.model.player->is_playing());
    EXPECT_EQ(r.model.status, "stopped");
    EXPECT_THAT(r.pull(480), testing::Each(0.f)) << "the stop silences the device";
  }
}

TEST(Transport, CountInRestartsFromTheFirstClickOnlyWithAPlayer) {
  Rig r;
  r.send(Msg::PlayToggle{});
  // Moves the position off 0, so that the 0 expected after the count-in shows a restart and not a
  // player that never moved.
  r.pull(9600);
  r.send(Msg::PlayCountIn{});
  EXPECT_TRUE(r.model.playing);
  EXPECT_EQ(r.position(), 0u);
  // A bar of four clicks at 120 BPM in front of the piece.
  EXPECT_NEAR(r.length(true), r.length() + 2.f, 1e-4f);
  EXPECT_EQ(r.model.status, fmt::format("count-in + playing · {:.1f}s", r.length(true)));

  // Without a device start-up leaves no player and puts the reason in the status. That text is
  // kept to show that the messages below do not overwrite it.
  Rig silent({.device = false});
  const std::string status = silent.model.status;
  EXPECT_EQ(status, "sin audio: no hay dispositivo de audio de salida");
  // Even a host that now has a device is not opened by these.
  silent.model.plataforma.audio_host = std::make_shared<plat::audio_io::FakeHost>();
  // Unlike PlayToggle, which opens the output on demand, these two do nothing when there is no
  // player.
  for (const Msg& m : {Msg(Msg::PlayCountIn{}), Msg(Msg::SeekPlay{.beat = 8.f})}) {
    SCOPED_TRACE(korin_app_vistral::msg::variant_name(m.index()));
    silent.send(m);
    EXPECT_FALSE(silent.model.player);
    EXPECT_FALSE(silent.model.playing);
    EXPECT_EQ(silent.model.status, status);
  }
  // The audition follows the same rule. `last_blip` stays empty, so a refused audition does not
  // start the guard interval either.
  update::audition_pitch(silent.model, 60);
  EXPECT_FALSE(silent.model.player);
  EXPECT_FALSE(silent.model.last_blip);
}

TEST(Transport, SeekPlaysFromTheBeatAndShowsTheWholeLength) {
  Rig r;
  // Beat 8 at 24000 frames per beat is frame 192000. The player starts there inside the full
  // buffer, so positions stay measured from the start of the piece.
  r.send(Msg::SeekPlay{.beat = 8.f});
  EXPECT_TRUE(r.model.playing);
  EXPECT_EQ(r.position(), 8u * 24000u);
  // The seconds shown are those of the whole buffer, not of what is left after the seek.
  EXPECT_EQ(r.model.status, fmt::format("seek → beat 8.0 · playing · {:.1f}s", r.length()));
  r.pull(2400);
  EXPECT_EQ(r.position(), 8u * 24000u + 2400u);
}

TEST(Transport, TheTickStopsAnEndedBufferUnlessARecordingRunsAndNeverALoopingOne) {
  struct Case {
    const char* name;
    bool recording;
    std::optional<LoopRegion> loop;
    bool playing_after;
    bool stopped_status;
  };
  // Only the first case ends in a stop by the tick. A running recording holds `model.playing` on
  // past the end of the buffer, and a looping buffer has no end.
  const Case cases[] = {{"ended", false, std::nullopt, false, true},
                        {"ended while recording", true, std::nullopt, false, false},
                        {"looping", false, LoopRegion{0.f, 4.f}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.model.editor.set_loop_region(c.loop);
    if (c.recording)
      r.model.recording = korin_app_vistral::appmodel::Recording{.start = r.platform.clock.now()};
    r.send(Msg::PlayToggle{});
    // Kept so that the cases that must not stop can be checked for an untouched status.
    const std::string playing_status = r.model.status;
    // Seconds times 48000, cut to whole frames: a 4 s buffer gives 192000.
    const auto frames = static_cast<std::uint64_t>(r.length() * static_cast<float>(kRate));

    r.pull(frames / 2);
    r.send(Msg::Tick{});
    EXPECT_TRUE(r.model.playing) << "half way";
    EXPECT_EQ(r.model.status, playing_status);

    // With the half already pulled this makes 3.5 buffer lengths, well past the end of a plain
    // buffer and enough for a loop to go round.
    r.pull(3 * frames);
    // Checked before the tick. The player stops by itself at the end of its buffer, while
    // `model.playing` follows only when a Tick arrives.
    EXPECT_EQ(r.model.player->is_playing(), c.playing_after);
    r.send(Msg::Tick{});
    EXPECT_EQ(r.model.playing, c.playing_after);
    EXPECT_EQ(r.model.status, c.stopped_status ? "stopped" : playing_status);
  }
}

TEST(Transport, TheTickSetsTheRecordingBeatFromThePlatformClock) {
  struct Case {
    std::chrono::milliseconds elapsed;
    float bpm;
    float beat;
  };
  // The beat is elapsed seconds times bpm / 60. 2000 ms at 90 bpm is 2 × 1.5 = 3 beats, and 250 ms
  // at 120 bpm is 0.25 × 2 = 0.5.
  const Case cases[] = {{0ms, 120.f, 0.f}, {2000ms, 90.f, 3.f}, {250ms, 120.f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed.count());
    Rig r;
    r.model.recording =
        korin_app_vistral::appmodel::Recording{.start = r.platform.clock.now(), .bpm = c.bpm};
    // The tick runs often during a recording, so it must move the beat without replacing this
    // text.
    r.model.status = "grabando";
    r.platform.clock.advance(c.elapsed);
    r.send(Msg::Tick{});
    EXPECT_FLOAT_EQ(r.model.recording->beat, c.beat);
    EXPECT_EQ(r.model.status, "grabando");
  }
}

TEST(Transport, LoopToggleSetsSixteenBeatsFromThePlayheadAndRestartsThere) {
  // With nothing playing the playhead counts as beat 0. The toggle only sets the region and does
  // not start playback.
  Rig stopped;
  stopped.send(Msg::ToggleLoop{});
  EXPECT_EQ(stopped.model.editor.loop_region, (LoopRegion{0.f, 16.f}));
  EXPECT_EQ(stopped.model.status, "loop · [0.0, 16.0)");
  EXPECT_FALSE(stopped.model.playing);
  EXPECT_FALSE(stopped.model.player->is_playing());

  Rig r;
  // 24 beats, so that a loop of sixteen beats from beat 5 ends at 21, inside the piece, and there
  // is still music after it.
  r.model.editor = korin_editor_core::EditorState::with_score(long_score(24));
  r.send(Msg::PlayToggle{});
  // 124800 / 24000 is beat 5.2. The loop starts on the whole beat below, 5, and ends sixteen
  // later, at 21.
  r.pull(124800);  // 2.6 s
  r.send(Msg::ToggleLoop{});
  EXPECT_EQ(r.model.editor.loop_region, (LoopRegion{5.f, 21.f}));
  EXPECT_EQ(r.model.status, "loop · [5.0, 21.0)");
  EXPECT_TRUE(r.model.playing);
  // The restart resumes at the playhead, not at the loop's start. The two frames of slack allow
  // for rounding when the position is turned into a beat and back.
  EXPECT_NEAR(static_cast<double>(r.position()), 124800.0, 2.0) << "beat 5.2";
  // The restarted buffer loops: past beat 21 it is back at beat 5.
  r.pull(21 * 24000 - r.position() + 2400);
  // The loop ends at frame 21 × 24000 = 504000. The pull went 2400 frames beyond it, and those are
  // counted from beat 5 at frame 120000, giving 122400.
  EXPECT_EQ(r.position(), 5u * 24000u + 2400u);

  // Turning the loop off restarts too, again from where playback was, so the sound goes on without
  // the wrap.
  r.send(Msg::ToggleLoop{});
  EXPECT_EQ(r.model.editor.loop_region, std::nullopt);
  EXPECT_EQ(r.model.status, "loop off");
  EXPECT_TRUE(r.model.playing);
  EXPECT_NEAR(static_cast<double>(r.position()), 5.0 * 24000 + 2400, 2.0);
  // No loop any more: it runs on past beat 21.
  r.pull(17 * 24000);
  // From frame 122400, 17 beats add 408000 and reach 530400, which is beat 22.1. Were the loop
  // still active, the position would be back below beat 21.
  EXPECT_NEAR(static_cast<double>(r.position()), 22.0 * 24000 + 2400, 2.0);
}

TEST(Transport, MetronomeToggleAppliesFromTheNextStartOnly) {
  Rig r;
  // Rendered while the metronome is still off, as the reference for what the running buffer must
  // keep playing. Samples are interleaved stereo, so the 4800 frames already pulled are skipped
  // below as 2 × 4800 samples.
  const std::vector<float> plain =
      audio::build_play(r.model.editor, r.model.sf2, {.sample_rate = 48000}).buffer.samples;
  r.send(Msg::PlayToggle{});
  r.pull(4800);
  r.send(Msg::ToggleMetronome{});
  EXPECT_EQ(r.model.status, "metrónomo on · 4/4");
  EXPECT_EQ(r.model.editor.metronome, std::optional<std::uint8_t>(4));
  // Beat 1's click would be at frame 24000: the running buffer has none.
  EXPECT_TRUE(passes_through(r.pull(24000), std::span(plain).subspan(2 * 4800)))
      << "the running playback was re-rendered";

  // The first toggle stops the old buffer and the second renders a new one, which now has the
  // click.
  r.send(Msg::PlayToggle{});
  r.send(Msg::PlayToggle{});
  EXPECT_EQ(r.model.status, fmt::format("playing · {:.1f}s · click 4/4", r.length()));
  r.send(Msg::ToggleMetronome{});
  EXPECT_EQ(r.model.status, "metrónomo off");
  EXPECT_EQ(r.model.editor.metronome, std::nullopt);
}

TEST(Transport, ProgramStepWrapsWithinSevenBitsAndLivesInTheRenderer) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::size_t active;
    std::uint8_t start;  // the active track's program before the step
    std::int32_t delta;
    std::uint8_t program;
    const char* family;
  };
  // The program is the sum modulo 128, and it must not overflow on the way. For kMax, 2147483647
  // is 127 modulo 128, and 127 + 127 = 254 gives 126. kMin is a multiple of 128, so 127 stays 127.
  const Case cases[] = {{"127 + 1", 0, 127, 1, 0, "Piano"},
                        {"0 - 1", 0, 0, -1, 127, "Sound Effects"},
                        {"bass + 1", 1, 32, 1, 33, "Bass"},
                        {"largest delta", 0, 127, kMax, 126, "Sound Effects"},
                        {"smallest delta", 0, 127, kMin, 127, "Sound Effects"},
                        {"beyond the list: default 0", 3, 0, 1, 1, "Piano"}};
  // Loaded once; each case borrows this renderer, so the cases themselves start without a
  // SoundFont.
  Rig loaded({.soundfont = true});
  ASSERT_TRUE(loaded.model.sf2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.model.sf2 = loaded.model.sf2;
    // The demo has two tracks, so active index 3 needs two more for the active track to exist.
    while (r.model.editor.score.tracks.size() <= c.active)
      r.model.editor.score.add_track(korin_core::Track{.name = "extra"});
    r.model.editor.active_track = c.active;
    // `with_track_program` returns a changed copy, so the renderer shared by the cases keeps its
    // programs. Index 3 lies past the two-entry list and is left unset, to test the default.
    if (c.active < r.model.sf2->track_programs.size())
      r.model.sf2 = r.model.sf2->with_track_program(c.active, c.start);
    const Score score = r.model.editor.score;
    const std::vector<std::uint8_t> before = r.model.sf2->track_programs;

    r.send(Msg::TrackProgramStep{.delta = c.delta});
    std::vector<std::uint8_t> expected = before;
    // The list grows just far enough to hold the active track, with 0 in between: {0, 32} stepped
    // at index 3 becomes {0, 32, 0, 1}.
    expected.resize(std::max(before.size(), c.active + 1), 0);
    expected[c.active] = c.program;
    EXPECT_EQ(r.model.sf2->track_programs, expected);
    EXPECT_EQ(r.model.status,
              fmt::format("pista {} → program {} ({})", c.active, c.program, c.family));
    EXPECT_EQ(r.model.editor.score, score) << "the score holds no program";
  }

  // Without a SoundFont the step only reports itself. Playback is started first to show that it is
  // not interrupted.
  Rig none;
  none.send(Msg::PlayToggle{});
  const Score score = none.model.editor.score;
  none.send(Msg::TrackProgramStep{.delta = 1});
  EXPECT_EQ(none.model.status, "sin SF2 — programa no aplica");
  EXPECT_FALSE(none.model.sf2);
  EXPECT_TRUE(none.model.playing);
  EXPECT_EQ(none.model.editor.score, score);
}

TEST(Transport, TheOutputOpensLazilyOnThePlatformsHost) {
  Rig ready({.device = false});
  ASSERT_FALSE(ready.model.player);
  // Swapped in after start-up, which had found no device, so a player can only come from the lazy
  // open.
  ready.model.plataforma.audio_host = std::make_shared<plat::audio_io::FakeHost>();
  update::ensure_player(ready.model);
  ASSERT_TRUE(ready.model.player);
  EXPECT_EQ(ready.model.status, "audio listo · 48000 Hz / 2 ch");
  EXPECT_FALSE(ready.model.playing);

  Rig r({.device = false});
  auto host = std::make_shared<plat::audio_io::FakeHost>();
  r.model.plataforma.audio_host = host;
  // One message both opens the output and starts playing. The playing status is the one left at
  // the end, not the "audio listo" line.
  r.send(Msg::PlayToggle{});
  ASSERT_TRUE(r.model.player);
  EXPECT_TRUE(r.model.playing);
  EXPECT_TRUE(r.model.status.starts_with("playing · ")) << r.model.status;
  EXPECT_TRUE(host->output_stream()->started());

  Rig missing({.device = false});
  missing.send(Msg::PlayToggle{});
  EXPECT_FALSE(missing.model.player);
  EXPECT_FALSE(missing.model.playing);
  EXPECT_EQ(missing.model.status,
            "sin audio: no hay dispositivo de audio de salida — revisa el dispositivo de salida");
  // A null host must give the same message as a host without a device. The status is cleared first
  // so that the old text cannot pass for a new one.
  missing.model.plataforma.audio_host.reset();
  missing.model.status.clear();
  missing.send(Msg::PlayToggle{});
  EXPECT_EQ(missing.model.status,
            "sin audio: no hay dispositivo de audio de salida — revisa el dispositivo de salida")
      << "no host at all";
}

TEST(Audition, TheGuardKeepsOneWithinEightyMillisecondsOnThePlatformClock) {
  struct Case {
    std::chrono::milliseconds gap;
    bool second_plays;
  };
  // The limit itself counts as far enough: 79 ms after the last audition is refused, 80 ms is
  // accepted.
  const Case cases[] = {{50ms, false}, {79ms, false}, {80ms, true}, {100ms, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap.count());
    Rig r;
    const auto first = r.platform.clock.now();
    update::audition_pitch(r.model, 60);
    EXPECT_TRUE(r.model.player->is_playing());
    EXPECT_FALSE(r.model.playing);
    // Moves the position to 480, so that a restart at 0 can be told from an ignored audition.
    r.pull(480);
    r.platform.clock.advance(c.gap);
    update::audition_pitch(r.model, 64);
    // A queued buffer starts over at frame 0.
    EXPECT_EQ(r.position(), c.second_plays ? 0u : 480u);
    // A refused audition does not renew the guard: the interval is measured from the last one that
    // sounded.
    EXPECT_EQ(r.model.last_blip, c.second_plays ? first + c.gap : first);
    EXPECT_FALSE(r.model.playing);
  }
}

TEST(Audition, NoneWhilePlayingNorPastTheMidiRangeAndTheTickLeavesItsEndAlone) {
  // An audition would replace the buffer and send the position back to 0. During playback it is
  // dropped, and the position stays at 480.
  Rig playing;
  playing.send(Msg::PlayToggle{});
  playing.pull(480);
  update::audition_pitch(playing.model, 60);
  EXPECT_EQ(playing.position(), 480u);
  EXPECT_TRUE(playing.model.playing);
  EXPECT_FALSE(playing.model.last_blip);

  // 128 is the first value past the MIDI range and 255 the largest a `std::uint8_t` can hold.
  for (const std::uint8_t pitch : {std::uint8_t{128}, std::uint8_t{255}}) {
    Rig r;
    update::audition_pitch(r.model, pitch);
    EXPECT_FALSE(r.model.player->is_playing()) << int{pitch};
    EXPECT_FALSE(r.model.last_blip) << int{pitch};
  }

  // 127 is the highest pitch accepted. Four seconds outlast the audition, so the player ends by
  // itself; `model.playing` was never set, so the tick has nothing to stop and does not write
  // "stopped".
  Rig r;
  r.model.status = "nota movida";
  update::audition_pitch(r.model, 127);
  r.pull(48000 * 4);
  EXPECT_FALSE(r.model.player->is_playing());
  r.send(Msg::Tick{});
  EXPECT_EQ(r.model.status, "nota movida");
  // Audition over, a play starts normal playback.
  r.send(Msg::PlayToggle{});
  EXPECT_TRUE(r.model.playing);
}

TEST(Audition, TheSoundFontPlaysItWithTheActiveTracksProgramOnTrackZero) {
  Rig r({.soundfont = true});
  ASSERT_TRUE(r.model.sf2);
  ASSERT_EQ(r.model.sf2->track_programs, (std::vector<std::uint8_t>{0, 32}));
  r.model.editor.active_track = 1;  // "bajo"
  update::audition_pitch(r.model, 40);

  // The same note the audition should build: half a beat of pitch 40 alone on track 0. The
  // renderer picks programs by track index, so the active track's 32 has to be put at index 0.
  Score note;
  korin_core::Track t{.name = "audition"};
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{40}, 0.f, 0.5f, 96));
  note.add_track(std::move(t));
  const std::vector<float> bass =
      audio::render_score(note, r.model.sf2->with_track_program(0, 32), 48000).samples;
  const std::vector<float> piano =
      audio::render_score(note, r.model.sf2->with_track_program(0, 0), 48000).samples;
  // If both programs sounded alike, matching the bass below would prove nothing about which one
  // was used.
  ASSERT_NE(bass, piano);
  // The buffer holds two samples per frame, so half its size is the number of frames to pull.
  EXPECT_TRUE(passes_through(r.pull(bass.size() / 2), bass));
  EXPECT_EQ(r.model.sf2->track_programs, (std::vector<std::uint8_t>{0, 32}))
      << "the audition copy leaves the model's renderer alone";
}

}  // namespace transport_test

// Keyboard takes on the fake audio host and the manual clock: notes timed by the platform's
// clock, held keys, the stop that commits and saves, the backing with the recorded track muted
// in a copy, and the keys that drive it all through the routing. Statuses from es-PE.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "korin_app/io.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/sys/diag.hpp"
#include "test_platform.hpp"

namespace record_test {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_test::TestPlatform;
using vistral_entrada::Key;
using vistral_entrada::KeyEvent;
using vistral_entrada::KeyState;
namespace update = korin_app_vistral::update;

// Track 0 "teclado" (empty, where takes go) and track 1 "bajo" with one note, at 120 BPM: a
// beat is 0.5 s and 24000 frames.
Score two_tracks() {
  Score s;
  s.tempo_bpm = 120.f;
  s.add_track(korin_core::Track{.name = "teclado"});
  korin_core::Track bass{.name = "bajo"};
  // The note covers beats 0 to 16, so a backing started at beat 6.3 or 10 in the restart test
  // still lies inside it. Track 0 stays empty, which lets the tests count a take's notes from
  // zero.
  bass.add(ScoreNote::make(korin_core::Pitch{40}, 0.f, 16.f, 100));
  s.add_track(std::move(bass));
  return s;
}

// Each Rig is one app with its own platform, clock and model, so cases don't share state. The
// order of the members matters: C++ initialises them as declared, and model is built from
// platform.start(), so platform has to come before it.
struct Rig {
  TestPlatform platform;
  Handle handle = Handle::Detached();
  Model model;

  explicit Rig(bool device = true, Score score = two_tracks())
      : platform(device ? plat::audio_io::FakeHostSetup{}
                        : plat::audio_io::FakeHostSetup{.output = std::nullopt}),
        model(platform.start()) {
    // Whatever score start() left in the model is replaced here, before any message is sent, so
    // each test begins from exactly the score it passed in.
    model.editor = korin_editor_core::EditorState::with_score(std::move(score));
    model.screen = 2;
  }

  // The model is moved through the update and the result assigned back. A reference obtained from
  // notes() should therefore not be kept across a send; call notes() again afterwards.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }
  // The key through the routing, and its message (if any) through the update.
  void key(KeyEvent e) {
    // A key that the routing does not map gives no message and leaves the model as it was. The
    // tests that send messages directly skip this step and so name pitches instead of keys.
    if (std::optional<Msg> m = korin_app_vistral::Korin::on_key(model, e)) send(std::move(*m));
  }
  // Only the clock moves; no message is sent. Fields such as recording->beat keep their old value
  // until a later message makes the update read the clock.
  void after(std::chrono::milliseconds d) { platform.clock.advance(d); }

  const std::vector<ScoreNote>& notes(std::size_t track = 0) const {
    return model.editor.score.tracks[track].notes;
  }
  // Runs the device's callback over `frames` stereo frames, in blocks as a device would.
  std::vector<float> pull(std::size_t frames) const {
    std::vector<float> out;
    // The stream is dereferenced without a check, so this helper needs a Rig that has an output
    // device.
    plat::audio_io::FakeStream d = *platform.host->output_stream();
    for (std::size_t left = frames; left > 0;) {
      // A request of 24000 frames becomes five blocks of 4800, each 9600 floats because the
      // samples are interleaved stereo. The min makes a last block shorter when the total is not a
      // multiple of 4800, and zero frames give an empty vector.
      const std::size_t block = std::min<std::size_t>(left, 4800);
      const std::vector<float> got = *d.pull<float>(2 * block);
      out.insert(out.end(), got.begin(), got.end());
      left -= block;
    }
    return out;
  }
};

KeyEvent press(std::string c) {
  // The state is left at its default, which the routing takes as a press. The string is needed
  // twice, for the key and for the text, so it is copied here and not moved.
  return {.key = Key::character(c), .text = c};
}
KeyEvent release(std::string c) {
  return {.key = Key::character(std::move(c)), .state = KeyState::Released};
}
KeyEvent named(vistral_entrada::NamedKey k) {
  return {.key = Key::named(k)};
}

// At 120 BPM a second is 2 beats, so 400 ms is 0.8 beat and 1500 ms is 3. The 10 ms hold would be
// 0.02 beat and the 0 ms hold nothing; both are raised to the floor of 0.05 beat, which is 25 ms
// at this tempo.
TEST(Recording, AKeyHeldBecomesANoteAsLongAsItWasHeldAndNeverShorterThanAFiftieth) {
  struct Case {
    std::chrono::milliseconds held;
    float beats;
  };
  const Case cases[] = {{400ms, 0.8f}, {10ms, 0.05f}, {0ms, 0.05f}, {1500ms, 3.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held.count());
    Rig r;
    r.send(Msg::RecordToggle{});
    ASSERT_TRUE(r.model.recording);
    EXPECT_EQ(r.model.status, "● grabando — toca con el teclado (z s x d c v…)");
    // A quarter second between the start of the take and the press puts the note at beat 0.5,
    // which shows that starts are counted from the take's own start.
    r.after(250ms);
    r.key(press("z"));
    r.after(c.held);
    r.key(release("z"));
    ASSERT_EQ(r.notes().size(), 1u);
    EXPECT_EQ(r.notes()[0].pitch.number, 60);
    EXPECT_EQ(r.notes()[0].velocity, 100);
    EXPECT_FLOAT_EQ(r.notes()[0].start, 0.5f);
    EXPECT_FLOAT_EQ(r.notes()[0].duration, c.beats);
    EXPECT_EQ(r.model.recording->count, 1u);
    // The shown beat follows the clock, not the lengthened note: after the 10 ms hold it is 0.52,
    // although the note itself runs to 0.55.
    EXPECT_FLOAT_EQ(r.model.recording->beat,
                    0.5f + 2.f * static_cast<float>(c.held.count()) / 1000.f);
  }
}

TEST(Recording, ASecondPressOfAHeldPitchKeepsItsStartAndDoesNotAuditionAgain) {
  Rig r;
  r.send(Msg::RecordToggle{});
  r.send(Msg::RecordBackingToggle{});  // backing off: auditions can sound
  ASSERT_FALSE(r.model.playing);
  r.send(Msg::RecordNoteOn{64});
  ASSERT_TRUE(r.model.last_blip);
  // A copy of the first audition's mark is kept, because equality with it after the second press
  // is what proves that no new audition was made.
  const auto first = *r.model.last_blip;
  r.after(200ms);
  r.send(Msg::RecordNoteOn{64});
  EXPECT_EQ(r.model.last_blip, first);
  // The second press comes 200 ms in. It moves the shown beat to 0.4 but must not overwrite the
  // start stored for pitch 64.
  EXPECT_FLOAT_EQ(r.model.recording->held.at(64), 0.f);
  EXPECT_FLOAT_EQ(r.model.recording->beat, 0.4f);
  r.after(300ms);
  r.send(Msg::RecordNoteOff{64});
  ASSERT_EQ(r.notes().size(), 1u);
  EXPECT_FLOAT_EQ(r.notes()[0].start, 0.f);
  // The whole 500 ms count, giving 1 beat. Had the second press restarted the note, it would begin
  // at 0.4 and last only 0.6.
  EXPECT_FLOAT_EQ(r.notes()[0].duration, 1.f);
}

TEST(Recording, AReleaseOfAPitchNotHeldChangesNothing) {
  Rig r;
  r.send(Msg::RecordToggle{});
  r.send(Msg::RecordNoteOn{60});
  r.after(100ms);
  // Pitch 61 was never pressed. 100 ms have passed, so an update of the shown beat would give 0.2;
  // the release has to return before that as well as before adding a note.
  r.send(Msg::RecordNoteOff{61});
  EXPECT_EQ(r.model.recording->count, 0u);
  EXPECT_TRUE(r.notes().empty());
  EXPECT_EQ(r.model.recording->held.size(), 1u);
  EXPECT_FLOAT_EQ(r.model.recording->beat, 0.f) << "not even the shown beat";
}

TEST(Recording, StoppingCommitsTheHeldKeysToTheStopBeatCountsThemAndIsOneUndoStep) {
  Rig r;
  // A full copy is taken before the take begins, since the single undo at the end must bring back
  // exactly this score.
  const Score before = r.model.editor.score;
  r.send(Msg::RecordToggle{});
  r.key(press("c"));  // 64
  r.after(250ms);
  r.key(release("c"));
  r.key(press("z"));  // 60 from beat 0.5
  r.after(500ms);
  r.key(press("x"));  // 62 from beat 1.5
  r.after(250ms);
  r.send(Msg::RecordToggle{});  // at beat 2
  EXPECT_FALSE(r.model.recording);
  EXPECT_FALSE(r.model.playing);
  // The count is one note released during the take plus the two still held when it stopped.
  EXPECT_EQ(r.model.status, "grabación detenida · 3 notas");
  std::vector<std::tuple<int, float, float>> got;
  for (const ScoreNote& n : r.notes())
    got.emplace_back(n.pitch.number, n.start, n.duration);
  // Sorting by pitch keeps the check independent of the order in which the held keys are
  // committed.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::tuple<int, float, float>>{
                     {60, 0.5f, 1.5f}, {62, 1.5f, 0.5f}, {64, 0.f, 0.5f}}));
  // The take's notes went in without undo steps of their own; the stop made one.
  EXPECT_FALSE(r.model.editor.drag_origin);
  // The first undo removes all three notes together. The second finds nothing left, which shows
  // that neither the notes nor the start of the take left a step behind.
  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.editor.score, before);
  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.status, "undo vacío");
}

TEST(Recording, TheBackingMutesTheRecordedTrackInACopyOnly) {
  // Track 0 alone has notes: the backing of a take into it is silence.
  Score s;
  s.tempo_bpm = 120.f;
  korin_core::Track keys{.name = "teclado"};
  keys.add(ScoreNote::make(korin_core::Pitch{60}, 0.f, 4.f, 100));
  s.add_track(std::move(keys));
  s.add_track(korin_core::Track{.name = "vacía"});
  Rig r(true, s);
  r.model.editor.active_track = 0;
  r.send(Msg::RecordToggle{});
  ASSERT_TRUE(r.model.playing);
  EXPECT_EQ(r.model.recording->track, 0u);
  // 24000 frames are one beat, well inside the four-beat note, so the silence can only come from
  // the mute and not from a gap in the score.
  const std::vector<float> backing = r.pull(24000);
  EXPECT_TRUE(std::all_of(backing.begin(), backing.end(), [](float v) { return v == 0.f; }));
  // The flag is checked during the take and again after the stop, so setting it on the real score
  // and restoring it later would not pass.
  EXPECT_FALSE(r.model.editor.score.tracks[0].mute);
  r.send(Msg::RecordToggle{});
  EXPECT_FALSE(r.model.editor.score.tracks[0].mute);

  // The same score played outside a take sounds.
  r.send(Msg::PlayToggle{});
  const std::vector<float> played = r.pull(24000);
  EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](float v) { return v != 0.f; }));
}

TEST(Recording, TheBackingStopsAndRestartsFromTheTakesBeatThen) {
  Rig r;
  r.send(Msg::RecordToggle{});
  ASSERT_TRUE(r.model.playing);
  EXPECT_EQ(r.model.player->position_frames(), 0u);
  // 3.15 s at 2 beats a second is beat 6.3. Nothing is pulled from the device, so time passes for
  // the take's clock while the player's position stays at zero.
  r.after(3150ms);  // beat 6.3
  r.send(Msg::RecordBackingToggle{});
  EXPECT_FALSE(r.model.recording->backing);
  EXPECT_FALSE(r.model.playing);
  EXPECT_FALSE(r.model.player->is_playing());
  EXPECT_FLOAT_EQ(r.model.recording->beat, 0.f) << "the toggle's beat is not kept";
  r.after(1850ms);  // beat 10
  r.send(Msg::RecordBackingToggle{});
  EXPECT_TRUE(r.model.recording->backing);
  EXPECT_TRUE(r.model.playing);
  // In total 5 s have passed, which is beat 10 or 240000 frames. The position has to come from the
  // clock: the stored beat was still 0 at the first toggle and would restart the backing at the
  // beginning. One frame of tolerance covers rounding.
  EXPECT_NEAR(static_cast<double>(r.model.player->position_frames()), 10.0 * 24000.0, 1.0);
}

TEST(Recording, TheOctaveStaysWithinZeroToEight) {
  struct Case {
    std::int32_t from, delta, to;
  };
  // The last two rows would overflow a 32-bit sum: 8 + 2147483647 must end at 8 and 0 plus the
  // smallest value at 0. The ordinary clamp is 1 - 3 = -2, raised to 0. The smallest value is
  // written as a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {
      {8, +1, 8}, {1, -3, 0}, {4, +1, 5}, {4, -1, 3}, {0, -2147483647 - 1, 0}, {8, 2147483647, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " + " << c.delta);
    Rig r;
    r.send(Msg::RecordToggle{});
    // The octave is set directly in the model so that each row begins where it needs to, without a
    // run of octave messages.
    r.model.recording->octave = c.from;
    const std::string status = r.model.status;
    r.send(Msg::RecordOctave{c.delta});
    EXPECT_EQ(r.model.recording->octave, c.to);
    EXPECT_EQ(r.model.status, status);
  }
}

TEST(Recording, ATempoChangeDuringTheTakeLeavesItsTempo) {
  Rig r;
  r.send(Msg::RecordToggle{});
  // The edit takes the score from 120 to 60 BPM, but the take keeps the tempo it started with. The
  // 500 ms hold is therefore 1 beat; at the new tempo it would be half of one.
  r.send(Msg::Edit{{korin_editor_core::EditCommand::AdjustTempo{-60.f}}});
  EXPECT_FLOAT_EQ(r.model.editor.score.tempo_bpm, 60.f);
  EXPECT_FLOAT_EQ(r.model.recording->bpm, 120.f);
  r.key(press("z"));
  r.after(500ms);
  r.key(release("z"));
  EXPECT_FLOAT_EQ(r.notes().at(0).duration, 1.f);
}

// The press at octave 4 starts pitch 60. After ArrowUp the same key would sound an octave higher,
// so a release that worked out its pitch afresh would miss the held note and leave 60 sounding
// until the stop.
TEST(Recording, AKeyReleasedAfterTheOctaveMovedEndsTheNoteItStarted) {
  Rig r;
  r.send(Msg::RecordToggle{});
  r.key(press("z"));
  r.key(named(vistral_entrada::NamedKey::ArrowUp));
  EXPECT_EQ(r.model.recording->octave, 5);
  r.after(500ms);
  r.key(release("z"));
  EXPECT_TRUE(r.model.recording->held.empty());
  ASSERT_EQ(r.notes().size(), 1u);
  EXPECT_EQ(r.notes()[0].pitch.number, 60);
  EXPECT_FLOAT_EQ(r.notes()[0].duration, 1.f);
  // Escape ends the take through the keys too.
  r.key(named(vistral_entrada::NamedKey::Escape));
  EXPECT_FALSE(r.model.recording);
  EXPECT_EQ(r.model.status, "grabación detenida · 1 notas");
}

TEST(Recording, WithoutAnOutputDeviceTheTakeRecordsWithNoBackingAndNoAudition) {
  Rig r(false);
  r.send(Msg::RecordToggle{});
  ASSERT_TRUE(r.model.recording);
  EXPECT_FALSE(r.model.player);
  EXPECT_FALSE(r.model.playing);
  EXPECT_EQ(r.model.status, "● grabando — toca con el teclado (z s x d c v…)");
  r.key(press("q"));
  r.after(250ms);
  r.key(release("q"));
  EXPECT_FALSE(r.model.last_blip);
  ASSERT_EQ(r.notes().size(), 1u);
  // With the octave unchanged, "q" lies one octave above "z": 72 against 60.
  EXPECT_EQ(r.notes()[0].pitch.number, 72);
  r.send(Msg::RecordBackingToggle{});
  // Two toggles take the backing setting through both of its states, and neither may claim to be
  // playing when there is no device.
  r.send(Msg::RecordBackingToggle{});
  EXPECT_FALSE(r.model.playing);
  r.send(Msg::RecordToggle{});
  EXPECT_EQ(r.model.status, "grabación detenida · 1 notas");
}

TEST(Recording, StoppingSavesTheScoreToItsPathAndAFailureOnlyPrintsItsLine) {
  Rig r;
  const std::filesystem::path path = r.platform.dir / "toma.korin.json";
  r.model.editor.save_path = path;
  r.send(Msg::RecordToggle{});
  r.key(press("v"));
  r.after(100ms);
  // The key is still held at the stop, so its note exists only once the stop commits it. The file
  // equals the model only if the save comes after that commit.
  r.send(Msg::RecordToggle{});
  EXPECT_EQ(korin_app::io::load_score(path), r.model.editor.score);
  EXPECT_EQ(r.notes().size(), 1u);

  // A folder stands where the file would go.
  Rig failing;
  const std::filesystem::path dir = failing.platform.dir / "carpeta.korin.json";
  // A directory at the save path makes the write fail on its own, without changing permissions or
  // replacing the file system.
  std::filesystem::create_directories(dir);
  failing.model.editor.save_path = dir;
  failing.send(Msg::RecordToggle{});
  // The capture begins after the take has started, so the one line expected belongs to the stop.
  plat::sys::CapturedLines lines;
  failing.send(Msg::RecordToggle{});
  ASSERT_EQ(lines.texts().size(), 1u);
  EXPECT_TRUE(lines.texts()[0].starts_with("korin · auto-save error en " + dir.string() + ": "))
      << lines.texts()[0];
  EXPECT_EQ(lines.lines()[0].stream, plat::sys::Stream::Err);
  EXPECT_EQ(failing.model.status, "grabación detenida · 0 notas");
  // The failure must not reach the user interface: the status is the normal stop message with its
  // count, and no toast is raised.
  EXPECT_TRUE(failing.model.toasts.empty());

  // Without a path nothing is written.
  Rig unsaved;
  unsaved.send(Msg::RecordToggle{});
  plat::sys::CapturedLines quiet;
  unsaved.send(Msg::RecordToggle{});
  EXPECT_TRUE(quiet.texts().empty());
}

TEST(Recording, NoteMessagesWithoutATakeDoNothing) {
  Rig r;
  const Score before = r.model.editor.score;
  // The same Rig takes the four messages in turn, so a change left by one would also show in the
  // checks after the next.
  for (const Msg& m : {Msg(Msg::RecordNoteOn{60}), Msg(Msg::RecordNoteOff{60}),
                       Msg(Msg::RecordBackingToggle{}), Msg(Msg::RecordOctave{1})}) {
    SCOPED_TRACE(korin_app_vistral::msg::variant_name(m.index()));
    r.send(m);
    EXPECT_FALSE(r.model.recording);
    EXPECT_FALSE(r.model.playing);
    EXPECT_EQ(r.model.editor.score, before);
  }
}

}  // namespace record_test

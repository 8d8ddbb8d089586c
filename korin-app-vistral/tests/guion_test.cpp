// korin end to end: the real program's start-up and update under SDL's dummy drivers, driven by
// korin-guion's scripts.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "korin_app/demo.hpp"
#include "korin_proyecto/binario.hpp"
#include "test_platform.hpp"

namespace {

using korin_test::GuionRun;
using korin_test::run_guion;

// Lines come without their newline, and a final newline adds no empty line, so callers can compare
// a line with == and the whole list with a literal one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Picks the program's own messages out of standard error, so that SDL's or a sanitizer's lines do
// not upset an exact comparison.
std::vector<std::string> korin_lines(const std::string& err) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(err))
    if (l.starts_with("korin · ")) out.push_back(l);
  return out;
}

TEST(KorinGuion, StartsDrawsItsBackgroundAndQuitsAfterTenTicks) {
  // The folder is only named here, never made, which lets the last check tell what the program
  // itself created.
  const GuionRun r = run_guion({.script = "arranque", .projects = "sin-crear"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  EXPECT_EQ(korin_lines(r.err),
            (std::vector<std::string>{"korin · cargado demo built-in (2 pistas, 8.0 beats)",
                                      "korin · Space = play · device 48000 Hz / 2 ch"}))
      << r.err;

  std::size_t ticks = 0;
  bool quit = false;
  for (const std::string& l : lines_of(r.out)) {
    // Ticks count only up to the first Quit, so ticks applied while the program is closing cannot
    // make up the ten.
    if (l == "applied 5 Tick" && !quit) ++ticks;
    if (l == "applied 129 Quit") quit = true;
  }
  EXPECT_TRUE(quit) << r.out;
  // A lower bound, because the number of ticks before the Quit may vary with timing.
  EXPECT_GE(ticks, 10u) << r.out;

  ASSERT_EQ(r.frames.size(), 1u) << "the checkpoint's frame only";
  const korin_test::KeptFrame& f = r.frames[0];
  ASSERT_EQ(f.width, 1200);
  ASSERT_EQ(f.height, 640);
  // The menubar row along the top; below it the home screen's panel, which may still be fading
  // in over the window's background (#0E1016) towards the panel's colour (#161A24).
  EXPECT_EQ(f.at(0, 0), f.at(1199, 0));
  // The two bottom corners must match each other; the loop below then bounds their colour along
  // with the centre's.
  EXPECT_EQ(f.at(0, 639), f.at(1199, 639));
  const std::array<std::uint8_t, 3> bg_app{0x0E, 0x10, 0x16}, bg_panel{0x16, 0x1A, 0x24};
  for (const auto& [x, y] : {std::pair{600, 320}, {0, 639}, {1199, 639}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    // Each channel must lie between the two colours, ends included: red from 0x0E to 0x16, green
    // from 0x10 to 0x1A, blue from 0x16 to 0x24. Any stage of the fade passes, while a black or
    // bright pixel fails.
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_GE(f.at(x, y)[c], bg_app[c]);
      EXPECT_LE(f.at(x, y)[c], bg_panel[c]);
    }
  }

  std::vector<std::string> in_work;
  for (const auto& e : std::filesystem::directory_iterator(r.work()))
    in_work.push_back(e.path().filename().string());
  // The saved frame is the one thing the run may leave in its working directory; a stray log or
  // project file there fails here.
  ASSERT_EQ(in_work.size(), 1u);
  EXPECT_TRUE(in_work[0].starts_with("SDL_window")) << in_work[0];
  // The start makes no projects folder; the Quit that ends the run writes the project into it.
  EXPECT_EQ(korin_test::tree(r.dir->path() / "sin-crear"),
            std::set<std::string>{"demo_built_in.korinproj"});
}

TEST(KorinGuion, RunsWithoutAudioWhenSdlLacksTheDriver) {
  // This entry replaces the "dummy" that run_guion sets, so SDL is asked for a driver it does not
  // have.
  const GuionRun r = run_guion({.script = "arranque", .env = {{"SDL_AUDIODRIVER", "no-existe"}}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The notice about missing audio stands where the device line would be, and the run still ends
  // with 0.
  EXPECT_EQ(korin_lines(r.err),
            (std::vector<std::string>{"korin · cargado demo built-in (2 pistas, 8.0 beats)",
                                      "korin · sin audio: no hay dispositivo de audio de salida"}))
      << r.err;
}

TEST(KorinGuion, AWindowCloseRequestQuitsAndEndsTheRunWithZero) {
  const GuionRun r = run_guion({.script = "cierre"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.contains("step 0 close request")) << r.out;
  EXPECT_EQ(count(r.out, "applied 129 Quit"), 1u) << r.out;
  // The space after the number keeps "step 2 " from matching a step such as 20.
  EXPECT_FALSE(r.out.contains("step 2 ")) << "ended by the close, before the script's end";
}

// The start score with the scripts' edit, as a project file holds its working copy.
std::vector<std::uint8_t> edited_start_score() {
  // Must stay equal to the note the scripts add, because the tests look for these encoded bytes in
  // the saved file; changing one side alone breaks them.
  korin_core::Score s = korin_app::demo::demo_score();
  s.tracks[0].add(korin_core::ScoreNote::make({84}, 7.5f, 0.5f, 101));
  return *korin_proyecto::encode(s);
}

bool holds(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  const std::string text = korin_test::read_file(file);
  // Looks for the bytes as one unbroken run anywhere in the file, since a project holds more than
  // the score. The cast matters where char is signed: the byte 0xC3 would be read as -61 and never
  // equal 195.
  return std::search(text.begin(), text.end(), bytes.begin(), bytes.end(),
                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }) !=
         text.end();
}

TEST(KorinGuion, ClosingTheWindowWritesTheEditedProjectFirst) {
  const GuionRun r = run_guion({.script = "cierre-guarda", .projects = "proyectos"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const auto file = r.dir->path() / "proyectos" / "demo_built_in.korinproj";
  ASSERT_TRUE(std::filesystem::exists(file)) << r.out;
  EXPECT_TRUE(holds(file, edited_start_score()));
  // The score without the edit must be absent, so a file that was written before the edit does not
  // pass.
  EXPECT_FALSE(holds(file, *korin_proyecto::encode(korin_app::demo::demo_score())));
}

TEST(KorinGuion, AFailedWriteKeepsTheWindowOpenUntilTheSecondClose) {
  // "plano" is made as a plain file and also named as the projects folder, so no project can be
  // written inside it and the save fails.
  const GuionRun r = run_guion(
      {.script = "cierre-falla", .projects = "plano", .files = {{"plano", "not a folder"}}});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.contains("step 4 close request")) << r.out;
  // The first Quit fails to save and leaves the window open; the second ends the run. A single
  // Quit would mean the failed write was ignored.
  EXPECT_EQ(count(r.out, "applied 129 Quit"), 2u) << "the two closes, not the script's end";
  EXPECT_FALSE(r.out.contains("step 6 ")) << r.out;
}

TEST(KorinGuion, SigtermWritesTheEditedProjectAndEndsWithZero) {
  // The signal goes out once "step 2 " shows in out.txt, so the script is past its earlier steps
  // by then. If that text never came, the run would be killed at its time limit and exit_code
  // would be -1.
  const GuionRun r =
      run_guion({.script = "espera-senal", .projects = "proyectos", .sigterm_when = "step 2 "});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // One Quit in the output shows that the signal takes the same way out as a close request, and so
  // saves the project.
  EXPECT_EQ(count(r.out, "applied 129 Quit"), 1u) << r.out;
  EXPECT_TRUE(holds(r.dir->path() / "proyectos" / "demo_built_in.korinproj", edited_start_score()));
}

TEST(KorinGuion, AWaitWhoseBoundRunsOutEndsWithTwoNamingItsStep) {
  const GuionRun r = run_guion({.script = "espera-pantalla"});
  // 2 sets a wait that ran out apart from a normal end (0) and from a kill or signal (-1).
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(r.out.contains("step 0 ran out of ticks: wait until screen 2 within 20 ticks"))
      << r.out;
}

TEST(KorinGuion, KorinSf2PicksTheEngineAndReportsAFileThatDoesNotLoad) {
  const std::vector<std::string> start = {"korin · cargado demo built-in (2 pistas, 8.0 beats)",
                                          "korin · Space = play · device 48000 Hz / 2 ch"};
  // Needs the sound font installed at this path. One that loads adds no line, so the messages
  // equal those of a plain start.
  const GuionRun loaded = run_guion(
      {.script = "arranque", .env = {{"KORIN_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}}});
  EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(korin_lines(loaded.err), start) << loaded.err;

  const GuionRun missing = run_guion({.script = "arranque", .env = {{"KORIN_SF2", "/nada.sf2"}}});
  EXPECT_EQ(missing.exit_code, 0) << missing.err;
  // A font that fails to load costs only one more line: the two start lines stay the same and the
  // run ends with 0.
  std::vector<std::string> expected = start;
  expected.push_back(
      "korin · SF2 /nada.sf2 no cargó (no se pudo abrir el SoundFont: No such file or directory) "
      "— cayendo a osc");
  EXPECT_EQ(korin_lines(missing.err), expected) << missing.err;
}

TEST(KorinGuion, PlayToggleWithTheSoundFontPlaysThenStops) {
  // Depends on the same installed sound font as the test above.
  const GuionRun r = run_guion(
      {.script = "reproduce", .env = {{"KORIN_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}}});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Each wait passed: its condition held within its bound.
  std::vector<std::string> steps;
  std::size_t toggles = 0;
  for (const std::string& l : lines_of(r.out)) {
    if (l.starts_with("step ")) steps.push_back(l);
    if (l == "applied 2 PlayToggle") ++toggles;
  }
  // Comparing the full list also catches a wait that failed, as its "ran out of ticks" line starts
  // with "step " too and would be an extra entry.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "step 0 post PlayToggle", "step 1 wait until playing within 20 ticks",
                       "step 2 post PlayToggle", "step 3 wait until stopped within 20 ticks",
                       "step 4 end"}))
      << r.out;
  // Two toggles for the two posts: a toggle applied twice for one post would start playback and
  // stop it again.
  EXPECT_EQ(toggles, 2u) << r.out;
  EXPECT_FALSE(r.err.contains("korin-playback")) << "no queue or device trouble: " << r.err;
}

TEST(KorinGuion, APitchStepsPeaksComeBackFromTheirWorkerAndATakeBecomesATrack) {
  const GuionRun r = run_guion({.script = "voz"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> steps;
  for (const std::string& l : lines_of(r.out))
    if (l.starts_with("step ")) steps.push_back(l);
  // The waits tie the steps together: the recording starts only after the shifted peaks are back,
  // and the script ends only after the take has become a track.
  EXPECT_EQ(steps,
            (std::vector<std::string>{
                "step 0 a sung take as the active track", "step 1 post VoicePitch",
                "step 2 wait until the shifted take's peaks within 40 ticks",
                "step 3 post VoiceRecordToggle", "step 4 wait until a take running within 20 ticks",
                "step 5 wait 4 ticks", "step 6 post VoiceRecordToggle",
                "step 7 wait until the take added as track 4 within 20 ticks", "step 8 end"}))
      << r.out;
  // Exactly one, for the single pitch step; the take recorded afterwards must not bring a second.
  EXPECT_EQ(count(r.out, "applied 130 VoicePeaksReady"), 1u) << r.out;
}

}  // namespace
#endif

/*
 * Covers loading a SoundFont, creating the FluidSynth synthesizer and rendering a score with a
 * single program. The load tests redirect file descriptor 2 around the call, because a C library
 * can print there without going through the program's own diagnostics, and they check both
 * outlets. The renderer tests compare the exact calls logged by a RecordingSynth, then play one
 * note through FluidSynth to check length and loudness.
 */
#include "korin_synth/soundfont.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fake_synth.hpp"
#include "plat/sys/diag.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using korin_core::Score;
using korin_synth::audio::AudioBuffer;
using korin_synth::soundfont::LoadError;
using korin_synth::soundfont::SoundFont;
using korin_synth::soundfont::SoundFontRenderer;
using namespace korin_synth::test_support;

// Everything written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    // Text already buffered belongs to the real stderr, so it must leave before the descriptor is
    // switched.
    std::fflush(stderr);
    // The duplicate keeps the original stderr open. Without it, dup2 would close the only way
    // back.
    saved_ = dup(2);
    file_ = std::tmpfile();
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  // Restores stderr before reading, so capture ends at the first call and later assertion messages
  // are visible again.
  std::string text() {
    restore();
    std::rewind(file_);
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, file_))
      out.append(buf, n);
    return out;
  }

 private:
  void restore() {
    // Runs from both text and the destructor. The -1 left by the first run turns the second into a
    // no-op, so the saved descriptor is not closed twice.
    if (saved_ < 0) return;
    // Flushes while descriptor 2 still points at the file, so that buffered output is counted as
    // captured.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

// First n bytes of a file. The string is n bytes long in any case, and if the file is shorter the
// rest stays zero.
std::string head_of(const char* path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string out(n, '\0');
  in.read(out.data(), static_cast<std::streamsize>(n));
  return out;
}

TEST(SoundFontLoad, ErrorsSayWhatWentWrongAndNothingReachesStderr) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string name;
    std::string content;  // none: the file is not created
    bool folder;
    std::string text;
  };
  // Each case reaches a different stage: opening, reading, the RIFF header, and the size check.
  // The cut file starts with a valid header that still declares the full size, so it fails only
  // when that size is compared with the bytes present.
  const Case cases[] = {
      {"missing file", "missing.sf2", "", false,
       "no se pudo abrir el SoundFont: No such file or directory"},
      {"a folder", "folder.sf2", "", true, "no se pudo abrir el SoundFont: Is a directory"},
      {"a text file", "notes.sf2", std::string(5000, 'x'), false,
       "SoundFont inválido: Not a RIFF file"},
      {"a few bytes", "tiny.sf2", "hello\n", false,
       "SoundFont inválido: EOF while attempting to read 8 bytes"},
      {"a cut SoundFont", "cut.sf2", head_of(kTimGM6mb, 100000), false,
       "SoundFont inválido: SoundFont file size mismatch"},
  };
  for (const Case& c : cases) {
    const fs::path p = dir.path() / c.name;
    if (c.folder) fs::create_directory(p);
    if (!c.content.empty()) std::ofstream(p, std::ios::binary) << c.content;
    plat::sys::CapturedLines lines;
    StderrCapture err;
    const auto loaded = SoundFont::from_path(p);
    // Read before the first assertion, so that a failure message goes to the real stderr.
    const std::string printed = err.text();
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(to_string(loaded.error()), c.text) << c.what;
    EXPECT_EQ(printed, "") << c.what;
    EXPECT_TRUE(lines.texts().empty()) << c.what;
  }
}

TEST(SoundFontLoad, TheDebianGeneralMidiSoundFontLoads) {
  StderrCapture err;
  const auto sf = SoundFont::from_path(kTimGM6mb);
  ASSERT_TRUE(sf);
  EXPECT_EQ(sf->bytes().size(), fs::file_size(kTimGM6mb));
  EXPECT_EQ(err.text(), "");
}

TEST(FluidSynth, RatesOutsideItsRangeAreRefused) {
  for (std::uint32_t rate : {8000u, 22050u, 96000u})
    EXPECT_TRUE(korin_synth::soundfont::make_fluid_synth(timgm6mb(), rate)) << rate;
  // 7999 and 96001 sit one step outside the limits, next to the accepted 8000 and 96000 above.
  for (std::uint32_t rate : {0u, 7999u, 96001u, 192000u}) {
    const auto synth = korin_synth::soundfont::make_fluid_synth(timgm6mb(), rate);
    ASSERT_FALSE(synth) << rate;
    EXPECT_EQ(synth.error(), korin_synth::soundfont::SynthError::RateOutOfRange) << rate;
  }
}

TEST(SoundFontRenderer, OneProgramOnChannelZeroForEveryNote) {
  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f, 90), note(64, 1.f, 0.f, 80)}));
  s.add_track(track_of({note(40, 0.5f, 0.5f, 70)}));
  // This renderer sends no volume or pan, and the notes of a muted track play like the others.
  s.tracks[1].mute = true;  // ignored here
  s.tracks[1].volume = 0.f;
  const SoundFontRenderer r{
      .soundfont = timgm6mb(), .sample_rate = 1000, .tail_seconds = 0.5f, .program = 33};
  RecordingSynth synth;
  const AudioBuffer b = r.render_with(synth, s);
  // Calls on the same frame keep track order: at 500, track 0 ends note 60 and starts 64 before
  // track 1 ends note 40. The zero-length note 64 is held for one frame, which makes 501 the last
  // event.
  const std::vector<Call> want = {
      {0, Call::Program, 0, 33}, {0, Call::On, 0, 60, 90},   {250, Call::On, 0, 40, 70},
      {500, Call::Off, 0, 60},   {500, Call::On, 0, 64, 80}, {500, Call::Off, 0, 40},
      {501, Call::Off, 0, 64},
  };
  EXPECT_EQ(synth.calls, want);
  EXPECT_EQ(b.frames(), 501u + 500u);
  EXPECT_EQ(b.channels, 2);
  // The fake's level of 0.25 comes through unchanged, so quiet output is not raised.
  EXPECT_TRUE(std::ranges::all_of(b.samples, [](float v) { return v == 0.25f; }));
}

TEST(SoundFontRenderer, PlaysThroughFluidSynth) {
  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f, 100)}));
  const SoundFontRenderer r{.soundfont = timgm6mb()};
  const AudioBuffer b = r.render(s);
  EXPECT_EQ(b.sample_rate, 44100u);
  // One beat at the default 120 BPM takes 22050 frames, and the default 2 s tail takes 88200.
  EXPECT_EQ(b.frames(), 22050u + 88200u);
  EXPECT_GT(b.peak(), 0.005f);
}

TEST(SoundFontRenderer, DebugFormLeavesTheSoundFontOut) {
  std::ostringstream out;
  out << SoundFontRenderer{
      .soundfont = timgm6mb(), .sample_rate = 48000, .tail_seconds = 1.5f, .program = 5};
  EXPECT_EQ(out.str(),
            "SoundFontRenderer { sample_rate: 48000, program: 5, tail_seconds: 1.5, .. }");
}

}  // namespace

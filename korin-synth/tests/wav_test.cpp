/*
 * Writes WAV files into temporary folders with write_wav, reads them back as raw bytes and checks
 * header fields and samples at fixed offsets. The byte helpers decode independently of the writer,
 * so an error in its layout cannot cancel itself out. Later tests cover how the target is
 * replaced: the export goes through a sibling with .tmp appended, and neither a failure nor a
 * symlink may damage existing files. The last test hands a rendered score to the external sox
 * program for a second opinion.
 */
#include "korin_synth/wav.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "korin_synth/renderer.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using korin_synth::audio::AudioBuffer;
using korin_synth::test_support::TempDir;
using korin_synth::wav::WavError;
using korin_synth::wav::write_wav;

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty string,
// which the size checks then report.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Little-endian: starts at the highest byte and shifts down, so bytes 24 00 00 00 (hex) give 36.
// The cast to unsigned char stops bytes of 0x80 and above from being sign-extended over the rest.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t u16_at(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The index counts single samples across channels, not frames: sample 3 is at byte 44 + 6 = 50.
// Nothing is range-checked here, so callers assert the file size first.
std::int16_t pcm_at(const std::string& b, std::size_t sample) {
  return static_cast<std::int16_t>(u16_at(b, 44 + 2 * sample));
}

TEST(WriteWav, EmptyBufferIsExactlyTheHeader) {
  TempDir dir;
  const fs::path p = dir.path() / "empty.wav";
  ASSERT_TRUE(write_wav(AudioBuffer{{}, 44100, 2}, p));
  const std::string b = read(p);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 with no data.
  EXPECT_EQ(u32_at(b, 4), 36u);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32_at(b, 16), 16u);
  EXPECT_EQ(u16_at(b, 20), 1);  // integer PCM
  EXPECT_EQ(u16_at(b, 22), 2);
  EXPECT_EQ(u32_at(b, 24), 44100u);
  // Bytes per second: 2 channels of 2 bytes make a 4-byte frame, giving 176400. The field at 32 is
  // that frame size.
  EXPECT_EQ(u32_at(b, 28), 44100u * 4);
  EXPECT_EQ(u16_at(b, 32), 4);
  EXPECT_EQ(u16_at(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(u32_at(b, 40), 0u);
}

// The scale is 32767 on both sides, so -32768 is never expected, even for -1.5. Truncation goes
// toward zero: 0.5 gives 16383.5 and becomes 16383, -0.5 becomes -16383, and 0.99999 gives about
// 32766.67 and becomes 32766. NaN must come out as silence, infinity as full scale.
TEST(WriteWav, SamplesAreClampedScaledAndTruncated) {
  struct Case {
    float in;
    std::int16_t out;
  };
  const Case cases[] = {
      {1.5f, 32767},
      {-1.5f, -32767},
      {1.f, 32767},
      {-1.f, -32767},
      {0.99999f, 32766},
      {0.5f, 16383},
      {-0.5f, -16383},
      {0.f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  AudioBuffer buffer{{}, 8000, 1};
  for (const Case& c : cases)
    buffer.samples.push_back(c.in);
  TempDir dir;
  const fs::path p = dir.path() / "s.wav";
  ASSERT_TRUE(write_wav(buffer, p));
  const std::string b = read(p);
  // Ten mono samples take 20 bytes, so the file has 64, the RIFF size is 56 and the data size 20.
  ASSERT_EQ(b.size(), 44 + 2 * std::size(cases));
  EXPECT_EQ(u32_at(b, 4), 36 + 2 * std::size(cases));
  EXPECT_EQ(u32_at(b, 40), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(pcm_at(b, i), cases[i].out) << "sample " << cases[i].in;
}

TEST(WriteWav, ZeroChannelsIsWrittenAsMono) {
  TempDir dir;
  const fs::path p = dir.path() / "z.wav";
  ASSERT_TRUE(write_wav(AudioBuffer{{0.1f, 0.2f, 0.3f}, 16000, 0}, p));
  const std::string b = read(p);
  EXPECT_EQ(u16_at(b, 22), 1);
  // With the channel count raised to 1, 16000 frames of 2 bytes make 32000 bytes per second. A
  // zero count used directly would give 0 here and in the frame size.
  EXPECT_EQ(u32_at(b, 28), 32000u);
  EXPECT_EQ(u16_at(b, 32), 2);
  EXPECT_EQ(u32_at(b, 40), 6u);
}

TEST(WriteWav, LongBuffersGoThroughTheWriterWhole) {
  // More than one 8192-byte block, with a partial last one.
  AudioBuffer buffer{std::vector<float>(10001), 8000, 1};
  // A ramp repeating every 100 samples makes the value at an index predictable, so lost, repeated
  // or shifted blocks show up.
  for (std::size_t i = 0; i < buffer.samples.size(); ++i)
    buffer.samples[i] = static_cast<float>(i % 100) / 100.f;
  TempDir dir;
  const fs::path p = dir.path() / "long.wav";
  ASSERT_TRUE(write_wav(buffer, p));
  const std::string b = read(p);
  ASSERT_EQ(b.size(), 44u + 20002u);
  // The last sample, 10000, is a multiple of 100 and so zero; 9999 holds 0.99, and 5050 holds 0.5
  // from the middle of the data.
  EXPECT_EQ(pcm_at(b, 10000), static_cast<std::int16_t>(0.f));
  EXPECT_EQ(pcm_at(b, 9999), static_cast<std::int16_t>(0.99f * 32767.f));
  EXPECT_EQ(pcm_at(b, 5050), static_cast<std::int16_t>(0.5f * 32767.f));
}

TEST(WriteWav, ReplacesTheTargetThroughATemporary) {
  TempDir dir;
  const fs::path p = dir.path() / "take.wav";
  // The stream is a temporary, so the old text is flushed and closed before the export starts.
  std::ofstream(p) << "an older export";
  ASSERT_TRUE(write_wav(AudioBuffer{{0.5f}, 8000, 1}, p));
  // 44 header bytes plus one 2-byte sample: nothing of the old text remains.
  EXPECT_EQ(read(p).size(), 46u);
  EXPECT_FALSE(fs::exists(dir.path() / "take.wav.tmp"));
}

TEST(WriteWav, FailedExportKeepsThePreviousFileAndNoTemporary) {
  TempDir dir;
  // The folder is missing: nothing can be created.
  const auto missing = write_wav(AudioBuffer{{0.5f}, 8000, 1}, dir.path() / "no" / "x.wav");
  ASSERT_FALSE(missing);
  // get_if gives null for another kind of error, so the assertion must come before the code is
  // read.
  const auto* io = std::get_if<WavError::Io>(&missing.error().kind);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(to_string(missing.error()), io->code.message());

  // The target is a folder: the rename fails after the data was written.
  const fs::path folder = dir.path() / "folder.wav";
  fs::create_directory(folder);
  // The inner folder shows afterwards that the failed export neither removed nor emptied the
  // target.
  fs::create_directory(folder / "inside");
  EXPECT_FALSE(write_wav(AudioBuffer{{0.5f}, 8000, 1}, folder));
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(fs::exists(dir.path() / "folder.wav.tmp"));
}

// The rename replaces a symlinked target with a file of its own; the link's destination keeps
// its old content.
TEST(WriteWav, ASymlinkedTargetIsReplacedNotWrittenThrough) {
  TempDir dir;
  const fs::path real = dir.path() / "real.wav";
  const fs::path link = dir.path() / "link.wav";
  std::ofstream(real) << "old";
  fs::create_symlink(real, link);
  ASSERT_TRUE(write_wav(AudioBuffer{{0.5f}, 8000, 1}, link));
  // is_symlink looks at the path itself, while read below follows links, so this check must prove
  // that the link is gone.
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read(link).size(), 46u);
  EXPECT_EQ(read(real), "old");
}

// A link planted at the temporary's name is not written through either: the export lands in a
// file of its own and the link's destination keeps its content.
TEST(WriteWav, ALinkAtTheTemporaryIsNotWrittenThrough) {
  TempDir dir;
  const fs::path p = dir.path() / "take.wav";
  const fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "victim";
  fs::create_symlink(victim, dir.path() / "take.wav.tmp");

  ASSERT_TRUE(write_wav(AudioBuffer{{0.5f}, 8000, 1}, p));
  EXPECT_EQ(read(victim), "victim");
  // symlink_status does not follow links. A plain is_regular_file(p) would also accept the planted
  // link renamed onto p, because its destination is a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "take.wav.tmp")));
  const std::string b = read(p);
  ASSERT_EQ(b.size(), 46u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(u32_at(b, 24), 8000u);
  EXPECT_EQ(pcm_at(b, 0), 16383);
}

TEST(WavHeader, RefusesSizesTheHeaderCannotHold) {
  ASSERT_TRUE(korin_synth::wav::wav_header(korin_synth::wav::kMaxSamples, 2, 44100));
  const auto h = korin_synth::wav::wav_header(korin_synth::wav::kMaxSamples, 2, 44100);
  // The length is passed explicitly because the header contains zero bytes, which would end a C
  // string early.
  const std::string b(reinterpret_cast<const char*>(h->data()), h->size());
  EXPECT_EQ(u32_at(b, 4), 0xFFFFFFFFu - 1);  // 36 + 2 · 2147483629
  EXPECT_EQ(u32_at(b, 40), 4294967258u);

  // One sample above the limit: 36 + 2 · 2147483630 is 4294967296, which no longer fits the 32-bit
  // RIFF size and would wrap to 0.
  const auto big = korin_synth::wav::wav_header(2147483630, 2, 44100);
  ASSERT_FALSE(big);
  EXPECT_EQ(to_string(big.error()),
            "WAV demasiado grande: 2147483630 muestras (máximo 2147483629)");
}

// sox reads what we write: rate, channels and length (sox counts frames).
TEST(WriteWav, SoxReadsARenderedScore) {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.add_track(
      korin_synth::test_support::track_of({korin_synth::test_support::note(60, 0.f, 1.f)}));
  const korin_synth::renderer::OscRenderer renderer{.sample_rate = 22050};
  const AudioBuffer buffer = renderer.render(score);
  TempDir dir;
  const fs::path p = dir.path() / "render.wav";
  ASSERT_TRUE(write_wav(buffer, p));

  // Returns sox's answer for one header flag without its final newline. Error output is merged in,
  // so a missing sox or a rejected file appears in the failed comparison; if popen fails, the
  // result is empty.
  const auto sox = [&](const char* flag) {
    const std::string cmd = "sox --i " + std::string(flag) + " '" + p.string() + "' 2>&1";
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char line[256];
    while (fgets(line, sizeof line, f))
      out += line;
    pclose(f);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(sox("-r"), "22050");
  EXPECT_EQ(sox("-c"), "2");
  EXPECT_EQ(sox("-b"), "16");
  EXPECT_EQ(sox("-s"), std::to_string(buffer.frames()));
  EXPECT_EQ(sox("-e"), "Signed Integer PCM");
}

}  // namespace

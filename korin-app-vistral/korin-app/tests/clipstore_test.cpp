/*
 * Tests the WAV reader and the clip folder. The reading tests build WAV bytes by hand, chunk by
 * chunk, so that sizes, order and formats can be wrong on purpose, and compare two fixture files
 * with what sox decodes. The folder tests run save_clips and load_clips in a temporary folder and
 * look at the file names, the hashes left in the score and what remains after a failure. The sox
 * and b3sum programs must be on the path for the tests that start them.
 */
#include "korin_app/clipstore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "korin_app/faults.hpp"
#include "korin_core/score_json.hpp"
#include "support/corpus_files.hpp"
#include "support/floats.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace clipstore = korin_app::clipstore;
using korin_app::Fault;
using korin_core::AudioClip;
using korin_core::Score;
using korin_core::Track;
using korin_test::kInf;
using korin_test::kNaN;
using namespace std::string_literals;

// ---- WAV bytes built by hand ----

std::string le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// A chunk with its pad byte; `size` overrides the size field (to claim more than is there).
std::string chunk(std::string_view id, std::string_view body,
                  std::optional<std::uint32_t> size = std::nullopt) {
  std::string out(id);
  // The size field counts the body without the pad byte.
  out += le(size.value_or(static_cast<std::uint32_t>(body.size())), 4);
  out += body;
  // No pad with an overridden size, so the body stands exactly as given and its field may
  // disagree.
  if (!size && body.size() % 2) out += '\0';
  return out;
}

std::string fmt_chunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                      std::uint16_t bits) {
  // Bytes per frame: 2 channels of 16 bits give 4. The reader under test skips this field and the
  // byte rate.
  const std::uint32_t align = channels * bits / 8u;
  return chunk("fmt ", le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) +
                           le(align, 2) + le(bits, 2));
}

std::string riff(std::string_view chunks) {
  return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" +
         std::string(chunks);
}

std::string pcm16(std::initializer_list<std::int16_t> values) {
  std::string out;
  // The cast keeps the two's complement bits: -32767 is 0x8001, stored as 01 80.
  for (auto v : values)
    out += le(static_cast<std::uint16_t>(v), 2);
  return out;
}

std::string f32(std::initializer_list<float> values) {
  std::string out;
  for (float v : values)
    out += le(std::bit_cast<std::uint32_t>(v), 4);
  return out;
}

// The body has 15 bytes, so a reader that forgets the pad starts the next chunk one byte early.
// The s suffix keeps the zero bytes in the text.
const std::string kList = chunk("LIST", "INFOISFT\x03\0\0\0abc"s);  // odd body: a pad byte follows

// ---- Reading ----

TEST(ReadWav, DecodesToMonoAsTheFormatSays) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<float> want;
    std::uint32_t rate = 8000;
  };
  const std::string mono_f32 = fmt_chunk(3, 1, 8000, 32);
  // In the stereo frame 1 and -1 average to 0. The case with data before fmt shows that decoding
  // waits for the end of the walk: 16384 twice is 00 40 00 40, one float of 0x40004000
  // (2.00390625), not two 16-bit samples. The two rate cases sit on the accepted limits and carry
  // no samples.
  const Case cases[] = {
      {"stereo 16-bit frame (32767, -32767)",
       riff(fmt_chunk(1, 2, 8000, 16) + chunk("data", pcm16({32767, -32767}))),
       {0.f}},
      {"mono 16-bit -32768 reads below -1",
       riff(fmt_chunk(1, 1, 8000, 16) + chunk("data", pcm16({-32768, 16384}))),
       {-32768.f / 32767.f, 16384.f / 32767.f}},
      {"0 channels count as 1",
       riff(fmt_chunk(1, 0, 8000, 16) + chunk("data", pcm16({32767}))),
       {1.f}},
      {"float stereo is the mean of the channels",
       riff(fmt_chunk(3, 2, 48000, 32) + chunk("data", f32({0.5f, 0.25f, -1.f, 1.f}))),
       {0.375f, 0.f},
       48000},
      {"a data size past the end reads what is there",
       riff(mono_f32 + chunk("data", f32({0.1f, 0.2f}), 4000)),
       {0.1f, 0.2f}},
      {"an odd trailing part of a frame is ignored",
       riff(mono_f32 + chunk("data", f32({0.1f, 0.2f, 0.3f}) + "\x01\x02", 14)),
       {0.1f, 0.2f, 0.3f}},
      {"LIST chunks before and after",
       riff(kList + mono_f32 + kList + chunk("data", f32({0.5f})) + kList),
       {0.5f}},
      {"data before fmt is decoded with the later format",
       riff(chunk("data", pcm16({16384, 16384})) + fmt_chunk(3, 1, 8000, 32)),
       {std::bit_cast<float>(0x40004000u)}},
      {"the later of two fmt chunks wins",
       riff(fmt_chunk(1, 1, 8000, 16) + fmt_chunk(3, 1, 8000, 32) + chunk("data", f32({0.75f}))),
       {0.75f}},
      {"the last data chunk wins",
       riff(mono_f32 + chunk("data", f32({0.1f})) + chunk("data", f32({0.9f}))),
       {0.9f}},
      {"non-finite floats read as 0",
       riff(mono_f32 + chunk("data", f32({kNaN, kInf, -kInf, 0.5f}))),
       {0.f, 0.f, 0.f, 0.5f}},
      {"huge floats average without overflow",
       riff(fmt_chunk(3, 2, 8000, 32) + chunk("data", f32({3e38f, 3e38f}))),
       {3e38f}},
      {"lowest accepted rate", riff(fmt_chunk(1, 1, 8000, 16) + chunk("data", "")), {}, 8000},
      {"highest accepted rate", riff(fmt_chunk(1, 1, 192000, 16) + chunk("data", "")), {}, 192000},
  };
  for (const Case& c : cases) {
    const auto wav = clipstore::parse_f32_wav(c.bytes);
    ASSERT_TRUE(wav) << c.what << ": " << wav.error().message();
    EXPECT_EQ(wav->sample_rate, c.rate) << c.what;
    // Pointwise also compares lengths, so a missing or extra frame fails too.
    EXPECT_THAT(wav->samples, ::testing::Pointwise(::testing::FloatEq(), c.want)) << c.what;
  }
}

TEST(ReadWav, RefusesWhatItCannotDecode) {
  struct Case {
    const char* what;
    std::string bytes;
    Fault want;
  };
  const std::string data = chunk("data", pcm16({1, 2}));
  // Eleven bytes miss the 12-byte RIFF head; 16 bytes have it but no room for a chunk head. The
  // rates 7999 and 192001 are one step outside the limits. The last fmt chunk claims 16 bytes but
  // has 4, so the format keeps its defaults and its rate of 0.
  const Case cases[] = {
      {"a text file", "just some text, long enough", Fault::NotWav},
      {"11 bytes", "RIFF\0\0\0\0WAV"s, Fault::NotWav},
      {"RIFF without WAVE", "RIFF\x04\0\0\0AVI LIST\0\0\0\0"s, Fault::NotWav},
      {"a 16-byte RIFF/WAVE", "RIFF\x08\0\0\0WAVEfmt "s, Fault::NoDataChunk},
      {"no data chunk", riff(fmt_chunk(1, 1, 8000, 16) + kList), Fault::NoDataChunk},
      {"a data header cut short", riff(fmt_chunk(1, 1, 8000, 16) + "data\x04\0"s),
       Fault::NoDataChunk},
      {"24-bit PCM", riff(fmt_chunk(1, 1, 8000, 24) + data), Fault::WavUnsupported},
      {"16-bit float", riff(fmt_chunk(3, 1, 8000, 16) + data), Fault::WavUnsupported},
      {"extensible tag", riff(fmt_chunk(0xFFFE, 1, 8000, 16) + data), Fault::WavUnsupported},
      {"no fmt chunk: rate 0", riff(data), Fault::WavUnsupported},
      {"rate 0", riff(fmt_chunk(1, 1, 0, 16) + data), Fault::WavUnsupported},
      {"rate 1", riff(fmt_chunk(1, 1, 1, 16) + data), Fault::WavUnsupported},
      {"rate 7999", riff(fmt_chunk(1, 1, 7999, 16) + data), Fault::WavUnsupported},
      {"rate 192001", riff(fmt_chunk(1, 1, 192001, 16) + data), Fault::WavUnsupported},
      {"a fmt chunk shorter than 16 bytes at the end is not used",
       riff(data + "fmt \x10\0\0\0\x03\0\x01\0"s), Fault::WavUnsupported},
  };
  for (const Case& c : cases) {
    const auto wav = clipstore::parse_f32_wav(c.bytes);
    ASSERT_FALSE(wav) << c.what;
    // Fault turns into an error_code here, so the category has to match as well as the number.
    EXPECT_EQ(wav.error(), c.want) << c.what << ": " << wav.error().message();
  }
}

TEST(ReadWav, ErrorTextsAreTheCatalogs) {
  // make_error_code is found through the namespace of its argument. The expected texts are the
  // Spanish ones, so the catalog must be in that language here.
  EXPECT_EQ(make_error_code(Fault::NotWav).message(), "no es un WAV");
  EXPECT_EQ(make_error_code(Fault::NoDataChunk).message(), "sin chunk data");
  EXPECT_EQ(make_error_code(Fault::WavUnsupported).message(),
            "formato WAV no soportado (esperaba f32 o PCM16)");
  EXPECT_EQ(make_error_code(Fault::WavEmpty).message(), "WAV vacío");
}

// What sox decodes the file to, as 32-bit floats, its channels averaged.
std::vector<float> sox_mono(const fs::path& file, int channels) {
  std::vector<float> raw;
  // If popen fails the list stays empty, which the caller's size check catches.
  if (FILE* p = popen(("sox " + file.string() + " -t f32 -").c_str(), "r")) {
    float v = 0.f;
    while (std::fread(&v, sizeof v, 1, p) == 1)
      raw.push_back(v);
    pclose(p);
  }
  std::vector<float> mono;
  for (std::size_t i = 0; i + static_cast<std::size_t>(channels) <= raw.size();
       i += static_cast<std::size_t>(channels)) {
    float sum = 0.f;
    for (int c = 0; c < channels; ++c)
      sum += raw[i + static_cast<std::size_t>(c)];
    mono.push_back(sum / static_cast<float>(channels));
  }
  return mono;
}

TEST(ReadWav, FilesWrittenBySoxReadAsSoxDecodesThem) {
  const fs::path dir = fs::path(KORIN_FIXTURES_DIR) / "korin_app";
  for (const char* name : {"stereo16.wav", "stereo_f32.wav"}) {
    const auto wav = clipstore::read_f32_wav(dir / name);
    ASSERT_TRUE(wav) << name << ": " << wav.error().message();
    EXPECT_EQ(wav->sample_rate, 8000u) << name;
    const auto want = sox_mono(dir / name, 2);
    // Fails on an empty result before comparing. The two scales differ by about 3e-5 at full
    // level, within the 1e-4 allowed below.
    ASSERT_EQ(want.size(), 80u) << name;
    // sox scales 16-bit values by 1/32768, korin by 1/32767.
    EXPECT_THAT(wav->samples, ::testing::Pointwise(::testing::FloatNear(1e-4f), want)) << name;
  }
  for (const char* name : {"mono24.wav", "three16.wav"}) {
    const auto wav = clipstore::read_f32_wav(dir / name);
    ASSERT_FALSE(wav) << name;
    EXPECT_EQ(wav.error(), Fault::WavUnsupported) << name;
  }
  const auto missing = clipstore::read_f32_wav(dir / "missing.wav");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

TEST(ImportWav, MakesAFreshClipAndRefusesAnEmptyOne) {
  korin_test::TempDir tmp("korin-app");
  const fs::path full = tmp / "full.wav";
  const fs::path empty = tmp / "empty.wav";
  // The stream is a temporary: it closes at the end of the statement, so the bytes are in the file
  // before the import.
  std::ofstream(full, std::ios::binary)
      << riff(fmt_chunk(3, 1, 22050, 32) + chunk("data", f32({0.25f, -0.5f})));
  std::ofstream(empty, std::ios::binary) << riff(fmt_chunk(3, 1, 22050, 32) + chunk("data", ""));

  const auto clip = clipstore::import_wav(full);
  ASSERT_TRUE(clip) << clip.error().message();
  AudioClip want;
  want.sample_rate = 22050;
  want.samples = {0.25f, -0.5f};
  EXPECT_EQ(*clip, want);

  const auto none = clipstore::import_wav(empty);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "WAV vacío");
}

// ---- The clip folder ----

TEST(AudioDir, BesideTheScoreFile) {
  EXPECT_EQ(clipstore::audio_dir("a/b/song.json"), fs::path("a/b/korin-audio"));
  EXPECT_EQ(clipstore::audio_dir("/s/x.json"), fs::path("/s/korin-audio"));
  // Paths compare part by part without normalizing, so the leading "./" has to be there.
  EXPECT_EQ(clipstore::audio_dir("song.json"), fs::path("./korin-audio"));
}

AudioClip clip_of(std::vector<float> samples, std::uint32_t rate) {
  AudioClip clip;
  clip.sample_rate = rate;
  clip.samples = std::move(samples);
  return clip;
}

// One track for each entry in order, so track indexes follow the argument list; nullopt gives a
// track without a clip.
Score score_with_clips(std::initializer_list<std::optional<AudioClip>> clips) {
  Score score;
  for (const auto& clip : clips) {
    Track track;
    track.audio = clip;
    score.add_track(track);
  }
  return score;
}

std::vector<fs::path> files_in(const fs::path& dir) {
  return korin_test::files_below(dir, false);
}

ino_t inode(const fs::path& p) {
  // Zeroed, so a failed stat gives 0. A file replaced by a rename gets another inode, which is how
  // a rewrite shows.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_ino;
}

class ClipStore : public ::testing::Test {
 protected:
  korin_test::TempDir tmp_{"korin-app"};
  // Declared after tmp_ because it is built from it. The folder is only named here, so tests can
  // see whether save_clips made it.
  fs::path dir_ = tmp_ / "korin-audio";
};

TEST_F(ClipStore, OneSecondClipGetsOneFileAndItsKeyAndASecondSaveWritesNothing) {
  std::vector<float> second(44100);
  for (std::size_t i = 0; i < second.size(); ++i)
    second[i] = static_cast<float>(i % 100) / 100.f;
  Score score = score_with_clips({clip_of(second, 44100)});
  ASSERT_TRUE(clipstore::save_clips(score, dir_));

  const auto files = files_in(dir_);
  ASSERT_EQ(files.size(), 1u);
  // One second at 44100: 44 + 44100 * 4 = 176444 bytes.
  EXPECT_EQ(fs::file_size(files[0]), 176444u);
  const std::string key = score.tracks[0].audio->hash.value_or("");
  EXPECT_TRUE(clipstore::is_clip_key(key)) << key;
  EXPECT_EQ(files[0].filename(), key + ".wav");
  EXPECT_THAT(korin_core::write_score_json(score), ::testing::HasSubstr("\"" + key + "\""));

  const ino_t before = inode(files[0]);
  // The hash is worked out again and its file found, so nothing is written; the inode and the
  // folder listing would show a rewrite.
  ASSERT_TRUE(clipstore::save_clips(score, dir_));
  EXPECT_EQ(inode(files[0]), before);
  EXPECT_EQ(files_in(dir_), files);
}

TEST_F(ClipStore, TheFileNameIsTheBlake3OfRateAndSamples) {
  // 1e-7 would round to 0 in 16 bits, so reading it back shows that full floats are stored.
  Score score = score_with_clips({clip_of({0.5f, -0.25f, 1e-7f}, 48000)});
  ASSERT_TRUE(clipstore::save_clips(score, dir_));
  // What the key covers: the rate as four little-endian bytes, then the float bytes, without the
  // WAV header.
  std::string bytes = le(48000, 4) + f32({0.5f, -0.25f, 1e-7f});
  const fs::path input = tmp_ / "input.bin";
  std::ofstream(input, std::ios::binary) << bytes;
  std::string digest(64, '\0');
  FILE* p = popen(("b3sum --no-names " + input.string()).c_str(), "r");
  ASSERT_NE(p, nullptr);
  // b3sum prints 64 hex digits; the newline after them is not read. If the program is missing, the
  // count is short and the test stops.
  ASSERT_EQ(std::fread(digest.data(), 1, 64, p), 64u);
  pclose(p);
  EXPECT_EQ(score.tracks[0].audio->hash, digest);
  EXPECT_TRUE(fs::exists(dir_ / (digest + ".wav")));
  // The file reads back as the same clip.
  const auto back = clipstore::read_f32_wav(dir_ / (digest + ".wav"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (clipstore::WavData{{0.5f, -0.25f, 1e-7f}, 48000}));
}

TEST_F(ClipStore, KeysFollowTheSamplesAndTheRateOnly) {
  const AudioClip base = clip_of({0.1f, 0.2f, 0.3f}, 44100);
  AudioClip shifted = base;
  shifted.pitch_semitones = 3.f;
  shifted.start_beat = 8.f;
  const AudioClip one_sample = clip_of({0.1f, 0.2f, 0.31f}, 44100);
  const AudioClip rate = clip_of({0.1f, 0.2f, 0.3f}, 48000);

  // Six tracks, three different contents: base with its copy and shifted, one_sample, and rate.
  // Hence three files at the end.
  Score score = score_with_clips({base, base, shifted, one_sample, rate, std::nullopt});
  ASSERT_TRUE(clipstore::save_clips(score, dir_));
  const auto key = [&](std::size_t t) { return score.tracks[t].audio->hash.value(); };
  EXPECT_EQ(key(1), key(0)) << "identical clips";
  EXPECT_EQ(key(2), key(0)) << "pitch shift and start changed";
  EXPECT_NE(key(3), key(0)) << "one sample changed";
  EXPECT_NE(key(4), key(0)) << "rate changed";
  EXPECT_EQ(files_in(dir_).size(), 3u);
}

TEST_F(ClipStore, AClipWithoutSamplesKeepsItsHashAndMakesNoFolder) {
  AudioClip old = clip_of({}, 44100);
  old.hash = std::string(64, 'a');
  Score score = score_with_clips({old, std::nullopt});
  ASSERT_TRUE(clipstore::save_clips(score, dir_));
  EXPECT_EQ(score.tracks[0].audio->hash, std::string(64, 'a'));
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(ClipStore, FailuresStopTheSaveAndLeaveNoTemporary) {
  // The folder's place taken by a file: nothing can be made there.
  std::ofstream(dir_) << "x";
  Score score = score_with_clips({clip_of({0.5f}, 8000)});
  const auto saved = clipstore::save_clips(score, dir_);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), std::errc::not_a_directory);
  EXPECT_EQ(score.tracks[0].audio->hash, std::nullopt);

  // The second clip's file cannot be written: the first keeps its key, the second has none.
  fs::remove(dir_);
  Score two = score_with_clips({clip_of({0.5f}, 8000), clip_of({0.25f}, 8000)});
  const std::string blocked = two.tracks[1].audio->content_hash();
  // A folder in the place of the temporary file makes opening it fail; this also creates dir_,
  // which save_clips must accept as already there.
  fs::create_directories(dir_ / (blocked + ".wav.tmp"));
  ASSERT_FALSE(clipstore::save_clips(two, dir_));
  // Tracks are saved in order and a hash is set after its file, so the first is complete when the
  // second fails.
  EXPECT_TRUE(two.tracks[0].audio->hash);
  EXPECT_FALSE(two.tracks[1].audio->hash);
  EXPECT_FALSE(fs::exists(dir_ / (blocked + ".wav")));
  // The blocker goes first, so that what is left was made by save_clips.
  fs::remove(dir_ / (blocked + ".wav.tmp"));
  for (const auto& f : files_in(dir_))
    EXPECT_EQ(f.extension(), ".wav") << f;
}

TEST_F(ClipStore, LoadFillsValidKeysOnlyAndStaysSilentOtherwise) {
  Score saved = score_with_clips({clip_of({0.5f, 0.25f}, 48000), clip_of({-0.5f}, 22050)});
  ASSERT_TRUE(clipstore::save_clips(saved, dir_));
  // A WAV outside the folder that a crafted hash could reach.
  std::ofstream(tmp_ / "x.wav", std::ios::binary)
      << riff(fmt_chunk(3, 1, 8000, 32) + chunk("data", f32({0.9f})));

  Score score;
  const auto add = [&](std::optional<std::string> hash, std::vector<float> samples = {}) {
    // 44100 is neither saved rate, so a changed rate shows that it came from the file.
    AudioClip clip = clip_of(std::move(samples), 44100);
    clip.hash = std::move(hash);
    // Set on all clips to see that a load clears it and a skipped clip keeps it.
    clip.original = korin_core::Samples{0.7f};
    Track track;
    track.audio = clip;
    score.add_track(track);
  };
  const std::string key0 = *saved.tracks[0].audio->hash;
  const std::string key1 = *saved.tracks[1].audio->hash;
  add(key0);                   // 0: loaded
  add(std::string(64, 'b'));   // 1: file missing
  // "../x" plus ".wav" would reach the valid file above, so the key check alone keeps it out.
  add("../x");                 // 2: outside the folder
  add(key1.substr(0, 63));     // 3: 63 digits
  // Joining a folder with an absolute path yields the absolute path, so this too would reach that
  // file.
  add((tmp_ / "x").string());  // 4: an absolute path
  add(key1);                   // 5: loaded
  // key1 names a file holding -0.5; keeping 0.1 shows that samples in memory win.
  add(key1, {0.1f});           // 6: has samples already
  add(std::nullopt);           // 7: no hash
  clipstore::load_clips(score, dir_);

  const auto& t = score.tracks;
  EXPECT_EQ(t[0].audio->samples, (korin_core::Samples{0.5f, 0.25f}));
  EXPECT_EQ(t[0].audio->sample_rate, 48000u);
  EXPECT_EQ(t[0].audio->original, std::nullopt);
  for (std::size_t i : {1u, 2u, 3u, 4u, 7u}) {
    EXPECT_TRUE(t[i].audio->samples.empty()) << i;
    EXPECT_EQ(t[i].audio->sample_rate, 44100u) << i;
    EXPECT_TRUE(t[i].audio->original) << i;
  }
  EXPECT_EQ(t[5].audio->samples, (korin_core::Samples{-0.5f}));
  EXPECT_EQ(t[5].audio->sample_rate, 22050u);
  EXPECT_EQ(t[6].audio->samples, (korin_core::Samples{0.1f}));
}

}  // namespace

/*
 * Pins the binary form of scores, commits and project files against byte lists written by hand,
 * then checks that decoding gives the same value back or the expected error. The `enc` overloads
 * turn a value into bytes for most of the tests, and `cat` joins the expected parts. `generated`
 * builds a score from a seed for the round trip and the truncation test. Its floats can be NaN,
 * which is unequal to itself, so those round trips compare bytes and not values.
 */
#include "korin_proyecto/binario.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>

#include "bytes.hpp"

namespace {

using namespace korin_core;
using namespace korin_proyecto;
using plat::binform::DecodeError;

// A failed encode is recorded and gives empty bytes, so the caller goes on to its own comparison.
// An ASSERT would not compile here, as it returns without a value.
Bytes enc(const Score& s) {
  auto b = encode(s);
  EXPECT_TRUE(b);
  return b ? *b : Bytes{};
}

Bytes enc(const Commit& c) {
  auto b = encode(c);
  EXPECT_TRUE(b);
  return b ? *b : Bytes{};
}

using proyecto_test::cat;

// Four bytes of tempo in little-endian order (0x42F00000 is 120.0), then absence tags for key,
// delay and reverb, then the counts of sections and tracks, both zero.
TEST(Binario, EmptyScoreIsNineBytes) {
  const Bytes b = enc(Score{});
  EXPECT_EQ(b, (Bytes{0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00}));
  const auto back = decode_score(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Score{});
}

// A change in field order or width breaks projects already stored and moves the keys of their
// objects, as a key is the hash of these bytes.
TEST(Binario, TrackFieldsInDeclarationOrder) {
  Score s;
  Track t{.name = "a"};
  t.add(ScoreNote::make(Pitch{60}, 1.f, 0.5f, 100));
  s.add_track(t);
  const Bytes track = {0x01, 'a',                     // name
                       0x01,                          // one note
                       60,   0x00, 0x00, 0x80, 0x3F,  // pitch, start 1.0
                       0x00, 0x00, 0x00, 0x3F, 100,   // duration 0.5, velocity
                       0x00,                          // view Midi
                       0x01,                          // visible
                       0x00, 0x00, 0x00,              // no wave, audio, instrument
                       0x00, 0x00, 0x80, 0x3F,        // volume 1.0
                       0x00, 0x00,                    // mute, solo
                       0x00, 0x00, 0x00, 0x00,        // pan 0
                       0x00, 0x00};                   // no automation lanes
  // The prefix is the empty score with its last byte, the track count, raised from 0 to 1.
  EXPECT_EQ(enc(s), cat({{0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x00, 0x01}, track}));

  s.key = Scale::major(PitchClass::A);
  s.master_delay = DelayParams{.time_beats = 0.f, .feedback = 0.f, .mix = 0.f};
  const Bytes b = enc(s);
  // Key: tag, root index 9, 7 intervals; delay: tag and three floats.
  const Bytes head = {0x00, 0x00, 0xF0, 0x42, 0x01, 9, 7, 0, 2, 4, 5, 7, 9, 11, 0x01};
  // Checked first because `std::equal` reads `head.size()` bytes from `b` without knowing where it
  // ends.
  ASSERT_GT(b.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
}

// Keys are written raw, 32 bytes with no length before them. The parent list and the two texts
// each start with a count, and the timestamp is a varint.
TEST(Binario, CommitLayout) {
  Key score{};
  score.fill(0xAB);
  Key parent{};
  parent.fill(0x11);
  const Bytes root = enc(Commit{.score = score, .author = "korin", .timestamp = 0, .message = "v"});
  EXPECT_EQ(root, cat({Bytes(32, 0xAB), {0x00}, {5, 'k', 'o', 'r', 'i', 'n'}, {0x00}, {1, 'v'}}));

  const Commit child{
      .score = score, .parents = {parent}, .author = "", .timestamp = 1'700'000'000, .message = ""};
  const Bytes b = enc(child);
  // The timestamp carries seven bits a byte, lowest first: 0x62 << 7, 0x4F << 14, 0x2A << 21 and 6
  // << 28 add up to 1,700,000,000.
  EXPECT_EQ(b, cat({Bytes(32, 0xAB),
                    {0x01},
                    Bytes(32, 0x11),
                    {0x00},
                    {0x80, 0xE2, 0xCF, 0xAA, 0x06},
                    {0x00}}));

  // Bytes after the last field are ignored by `decode_commit`, so a commit followed by more data
  // still reads as the same commit.
  Bytes trailing = b;
  trailing.insert(trailing.end(), {0xFF, 0x02, 0x99});
  const auto back = decode_commit(trailing);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, child);
}

// Both `samples` and `original` are left out, while the hash, rate and start beat remain. The hash
// is what later finds the samples in the audio map, so a score object stays small however long its
// recording is.
TEST(Binario, ClipSamplesStayOutOfTheForm) {
  Score with;
  with.add_track(Track{.name = "voz",
                       .view = TrackView::Onda,
                       .audio = AudioClip{.hash = std::string(64, 'a'),
                                          .sample_rate = 16000,
                                          .start_beat = 2.f,
                                          .samples = {0.1f, 0.2f},
                                          .original = Samples{0.3f}}});
  Score without = with;
  without.tracks[0].audio->samples = {};
  without.tracks[0].audio->original.reset();
  EXPECT_EQ(enc(with), enc(without));

  const auto back = decode_score(enc(with));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, without);
}

// The project file as stored by users: every sample's own bits, NaN payloads, the sign of zero
// and denormals included, in the layout written field by field.
TEST(Binario, ProjectFileKeepsItsBytes) {
  Key object{};
  object.fill(0x5A);
  Key head{};
  head.fill(0x11);
  const Objetos objetos = {{object, Bytes{1, 2, 3}}};
  const std::vector<float> odd = {-0.f,
                                  std::numeric_limits<float>::denorm_min(),
                                  std::bit_cast<float>(0x807FFFFFu),  // largest negative denormal
                                  std::bit_cast<float>(0x7FC01234u),  // NaN with a payload
                                  std::bit_cast<float>(0xFF800001u),  // signalling NaN
                                  std::numeric_limits<float>::infinity(),
                                  0.5f};
  std::vector<float> take(20'000);
  std::mt19937 rng(7);
  for (float& f : take)
    f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));  // any bits at all
  // The blobs are listed here as b, a, c but expected in the file as a, b, c: entries go out in
  // ascending order of hash. The blob under c has rate 0 and no samples, which gives the two zero
  // bytes at the end.
  AudioMap audio = {{std::string(64, 'b'), AudioBlob{.sample_rate = 48000, .samples = take}},
                    {std::string(64, 'a'), AudioBlob{.sample_rate = 16000, .samples = odd}},
                    {std::string(64, 'c'), AudioBlob{}}};
  const Bytes trabajo = {9, 8};
  const auto b = encode(Disco{
      .nombre = "mío", .objetos = objetos, .head = head, .trabajo = trabajo, .audio = audio});
  ASSERT_TRUE(b);

  // The layout spelt out for the small blob, and each sample written one at a time for all.
  const auto floats = [](const std::vector<float>& v) {
    plat::binform::Writer w;
    // `list` writes the count and then calls the lambda for each float, so the result for `take`
    // begins with 20,000 as a varint.
    w.list(std::span(v), [](plat::binform::Writer& w, float f) { w.f32(f); });
    return *std::move(w).finish();
  };
  // In order: name, object count with key and bytes, head tag and key, working score with its
  // length, then the audio entries. Rates are varints: 0x80 0x7D is 125 * 128 = 16000, and 0x80
  // 0xF7 0x02 is 119 * 128 + 2 * 16384 = 48000.
  const Bytes expected = cat({{4, 'm', 0xC3, 0xAD, 'o', 1},
                              Bytes(32, 0x5A),
                              {3, 1, 2, 3, 1},
                              Bytes(32, 0x11),
                              {2, 9, 8, 3, 64},
                              Bytes(64, 'a'),
                              {0x80, 0x7D, 7},
                              {0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F,
                               0x80, 0x34, 0x12, 0xC0, 0x7F, 0x01, 0x00, 0x80, 0xFF, 0x00, 0x00,
                               0x80, 0x7F, 0x00, 0x00, 0x00, 0x3F},
                              {64},
                              Bytes(64, 'b'),
                              {0x80, 0xF7, 0x02},
                              floats(take),
                              {64},
                              Bytes(64, 'c'),
                              {0, 0}});
  EXPECT_EQ(*b, expected);
}

// The two scores compare equal as floats, yet their bytes differ in the sign bit. As `push`
// compares hashes of the bytes, such an edit counts as a new version.
TEST(Binario, SignOfZeroChangesTheBytes) {
  Score a;
  a.sections.push_back({"A", 0.f});
  Score b = a;
  b.sections[0].start_beat = -0.f;
  EXPECT_NE(enc(a), enc(b));
}

// A score that sets every field, with awkward floats and non-ASCII text.
Score generated(std::uint32_t seed) {
  // A seed gives the same score with any standard library: the output of mt19937 is fixed by the
  // standard, while that of the library's distributions is not. Draws that share one expression
  // sit inside braces, which are evaluated left to right. Adding or moving a draw changes the
  // score of a given seed.
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto some = [&] { return pick(2) == 0; };
  // Half the draws land in the default case, an eighth step from -100 to 149.875 that a float
  // holds exactly. The rest are spread over negative zero, NaN and infinity.
  auto f = [&] {
    switch (pick(6)) {
      case 0:
        return -0.f;
      case 1:
        // The fixed bits make a quiet NaN, and the mask leaves the low 22 bits as a random payload
        // that the round trip must keep.
        return std::bit_cast<float>(
            0x7FC00000u | (static_cast<std::uint32_t>(rng()) & 0x3FFFFFu));  // NaN with payload
      case 2:
        return std::numeric_limits<float>::infinity();
      default:
        return static_cast<float>(pick(2000)) / 8.f - 100.f;
    }
  };
  const char* names[] = {"", "Melodía", "bajo", "ドラム", "pad ♪"};
  Score s;
  s.tempo_bpm = f();
  // The interval 200 lies far outside an octave: the form carries intervals as plain bytes and
  // does not judge them.
  if (some()) s.key = Scale{static_cast<PitchClass>(pick(12)), {0, 3, 7, 200}};
  if (some()) s.master_delay = DelayParams{f(), f(), f()};
  if (some()) s.master_reverb = ReverbParams{f(), f(), f()};
  for (int i = pick(4); i > 0; --i)
    s.sections.push_back({names[pick(5)], f()});
  for (int i = pick(5); i > 0; --i) {
    Track t{.name = names[pick(5)]};
    for (int n = pick(20); n > 0; --n) {
      // Pitch and velocity cover the whole byte, 0 to 255, beyond the 127 that MIDI allows.
      t.notes.push_back(
          {Pitch{static_cast<std::uint8_t>(rng())}, f(), f(), static_cast<std::uint8_t>(rng())});
    }
    t.view = static_cast<TrackView>(pick(2));
    t.visible = some();
    if (some()) {
      t.wave = WaveLayer{{WaveOp{WaveOp::Silence{f(), f()}}, WaveOp{WaveOp::Gain{f(), f(), f()}},
                          WaveOp{WaveOp::FadeIn{f(), f()}}, WaveOp{WaveOp::FadeOut{f(), f()}}}};
    }
    if (some()) {
      // No samples are set, as they would not reach the encoded form.
      t.audio = AudioClip{
          .hash = some() ? std::optional<std::string>(std::string(64, 'f')) : std::nullopt,
          .sample_rate = static_cast<std::uint32_t>(rng()),
          .start_beat = f(),
          .pitch_semitones = f(),
          .formant_semitones = f()};
    }
    if (some())
      t.instrument =
          Patch{names[pick(5)], static_cast<Wave>(pick(4)), f(), f(), f(), f(), f(), f(), f()};
    t.volume = f();
    t.mute = some();
    t.solo = some();
    t.pan = f();
    if (some()) t.volume_automation = AutomationLane{{{f(), f()}, {f(), f()}}};
    // A lane that is present but has no points, a different state from having no lane.
    if (some()) t.pan_automation = AutomationLane{};
    s.tracks.push_back(std::move(t));
  }
  return s;
}

TEST(Binario, EncodeDecodeEncodeIsByteIdentical) {
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    const Bytes first = enc(generated(seed));
    const auto back = decode_score(first);
    ASSERT_TRUE(back) << "seed " << seed << ": " << to_string(back.error());
    EXPECT_EQ(enc(*back), first) << "seed " << seed;
  }
  // The largest 64-bit timestamp takes the longest varint, ten bytes. The message holds a letter
  // of two bytes, so its length counts bytes and not letters.
  const Commit c{
      .parents = {Key{}, Key{1}}, .author = "korin", .timestamp = ~0ull, .message = "Versión 2"};
  const auto back = decode_commit(enc(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(enc(*back), enc(c));
}

// Each cut from 0 up to one byte short of the end must be noticed, wherever it falls: inside a
// float, a text, a count or between two fields. The size check guards against a seed that yields a
// nearly empty score and so tests few kinds of cut.
TEST(Binario, EveryShorterPrefixFailsAsTruncated) {
  const Bytes full = enc(generated(7));
  ASSERT_GT(full.size(), 100u);
  for (std::size_t n = 0; n < full.size(); ++n) {
    const auto r = decode_score(std::span(full).first(n));
    ASSERT_FALSE(r) << n;
    EXPECT_EQ(r.error(), DecodeError::Truncated) << n;
  }
}

TEST(Binario, MalformedScoresFailWithTheirError) {
  const Bytes empty = enc(Score{});
  Score one;
  one.add_track(
      Track{.name = "t", .wave = WaveLayer{{WaveOp{WaveOp::Silence{}}}}, .instrument = Patch{}});
  const Bytes track = enc(one);
  // Offsets in `track`: 9 name, 11 notes, 12 view, 13 visible, 14 wave tag, 15 op count, 16 op
  // index, 25 audio tag, 26 instrument tag, 27 name length, 32 wave index.
  auto with = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    // One byte is taken out and the list put in its place, so a longer list shifts what follows
    // and the offsets above hold for a single replacement per case.
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), bytes);
    return b;
  };
  // Guards the offsets listed above: if a field before the instrument changes width, this fails
  // first instead of the cases hitting the wrong bytes.
  ASSERT_EQ(track[27], 4);  // "Seno"
  struct Case {
    const char* what;
    Bytes bytes;
    DecodeError error;
  };
  // Each input breaks one rule and is otherwise long enough for that rule to be reached. The rate
  // FF FF FF FF 1F decodes to 0x1FFFFFFFF, which needs 33 bits, and the 40 zeros behind it keep
  // truncation from being the cause. A 64-bit varint has at most ten bytes, so eleven overflow.
  const Case cases[] = {
      {"key tag 2", with(empty, 4, {2}), DecodeError::BadTag},
      {"visible 2", with(track, 13, {2}), DecodeError::BadBool},
      {"view 2", with(track, 12, {2}), DecodeError::BadIndex},
      {"wave op 4", with(track, 16, {4}), DecodeError::BadIndex},
      {"patch wave 4", with(track, 32, {4}), DecodeError::BadIndex},
      {"pitch class 12", cat({{0, 0, 0xF0, 0x42, 1, 12, 0, 0, 0, 0, 0}}), DecodeError::BadIndex},
      {"track count of 11 bytes",
       with(empty, 8, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}),
       DecodeError::VarintOverflow},
      {"clip rate past 32 bits",
       cat({{0, 0, 0xF0, 0x42, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
            Bytes(40, 0)}),
       DecodeError::VarintOverflow},
      {"track name not UTF-8", with(track, 10, {0xC0}), DecodeError::BadUtf8},
      {"section count beyond the input", with(empty, 7, {0x80, 0x80, 0x80, 0x80, 0x80, 0x20}),
       DecodeError::Truncated},
  };
  for (const auto& c : cases) {
    const auto r = decode_score(c.bytes);
    // Must stop the test here, as reading `error()` from a result that holds a value is undefined.
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

// 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte letter that never comes. Refusing them
// at encoding keeps out of the store what decoding would reject with `BadUtf8`.
TEST(Binario, TextsThatAreNotUtf8AreNotEncoded) {
  Score s;
  s.add_track(Track{.name = "\xFF"});
  EXPECT_EQ(encode(s).error(), plat::binform::EncodeError::InvalidUtf8);
  EXPECT_FALSE(encode(Commit{.author = "\xC3"}));
}

}  // namespace

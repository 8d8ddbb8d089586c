/*
 * Checks which differences between scenes reach the fingerprint and which do not, and that Hasher
 * agrees with one-shot XXH3 over the same bytes. Scenes are built through the public drawing calls
 * and compared as a whole with huella_escena, or by part with huella_por_tramo. Other tests feed a
 * Hasher directly, where the exact byte sequence matters.
 */
#include "vistral_raster/huella.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace plat::vector;
using namespace vistral_raster::huella;

const Color kRed{1, 0, 0, 1};
const Image kImage{Blob::with_id({1, 2, 3, 4}, 42), ImageFormat::Rgba8, ImageAlphaType::Alpha, 1,
                   1};

// The reference scene: a fill, a stroke and an image. The cases below repeat these calls with one
// thing changed, so an edit here has to be carried over to them.
void base_calls(Scene& s) {
  s.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt, rect_path({0, 0, 10, 10}));
  s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
  s.draw_image(kImage, {});
}

// Finds a part by label. An unknown label is recorded as a test failure, so the 0 returned then
// cannot pass unnoticed.
std::uint64_t stream(const Scene& s, std::string_view label) {
  for (const StreamHash& t : huella_por_tramo(s)) {
    if (t.first == label) return t.second;
  }
  ADD_FAILURE() << label;
  return 0;
}

TEST(Huella, SameCallsSameFingerprintAnyChangeShowsInItsPart) {
  Scene a, b;
  base_calls(a);
  base_calls(b);
  // Comparing two empty optionals would succeed too, so the presence of a value is settled first.
  ASSERT_TRUE(huella_escena(a));
  EXPECT_EQ(huella_escena(a), huella_escena(b));
  EXPECT_EQ(huella_por_tramo(a), huella_por_tramo(b));

  // part names the stream in which the change must show. Other streams may change as well: one
  // more path element brings its coordinates along with its tag.
  struct Case {
    const char* name;
    std::function<void(Scene&)> draw;
    const char* part;
  };
  const Case cases[] = {
      {"one coordinate",
       [](Scene& s) {
         s.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt,
                rect_path({0, 0, 10, 11}));
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
         s.draw_image(kImage, {});
       },
       "path_data"},
      {"one colour",
       [](Scene& s) {
         s.fill(FillRule::NonZero, Affine::translate(1, 2), Color{1, 0, 0, 0.5f}, std::nullopt,
                rect_path({0, 0, 10, 10}));
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
         s.draw_image(kImage, {});
       },
       "draw_data"},
      {"one transform",
       [](Scene& s) {
         s.fill(FillRule::NonZero, Affine::translate(1, 3), kRed, std::nullopt,
                rect_path({0, 0, 10, 10}));
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
         s.draw_image(kImage, {});
       },
       "transforms"},
      {"two draw calls swapped",
       [](Scene& s) {
         // The same three calls with the image moved to the front, so what changes is the order of
         // the draw tags.
         s.draw_image(kImage, {});
         s.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt,
                rect_path({0, 0, 10, 10}));
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
       },
       "draw_tags"},
      {"another image identity",
       [](Scene& s) {
         s.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt,
                rect_path({0, 0, 10, 10}));
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
         Image other = kImage;
         // The bytes are the same as in kImage and only the id goes from 42 to 43, which shows
         // that identity is what counts.
         other.data = Blob::with_id({1, 2, 3, 4}, 43);
         s.draw_image(other, {});
       },
       "resources"},
      {"a path element more",
       [](Scene& s) {
         BezPath p = rect_path({0, 0, 10, 10});
         p.line_to({3, 3});
         s.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt, p);
         s.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
         s.draw_image(kImage, {});
       },
       "path_tags"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene changed;
    c.draw(changed);
    // Both levels are checked: the whole fingerprint must notice the change, and so must the part
    // named for it.
    EXPECT_NE(huella_escena(changed), huella_escena(a));
    EXPECT_NE(stream(changed, c.part), stream(a, c.part));
  }

  // Same identity, other pixels: nothing the fingerprint reads has changed.
  Scene same_id;
  same_id.fill(FillRule::NonZero, Affine::translate(1, 2), kRed, std::nullopt,
               rect_path({0, 0, 10, 10}));
  same_id.stroke(Stroke{}, {}, Color{0, 0, 1, 1}, std::nullopt, rect_path({5, 5, 20, 20}));
  Image repainted = kImage;
  // The reverse of the identity case: new bytes under the old id 42. Whoever changes pixels in
  // place cannot rely on the fingerprint to notice.
  repainted.data = Blob::with_id({9, 9, 9, 9}, 42);
  same_id.draw_image(repainted, {});
  EXPECT_EQ(huella_escena(same_id), huella_escena(a));
}

TEST(Huella, ListLengthsSeparateNeighbouringLists) {
  // The same words split differently between two lists hash differently: lengths come first.
  Hasher one, two;
  // Without the lengths both hashers would get 7, 8. With them the sequences are 2, 7, 8, 0 and 1,
  // 7, 1, 8.
  one.write_len(2);
  one.write_u32(7);
  one.write_u32(8);
  one.write_len(0);
  two.write_len(1);
  two.write_u32(7);
  two.write_len(1);
  two.write_u32(8);
  EXPECT_NE(one.finish(), two.finish());

  // In a scene: a close element moved into the next path changes the whole fingerprint.
  BezPath open = rect_path({0, 0, 5, 5});
  BezPath shut = open;
  Scene a, b;
  // Leaves out the last element of the first rectangle; next_closed gains one at its end to make
  // up for it.
  std::vector<PathEl> els(open.elements().begin(), open.elements().end() - 1);
  a.fill(FillRule::NonZero, {}, kRed, std::nullopt, BezPath(els));
  BezPath next = rect_path({1, 1, 2, 2});
  BezPath next_closed = next;
  next_closed.close_path();
  a.fill(FillRule::NonZero, {}, kRed, std::nullopt, next_closed);
  b.fill(FillRule::NonZero, {}, kRed, std::nullopt, shut);
  b.fill(FillRule::NonZero, {}, kRed, std::nullopt, next);
  // Equal tag counts rule out the length prefix of path_tags as the reason for the different
  // fingerprints.
  EXPECT_EQ(a.encoding().path_tags.size(), b.encoding().path_tags.size());
  EXPECT_NE(huella_escena(a), huella_escena(b));
}

TEST(Huella, EmptySceneHasAFixedFingerprint) {
  const Scene empty;
  // A hasher that was fed nothing, which is what the first five parts of an empty scene must
  // equal.
  const Hasher fresh;
  // Six stream lengths and five resource-list lengths (64-bit zeros) and five zero counters:
  // the one-shot XXH3 of those 108 zero bytes with the seed, the same in every run.
  const std::vector<unsigned char> zeros(6 * 8 + 5 * 8 + 5 * 4, 0);
  EXPECT_EQ(huella_escena(empty), XXH3_64bits_withSeed(zeros.data(), zeros.size(), kSeed));
  // The line above uses kSeed on both sides and would still pass with another seed. The fixed
  // number also catches a change of seed, or of what an empty scene feeds in.
  EXPECT_EQ(huella_escena(empty), std::optional<std::uint64_t>(0x9dbdc243a65ffdbfULL));
  const auto parts = huella_por_tramo(empty);
  const char* labels[] = {"path_tags", "path_data",  "draw_tags",
                          "draw_data", "transforms", "resources"};
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_EQ(parts[i].first, labels[i]);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(parts[i].second, fresh.finish()) << labels[i];
  // The resource part feeds its five list lengths even when they are all zero.
  Hasher lengths;
  for (int i = 0; i < 5; ++i)
    lengths.write_len(0);
  EXPECT_EQ(parts[5].second, lengths.finish());
  EXPECT_NE(parts[5].second, fresh.finish());
}

// Values gather before they are hashed; however they fall across that buffer's edge, the
// fingerprint is the one-shot XXH3 of the same bytes in order.
TEST(Huella, ValuesHashAsTheirBytesInOrderAcrossAnyBuffering) {
  // The leads shift everything that follows by different amounts, closely spaced around 256. With
  // lead 255 the four-byte word covers bytes 255 to 258.
  for (const std::size_t lead : {0u, 1u, 3u, 250u, 255u, 256u, 257u, 700u}) {
    std::vector<unsigned char> expected;
    // Appends the value's bytes as they lie in memory, so expected grows in step with what the
    // hasher is given.
    auto add = [&](const auto& v) {
      const auto* b = reinterpret_cast<const unsigned char*>(&v);
      expected.insert(expected.end(), b, b + sizeof v);
    };
    Hasher h;
    // The byte value wraps above 255, so byte 256 is 0 again, in the same way on both sides.
    for (std::size_t i = 0; i < lead; ++i) {
      h.write_u8(static_cast<std::uint8_t>(i));
      expected.push_back(static_cast<unsigned char>(i));
    }
    h.write_u32(0xa1b2c3d4u);
    add(std::uint32_t{0xa1b2c3d4u});
    h.write_f64(-0.0);
    add(-0.0);
    // The list grows with the lead, from one word at lead 0 to 351 words, or 1404 bytes, at lead
    // 700. Both short and long runs are therefore written after values of other widths.
    std::vector<std::uint32_t> words(lead / 2 + 1);
    for (std::size_t i = 0; i < words.size(); ++i)
      words[i] = static_cast<std::uint32_t>(i * 2654435761u);
    h.write_words(words);
    for (std::uint32_t w : words)
      add(w);
    const std::vector<std::uint8_t> bytes(lead + 3, 0x5a);
    h.write_bytes(bytes);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    h.write_len(lead);
    add(std::uint64_t{lead});
    EXPECT_EQ(h.finish(), XXH3_64bits_withSeed(expected.data(), expected.size(), kSeed))
        << "lead " << lead;
    // finish digests a copy of the state, so a second call must give the same number.
    EXPECT_EQ(h.finish(), h.finish()) << "finishing leaves the hasher as it was";
  }
}

TEST(Huella, FloatsEnterAsBitPatterns) {
  Scene pos, neg;
  // 0.0 and -0.0 compare equal as numbers but differ in the sign bit, so the scenes get different
  // fingerprints.
  pos.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect_path({0.0, 0, 1, 1}));
  neg.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect_path({-0.0, 0, 1, 1}));
  EXPECT_NE(huella_escena(pos), huella_escena(neg));
  Scene nan1, nan2;
  // NaN does not equal itself as a number, yet the same bits give the same hash. A scene
  // containing NaN can still be recognised as unchanged.
  nan1.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect_path({NAN, 0, 1, 1}));
  nan2.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect_path({NAN, 0, 1, 1}));
  EXPECT_EQ(huella_escena(nan1), huella_escena(nan2));
}

TEST(Huella, PathCoordinatesForDiagnostics) {
  EXPECT_TRUE(coords_de_paths(Scene{}).empty());
  Scene s;
  s.draw_blurred_rounded_rect({}, {0, 0, 1, 1}, kRed, 1, 1);
  EXPECT_TRUE(coords_de_paths(s).empty()) << "a blurred rectangle has no path";
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect_path({1.5, 2, 3, 4}));
  // Four corners make eight floats, starting at (1.5, 2) and going through (3, 2), (3, 4) and
  // (1.5, 4). Closing the path adds no coordinates.
  EXPECT_EQ(coords_de_paths(s), (std::vector<float>{1.5f, 2, 3, 2, 3, 4, 1.5f, 4}));
}

}  // namespace

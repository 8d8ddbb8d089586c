// Coverage, scissor, blending and stores of the soft device's draws.
#include <gtest/gtest.h>

#include <cmath>

#include "soft_gpu.hpp"

namespace plat_gpu_test {
namespace {

// Draws quads on the software device and reads the texels back to check coverage, scissoring,
// blending, write masks, pass order, lifetimes and write tracking. The tests share one path:
// prepare a target, record passes into an encoder, end each pass, finish, submit, and then inspect
// the texture. This additive state makes overlapping draws add up where a plain draw would
// replace, so coverage can turn a colour into a count. The blending tests work on a single texel,
// so that each expected byte can be worked out by hand.
constexpr BlendState kAdditive{{BlendFactor::One, BlendFactor::One},
                               {BlendFactor::One, BlendFactor::One}};

// How many times each pixel was drawn, read from an additive count of 1/255 steps.
std::vector<int> coverage(const SoftGpu& gpu, Extent size, std::vector<QuadProgram::Quad> quads,
                          std::optional<std::array<std::uint32_t, 4>> scissor = std::nullopt) {
  // The count relies on a new texture starting at zero and on the pass keeping what is there, as
  // no clear is given. A pixel drawn twice then ends at 2/255 and reads back as 2.
  const Texture target = gpu.texture(size);
  auto program = std::make_shared<QuadProgram>(size, std::move(quads), Rgba{1.f / 255.f, 0, 0, 0});
  const auto pipeline = pipeline_for(gpu.device, program, {.blend = kAdditive});
  auto encoder = gpu.device.create_command_encoder("e");
  auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
  pass.set_pipeline(pipeline);
  if (scissor) pass.set_scissor_rect((*scissor)[0], (*scissor)[1], (*scissor)[2], (*scissor)[3]);
  // One call draws all the quads, so an overlap between two of them is counted just like one
  // between the two triangles of a quad.
  pass.draw(0, program->vertex_count());
  pass.end();
  gpu.queue.submit(encoder.finish());
  const Texels t = read_back(target);
  // Row by row, so the count of pixel (x, y) sits at y * width + x.
  std::vector<int> counts;
  for (std::uint32_t y = 0; y < size.height; ++y)
    for (std::uint32_t x = 0; x < size.width; ++x)
      counts.push_back(byte_of(t, x, y, 0));
  return counts;
}

// Whether (x + 0.5, y + 0.5) belongs to the rectangle under the top-left rule.
bool owns_centre(const QuadProgram::Quad& q, std::uint32_t x, std::uint32_t y) {
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  // Half-open on both axes: edges at 0.5 and 4.5 own the centres 0.5, 1.5, 2.5 and 3.5, which are
  // pixels 0 to 3 and not 4.
  return cx >= q.x0 && cx < q.x1 && cy >= q.y0 && cy < q.y1;
}

TEST(Coverage, AQuadsTwoTrianglesCoverEachPixelCentreInsideOnce) {
  const SoftGpu gpu;
  const Extent size{12, 10};
  struct Case {
    const char* what;
    QuadProgram::Quad quad;
  };
  // In the fractional case, 1.3 to 9.6 owns columns 1 to 9 and 0.7 to 8.2 owns rows 1 to 7. In the
  // diagonal case, the shared edge passes through centres such as (2.5, 1.5), which would read 2
  // if both triangles claimed them and 0 if neither did.
  const Case cases[] = {
      {"the whole target", {0, 0, 12, 10}},
      {"fractional edges", {1.3f, 0.7f, 9.6f, 8.2f}},
      {"edges through pixel centres: left and top in, right and bottom out",
       {0.5f, 0.5f, 4.5f, 4.5f}},
      {"a square whose diagonal runs through pixel centres", {2, 1, 10, 9}},
      {"past every edge of the target", {-5, -3, 20, 30}},
  };
  for (const Case& c : cases) {
    const auto counts = coverage(gpu, size, {c.quad});
    for (std::uint32_t y = 0; y < size.height; ++y)
      for (std::uint32_t x = 0; x < size.width; ++x)
        EXPECT_EQ(counts[y * size.width + x], owns_centre(c.quad, x, y) ? 1 : 0)
            << c.what << " at (" << x << ", " << y << ")";
  }
}

TEST(Coverage, QuadsSharingAnEdgeCoverItsPixelsOnce) {
  const SoftGpu gpu;
  const Extent size{8, 8};
  // Two halves meeting at x = 3.5 (through centres) and two meeting at y = 4.25 (between rows).
  const auto counts =
      coverage(gpu, size, {{0, 0, 3.5f, 8}, {3.5f, 0, 8, 4.25f}, {3.5f, 4.25f, 8, 8}});
  // A gap would read 0 and an overlap 2. The centres at x = 3.5 go to the right-hand quads, for
  // which that line is a left edge.
  for (int c : counts)
    EXPECT_EQ(c, 1);
}

TEST(Coverage, TheScissorLimitsWrites) {
  const SoftGpu gpu;
  const Extent size{8, 6};
  // The rectangle is x, y, width and height, so {2, 1, 3, 4} leaves columns 2 to 4 and rows 1 to
  // 4. The quad fills the target, so a zero can come only from the scissor.
  const auto counts = coverage(gpu, size, {{0, 0, 8, 6}}, std::array<std::uint32_t, 4>{2, 1, 3, 4});
  for (std::uint32_t y = 0; y < size.height; ++y)
    for (std::uint32_t x = 0; x < size.width; ++x)
      EXPECT_EQ(counts[y * size.width + x], (x >= 2 && x < 5 && y >= 1 && y < 5) ? 1 : 0)
          << x << ", " << y;
}

TEST(Coverage, AnEmptyScissorDrawsNothing) {
  // A rectangle of zero width whose x equals the target's width still has to be accepted, and it
  // leaves no pixel to draw.
  const SoftGpu gpu;
  const auto counts =
      coverage(gpu, {4, 4}, {{0, 0, 4, 4}}, std::array<std::uint32_t, 4>{4, 0, 0, 4});
  for (int c : counts)
    EXPECT_EQ(c, 0);
}

// One fragment output over one stored texel, through a pipeline's blend.
struct BlendCase {
  const char* what;
  // An empty optional goes to the pipeline as no blending at all, so the source replaces the
  // stored texel.
  std::optional<BlendState> blend;
  // May lie outside 0 to 1 or be NaN.
  Rgba src;
  std::array<std::uint8_t, 4> dst;
  std::array<std::uint8_t, 4> expected;
};

TEST(Blending, InFloatsThenClampedAndRoundedToTheFormat) {
  // The source colour is added unscaled. Half red over white gives red 0.5 + 1 × 0.5 = 1, stored
  // as 255, and green 0 + 0.5 = 127.5 steps, stored as 128.
  const BlendState premultiplied{{BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
                                 {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  // The colour is scaled by its alpha first, so the same source gives red 0.5 × 0.5 + 0.5 = 0.75,
  // which is 191.25 steps and stored as 191.
  const BlendState straight{{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
                            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  // Rounding is to the nearest step: 0.501 × 255 = 127.8 becomes 128 and 0.499 × 255 = 127.2
  // becomes 127. In the last case, -1 is clamped to 0 before it is added, so green stays 100 and
  // is not pulled down.
  const BlendCase cases[] = {
      {"no blend replaces",
       std::nullopt,
       {0.2f, 0.4f, 0.6f, 0.8f},
       {9, 9, 9, 9},
       {51, 102, 153, 204}},
      {"rounds to nearest",
       std::nullopt,
       {0.501f, 0.499f, 0.75f / 255.f, 0.f},
       {0, 0, 0, 0},
       {128, 127, 1, 0}},
      {"clamps out of range and NaN",
       std::nullopt,
       {-1.f, 2.f, NAN, 0.5f},
       {9, 9, 9, 9},
       {0, 255, 0, 128}},
      {"premultiplied half red over white",
       premultiplied,
       {0.5f, 0, 0, 0.5f},
       {255, 255, 255, 255},
       {255, 128, 128, 255}},
      {"straight half red over white",
       straight,
       {0.5f, 0, 0, 0.5f},
       {255, 255, 255, 255},
       {191, 128, 128, 255}},
      {"transparent over anything is nothing",
       premultiplied,
       {0, 0, 0, 0},
       {17, 99, 201, 3},
       {17, 99, 201, 3}},
      {"straight transparent", straight, {0.7f, 0.7f, 0.7f, 0}, {17, 99, 201, 3}, {17, 99, 201, 3}},
      {"source clamped before blending",
       kAdditive,
       {2.f, -1.f, 0.f, 0.f},
       {100, 100, 100, 100},
       {255, 100, 100, 100}},
  };
  const SoftGpu gpu;
  for (const BlendCase& c : cases) {
    const Texture target = gpu.texture({1, 1});
    // The stored texel has to be in place before the submit below, since the blend reads it. The
    // layout is offset 0, 4 bytes per row and 1 row.
    gpu.queue.write_texture({target}, std::as_bytes(std::span(c.dst)), {0, 4, 1}, {1, 1});
    auto program = std::make_shared<QuadProgram>(
        Extent{1, 1}, std::vector<QuadProgram::Quad>{{0, 0, 1, 1}}, c.src);
    auto encoder = gpu.device.create_command_encoder("e");
    auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
    pass.set_pipeline(pipeline_for(gpu.device, program, {.blend = c.blend}));
    pass.draw(0, 6);
    pass.end();
    gpu.queue.submit(encoder.finish());
    const Texels t = read_back(target);
    for (std::uint32_t ch = 0; ch < 4; ++ch)
      EXPECT_EQ(byte_of(t, 0, 0, ch), c.expected[ch]) << c.what << " channel " << ch;
  }
}

TEST(Blending, TheWriteMaskKeepsUnwrittenChannels) {
  const SoftGpu gpu;
  const Texture target = gpu.texture({1, 1});
  // Four different values, so a channel kept from the wrong place would show.
  const std::array<std::uint8_t, 4> before{10, 20, 30, 40};
  gpu.queue.write_texture({target}, std::as_bytes(std::span(before)), {0, 4, 1}, {1, 1});
  auto program = std::make_shared<QuadProgram>(
      Extent{1, 1}, std::vector<QuadProgram::Quad>{{0, 0, 1, 1}}, Rgba{1, 1, 1, 1});
  auto encoder = gpu.device.create_command_encoder("e");
  auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
  // The quad is opaque white and would set all four channels to 255; green and blue keep 20 and 30
  // because the mask leaves them out.
  pass.set_pipeline(
      pipeline_for(gpu.device, program, {.write_mask = ColorWrites::Red | ColorWrites::Alpha}));
  pass.draw(0, 6);
  pass.end();
  gpu.queue.submit(encoder.finish());
  const Texels t = read_back(target);
  EXPECT_EQ(byte_of(t, 0, 0, 0), 255);
  EXPECT_EQ(byte_of(t, 0, 0, 1), 20);
  EXPECT_EQ(byte_of(t, 0, 0, 2), 30);
  EXPECT_EQ(byte_of(t, 0, 0, 3), 255);
}

TEST(RenderPass, ClearsWhenAskedAndRunsPassesInOrder) {
  const SoftGpu gpu;
  const Texture target = gpu.texture({2, 2});
  // The quad covers the left column alone, so the right column shows what the clear left behind.
  auto program = std::make_shared<QuadProgram>(
      Extent{2, 2}, std::vector<QuadProgram::Quad>{{0, 0, 1, 2}}, Rgba{0, 0, 1, 1});
  auto encoder = gpu.device.create_command_encoder("e");
  // A pass without a draw still has an effect: its clear writes the whole target.
  encoder.begin_render_pass({.color = {.view = target.create_view(), .load = {Color{1, 0, 0, 1}}}})
      .end();
  // No clear value here, so this pass keeps what the first one left. Were the passes run the other
  // way round, the clear would wipe the blue column.
  auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
  pass.set_pipeline(pipeline_for(gpu.device, program, {}));
  pass.draw(0, 6);
  pass.end();
  gpu.queue.submit(encoder.finish());
  const Texels t = read_back(target);
  EXPECT_EQ(t.at(0, 1), (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(t.at(1, 1), (Rgba{1, 0, 0, 1}));
}

TEST(RenderPass, ARecordedDrawKeepsWhatItUsesAliveUntilItRuns) {
  const SoftGpu gpu;
  const Texture target = gpu.texture({3, 3});
  // Declared outside the block so that it outlives the program, the pipelines, the encoder and the
  // texture other, whose handles are gone by the submit.
  CommandBuffer commands;
  {
    auto program = std::make_shared<QuadProgram>(
        Extent{3, 3}, std::vector<QuadProgram::Quad>{{0, 0, 3, 3}}, Rgba{0, 1, 0, 1});
    auto encoder = gpu.device.create_command_encoder("e");
    const Texture other = gpu.texture({3, 3});  // dropped before the submit
    auto pass = encoder.begin_render_pass({.color = {.view = other.create_view()}});
    pass.set_pipeline(pipeline_for(gpu.device, program, {}));
    pass.draw(0, 6);
    pass.end();
    auto pass2 = encoder.begin_render_pass({.color = {.view = target.create_view()}});
    pass2.set_pipeline(pipeline_for(gpu.device, program, {}));
    pass2.draw(0, 6);
    pass2.end();
    commands = encoder.finish();
  }
  gpu.queue.submit(commands);
  EXPECT_EQ(read_back(target).at(1, 1), (Rgba{0, 1, 0, 1}));
  // The draw into the dropped texture is counted as well, so it did run.
  EXPECT_EQ(gpu.device.counters().draws, 2u);
}

}  // namespace
}  // namespace plat_gpu_test

namespace plat_gpu_test {
namespace {

// What others wrote into a texture since a producer's mark: the box around every write, or
// nothing once another mark was taken.
TEST(TextureWrites, TheBoxAroundEveryWriteSinceTheLastMark) {
  const SoftGpu gpu;
  const Texture target = gpu.texture({64, 32});
  const Texture other = gpu.texture({64, 32});
  // The mark names both this texture and the stretch of time since it was taken. An empty box
  // means that nothing was written since, while nullopt means that the mark cannot answer.
  const std::uint64_t mark = target.mark_writes();
  EXPECT_EQ(target.writes_since(mark), TexelBox{});
  EXPECT_EQ(other.writes_since(mark), std::nullopt) << "another texture's mark";
  EXPECT_EQ(target.writes_since(0), std::nullopt);

  const std::vector<std::byte> bytes(4 * 3 * 4);
  // Four texels by three at (5, 6). The far corner of the box is exclusive: 5 + 4 = 9 and 6 + 3 =
  // 9.
  gpu.queue.write_texture({target, 5, 6}, bytes, {0, 16, 3}, {4, 3});
  EXPECT_EQ(target.writes_since(mark), (TexelBox{5, 6, 9, 9}));
  // The callback writes nothing, yet the rectangle counts as written. The box grows to hold both:
  // its left stays 5, its top drops to 1, its right becomes 40 + 2 = 42 and its bottom stays 9.
  gpu.queue.fill_texture({target, 40, 1}, {2, 2}, [](std::span<std::byte>, std::uint32_t) {});
  EXPECT_EQ(target.writes_since(mark), (TexelBox{5, 1, 42, 9}));

  // A draw adds the rows and columns it covered.
  auto program = std::make_shared<QuadProgram>(
      Extent{64, 32}, std::vector<QuadProgram::Quad>{{20, 20, 30, 28}}, Rgba{0, 0, 1, 1});
  auto encoder = gpu.device.create_command_encoder("e");
  auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
  pass.set_pipeline(pipeline_for(gpu.device, program, {}));
  pass.draw(0, 6);
  pass.end();
  gpu.queue.submit(encoder.finish());
  // The quad's columns 20 to 30 already lie inside the box, so only the bottom moves, from 9 to
  // 28.
  EXPECT_EQ(target.writes_since(mark), (TexelBox{5, 1, 42, 28}));

  // A clear writes everything; a new mark starts afresh and the old one answers nothing.
  auto clear = gpu.device.create_command_encoder("c");
  clear.begin_render_pass({.color = {.view = target.create_view(), .load = {Color{1, 0, 0, 1}}}})
      .end();
  gpu.queue.submit(clear.finish());
  EXPECT_EQ(target.writes_since(mark), (TexelBox{0, 0, 64, 32}));
  // Taking a new mark retires the old one, so a texture answers for its latest mark alone.
  const std::uint64_t next = target.mark_writes();
  EXPECT_NE(next, mark);
  EXPECT_EQ(target.writes_since(mark), std::nullopt);
  EXPECT_EQ(target.writes_since(next), TexelBox{});
}

}  // namespace
}  // namespace plat_gpu_test

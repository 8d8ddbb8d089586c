// Validation, error scopes, loss, queue writes and sampling.
#include <gtest/gtest.h>

#include <thread>

#include "plat/gpu/f4.hpp"
#include "plat/sys/log.hpp"
#include "soft_gpu.hpp"

namespace plat_gpu_test {
namespace {

// Each row is one invalid operation; it must do nothing but raise this validation error.
struct InvalidCase {
  // Printed when a row fails, to tell which one it was.
  const char* what;
  std::function<void(const SoftGpu&)> operation;
  // Compared in full, so a change of wording in the library has to be repeated here.
  const char* message;
};

// Declares that it reads a texture at group 0, binding 0, and never draws.
struct ReadsATexture final : ShaderProgram {
  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  // Makes a pipeline with an empty layout invalid, which one of the rows below depends on.
  std::vector<BindingUse> uses() const override { return {{0, 0, BindingKind::Texture}}; }
  VertexOutput vertex(std::uint32_t, const Bindings&) const override { return {}; }
  std::unique_ptr<FragmentStage> fragment(const Bindings&, const DrawTarget&) const override {
    // Null will do, since no pass ever draws with this program.
    return nullptr;
  }
};

// The rows share one device and one target, so a row must leave neither an open error scope nor a
// changed texel behind for the next.
TEST(Validation, AnInvalidOperationRaisesOneErrorAndDoesNothing) {
  const SoftGpu gpu;
  const Texture target = gpu.texture({4, 4});
  // Exactly a full 4x4 write at 4 bytes a texel: 4 * 4 * 4 = 64.
  const std::array<std::byte, 64> bytes{};
  const InvalidCase cases[] = {
      {"a texture of zero size",
       [](const SoftGpu& g) {
         // One zero side is enough to make the size empty.
         g.texture({0, 5});
       },
       "texture \"t\" has an empty size 0x5"},
      {"a texture over the 2-D limit",
       [](const SoftGpu& g) {
         // One texel over the limit in width, with a height well inside it.
         g.texture({16385, 4});
       },
       "texture \"t\" of 16385x4 exceeds the 2-D limit 16384"},
      {"a texture write past the edge",
       [&](const SoftGpu& g) {
         // Starts at x = 3 and is 2 wide, so it would end at 5 in a texture 4 wide. The bytes
         // suffice, which leaves the position as the one fault.
         g.queue.write_texture({target, 3, 0}, bytes, {0, 8, 2}, {2, 2});
       },
       "write of 2x2 at (3, 0) leaves texture \"t\""},
      {"a texture write with too few bytes",
       [&](const SoftGpu& g) {
         // Four rows of 16 bytes need 64; the rectangle itself fits the target exactly.
         g.queue.write_texture({target}, std::span(bytes).first(60), {0, 16, 4}, {4, 4});
       },
       "write_texture needs 64 bytes, got 60"},
      {"a texture handed out past the edge",
       [&](const SoftGpu& g) {
         // Row 3 plus a height of 2 ends at 5, past the 4 rows. The callback fails the test if it
         // runs, as the check has to come before any memory is handed out.
         g.queue.fill_texture({target, 0, 3}, {4, 2}, [](std::span<std::byte>, std::uint32_t) {
           ADD_FAILURE() << "handed out";
         });
       },
       "write of 4x2 at (0, 3) leaves texture \"t\""},
      {"a texture handed out without copy destination usage",
       [](const SoftGpu& g) {
         // The rectangle matches the texture's size, so the missing usage is all that can be
         // refused.
         const auto sampled = g.device.create_texture(
             {.label = "s", .size = {2, 2}, .usage = TextureUsage::TextureBinding});
         g.queue.fill_texture({sampled}, {2, 2}, [](std::span<std::byte>, std::uint32_t) {
           ADD_FAILURE() << "handed out";
         });
       },
       "texture \"s\" lacks copy destination usage"},
      {"a buffer write past its end",
       [&](const SoftGpu& g) {
         // Offset 8 plus 16 bytes ends at 24 in a buffer of 16. The copy usage is present, so the
         // range is what fails.
         const auto b =
             g.device.create_buffer({"u", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
         g.queue.write_buffer(b, 8, std::span(bytes).first(16));
       },
       "write of 16 bytes at 8 leaves buffer \"u\""},
      {"a bind group whose texture cannot be bound",
       [](const SoftGpu& g) {
         const auto layout = g.device.create_bind_group_layout(
             {"l", {{0, ShaderStage::Fragment, TextureBindingLayout{}}}});
         // Binding number and kind agree with the layout; the texture merely lacks the usage that
         // binding needs.
         const auto only_target = g.device.create_texture(
             {.label = "rt", .size = {2, 2}, .usage = TextureUsage::RenderAttachment});
         g.device.create_bind_group({"g", layout, {{0, only_target.create_view()}}});
       },
       "bind group \"g\": texture \"rt\" lacks texture binding usage"},
      {"a scissor leaving the attachment",
       [&](const SoftGpu& g) {
         auto e = g.device.create_command_encoder("enc");
         auto pass = e.begin_render_pass({.color = {.view = target.create_view()}});
         // Starts at x = 2 and is 3 wide, so it ends at 5 on an attachment 4 wide; the height of 4
         // just fits.
         pass.set_scissor_rect(2, 0, 3, 4);
         pass.end();
         e.finish();  // submitting the invalid buffer would be a second error
       },
       "command encoder \"enc\": scissor (2, 0, 3, 4) leaves the 4x4 attachment"},
      {"a pipeline of another format",
       [&](const SoftGpu& g) {
         auto program =
             std::make_shared<QuadProgram>(Extent{4, 4}, std::vector<QuadProgram::Quad>{}, Rgba{});
         auto e = g.device.create_command_encoder("enc");
         auto pass = e.begin_render_pass({.color = {.view = target.create_view()}});
         // The target is Rgba8Unorm, so the mismatch lies between two valid formats.
         pass.set_pipeline(pipeline_for(g.device, program, {.format = TextureFormat::Bgra8Unorm}));
         pass.end();
         e.finish();
       },
       "command encoder \"enc\": pipeline \"p\" draws Bgra8Unorm into a Rgba8Unorm attachment"},
      {"a shader module without a program",
       [](const SoftGpu& g) {
         g.device.create_shader_module({"blit", nullptr});
       },
       "shader module \"blit\" has no program"},
      {"a pipeline whose layout lacks what the program reads",
       [](const SoftGpu& g) { pipeline_for(g.device, std::make_shared<ReadsATexture>(), {}); },
       "render pipeline \"p\": the layout lacks binding 0 of group 0 as the program reads it"},
      {"an entry point the program does not have",
       [](const SoftGpu& g) {
         // The empty layout lacks the program's binding here too, yet the expected message names
         // the entry point: that check has to come first, and alone.
         const auto m = g.device.create_shader_module({"m", std::make_shared<ReadsATexture>()});
         g.device.create_render_pipeline({.label = "p",
                                          .layout = g.device.create_pipeline_layout({"pl", {}}),
                                          .vertex = {m, "main"},
                                          .fragment = {m, "fs"}});
       },
       "render pipeline \"p\": no vertex entry point \"main\""},
      {"a second submit of one command buffer",
       [&](const SoftGpu& g) {
         const auto cb = g.device.create_command_encoder("e").finish();
         // The scope keeps an error of the first submit away from the handler, so the single error
         // counted belongs to the second submit.
         g.device.push_error_scope(ErrorFilter::Validation);
         g.queue.submit(cb);
         (void)g.device.pop_error_scope();
         g.queue.submit(cb);
       },
       "submit of a command buffer already submitted"},
  };
  for (const InvalidCase& c : cases) {
    std::vector<Error> seen;
    // Set anew for each row, because it writes to that row's own vector.
    gpu.device.on_uncaptured_error([&](const Error& e) { seen.push_back(e); });
    c.operation(gpu);
    // Cleared before the vector goes out of scope, or a later error would be written through a
    // dangling reference.
    gpu.device.on_uncaptured_error(nullptr);
    // Stops the test on a wrong count, since the next line reads the first element.
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0], (Error{ErrorFilter::Validation, c.message})) << c.what;
  }
  // Nothing reached the texture that every write above aimed at.
  for (std::byte b : read_back(target).bytes)
    EXPECT_EQ(b, std::byte{0});
  // The one buffer that ran is the first submit of the last row; its repeat and the invalid
  // encoders added none.
  EXPECT_EQ(gpu.device.counters().command_buffers_run, 1u);
}

TEST(Validation, AnInvalidTextureIsAnErrorWhereverItIsUsed) {
  const SoftGpu gpu;
  gpu.device.push_error_scope(ErrorFilter::Validation);
  const Texture bad = gpu.texture({0, 0});
  EXPECT_FALSE(bad.valid());
  // Takes the creation error away and closes its scope, so the next scope sees nothing but what
  // using the texture raises.
  ASSERT_TRUE(gpu.device.pop_error_scope());
  gpu.device.push_error_scope(ErrorFilter::Validation);
  auto e = gpu.device.create_command_encoder("e");
  e.begin_render_pass({.label = "into nothing", .color = {.view = bad.create_view()}}).end();
  gpu.queue.submit(e.finish());
  const auto caught = gpu.device.pop_error_scope();
  ASSERT_TRUE(caught);
  // A scope keeps its first error, so this text also shows that making the view raised none of its
  // own before the pass did.
  EXPECT_EQ(caught->message,
            "command encoder \"e\": render pass \"into nothing\" targets an invalid texture");
}

TEST(ErrorScopes, TheInnermostScopeOfTheErrorsKindCatchesTheFirstError) {
  const SoftGpu gpu;
  std::vector<Error> uncaptured;
  gpu.device.on_uncaptured_error([&](const Error& e) { uncaptured.push_back(e); });
  gpu.device.push_error_scope(ErrorFilter::Validation);
  gpu.device.push_error_scope(ErrorFilter::OutOfMemory);  // not for validation errors
  // Two errors with different heights, so that the message tells which of them was kept.
  gpu.texture({0, 1});
  gpu.texture({0, 2});
  // The inner scope is popped first and is empty: it let both validation errors through to the
  // outer one.
  EXPECT_EQ(gpu.device.pop_error_scope(), std::nullopt);
  const auto first = gpu.device.pop_error_scope();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->message, "texture \"t\" has an empty size 0x1");
  // The second error was dropped by the scope, not passed on to the handler.
  EXPECT_TRUE(uncaptured.empty());
  // Popping with no scope open gives an error back, whereas an empty scope gives nullopt.
  const auto empty = gpu.device.pop_error_scope();
  ASSERT_TRUE(empty);
  EXPECT_EQ(to_string(*empty), "Validation Error: no error scope to pop");
}

TEST(ErrorScopes, WithoutAHandlerAnUncapturedErrorGoesToTheLog) {
  const SoftGpu gpu;
  // Must exist before the error is raised, as it is what collects the log events.
  plat::sys::CapturedEvents log;
  gpu.texture({0, 0});
  const auto events = log.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, plat::sys::Level::Warn);
  EXPECT_EQ(events[0].target, "plat-gpu");
  EXPECT_EQ(events[0].text, "Validation Error: texture \"t\" has an empty size 0x0");
}

TEST(DeviceLoss, ReportedFromAnotherThreadOnceWithItsReasonAndText) {
  const SoftGpu gpu;
  std::vector<std::pair<DeviceLostReason, std::string>> calls;
  std::thread::id caller;
  gpu.device.on_device_lost([&](DeviceLostReason r, std::string_view m) {
    calls.emplace_back(r, std::string(m));
    caller = std::this_thread::get_id();
  });
  EXPECT_EQ(gpu.device.lost(), std::nullopt);
  // Both reports come from one thread, so their order is fixed and the second must be ignored.
  std::thread other([&] {
    gpu.device.report_lost(DeviceLostReason::Unknown, "se cayó");
    gpu.device.report_lost(DeviceLostReason::Destroyed, "otra vez");
  });
  // Read before the join, after which get_id() no longer names the thread.
  const auto other_id = other.get_id();
  // The join also makes it sound to read calls and caller here without a lock, since the other
  // thread wrote them.
  other.join();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, DeviceLostReason::Unknown);
  EXPECT_EQ(calls[0].second, "se cayó");
  // The handler runs on the thread that reports the loss, not on the one that set it.
  EXPECT_EQ(caller, other_id);
  ASSERT_TRUE(gpu.device.lost());
  // The stored loss keeps the first text as well; the later report does not replace it.
  EXPECT_EQ(gpu.device.lost()->message, "se cayó");
}

TEST(Queue, WritesLandAtOnceWithTheirRowPitch) {
  const SoftGpu gpu;
  const Texture t = gpu.texture({3, 2});
  // Two rows of 2 texels at (1, 0), each row padded to 12 bytes.
  std::array<std::uint8_t, 20> bytes{};
  // Byte i holds i + 1, so each value expected below is its source offset plus one.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i + 1);
  // 20 bytes are enough: 12 for the first row with its padding and 8 for the last, which needs
  // none.
  gpu.queue.write_texture({t, 1, 0}, std::as_bytes(std::span(bytes)), {0, 12, 2}, {2, 2});
  const Texels back = read_back(t);
  // Column 0 lies left of the write and stays zero.
  EXPECT_EQ(byte_of(back, 0, 0, 0), 0);
  EXPECT_EQ(byte_of(back, 1, 0, 0), 1);
  // Last byte of the first row: offset 7, value 8.
  EXPECT_EQ(byte_of(back, 2, 0, 3), 8);
  // The second row starts at offset 12, so its first byte is 13; without the pitch it would be 9.
  EXPECT_EQ(byte_of(back, 1, 1, 0), 13);
  EXPECT_EQ(byte_of(back, 2, 1, 3), 20);
  // The write itself must not create a second texture.
  EXPECT_EQ(gpu.device.counters().textures_created, 1u);
}

TEST(Queue, AFillWritesTheRectangleInPlaceAtTheTexturesRowPitch) {
  const SoftGpu gpu;
  const Texture t = gpu.texture({3, 3});
  const std::array<std::uint8_t, 36> before{};
  // Clears the texture first, so that bytes outside the rectangle can be checked against zero
  // later.
  gpu.queue.write_texture({t}, std::as_bytes(std::span(before)), {0, 12, 3}, {3, 3});
  int calls = 0;
  // The 2 × 2 rectangle at (1, 1): its first texel, then the next row 12 bytes on.
  gpu.queue.fill_texture({t, 1, 1}, {2, 2}, [&](std::span<std::byte> px, std::uint32_t pitch) {
    ++calls;
    ASSERT_EQ(pitch, 12u);
    // One full pitch plus the 8 bytes of the last row: the span ends with the rectangle, not with
    // the texture's row.
    ASSERT_EQ(px.size(), 12u + 8u);
    // Row 0 gets 10 to 17 and row 1 gets 20 to 27, so a mixed-up row or byte shows in the value
    // read back.
    for (std::uint32_t row = 0; row < 2; ++row)
      for (std::uint32_t b = 0; b < 8; ++b)
        px[row * pitch + b] = static_cast<std::byte>(10 * (row + 1) + b);
  });
  EXPECT_EQ(calls, 1);
  const Texels back = read_back(t);
  EXPECT_EQ(byte_of(back, 1, 1, 0), 10);
  EXPECT_EQ(byte_of(back, 2, 1, 3), 17);
  EXPECT_EQ(byte_of(back, 1, 2, 0), 20);
  EXPECT_EQ(byte_of(back, 2, 2, 3), 27);
  // Texels (0, 1) and (0, 2) share rows with the rectangle, so writes that stray into the gap
  // between its rows would show there.
  for (const auto& [x, y] : {std::pair{0u, 0u}, {2u, 0u}, {0u, 1u}, {0u, 2u}})
    EXPECT_EQ(byte_of(back, x, y, 0), 0) << x << ", " << y << " lies outside the rectangle";
  // The origin is the far corner, which is allowed because nothing extends beyond it.
  gpu.queue.fill_texture({t, 3, 3}, {0, 0}, [&](std::span<std::byte>, std::uint32_t) { ++calls; });
  EXPECT_EQ(calls, 1) << "an empty rectangle hands nothing out";
}

// A 4 × 1 texture of values 0, 51, 102, 255 in red, sampled along the row.
struct SampleCase {
  const char* what;
  FilterMode filter;
  float u;
  // A fraction of full red, so the byte 51 is expected as 51 / 255.
  float red;
};

TEST(Sampling, NearestAndLinearWithClampToEdge) {
  const std::array<std::uint8_t, 16> texels{0,   0, 0, 255, 51,  0, 0, 255,
                                            102, 0, 0, 255, 255, 0, 0, 255};
  const TexelSource source(reinterpret_cast<const std::byte*>(texels.data()), {4, 1},
                           TextureFormat::Rgba8Unorm);
  // Linear rows work in u * 4 - 0.5: u = 0.5 gives 1.5, the mean of 51 and 102, which is 76.5. For
  // u = 0.37501 the weight of about 0.00004 is under half of 1/256 and rounds to 0. For u = -0.4
  // both texels clamp to texel 0.
  const SampleCase cases[] = {
      {"nearest takes the texel under u", FilterMode::Nearest, 0.30f, 51.f / 255.f},
      {"nearest at a texel's left edge", FilterMode::Nearest, 0.25f, 51.f / 255.f},
      {"nearest clamps past the end", FilterMode::Nearest, 1.7f, 1.f},
      {"nearest clamps below zero and NaN", FilterMode::Nearest, NAN, 0.f},
      {"linear at a texel centre is the texel", FilterMode::Linear, 0.375f, 51.f / 255.f},
      {"linear halfway mixes evenly", FilterMode::Linear, 0.5f, 76.5f / 255.f},
      {"linear a hair off the centre is the texel (8-bit weights)", FilterMode::Linear, 0.37501f,
       51.f / 255.f},
      {"linear past the edge repeats the edge texel", FilterMode::Linear, -0.4f, 0.f},
      {"linear at the last centre", FilterMode::Linear, 0.875f, 1.f},
  };
  for (const SampleCase& c : cases) {
    // With a single row, v = 0.5 is its centre and gives weight 0, so the result depends on u
    // alone.
    const Rgba s = sample(source, {.mag_filter = c.filter, .min_filter = c.filter}, c.u, 0.5f);
    EXPECT_FLOAT_EQ(s.r, c.red) << c.what;
    // Each texel is opaque, and a mix of equal alphas has to stay exactly 1.
    EXPECT_EQ(s.a, 1.f) << c.what;
  }
}

TEST(Sampling, NearestIndicesFourAtATimeAreTheOnesOneAtATimeGives) {
  struct Case {
    const char* what;
    float start, step;
    std::uint32_t size;
  };
  // The runs cover 200 samples and cross the edges on purpose: the backward one goes from 1.1 down
  // to about -3.08, so it clamps at both ends.
  const Case cases[] = {
      {"a run at the source's own size", 0.5f / 1200.f, 1.f / 1200.f, 1200},
      {"stretched, steps below one texel", 0.01f, 0.0007f, 13},
      {"shrunk, steps of several texels", 0.003f, 0.037f, 97},
      {"starting left of the texture", -0.2f, 0.013f, 40},
      {"running past its right edge", 0.9f, 0.011f, 40},
      {"backwards", 1.1f, -0.021f, 40},
      {"NaN", NAN, 0.01f, 40},
  };
  for (const Case& c : cases) {
    // k is the number of the first sample in a group of four, so the 50 groups cover samples 0 to
    // 199 once each.
    for (std::uint32_t k = 0; k < 200; k += 4) {
      const I4 four = nearest_index4(c.start, c.step, k, c.size);
      for (std::uint32_t i = 0; i < 4; ++i) {
        // Worked out from the start for each sample, not by adding the step again and again, so
        // rounding does not build up along the run.
        const float coord = c.start + c.step * static_cast<float>(k + i);
        EXPECT_EQ(static_cast<std::uint32_t>(four[i]), nearest_index(coord, c.size))
            << c.what << " at " << k + i;
      }
    }
  }
}

}  // namespace
}  // namespace plat_gpu_test

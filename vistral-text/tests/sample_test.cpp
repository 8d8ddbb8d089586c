// A picture of sample paragraphs for a person to look at ("muestra-texto.png" in the test
// executable's build folder). It uses the machine's fonts for what the embedded ones lack (emoji,
// Arabic, CJK), so it asserts only on what the embedded fonts draw.
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/vector/png.hpp"
#include "plat/vector/raster.hpp"
#include "vistral_text/draw.hpp"

namespace vistral_text {
namespace {

using plat::vector::Color;

// Everything goes into one scene, stacked from top to bottom, and is rasterised once at the end.
TEST(Sample, ParagraphsPicture) {
  TypesetterProsa ts;
  plat::vector::Scene scene;
  const Color ink{0.1f, 0.1f, 0.15f, 1.f};
  // Top of the next paragraph. Each step below adds the height it drew plus a 10 px gap, and the
  // final value decides how tall the picture is.
  double y = 16.0;
  auto block = [&](std::string_view text, float size, std::optional<std::string> family = {}) {
    TextBlock b{.family = std::move(family),
                .max_width = 760.f,
                .text = text,
                .color = ink,
                .x = 20.0,
                .y = y,
                .size = size};
    // The block took its own copy of y above, so it is drawn at the old position before its
    // measured height moves y on.
    draw_block(scene, ts, b);
    y += static_cast<double>(measure(ts, b).height) + 10.0;
  };
  block("The quick brown fox jumps over the lazy dog. 0123456789", 22.f);
  block("Canción de cuna: ñandú, corazón, pingüino, ¿qué tal? ¡Olé! Ñuñoa, Ávila", 20.f);
  block(
      "Emoji: \U0001F600 \U0001F3B9 \U0001F3B6 \U0001F44D\U0001F3FD \u2764\uFE0F "
      "\U0001F1F5\U0001F1EA \u2603 \u00A9",
      20.f);
  block("العربية: مرحبا بالعالم، هذه فقرة تجريبية.", 20.f);
  block("中文：你好，世界。日本語：こんにちは。한국어", 20.f);
  block("Liberation Mono: fn main() { let x = 42; }  // ==> ||", 16.f, "Liberation Mono");

  const auto bold =
      ts.layout("Negrita 700 subrayada", {.size = 20.f, .weight = 700.f, .underline = true});
  // The bold and the italic text share one line: y moves only after both are drawn, by the height
  // of the bold one.
  draw_layout(scene, bold, ink, 20.0, y);
  const auto italic =
      ts.layout("cursiva tachada", {.size = 20.f, .italic = true, .strikethrough = true});
  // The left margin of 20, the bold text's width and a gap of 20 give this x.
  draw_layout(scene, italic, Color{0.7f, 0.1f, 0.1f, 1.f}, 40.0 + static_cast<double>(bold.width()),
              y);
  y += static_cast<double>(bold.height()) + 10.0;

  // Byte ranges: "Melodía" is eight bytes.
  const std::vector<TextRun> colours = {{0, 8, Color{0.8f, 0.2f, 0.2f, 1.f}},
                                        {9, 15, Color{0.2f, 0.6f, 0.2f, 1.f}},
                                        {16, 21, Color{0.2f, 0.3f, 0.8f, 1.f}}};
  // The ranges leave out the spaces at bytes 8 and 15, which keep the default ink.
  const auto runs = ts.layout_runs("Melodía Acorde Ritmo", colours, {.size = 20.f}, ink);
  draw_layout_runs(scene, runs, 20.0, y);
  y += static_cast<double>(runs.height()) + 10.0;

  // The width limit of 380 is half that of the blocks above, to make the text wrap and show the
  // justified lines.
  const auto justified = ts.layout_clamped(
      "Un párrafo justificado y recortado a tres líneas con puntos suspensivos al final: el "
      "texto sigue y sigue mucho más allá de lo que cabe en el espacio disponible para él.",
      {.max_width = 380.f, .align = TextAlign::Justify, .line_height = 1.4f},
      {.max_lines = 3, .ellipsis = true});
  draw_layout(scene, justified, ink, 20.0, y);
  y += static_cast<double>(justified.height()) + 10.0;

  plat::vector::Rasterizer raster;
  // y already includes the gap after the last paragraph, so about 20 px stay free below it.
  const auto pixels =
      raster.render(scene, 800, static_cast<std::uint32_t>(y) + 10, Color{1.f, 1.f, 1.f, 1.f});
  // The pixels are dereferenced from here on, so a failed render has to end the test.
  ASSERT_TRUE(pixels.has_value());
  // Ink where the first (Inter) line is.
  bool ink_found = false;
  // The first line starts at x = 20, y = 16 with a 22 px size, so this window crosses it. The
  // ink's first channel is 0.1, about 26 of 255, against 255 for the white ground; below 100 means
  // a pixel mostly covered by ink. Both loops stop at the first one.
  for (std::uint32_t x = 20; x < 300 && !ink_found; ++x)
    for (std::uint32_t row = 20; row < 40 && !ink_found; ++row)
      ink_found = pixels->pixel(x, row)[0] < 100;
  EXPECT_TRUE(ink_found);
  const auto file = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / "muestra-texto.png";
  ASSERT_TRUE(plat::vector::write_png(file, *pixels).has_value());
  // A floor that only rules out an almost empty file; how the text looks is left to the person who
  // opens it.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
}  // namespace vistral_text

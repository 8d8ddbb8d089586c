// The Debian font files the tests lay text out with (fonts-inter, fonts-dejavu-core,
// fonts-liberation2), and a collection that sees only what a test gives it.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "plat/text/font.hpp"
#include "plat/text/layout.hpp"
#include "plat/vector/blob.hpp"

namespace text_test {

inline const std::string kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::string kMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
inline const std::string kMonoBold =
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf";
inline const std::string kMonoItalic =
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf";

inline plat::vector::Blob read_blob(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return plat::vector::Blob(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                                      std::istreambuf_iterator<char>()));
}

// A collection with no system fonts: Inter as sans-serif, DejaVu Sans as the Common
// script's fallback, Liberation Mono, as the engine sets itself up.
struct Fonts {
  plat::text::FontCollection fonts{std::make_unique<plat::text::FixedFontSource>()};
  plat::vector::Blob inter = read_blob(kInter);
  plat::vector::Blob dejavu = read_blob(kDejaVu);
  plat::vector::Blob mono = read_blob(kMono);
  plat::vector::Blob mono_bold = read_blob(kMonoBold);

  Fonts() {
    fonts.register_fonts(inter);
    fonts.set_generic_family(plat::text::GenericFamily::SansSerif, {"Inter"});
    fonts.register_fonts(dejavu);
    fonts.append_fallbacks("Zyyy", {"DejaVu Sans"});
    fonts.register_fonts(mono);
    fonts.register_fonts(mono_bold);
  }
};

// A one-style paragraph: the properties for the whole text, broken and aligned.
inline plat::text::Paragraph lay_out(plat::text::FontCollection& fonts, std::string_view text,
                                     const std::vector<plat::text::StyleProperty>& props,
                                     std::optional<float> max_width = std::nullopt,
                                     plat::text::Alignment align = plat::text::Alignment::Start) {
  plat::text::LayoutContext context;
  plat::text::RangedBuilder<plat::text::NoBrush> builder(context, fonts, text, true);
  for (const auto& p : props)
    builder.push_default(p);
  auto layout = builder.build();
  layout.break_all_lines(max_width);
  layout.align(max_width, align);
  return layout.paragraph;
}

}  // namespace text_test

// Text from outside (typed, pasted, read from files) with any style settings: every input lays
// out with lines covering the text in order, and its cursor and selection geometry stay on
// the text's boundaries.
//
// Input: one byte of flags, a width byte, then the feature settings, variation settings and
// family list, each ended by a 0 byte, then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "plat/text/clusters.hpp"
#include "plat/text/cursor.hpp"
#include "plat/text/layout.hpp"

namespace {

// The collection is built on the first call and kept for the life of the process, so the font
// files are read once and not for every input.
plat::text::FontCollection& fonts() {
  static plat::text::FontCollection collection = [] {
    plat::text::FontCollection c(std::make_unique<plat::text::FixedFontSource>());
    for (const char* path : {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"}) {
      // A file that cannot be opened reads as no bytes, and the empty blob is still handed to
      // register_fonts.
      std::ifstream in(path, std::ios::binary);
      c.register_fonts(
          plat::vector::Blob(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})));
    }
    c.set_generic_family(plat::text::GenericFamily::SansSerif, {"Inter"});
    c.append_fallbacks("Zyyy", {"DejaVu Sans"});
    return c;
  }();
  return collection;
}

// Returns the bytes before the first zero byte and moves the input past it: "a", 0, "b" gives "a"
// and leaves "b". With no zero byte it takes everything, so the later fields and the text come out
// empty.
std::string_view take(std::string_view& in) {
  const std::size_t end = in.find('\0');
  const std::string_view part = in.substr(0, end);
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  using namespace plat::text;
  const std::uint8_t flags = data[0];
  // The byte maps to even widths from 0 to 510.
  const float width = static_cast<float>(data[1]) * 2.f;
  std::string_view in(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view features = take(in);
  const std::string_view variations = take(in);
  const std::string_view family = take(in);
  const std::string_view text = in;

  // The context outlives the call, so layouts of successive inputs run through the same one.
  static LayoutContext context;
  RangedBuilder<NoBrush> builder(context, fonts(), text, (flags & 1) != 0);
  builder.push_default(prop::FontFeatures{parse_feature_settings(features)});
  builder.push_default(prop::FontVariations{parse_variation_settings(variations)});
  if (!family.empty()) builder.push_default(prop::FontStack{parse_font_stack(family)});
  builder.push_default(prop::FontWeight{(flags & 2) ? 700.f : 400.f});
  builder.push_default(prop::FontItalic{(flags & 4) != 0});
  if (flags & 8) builder.push_default(prop::Wrap{OverflowWrap::Anywhere});
  builder.push_default(prop::LetterSpacing{(flags & 16) ? 1.5f : 0.f});
  // The range is in bytes and may cut a character: 10 bytes of text give 3 to 5. Texts of 0 or 1
  // byte give an empty range.
  builder.push(prop::FontSize{30.f}, text.size() / 3, text.size() / 2);
  auto layout = builder.build();
  // Width 0 means no limit for line breaking, though align still receives the 0.
  layout.break_all_lines(width > 0.f ? std::optional<float>(width) : std::nullopt);
  // Bits 5 and 6 choose the alignment, 0 to 3.
  layout.align(width, static_cast<Alignment>((flags >> 5) & 3));

  std::size_t at = 0;
  for (const Line& line : layout.lines()) {
    // Each line must start where the previous one ended; an empty line passes.
    if (line.text_start != at || line.text_end < line.text_start) std::abort();
    at = line.text_end;
  }
  if (at != text.size()) std::abort();
  const Cursor a = Cursor::from_point(layout.paragraph, width / 3, 5.f);
  // The selection runs from a point a third of the way across, near the top, to the bottom right
  // corner.
  const Selection s =
      Selection::collapsed(a).extend_to_point(layout.paragraph, width, layout.height());
  const auto [start, end] = s.text_range();
  if (start > end || end > text.size()) std::abort();
  (void)s.geometry(layout.paragraph);
  std::size_t cluster_end = 0;
  for (const CharCluster& c : char_clusters(text)) {
    // Clusters are held to a stricter rule than lines: they must also be non-empty, so empty text
    // must yield none.
    if (c.start != cluster_end || c.end <= c.start) std::abort();
    cluster_end = c.end;
  }
  if (cluster_end != text.size()) std::abort();
  return 0;
}

// Fonts: the collection a paragraph draws its faces from. System fonts come through an
// injectable source (fontconfig in production, a fixed list in tests); more fonts can be
// registered from memory. Families are found by name ignoring ASCII case; generic families
// and per-script fallback lists are redefinable.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plat/vector/blob.hpp"

namespace plat::text {

// What a face is, or what a style asks for, in CSS terms: weight 100..1000 (400 normal,
// 700 bold), italic, width as a percentage (100 normal).
struct FaceAttrs {
  float weight = 400.f;
  bool italic = false;
  float width = 100.f;

  bool operator==(const FaceAttrs&) const = default;
};

enum class GenericFamily : std::uint8_t {
  SansSerif,
  Serif,
  Monospace,
  Cursive,
  Fantasy,
  SystemUi,
  Emoji,
};

// The CSS keyword of a generic family ("sans-serif", "emoji", ...).
std::string_view generic_name(GenericFamily family);

// One entry of a font stack: a family name or a generic family.
using FamilyName = std::variant<std::string, GenericFamily>;
using FontStack = std::vector<FamilyName>;

// A CSS family list: comma-separated names, quoted or not; unquoted generic keywords become
// generic families; blanks around names are dropped, empty entries skipped.
FontStack parse_font_stack(std::string_view css_list);

// A font file the system offers: where it is, which face of it, its family names (the first
// is the one shown) and attributes. The file is read only when a layout needs the face.
struct SystemFont {
  std::string path;
  std::uint32_t index = 0;
  std::vector<std::string> families;
  FaceAttrs attrs;
};

class SystemFontSource {
 public:
  virtual ~SystemFontSource() = default;
  // Every installed face; asked once, when a collection is made.
  virtual std::vector<SystemFont> fonts() = 0;
  // The families the system lists for a generic family, most preferred first.
  virtual std::vector<std::string> generic_family(GenericFamily family) = 0;
  // The families the system suggests for an ISO 15924 script code ("Arab", "Hani", "Zyyy").
  virtual std::vector<std::string> script_fallbacks(std::string_view script) = 0;
};

// A source answering from fixed lists (tests, or a machine without fontconfig).
struct FixedFontSource final : SystemFontSource {
  std::vector<SystemFont> faces;
  std::map<GenericFamily, std::vector<std::string>> generics;
  std::map<std::string, std::vector<std::string>, std::less<>> fallbacks;

  std::vector<SystemFont> fonts() override { return faces; }
  std::vector<std::string> generic_family(GenericFamily family) override;
  std::vector<std::string> script_fallbacks(std::string_view script) override;
};

// The installed fonts as fontconfig sees them.
std::unique_ptr<SystemFontSource> fontconfig_source();

namespace detail {
struct CollectionData;
}

class FontCollection {
 public:
  // Enumerates the source's fonts once and takes its generic families.
  explicit FontCollection(std::unique_ptr<SystemFontSource> source);
  ~FontCollection();
  FontCollection(FontCollection&&) noexcept;
  FontCollection& operator=(FontCollection&&) noexcept;

  // Registers every face of a font file held in memory (shared, not copied). Returns the
  // family names of the faces in file order without repeats; empty when nothing readable.
  // A registered face wins over a system face of equal attributes in the same family.
  std::vector<std::string> register_fonts(const plat::vector::Blob& data);

  // The families a generic family stands for, most preferred first.
  std::vector<std::string> generic_family(GenericFamily family) const;
  void set_generic_family(GenericFamily family, std::vector<std::string> families);

  // The fallback families of an ISO 15924 script: the system's, then any appended.
  std::vector<std::string> fallback_families(std::string_view script);
  void append_fallbacks(std::string_view script, const std::vector<std::string>& families);

  // True when some family has this name, ignoring ASCII case.
  bool has_family(std::string_view name) const;
  // Every family name as first spelled, in no particular order.
  std::vector<std::string> family_names() const;

  detail::CollectionData& data() { return *data_; }

 private:
  std::unique_ptr<detail::CollectionData> data_;
};

}  // namespace plat::text

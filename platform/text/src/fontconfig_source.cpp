// The system's fonts through fontconfig: every scalable face, the families its configuration
// substitutes for generic names, and the families sorted first for a script's language.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <string>

#include "collection.hpp"

namespace plat::text {

namespace {

// A language that stands for each script fontconfig knows coverage of by language.
constexpr std::pair<std::string_view, const char*> kScriptLanguages[] = {
    {"Arab", "ar"}, {"Armn", "hy"},    {"Beng", "bn"}, {"Cyrl", "ru"}, {"Deva", "hi"},
    {"Ethi", "am"}, {"Geor", "ka"},    {"Grek", "el"}, {"Gujr", "gu"}, {"Guru", "pa"},
    {"Hang", "ko"}, {"Hani", "zh-cn"}, {"Hebr", "he"}, {"Hira", "ja"}, {"Kana", "ja"},
    {"Khmr", "km"}, {"Knda", "kn"},    {"Laoo", "lo"}, {"Latn", "en"}, {"Mlym", "ml"},
    {"Mymr", "my"}, {"Orya", "or"},    {"Sinh", "si"}, {"Taml", "ta"}, {"Telu", "te"},
    {"Thai", "th"}, {"Tibt", "bo"},
};

// The strings belong to the pattern, so they are copied; the loop stops at the first index without
// a value.
std::vector<std::string> families_of(FcPattern* pattern) {
  std::vector<std::string> names;
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &s) == FcResultMatch; ++i)
    names.emplace_back(reinterpret_cast<const char*>(s));
  return names;
}

// Queries share one configuration and the set of installed names, which fonts() fills and
// generic_family() filters by.
class FontconfigSource final : public SystemFontSource {
 public:
  // Loading may give null; each query then returns an empty list.
  FontconfigSource() : config_(FcInitLoadConfigAndFonts()) {}
  ~FontconfigSource() override {
    if (config_) FcConfigDestroy(config_);
  }

  std::vector<SystemFont> fonts() override {
    std::vector<SystemFont> out;
    if (!config_) return out;
    // An empty pattern matches every font, and the results carry just the properties named in the
    // object set, so a property read below must be listed there.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                        FC_SCALABLE, nullptr);
    FcFontSet* list = FcFontList(config_, pattern, set);
    for (int i = 0; list && i < list->nfont; ++i) {
      FcPattern* p = list->fonts[i];
      FcChar8* file = nullptr;
      int index = 0;
      // A pattern that does not say whether it is scalable counts as not scalable and is skipped.
      FcBool scalable = FcFalse;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
      // Named instances of variable fonts (index above 0xFFFF) are reached through the
      // variable face's axes instead.
      if (!scalable || index < 0 || index > 0xFFFF) continue;
      SystemFont font;
      font.path = reinterpret_cast<const char*>(file);
      font.index = static_cast<std::uint32_t>(index);
      font.families = families_of(p);
      // These starting values stand when the pattern gives no single number for a property.
      double weight = FC_WEIGHT_REGULAR;
      int slant = FC_SLANT_ROMAN;
      double width = FC_WIDTH_NORMAL;
      FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      FcPatternGetDouble(p, FC_WIDTH, 0, &width);
      // Fontconfig has its own weight scale, with regular at 80 and bold at 200; the conversion
      // gives the 400 and 700 that face matching compares. Width is already a percentage with
      // normal at 100.
      font.attrs.weight = static_cast<float>(FcWeightToOpenTypeDouble(weight));
      // Oblique faces count as italic too.
      font.attrs.italic = slant != FC_SLANT_ROMAN;
      font.attrs.width = static_cast<float>(width);
      // Must run before the font is moved into the list, which would leave its names empty.
      for (const std::string& f : font.families)
        installed_.insert(detail::ascii_lower(f));
      if (!font.families.empty()) out.push_back(std::move(font));
    }
    if (list) FcFontSetDestroy(list);
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
    return out;
  }

  // Lets the configuration's rules add their preferred families to a pattern holding the generic
  // name, then keeps the installed ones in that order. The generic name itself drops out unless a
  // family is really called that.
  std::vector<std::string> generic_family(GenericFamily family) override {
    if (!config_) return {};
    // Run only to fill the set of installed names; the returned list is discarded.
    if (installed_.empty()) fonts();
    FcPattern* pattern = FcPatternCreate();
    const std::string name(generic_name(family));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    std::vector<std::string> out;
    for (std::string& f : families_of(pattern)) {
      if (!installed_.contains(detail::ascii_lower(f))) continue;
      if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
    }
    FcPatternDestroy(pattern);
    return out;
  }

  // Gives up to eight families that cover the script's language, best first. The script code must
  // match the table exactly, including case; an unlisted one gives an empty list.
  std::vector<std::string> script_fallbacks(std::string_view script) override {
    const char* language = nullptr;
    for (const auto& [code, lang] : kScriptLanguages)
      if (code == script) language = lang;
    if (!config_ || !language) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    // FcFontSort expects both substitutions to have been applied, the configuration's first and
    // then the defaults.
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters beyond those sorted before them.
    FcFontSet* sorted = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    std::vector<std::string> out;
    for (int i = 0; sorted && i < sorted->nfont && out.size() < 8; ++i) {
      FcPattern* p = sorted->fonts[i];
      FcLangSet* langs = nullptr;
      // Sorting only ranks by language, so fonts without it still appear and are dropped here. A
      // difference in territory alone is accepted: for zh-cn, a font listing zh-tw stays.
      if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch ||
          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language)) ==
              FcLangDifferentLang)
        continue;
      auto names = families_of(p);
      // One name per font is enough to find its family, and further faces of the same family do
      // not use up the limit of eight.
      if (!names.empty() && std::find(out.begin(), out.end(), names.front()) == out.end())
        out.push_back(names.front());
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return out;
  }

 private:
  FcConfig* config_;
  // Lowercased names; while empty, generic_family() lists the fonts first.
  std::set<std::string> installed_;
};

}  // namespace

std::unique_ptr<SystemFontSource> fontconfig_source() {
  return std::make_unique<FontconfigSource>();
}

}  // namespace plat::text

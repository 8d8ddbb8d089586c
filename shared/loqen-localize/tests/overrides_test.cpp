/*
 * Exercises how a localizer picks up translation overrides from a folder and how it settles on a
 * starting locale. The folder tests write real files to a temporary directory, load them, then
 * check the count, the resolved texts and the warnings captured meanwhile. The start-up test swaps
 * in a fake platform, so neither the machine's own settings nor its home folder matter. The last
 * test feeds a map in place of the process environment and checks the platform built from it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "loqen_localize/localize.hpp"
#include "plat/sys/log.hpp"

namespace {

namespace fs = std::filesystem;
using loqen_localize::Localizer;
using loqen_localize::Platform;
using plat::sys::CapturedEvents;

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is taken
    // from the same buffer.
    std::string pattern = (fs::temp_directory_path() / "loqen-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // test loads it; binary mode keeps the bytes exact.
    std::ofstream(path_ / name, std::ios::binary) << content;
  }

 private:
  fs::path path_;
};

TEST(OverrideFolder, RegistersEachFtlFileUnderItsStemAndSkipsTheRest) {
  TempDir dir;
  dir.write("es.ftl", "korin-drums = de es.ftl\n");
  dir.write("es-AR.ftl", "korin-drums = de es-AR.ftl\nkorin-bar = compás porteño\n");
  dir.write("fr-FR.ftl", "korin-drums = batterie\n");
  dir.write("notes.txt", "korin-drums = no\n");
  dir.write("en-US.FTL", "korin-drums = no\n");  // the extension must be lower case
  Localizer loc;
  CapturedEvents events;
  EXPECT_EQ(loc.load_overrides_from_dir(dir.path()), 3);
  EXPECT_TRUE(events.events().empty());
  // Files are taken in name order: es.ftl comes after es-AR.ftl and wins where both define.
  EXPECT_EQ(loc.t("korin-drums"), "de es.ftl");
  // Overrides merge key by key: es.ftl lacks this one, so the text from es-AR.ftl survives.
  EXPECT_EQ(loc.t("korin-bar"), "compás porteño");
  // Both Spanish files feed es-PE and add no locale of their own; only fr-FR joins the list.
  EXPECT_EQ(loc.available_locales(),
            (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr-FR"}));
  ASSERT_TRUE(loc.set_locale("fr-FR"));
  EXPECT_EQ(loc.t("korin-drums"), "batterie");
}

TEST(OverrideFolder, UnreadableAndInvalidFilesAreLoggedAndLoadingGoesOn) {
  TempDir dir;
  fs::create_directory(dir.path() / "qu-PE.ftl");  // a folder named like an override
  // The bytes FF and FE never occur in UTF-8.
  dir.write("en-US.ftl", "korin-drums = \xff\xfe\n");
  dir.write("es PE.ftl", "korin-drums = x\n");
  dir.write("fr.ftl", "korin-drums = batterie\n");
  Localizer loc;
  CapturedEvents events;
  EXPECT_EQ(loc.load_overrides_from_dir(dir.path()), 1);
  // Keyed by message, so the checks don't depend on the order of the warnings.
  std::map<std::string, std::pair<std::string, std::string>> by_text;
  for (const auto& e : events.events()) {
    EXPECT_EQ(e.level, plat::sys::Level::Warn);
    EXPECT_EQ(e.target, "loqen-localize");
    ASSERT_EQ(e.fields.size(), 1u);
    by_text[e.text] = {e.fields[0].name, e.fields[0].value};
  }
  const std::string p = dir.path().string();
  // Must precede the lookups below, since operator[] inserts an empty pair for a missing text and
  // would change the size.
  EXPECT_EQ(by_text.size(), 3u);
  EXPECT_EQ(by_text["no se pudo leer override '" + p + "/en-US.ftl'"],
            std::make_pair(std::string("e"), std::string("el contenido no es UTF-8 válido")));
  // Only the field's name is checked, as the reason for failing to read a folder comes from the
  // system.
  EXPECT_EQ(by_text["no se pudo leer override '" + p + "/qu-PE.ftl'"].first, "e");
  EXPECT_EQ(
      by_text["override '" + p + "/es PE.ftl' inválido"],
      std::make_pair(std::string("e"), std::string("identificador de locale inválido 'es PE': "
                                                   "subetiqueta de idioma inválida")));
}

TEST(OverrideFolder, AMissingFolderGivesNothingAndNoWarning) {
  Localizer loc;
  CapturedEvents events;
  EXPECT_EQ(loc.load_overrides_from_dir("/nonexistent/loqen/locales"), 0);
  EXPECT_TRUE(events.events().empty());
}

// The lambdas capture by value because they outlive the parameters; an empty `config` stands for a
// machine with no configuration folder.
Platform fake_platform(std::optional<fs::path> config, std::optional<std::string> locale) {
  Platform p;
  p.config_dir = [config](std::string_view app) -> std::optional<fs::path> {
    if (!config) return std::nullopt;
    return *config / app;
  };
  p.user_locale = [locale] { return locale; };
  return p;
}

TEST(Init, LoadsOverridesFirstThenPicksTheBestMatchOfTheUserLocale) {
  TempDir home;
  fs::create_directories(home.path() / "vesk" / "locales");
  std::ofstream(home.path() / "vesk" / "locales" / "pt-BR.ftl") << "korin-drums = bateria\n";
  struct Case {
    std::optional<std::string> user;
    const char* chosen;
  };
  // en-AU falls to en-US by language; pt finds pt-BR only because the override was loaded before
  // matching; de-DE and no locale at all end at es-PE.
  for (const Case& c : {Case{"en-AU", "en-US"}, Case{"pt", "pt-BR"}, Case{"de-DE", "es-PE"},
                        Case{std::nullopt, "es-PE"}}) {
    Localizer loc;
    loc.init(fake_platform(home.path(), c.user));
    EXPECT_EQ(loc.current_locale(), c.chosen) << c.user.value_or("(none)");
  }
  EXPECT_EQ(loqen_localize::user_locales_dir(fake_platform(home.path(), {})),
            home.path() / "vesk" / "locales");
  EXPECT_EQ(loqen_localize::user_locales_dir(fake_platform(std::nullopt, {})), std::nullopt);
  Localizer loc;
  EXPECT_EQ(loc.load_system_overrides(fake_platform(std::nullopt, {})), 0);
}

TEST(Platform, EnvironmentGivesTheConfigFolderAndTheUserLocale) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<fs::path> config;
    std::optional<std::string> locale;
  };
  // An underscore becomes a hyphen, and a codeset or @ modifier is dropped: es_PE.UTF-8 gives
  // es-PE. A relative XDG_CONFIG_HOME is ignored in favour of HOME. "C" counts as set, so it ends
  // the search with no locale even though LANG holds es_PE.
  const Case cases[] = {
      {{{"HOME", "/home/ana"}, {"LANG", "es_PE.UTF-8"}}, "/home/ana/.config/vesk", "es-PE"},
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/ana"}, {"LC_ALL", "qu_PE"}},
       "/cfg/vesk",
       "qu-PE"},
      {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}, {"LC_MESSAGES", "en_US@euro"}},
       "/h/.config/vesk",
       "en-US"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "C"}, {"LANG", "es_PE"}}, std::nullopt, std::nullopt},
      // LC_ALL wins over LC_MESSAGES, and an empty one is skipped for it.
      {{{"LC_ALL", "qu_PE"}, {"LC_MESSAGES", "en_US"}}, std::nullopt, "qu-PE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_US"}, {"LANG", "es_PE"}}, std::nullopt, "en-US"},
      {{{"LC_MESSAGES", ""}, {"LANG", "qu_PE.UTF-8"}}, std::nullopt, "qu-PE"},
      {{{"LANG", "POSIX"}}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Platform p =
        loqen_localize::platform_from_env([&](std::string_view name) -> std::optional<std::string> {
          auto it = c.env.find(std::string(name));
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(p.config_dir("vesk"), c.config);
    EXPECT_EQ(p.user_locale(), c.locale);
  }
}

}  // namespace

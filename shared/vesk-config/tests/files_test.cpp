// The layer files in a temporary configuration directory: loading, saving with secrets split
// off, refusing to save over what could not be read, file modes, and agreement with Python's
// JSON writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "config_dir.hpp"
#include "plat/json.hpp"
#include "plat/sys/log.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using vesk_config::ConfigError;
using vesk_config::ConfigLayer;
using vesk_config::VeskConfig;

// Runs load and save against real files in the test's own folder. Tests put layer files there,
// load or save through platform_, then compare the bytes, the modes and the warnings raised.
class LayerFiles : public vesk_config_test::ConfigDirTest {
 protected:
  VeskConfig load() const { return VeskConfig::load(platform_); }
  // efectiva_hasta gives the merged JSON value of what lies below `layer`, not a record. The
  // defaults carry `lang`, so the lookup finds it even when no file exists, unless a layer
  // replaces the whole object.
  std::string lang_up_to(ConfigLayer layer) const {
    const auto v = vesk_config::efectiva_hasta(layer, platform_);
    return *v.object()->find("lang")->string();
  }
  // Checks level and target while collecting, so an event of another level or source fails the
  // test even if its text would match.
  static std::vector<std::string> messages(const plat::sys::CapturedEvents& events) {
    std::vector<std::string> out;
    for (const auto& e : events.events()) {
      EXPECT_EQ(e.level, plat::sys::Level::Warn);
      EXPECT_EQ(e.target, "vesk_config");
      out.push_back(e.text);
    }
    return out;
  }
};

constexpr auto kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(LayerFiles, NoFilesGiveTheDefaultsSilently) {
  plat::sys::CapturedEvents events;
  EXPECT_EQ(load(), VeskConfig{});
  // A layer without a file is told apart from an empty one by nullopt. Defaults has no file at
  // all, so it gives nullopt too.
  EXPECT_EQ(VeskConfig::load_layer(ConfigLayer::User, platform_), std::nullopt);
  EXPECT_EQ(VeskConfig::load_layer(ConfigLayer::Defaults, platform_), std::nullopt);
  EXPECT_TRUE(events.events().empty());
}

TEST_F(LayerFiles, WorkedExampleSplitsTheKeyIntoCredentials) {
  VeskConfig c;
  c.lang = "en-US";
  c.ai.llm.api_key = "sk-0123456789abcdef";
  const auto saved = VeskConfig::save(c, platform_);
  ASSERT_TRUE(saved) << to_string(saved.error());
  EXPECT_EQ(*saved, dir_ / "config.json");
  // Only what differs from the defaults is written, and the key is missing here because it went to
  // credenciales.json.
  EXPECT_EQ(get("config.json"), "{\n  \"lang\": \"en-US\"\n}");
  EXPECT_EQ(get("credenciales.json"), R"({
  "ai": {
    "llm": {
      "api_key": "sk-0123456789abcdef"
    }
  }
})");
  // The fixture sets the umask to 0, so nothing but the saving code itself can have narrowed the
  // mode to 0600.
  EXPECT_EQ(mode("config.json"), kOwnerOnly);
  EXPECT_EQ(mode("credenciales.json"), kOwnerOnly);
  EXPECT_FALSE(has("config.json.tmp"));
  EXPECT_FALSE(has("credenciales.json.tmp"));
  EXPECT_EQ(load(), c);
  // config.json read alone lacks the key.
  EXPECT_EQ(VeskConfig::load_layer(ConfigLayer::User, platform_)->ai.llm.api_key, "");
}

TEST_F(LayerFiles, SavingTheDefaultsWritesAnEmptyObjectAndDeletesTheCredentials) {
  // An old key left on disk would come back at the next load, because credentials are merged over
  // config.json. A record without secrets must therefore remove the file, not just leave it alone.
  put("credenciales.json", R"({"ai": {"llm": {"api_key": "old"}}})");
  ASSERT_TRUE(VeskConfig::save(VeskConfig{}, platform_));
  EXPECT_EQ(get("config.json"), "{}");
  EXPECT_FALSE(has("credenciales.json"));
  // Nothing to delete is no failure either.
  ASSERT_TRUE(VeskConfig::save(VeskConfig{}, platform_));
}

TEST_F(LayerFiles, ContextOverridesForLoadButNotBelowItself) {
  put("config.json", R"({"lang": "en-US"})");
  put("context.json", R"({"lang": "qu-PE"})");
  EXPECT_EQ(load().lang, "qu-PE");
  // The named layer itself is left out: up to Context sees config.json but not context.json, and
  // up to User sees just the defaults.
  EXPECT_EQ(lang_up_to(ConfigLayer::Context), "en-US");
  EXPECT_EQ(lang_up_to(ConfigLayer::User), "es-PE");
  EXPECT_EQ(lang_up_to(ConfigLayer::Defaults), "es-PE");
  // Up to Credentials takes in the context, although in a load the credentials are merged beneath
  // the context, as the next test shows.
  EXPECT_EQ(lang_up_to(ConfigLayer::Credentials), "qu-PE");
}

TEST_F(LayerFiles, CredentialsSitBetweenConfigAndContext) {
  put("config.json", R"({"ai": {"llm": {"api_key": "config", "model": "m"}}})");
  put("credenciales.json", R"({"ai": {"llm": {"api_key": "credenciales"}}})");
  // The merge goes down into nested objects: credenciales.json replaces `api_key` alone, and
  // `model` from config.json survives beside it.
  EXPECT_EQ(load().ai.llm.api_key, "credenciales");
  EXPECT_EQ(load().ai.llm.model, "m");
  put("context.json", R"({"ai": {"llm": {"api_key": "context"}}})");
  EXPECT_EQ(load().ai.llm.api_key, "context");
}

TEST_F(LayerFiles, MapsMergeKeyByKey) {
  put("config.json", R"({"palette": {"accent": "#6E8CDC"}})");
  put("context.json", R"({"palette": {"bg_app": "#B9C9E8"}})");
  EXPECT_EQ(load().palette,
            (std::map<std::string, std::string>{{"accent", "#6E8CDC"}, {"bg_app", "#B9C9E8"}}));
  // Modules from a file join the six defaults rather than replacing them.
  put("config.json", R"({"modules": {"x": false}})");
  // Six default modules plus `x` make seven; the context.json still in place holds only a palette
  // and adds none.
  EXPECT_EQ(load().modules.size(), 7u);
}

TEST_F(LayerFiles, AContextThatIsNoObjectReplacesEverything) {
  put("config.json", R"({"lang": "en-US"})");
  put("context.json", "7");
  {
    // The inner scope ends the capture before the second load. A context of 7 replaces the merged
    // object, a number cannot be read as the record, and so even the `en-US` of config.json is
    // lost to the defaults.
    plat::sys::CapturedEvents events;
    EXPECT_EQ(load(), VeskConfig{});
    EXPECT_EQ(messages(events),
              std::vector<std::string>{"vesk-config: load fell back to defaults"});
  }
  // An empty array reads as a record with every key missing.
  put("context.json", "[]");
  // The array also replaces everything beneath it, so `lang` goes back to its default. The three
  // texts are blank because the defaults' own values for them were replaced as well.
  VeskConfig all_missing;
  all_missing.wallpaper_kind = all_missing.wallpaper_procedural = all_missing.ai.llm.backend = "";
  EXPECT_EQ(load(), all_missing);
}

TEST_F(LayerFiles, AnEmptyConfigIsSkippedWithAWarning) {
  // An empty file is not valid JSON, which is not the same as a missing file: it warns. Only this
  // layer is dropped, and the key from credenciales.json still applies.
  put("config.json", "");
  put("credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
  plat::sys::CapturedEvents events;
  EXPECT_EQ(load().ai.llm.api_key, "k");
  const auto seen = events.events();
  ASSERT_EQ(seen.size(), 1u);
  const auto& e = seen[0];
  EXPECT_EQ(e.text, "vesk-config: parse failed");
  ASSERT_EQ(e.fields.size(), 2u);
  EXPECT_EQ(e.fields[0].name, "path");
  EXPECT_EQ(e.fields[0].value, (dir_ / "config.json").string());
  EXPECT_EQ(e.fields[1].name, "error");
  // The wording belongs to the parser, so the test only asks that there is some.
  EXPECT_FALSE(e.fields[1].value.empty());
}

TEST_F(LayerFiles, AnUnreadableLayerIsSkippedWithAWarning) {
  // A folder under the file's name cannot be read by any user, root included, while a file with
  // its permissions removed could still be read by root.
  fs::create_directories(dir_ / "config.json");  // exists, cannot be read as a file
  put("context.json", R"({"lang": "qu-PE"})");
  plat::sys::CapturedEvents events;
  EXPECT_EQ(load().lang, "qu-PE");
  EXPECT_EQ(messages(events), std::vector<std::string>{"vesk-config: read failed"});
  // Loading goes on without the unreadable layer, but saving has to stop: the new content would
  // replace something that was not seen. The error text starts with its kind and the path.
  const auto saved = VeskConfig::save(VeskConfig{}, platform_);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind, ConfigError::Kind::Io);
  EXPECT_TRUE(to_string(saved.error()).starts_with("io: " + (dir_ / "config.json").string()));
}

TEST_F(LayerFiles, LoadLayerReadsOneFileAsText) {
  put("config.json", R"({"lang": "en-US", "lang": "qu-PE"})");
  put("context.json", R"({"lang": "qu-PE", "accent": "tarvik"})");
  put("credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
  plat::sys::CapturedEvents events;
  // The text is read directly into the record, which rejects a repeated key. The failure gives
  // nullopt and one warning, not a default record.
  EXPECT_EQ(VeskConfig::load_layer(ConfigLayer::User, platform_), std::nullopt);  // repeated key
  EXPECT_EQ(messages(events), std::vector<std::string>{"vesk-config: parse failed"});
  const auto context = VeskConfig::load_layer(ConfigLayer::Context, platform_);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->accent, "tarvik");
  EXPECT_EQ(context->wallpaper_kind, "");  // nothing merged, not even the defaults
  EXPECT_EQ(context->ai.llm.api_key, "");
}

TEST_F(LayerFiles, SaveToDefaultsWritesNothing) {
  const auto saved = VeskConfig::save_to(VeskConfig{}, ConfigLayer::Defaults, platform_);
  ASSERT_FALSE(saved);
  // Defaults has no file to write, and that is reported with the same kind as a missing
  // configuration directory, though this platform has one. The directory is not even created.
  EXPECT_EQ(saved.error().kind, ConfigError::Kind::NoConfigDir);
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(LayerFiles, WithoutAConfigDirectory) {
  // Here the callable exists but yields no path. Loading still gives the defaults without a file
  // to read, while saving has nowhere to write and must report it.
  const vesk_config::Platform homeless{.config_dir = [] { return std::optional<fs::path>(); }};
  EXPECT_EQ(VeskConfig::load(homeless), VeskConfig{});
  EXPECT_EQ(VeskConfig::path(homeless), std::nullopt);
  const auto saved = VeskConfig::save(VeskConfig{}, homeless);
  ASSERT_FALSE(saved);
  EXPECT_EQ(to_string(saved.error()), "no hay directorios de usuario en esta plataforma");
}

TEST_F(LayerFiles, ContextSavesWhatDiffersFromTheLayersBelowSecretsIncluded) {
  put("config.json", R"({"lang": "en-US"})");
  put("credenciales.json", R"({"ai": {"llm": {"api_key": "k1"}}})");
  // Kept to compare after the save: a context save must leave the credentials file byte for byte
  // as it was.
  const std::string credentials = get("credenciales.json");
  VeskConfig c = load();
  c.ai.llm.api_key = "k2";
  c.accent = "fabro";
  ASSERT_TRUE(VeskConfig::save_to(c, ConfigLayer::Context, platform_));
  // The comparison is with defaults, config.json and credenciales.json merged. `lang` equals the
  // value from config.json and is left out; `k2` differs from `k1` and goes into context.json
  // itself, as this layer does not split off secrets.
  EXPECT_EQ(get("context.json"), R"({
  "accent": "fabro",
  "ai": {
    "llm": {
      "api_key": "k2"
    }
  }
})");
  EXPECT_EQ(mode("context.json"), kOwnerOnly);
  EXPECT_EQ(get("credenciales.json"), credentials);
  EXPECT_EQ(load(), c);
}

// Entries whose keys a file lists in another order are the same entries: a context save of the
// loaded record has nothing to add.
TEST_F(LayerFiles, KeyOrderInAFileDoesNotMakeADifference) {
  // The entry lists `nombre` first, while written members come out sorted. Comparing entries by
  // their text or member order would find a difference and copy the whole list into the context.
  put("config.json", R"({"ai": {"ias": [{"nombre": "x", "model": "m", "backend": "ollama",
                        "endpoint": "", "api_key": "", "alcance": ""}]}})");
  const VeskConfig c = load();
  // Makes sure the entry was really loaded; with an empty list the `{}` below would prove nothing.
  ASSERT_EQ(c.ai.ias.size(), 1u);
  ASSERT_TRUE(VeskConfig::save_to(c, ConfigLayer::Context, platform_));
  EXPECT_EQ(get("context.json"), "{}");
}

TEST_F(LayerFiles, ASavedLoadCarriesTheContextIntoConfig) {
  put("context.json", R"({"lang": "qu-PE"})");
  // A loaded record does not remember which layer a value came from, so saving it to config.json
  // writes the context's `qu-PE` there for good.
  ASSERT_TRUE(VeskConfig::save(load(), platform_));
  EXPECT_EQ(get("config.json"), "{\n  \"lang\": \"qu-PE\"\n}");
}

TEST_F(LayerFiles, DeCasaReadsOneHomesConfigAlone) {
  const fs::path home = root_ / "home";
  const fs::path file = home / ".config" / "vesk" / "config.json";
  plat::sys::CapturedEvents events;
  // With no file under that home, the result is the full defaults, the same as for a wrong type or
  // broken JSON further down.
  EXPECT_EQ(VeskConfig::de_casa(home), VeskConfig{});
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"lang": "en-US"})";
  // A folder under this name would raise a read warning if it were opened, so the check for no
  // events at the end also shows that it is left alone.
  fs::create_directories(home / ".config" / "vesk" / "credenciales.json");  // never read
  EXPECT_EQ(VeskConfig::de_casa(home).lang, "en-US");
  EXPECT_EQ(VeskConfig::de_casa(home).wallpaper_kind, "");  // read alone: missing keys
  std::ofstream(file) << R"({"lang": 1})";
  EXPECT_EQ(VeskConfig::de_casa(home), VeskConfig{});
  std::ofstream(file) << "{";
  EXPECT_EQ(VeskConfig::de_casa(home), VeskConfig{});
  // None of the calls above may warn, including the ones that met a wrong type or broken JSON,
  // unlike load on the same content.
  EXPECT_TRUE(events.events().empty());
}

// A save that would drop what load could not use refuses, and every file stays as it was.
TEST_F(LayerFiles, SaveRefusesWhileALayerCannotBeUsed) {
  struct Case {
    const char* what;
    const char* config;   // null: no file
    const char* context;  // null: no file
    const char* warning;  // the one warning load raises
    // True when only the broken file is skipped and the others still merge. A wrong type shows up
    // after merging, when the whole record falls back to defaults and the key from
    // credenciales.json is lost with it.
    bool credentials_apply;
    ConfigError::Kind error;
  };
  const Case cases[] = {
      {"a wrong type in config.json", R"({"theme_drift": "no", "lang": "en-US"})", nullptr,
       "vesk-config: load fell back to defaults", false, ConfigError::Kind::Json},
      {"a wrong type in context.json", R"({"lang": "en-US"})", R"({"theme_drift": "no"})",
       "vesk-config: load fell back to defaults", false, ConfigError::Kind::Json},
      {"a trailing comma in config.json", "{\"lang\": \"en-US\",}", nullptr,
       "vesk-config: parse failed", true, ConfigError::Kind::Json},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the files of the row before, so a config.json or context.json from it cannot be taken
    // for this row's.
    fs::remove_all(dir_);
    put("credenciales.json", R"({"ai": {"llm": {"api_key": "sk-keep-me"}}})");
    if (c.config) put("config.json", c.config);
    if (c.context) put("context.json", c.context);
    // Maps file name to content, so the comparison at the end catches a changed file, a deleted
    // one and a new one, a leftover temporary included.
    const auto before = [&] {
      std::map<std::string, std::string> files;
      for (const auto& e : fs::directory_iterator(dir_))
        files[e.path().filename()] = get(e.path().filename());
      return files;
    }();

    VeskConfig loaded;
    {
      plat::sys::CapturedEvents events;
      loaded = load();
      EXPECT_EQ(messages(events), std::vector<std::string>{c.warning});
    }
    VeskConfig want;
    if (c.credentials_apply) want.ai.llm.api_key = "sk-keep-me";
    EXPECT_EQ(loaded, want);

    // Both targets must refuse whichever file is the broken one. In the first two rows `loaded`
    // holds no key, so a user save that went ahead would delete credenciales.json and the key in
    // it.
    for (const ConfigLayer layer : {ConfigLayer::User, ConfigLayer::Context}) {
      const auto saved = VeskConfig::save_to(loaded, layer, platform_);
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().kind, c.error) << to_string(saved.error());
    }
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(dir_))
      after[e.path().filename()] = get(e.path().filename());
    EXPECT_EQ(after, before);
  }
}

TEST_F(LayerFiles, AStaleTemporaryNeverLeavesALayerReadableByOthers) {
  put("config.json", "{}");
  // Stands for a temporary left by an interrupted save. If the save reused it and kept its 0644
  // mode, the key would end up in a file others can read.
  put("credenciales.json.tmp", "stale");
  fs::permissions(dir_ / "config.json", fs::perms(0644));
  fs::permissions(dir_ / "credenciales.json.tmp", fs::perms(0644));
  VeskConfig c;
  c.ai.llm.api_key = "sk-0123456789";
  c.accent = "fabro";
  ASSERT_TRUE(VeskConfig::save(c, platform_));
  ASSERT_TRUE(VeskConfig::save_to(c, ConfigLayer::Context, platform_));
  // Three files are checked: config.json, which already existed as 0644, credenciales.json and
  // context.json. The mask keeps the group and other bits, and all of them must be off.
  for (const auto& e : fs::directory_iterator(dir_)) {
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(e.path()).permissions() & others, fs::perms::none) << e.path();
  }
  EXPECT_FALSE(has("credenciales.json.tmp"));
}

// Python's own writer, given what we saved, writes the same bytes back.
TEST_F(LayerFiles, PythonWritesTheSameBytes) {
  VeskConfig c;
  c.lang = "qu-PE";
  // Covers the escaping rules: control characters below 0x20, the quote and the backslash are
  // escaped, while 0x7F and text outside ASCII stay as they are when ensure_ascii is off.
  c.recording_fake_time = "mañana\t\"22:00\"\n\\ \x01\x1f\x7f ☃ 𝄞";
  // Keys sort by UTF-8 bytes, which gives the same order as Python's code points: `Z`, then the
  // one with U+00A0, then the one with U+00F1.
  c.palette = {{"añil", "#123"}, {"Z", ""}, {"a\u00A0b", "\u2028"}};
  c.accents = {"#FFF", "ñ", ""};
  c.ai.llm.api_key = "sk-ñandú-\x02";
  c.ai.agregar_ia();
  c.ai.ias[0].api_key = "clave \"interna\"";
  c.ai.por_app = {{"korin", "IA"}};
  // UINT64_MAX does not fit a double exactly, so a number passing through one on either side would
  // show up in the bytes.
  c.agente.escritorios = {0, UINT64_MAX};
  c.agente.root = false;
  c.cuota.historias = UINT64_MAX;
  ASSERT_TRUE(VeskConfig::save(c, platform_));
  // Changed after the first save so that the context differs from the layers below; otherwise
  // context.json would be just `{}`.
  c.wallpaper_anim_path = "fondos/\u00e9t\u00e9 \x1b[0m";
  c.agente.documentos = {"\U0001F3B5", "línea\r\n"};
  ASSERT_TRUE(VeskConfig::save_to(c, ConfigLayer::Context, platform_));
  // One run of Python writes each file's value again beside it, as "<name>.python".
  const char* names[] = {"config.json", "credenciales.json", "context.json"};
  // The script sits in single quotes for the shell and so uses only double quotes inside. The
  // paths are added without quotes, which works because the temporary folder and file names hold
  // no spaces.
  std::string command =
      "python3 -c 'import json,sys\n"
      "for p in sys.argv[1:]:\n"
      "  v=json.load(open(p,encoding=\"utf-8\"))\n"
      "  open(p+\".python\",\"wb\").write(json.dumps(v,indent=2,sort_keys=True,"
      "ensure_ascii=False).encode(\"utf-8\"))'";
  for (const char* name : names)
    command += " " + (dir_ / name).string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // More than two bytes means more than `{}`, so equal bytes say something about real content.
    EXPECT_GT(get(name).size(), 2u);
    EXPECT_EQ(get(std::string(name) + ".python"), get(name));
  }
  EXPECT_EQ(load(), c);
}

}  // namespace

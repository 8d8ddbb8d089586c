/*
 * Exercises the application registry: ordering and lookup, discovery from a user's folders,
 * seeding, merging with the built-in entries and opening a path with a handler. The folder tests
 * write files through UserDirs and hand its `env()` to the registry functions, so what is found
 * depends on those files and not on the machine's own settings. Where skipped files matter, a
 * CapturedLines is made before the discovery whose lines it must hold. The launch test uses stub
 * programs that record their arguments, which shows whether a program ran and with what.
 */
#include "app_bus/registry.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>

#include "app_bus/app_file.hpp"
#include "plat/sys/diag.hpp"
#include "stubs.hpp"

namespace {

namespace fs = std::filesystem;
using app_bus::entry::Action;
using app_bus::entry::AppEntry;
using app_bus::entry::Exec;
using app_bus::registry::AppRegistry;
using plat::sys::Env;

// The default launch is a filler for tests that never start anything.
AppEntry registry_entry(std::string id, std::string label, std::vector<std::string> handles = {},
                        app_bus::entry::Launch launch = Exec{"v", {}}) {
  return AppEntry{.id = std::move(id),
                  .label = std::move(label),
                  .handles = std::move(handles),
                  .launch = std::move(launch)};
}

// Keeps the registry's own order, so comparing the result checks the order as well as the
// contents.
std::vector<std::string> labels_of(const AppRegistry& registry) {
  std::vector<std::string> labels;
  for (const AppEntry& e : registry.entries())
    labels.push_back(e.label);
  return labels;
}

// A user's folders: application files in config/quarnell/apps, desktop entries in data.
class UserDirs {
 public:
  // Both folders are made up front because an ofstream does not create missing parents; the write
  // would fail silently.
  UserDirs() {
    fs::create_directories(apps());
    fs::create_directories(root_ / "data/applications");
  }
  fs::path apps() const { return root_ / "config/quarnell/apps"; }

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // any discovery reads it.
  void app_file(const std::string& name, const std::string& text) const {
    std::ofstream(apps() / name) << text;
  }
  // The file name, suffix included, is what the tests later look up as the entry's identifier, as
  // in "extra.desktop".
  void desktop_file(const std::string& name, const std::string& label) const {
    std::ofstream(root_ / "data/applications" / name)
        << "[Desktop Entry]\nType=Application\nName=" << label << "\nExec=d\n";
  }
  // XDG_DATA_DIRS and PATH name folders that this class does not create, which keeps the system's
  // desktop entries and programs out of the results.
  Env env() const {
    return Env::of({{"XDG_CONFIG_HOME", (root_ / "config").string()},
                    {"XDG_DATA_HOME", (root_ / "data").string()},
                    {"XDG_DATA_DIRS", (root_ / "none").string()},
                    {"PATH", (root_ / "bin").string()}});
  }

 private:
  korin_test::TempDir root_{"korin-registry"};
};

// `extra` goes before the [launch] header because TOML assigns every key after a header to that
// table; handles or category placed later would not be top-level keys.
std::string app_toml(const std::string& id, const std::string& label,
                     const std::string& extra = "") {
  return "id = \"" + id + "\"\nlabel = \"" + label + "\"\n" + extra +
         "\n[launch]\nexec = \"prog\"\n";
}

TEST(AppRegistry, OrderedByLabelBytesAndLookedUpInThatOrder) {
  // Labels sort by byte, not by alphabet: "A" is 0x41, "Z" 0x5A and "a" 0x61, so "Zeta" precedes
  // "alfa". "alfa" is a prefix of "alfa0" and comes first, and "ñ" starts with 0xC3 in UTF-8,
  // after all ASCII.
  const AppRegistry registry({
      registry_entry("b", "beta", {"text/"}),
      registry_entry("a2", "alfa", {"text/plain"}),
      registry_entry("a1", "Alfa"),
      registry_entry("z", "Zeta", {"text/plain"}),
      registry_entry("n", "ñu"),
      registry_entry("a", "alfa0"),
  });
  EXPECT_EQ(labels_of(registry),
            (std::vector<std::string>{"Alfa", "Zeta", "alfa", "alfa0", "beta", "ñu"}));

  // Two entries share an identifier. "primero" sorts before "segundo", so `get` returns it
  // although it was passed second.
  const AppRegistry shared({registry_entry("dup", "segundo"), registry_entry("dup", "primero"),
                            registry_entry("otro", "a")});
  ASSERT_NE(shared.get("dup"), nullptr);
  EXPECT_EQ(shared.get("dup")->label, "primero");
  EXPECT_EQ(shared.get("DUP"), nullptr);

  std::vector<std::string> handlers;
  // "text/" matches as a prefix and "text/plain" as a whole. The result follows label order, not
  // how specific the pattern is, so "beta" comes last because of its label.
  for (const AppEntry* e : registry.handlers_for("text/plain"))
    handlers.push_back(e->label);
  EXPECT_EQ(handlers, (std::vector<std::string>{"Zeta", "alfa", "beta"}));
}

TEST(AppRegistry, InCategoryIsExact) {
  AppEntry a = registry_entry("a", "A");
  a.category = "estudio";
  AppEntry b = registry_entry("b", "B");
  b.category = "Estudio";
  const AppRegistry registry({a, b, registry_entry("c", "C")});
  ASSERT_EQ(registry.in_category("estudio").size(), 1u);
  EXPECT_EQ(registry.in_category("estudio")[0]->id, "a");
  EXPECT_TRUE(registry.in_category("").empty());
}

TEST(Discover, OnlyFilesEndingInTomlWithALineForEachOneSkipped) {
  const UserDirs dirs;
  // Both files hold a valid application, so only their names can keep them out; the suffix test is
  // case-sensitive.
  dirs.app_file("x.TOML", app_toml("x", "X"));
  dirs.app_file("y.txt", app_toml("y", "Y"));
  EXPECT_TRUE(AppRegistry::discover(dirs.env()).entries().empty());

  dirs.app_file("bueno.toml", app_toml("bueno", "Bueno"));
  // Readable TOML that lacks a label and a launch, hence "no declara una app válida" instead of a
  // read error. The quote in the name must come out escaped in the line.
  dirs.app_file("vacío\".toml", "id = \"sin launch\"\n");
  // The byte 0xFF never occurs in UTF-8, so this file fails as unreadable text before its missing
  // fields can matter.
  dirs.app_file("roto.toml", "label = \"\xFF\"\n");
  fs::create_directories(dirs.apps() / "carpeta.toml");
  const plat::sys::CapturedLines captured;
  const AppRegistry registry = AppRegistry::discover(dirs.env());
  EXPECT_EQ(labels_of(registry), std::vector<std::string>{"Bueno"});
  const std::string apps = dirs.apps().string();
  const std::vector<std::string> texts = captured.texts();
  const std::set<std::string> lines(texts.begin(), texts.end());  // listing order is not fixed
  EXPECT_EQ(lines, (std::set<std::string>{
                       "app-bus: \"" + apps + "/vacío\\\".toml\" no declara una app válida",
                       "app-bus: no se pudo leer \"" + apps +
                           "/roto.toml\": Invalid or incomplete multibyte or wide character",
                       "app-bus: no se pudo leer \"" + apps + "/carpeta.toml\": Is a directory",
                   }));
  for (const auto& line : captured.lines())
    EXPECT_EQ(line.stream, plat::sys::Stream::Err);

  // Without a configuration folder, or without the folder itself: empty, no lines.
  EXPECT_TRUE(AppRegistry::discover(Env::of({})).entries().empty());
  fs::remove_all(dirs.apps());
  EXPECT_TRUE(AppRegistry::discover(dirs.env()).entries().empty());
}

// What cannot be read says why at once, on one line whose path is escaped: a FIFO, a link to a
// device, a file past the limit, and a name with a backslash.
TEST(Discover, HostileFilesAreSkippedAtOnceWithAnEscapedLine) {
  const UserDirs dirs;
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // the file's kind has to be found out without waiting.
  ASSERT_EQ(::mkfifo((dirs.apps() / "tubo.toml").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end. The link itself is harmless to list; it is the
  // target's kind that must be refused.
  fs::create_symlink("/dev/zero", dirs.apps() / "cero.toml");
  // The padding is a TOML comment as long as the limit itself, so the whole file exceeds it while
  // its content stays valid: size is the only reason to skip it.
  dirs.app_file("grande.toml", app_toml("g", "G") + "# " +
                                   std::string(app_bus::registry::kMaxAppFileBytes, 'x') + "\n");
  dirs.app_file("a\\b.toml", "id = \"sin launch\"\n");
  dirs.app_file("bueno.toml", app_toml("bueno", "Bueno"));
  const plat::sys::CapturedLines captured;
  const auto started = std::chrono::steady_clock::now();
  const AppRegistry registry = AppRegistry::discover(dirs.env());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(labels_of(registry), std::vector<std::string>{"Bueno"});
  const std::string apps = dirs.apps().string();
  const std::vector<std::string> texts = captured.texts();
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()),
            (std::set<std::string>{
                "app-bus: no se pudo leer \"" + apps + "/tubo.toml\": no es un archivo regular",
                "app-bus: no se pudo leer \"" + apps + "/cero.toml\": no es un archivo regular",
                "app-bus: no se pudo leer \"" + apps + "/grande.toml\": File too large",
                "app-bus: \"" + apps + "/a\\\\b.toml\" no declara una app válida",
            }));
}

TEST(SeedDefaultApps, WritesTheSeedFilesOnceIntoAFolderWithoutTomlFiles) {
  const UserDirs dirs;
  dirs.app_file("x.TOML", app_toml("x", "X"));
  dirs.app_file("y.txt", "");
  // The result counts the files written. The two files above do not end in ".toml" and do not stop
  // the seeding; the second call finds the seeded files and writes none.
  EXPECT_EQ(app_bus::registry::seed_default_apps(dirs.env()), 11u);
  EXPECT_EQ(app_bus::registry::seed_default_apps(dirs.env()), 0u);

  // Each file is the seed layout of a built-in Exec entry, named by its identifier.
  const auto builtin = app_bus::registry::default_entries();
  const AppRegistry seeded = AppRegistry::discover(dirs.env());
  ASSERT_EQ(seeded.entries().size(), 11u);
  for (const AppEntry& e : seeded.entries()) {
    const auto it = std::ranges::find(builtin, e.id, &AppEntry::id);
    // Fatal, since `it` is dereferenced next and must not be the end iterator.
    ASSERT_NE(it, builtin.end()) << e.id;
    // The two fallbacks differ, so a failed read and a failed layout cannot pass as equal.
    EXPECT_EQ(plat::sys::read_file(dirs.apps() / (e.id + ".toml")).value_or(""),
              app_bus::app_file::seed_toml(*it).value_or("?"));
  }

  // The folder and its parents are made; without a configuration folder nothing is done.
  const korin_test::TempDir fresh("korin-seed");
  EXPECT_EQ(app_bus::registry::seed_default_apps(
                Env::of({{"XDG_CONFIG_HOME", (fresh / "a/b").string()}})),
            11u);
  EXPECT_TRUE(fs::exists(fresh / "a/b/quarnell/apps/korin.toml"));
  EXPECT_EQ(app_bus::registry::seed_default_apps(Env::of({})), 0u);

  // A folder that cannot be made: the system's error.
  std::ofstream(fresh / "archivo") << "";
  // The configuration folder is a regular file here, so no folder can be made beneath it.
  const auto blocked = app_bus::registry::seed_default_apps(
      Env::of({{"XDG_CONFIG_HOME", (fresh / "archivo").string()}}));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), std::errc::not_a_directory);
}

TEST(DefaultEntries, ExecEntriesWithIconAndCategoryAndDistinctIdentifiers) {
  const auto entries = app_bus::registry::default_entries();
  // The merge test below counts on this number too; adding or removing a built-in entry means
  // changing both.
  EXPECT_EQ(entries.size(), 39u);
  std::set<std::string> ids;
  for (const AppEntry& e : entries) {
    // `insert` reports false in `second` for an identifier already seen. Merging goes by
    // identifier, so each must be unique.
    EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    EXPECT_TRUE(std::holds_alternative<Exec>(e.launch)) << e.id;
    EXPECT_TRUE(e.icon && !e.icon->empty()) << e.id;
    EXPECT_TRUE(e.category && !e.category->empty()) << e.id;
    EXPECT_LE(e.handles.size(), 4u) << e.id;
  }
  EXPECT_TRUE(ids.contains("korin"));
}

TEST(WithDefaults, FilesMergeIntoBuiltInEntriesByIdentifier) {
  const UserDirs dirs;
  // Whichever entry comes first serves as the base, so the test does not depend on a particular
  // application.
  const AppEntry base = app_bus::registry::default_entries().front();
  ASSERT_FALSE(base.handles.empty());
  // Another label, no icon, a pattern the table already has, a new one twice, another launch.
  dirs.app_file("a.toml", app_toml(base.id, "Propio",
                                   "handles = [\"" + base.handles.front() +
                                       "\", \"text/plain\", \"text/plain\"]\n"));
  dirs.app_file("b.toml", app_toml("solo-mio", "Solo mío", "category = \"mía\"\n"));
  dirs.desktop_file("propio.desktop", "PROPIO");  // loses to the file's label
  dirs.desktop_file("extra.desktop", "Extra");

  const AppRegistry registry = AppRegistry::with_defaults(dirs.env());
  // "a.toml" merges into a built-in entry and adds nothing, and "propio.desktop" is dropped; the
  // two extra ones are "solo-mio" and "extra.desktop".
  EXPECT_EQ(registry.entries().size(), 39u + 2u);
  const AppEntry* merged = registry.get(base.id);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->label, "Propio");
  // The file gives neither icon nor category, so the built-in values stay, while its label and
  // launch replace the built-in ones.
  EXPECT_EQ(merged->icon, base.icon);
  EXPECT_EQ(merged->category, base.category);
  // Patterns are joined, built-in ones first: the repeated first pattern adds nothing and
  // "text/plain", listed twice, is added once.
  std::vector<std::string> want = base.handles;
  want.push_back("text/plain");
  EXPECT_EQ(merged->handles, want);
  EXPECT_EQ(merged->launch, (app_bus::entry::Launch{Exec{"prog", {}}}));
  ASSERT_NE(registry.get("solo-mio"), nullptr);
  EXPECT_EQ(registry.get("solo-mio")->category, "mía");
  EXPECT_NE(registry.get("extra.desktop"), nullptr);
  EXPECT_EQ(registry.get("propio.desktop"), nullptr);
}

TEST(DiscoverMerged, AnApplicationFileWinsOverADesktopEntryOfTheSameLabelInAnyCase) {
  const UserDirs dirs;
  dirs.app_file("editor.toml", app_toml("editor", "Editor"));
  dirs.desktop_file("editor.desktop", "editor");
  dirs.desktop_file("unico.desktop", "ÚNICO");
  const AppRegistry registry = AppRegistry::discover_merged(dirs.env());
  // The desktop entry "editor" gives way to "Editor" from the application file. "ÚNICO" has no
  // rival and comes last because its first byte is above ASCII.
  EXPECT_EQ(labels_of(registry), (std::vector<std::string>{"Editor", "ÚNICO"}));
  EXPECT_EQ(registry.get("editor.desktop"), nullptr);
}

TEST(OpenWith, TheFirstHandlerOnly) {
  const app_bus_test::Stubs stubs;
  // Only "visor" exists on the stub PATH; "otro" and "no-existe" are names without a program.
  stubs.add("visor");

  const AppRegistry nobody({registry_entry("a", "A", {"text/plain"})});
  const auto none = nobody.open_with("image/png", "/tmp/x.png", stubs.env());
  // Two layers: the outer result says whether opening failed, the inner one whether there was a
  // handler. Having no handler is not an error.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  // "A" sorts before "B", so the action is chosen. It comes back without a process, and the
  // runnable handler behind it is left alone, as the absent "visor" record shows.
  const AppRegistry action_first({registry_entry("a", "A", {"image/"}, Action{"ver"}),
                                  registry_entry("b", "B", {"image/"}, Exec{"visor", {}})});
  const auto by_action = action_first.open_with("image/png", "/tmp/x.png", stubs.env());
  ASSERT_TRUE(by_action);
  ASSERT_TRUE(by_action->has_value());
  EXPECT_EQ((*by_action)->handler.id, "a");
  EXPECT_FALSE((*by_action)->process.has_value());
  EXPECT_EQ(stubs.args("visor"), std::nullopt);

  const AppRegistry exec_first({registry_entry("b", "B", {"image/"}, Exec{"visor", {"--ver"}}),
                                registry_entry("c", "C", {"image/"}, Exec{"otro", {}})});
  // Not const, unlike the other results, because the process in it is waited for below.
  auto opened = exec_first.open_with("image/png", "/tmp/x.png", stubs.env());
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((*opened)->handler.id, "b");
  ASSERT_TRUE((*opened)->process.has_value());
  (*opened)->process->wait();
  // Read only after the wait, when the stub has finished its record. The path is appended after
  // the entry's own arguments.
  EXPECT_EQ(stubs.args("visor"), (std::vector<std::string>{"--ver", "/tmp/x.png"}));

  // A failed start is returned; the next handler is not tried.
  const AppRegistry missing_first({registry_entry("m", "M", {"image/"}, Exec{"no-existe", {}}),
                                   registry_entry("n", "N", {"image/"}, Exec{"visor", {}})});
  const auto failed = missing_first.open_with("image/png", "/tmp/y.png", stubs.env());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, std::errc::no_such_file_or_directory);
  // Still the record of the earlier run: a stub overwrites its file each time, so a second start
  // would show "/tmp/y.png" here.
  EXPECT_EQ(stubs.args("visor"), (std::vector<std::string>{"--ver", "/tmp/x.png"}));
}

}  // namespace

/*
 * Checks how entries and web addresses become running programs, from filling in placeholders to
 * choosing an opener and finding browsers. Stub programs in a private directory record their
 * arguments and environment, and that directory is given to the calls as PATH, so a program
 * without a stub is not found. Starting a child does not wait for it, so tests that read such a
 * record first wait for the child to end.
 */
#include "app_bus/launch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "plat/sys/read_file.hpp"
#include "stubs.hpp"

namespace {

namespace fs = std::filesystem;
using app_bus::entry::Action;
using app_bus::entry::AppEntry;
using app_bus::entry::Exec;
using app_bus::entry::Wasm;
using plat::sys::Env;
using Words = std::vector<std::string>;

// The remaining fields keep their defaults; a test that needs handlers sets them on the result.
AppEntry launch_entry(app_bus::entry::Launch launch, std::string label = "Visor") {
  return AppEntry{.id = "visor", .label = std::move(label), .launch = std::move(launch)};
}

// Waits for what a call started; false when nothing was.
bool waited(app_bus::launch::Started& started) {
  // Started has two layers: the outer one tells an error from success, the inner one is empty when
  // the entry has nothing to run. Both have to be checked before the child can be waited for.
  if (!started || !*started) return false;
  return (*started)->wait().has_value();
}

// Every %f and %u is replaced where it stands, even twice in one argument. When no argument has
// one, the target is appended as a last argument, also when it is empty.
TEST(ExpandTarget, PlaceholdersOrAppended) {
  struct Row {
    Words args;
    std::string target;
    Words want;
  };
  // A target that begins with '-' or '+' gets "./" in front before it is filled in, so "--file=%f"
  // with "-rf" becomes "--file=./-rf". Inserted text is not searched again, which is why the
  // target "%u" comes out as it went in.
  const Row rows[] = {
      {{"--open", "%f"}, "/tmp/a.txt", {"--open", "/tmp/a.txt"}},
      {{"-v"}, "/tmp/a.txt", {"-v", "/tmp/a.txt"}},
      {{"%F"}, "/tmp/a.txt", {"%F", "/tmp/a.txt"}},  // only lower case counts
      {{"%U", "%i"}, "u", {"%U", "%i", "u"}},
      {{}, "", {""}},
      {{"--in=%f,--out=%f"}, "x", {"--in=x,--out=x"}},
      {{"%u", "-a", "%f%u"},
       "https://e.org/",
       {"https://e.org/", "-a", "https://e.org/https://e.org/"}},
      {{"%f"}, "%u", {"%u"}},  // the target's own placeholders stay
      // Never an option or a command of the program; paths and addresses unchanged.
      {{}, "-x", {"./-x"}},
      {{}, "+x", {"./+x"}},
      {{"--file=%f"}, "-rf", {"--file=./-rf"}},
      {{}, "/-x", {"/-x"}},
      {{}, "a-b", {"a-b"}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(app_bus::launch::expand_target(row.args, row.target), row.want) << row.target;
}

// Repeats some of the rows with a real child, so the comparison is with what the program received.
// "dos palabras; $HOME" must arrive as one word, neither split nor expanded by a shell.
TEST(Open, TheStubGetsTheTargetInItsArguments) {
  const app_bus_test::Stubs stubs;
  stubs.add("visor");
  struct Row {
    Words args;
    std::string target;
    Words want;
  };
  const Row rows[] = {
      {{"--open", "%f"}, "/tmp/a.txt", {"--open", "/tmp/a.txt"}},
      {{"%F"}, "dos palabras; $HOME", {"%F", "dos palabras; $HOME"}},
      {{}, "-x", {"./-x"}},
      {{}, "+x", {"./+x"}},
  };
  for (const Row& row : rows) {
    auto started =
        app_bus::launch::open(launch_entry(Exec{"visor", row.args}), row.target, stubs.env());
    // The rows share one stub, so without the wait the next line could read the arguments of the
    // row before.
    ASSERT_TRUE(waited(started)) << row.target;
    EXPECT_EQ(stubs.args("visor"), row.want) << row.target;
  }
  // As declared: placeholders reach the program unchanged.
  auto spawned = app_bus::launch::spawn(launch_entry(Exec{"visor", {"-v", "%f"}}), stubs.env());
  ASSERT_TRUE(waited(spawned));
  EXPECT_EQ(stubs.args("visor"), (Words{"-v", "%f"}));
}

TEST(Open, XdgDataDirsIsAddedOnlyToExecChildrenWithoutAUsableOne) {
  const app_bus_test::Stubs stubs;
  stubs.add("visor");
  stubs.add("vistral-wasm-open");
  stubs.add("xdg-open");
  const std::string kDefault = "/usr/local/share:/usr/share";
  const std::pair<std::optional<std::string>, std::optional<std::string>> rows[] = {
      {std::nullopt, kDefault},
      {"  ", kDefault},
      {"/\xFF", kDefault},  // not UTF-8: not passed on, replaced
      {"/mis/datos", "/mis/datos"},
  };
  for (const auto& [parent, want] : rows) {
    std::map<std::string, std::string, std::less<>> vars;
    // An unset variable and a blank one are separate rows, so the empty optional must leave the
    // name out of the map.
    if (parent) vars.emplace("XDG_DATA_DIRS", *parent);
    auto opened = app_bus::launch::open(launch_entry(Exec{"visor", {}}), "f", stubs.env(vars));
    ASSERT_TRUE(waited(opened));
    EXPECT_EQ(stubs.env_var("visor", "XDG_DATA_DIRS"), want) << parent.value_or("<unset>");
  }
  auto spawned = app_bus::launch::spawn(launch_entry(Exec{"visor", {}}), stubs.env());
  ASSERT_TRUE(waited(spawned));
  EXPECT_EQ(stubs.env_var("visor", "XDG_DATA_DIRS"), kDefault);

  auto wasm = app_bus::launch::spawn(launch_entry(Wasm{"abc", {}}), stubs.env());
  ASSERT_TRUE(waited(wasm));
  // The module launcher is started with the environment as given: the default list is for Exec
  // entries and does not appear here.
  EXPECT_EQ(stubs.env_var("vistral-wasm-open", "XDG_DATA_DIRS"), std::nullopt);
  auto url = app_bus::launch::open_url("https://e.org", stubs.env());
  ASSERT_TRUE(url);
  // open_url hands back the child itself, without the inner optional that spawn needs for actions.
  url->wait();
  EXPECT_EQ(stubs.env_var("xdg-open", "XDG_DATA_DIRS"), std::nullopt);
  // Shows that the child did get its environment, so the absent XDG_DATA_DIRS above does not come
  // from an empty one.
  EXPECT_EQ(stubs.env_var("xdg-open", "PATH"), stubs.bin().string());
}

// --grant depends on whether a grant is present and --name on whether the label has text. An empty
// grant is therefore passed on as an empty argument, while an empty label drops the option.
TEST(Spawn, WasmEntriesGoThroughTheModuleLauncher) {
  const app_bus_test::Stubs stubs;
  stubs.add("vistral-wasm-open");
  const std::pair<AppEntry, Words> rows[] = {
      {launch_entry(Wasm{"abc", {}}, ""), {"--hash", "abc"}},
      {launch_entry(Wasm{"abc", "g1"}, "Lienzo"),
       {"--hash", "abc", "--grant", "g1", "--name", "Lienzo"}},
      {launch_entry(Wasm{"abc", ""}, "L"), {"--hash", "abc", "--grant", "", "--name", "L"}},
  };
  for (const auto& [entry, want] : rows) {
    auto started = app_bus::launch::spawn(entry, stubs.env());
    ASSERT_TRUE(waited(started));
    EXPECT_EQ(stubs.args("vistral-wasm-open"), want);
  }
}

// Having nothing to run is a success with no child, not an error. The launcher reports the same
// case as the value false, which differs from the unexpected string it returns when a start fails.
TEST(Spawn, AnActionStartsNothing) {
  const app_bus_test::Stubs stubs;
  const AppEntry action = launch_entry(Action{"nuevo"});
  const auto spawned = app_bus::launch::spawn(action, stubs.env());
  ASSERT_TRUE(spawned);
  EXPECT_FALSE(spawned->has_value());
  const auto opened = app_bus::launch::open(action, "/tmp/a", stubs.env());
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->has_value());
  app_bus::launch::ProcessLauncher launcher(stubs.env());
  EXPECT_EQ(launcher.launch(action), false);
}

TEST(ProcessLauncher, StartsReleasesAndLeavesNoZombie) {
  const app_bus_test::Stubs stubs;
  stubs.add("visor");
  app_bus::launch::ProcessLauncher launcher(stubs.env());
  EXPECT_EQ(launcher.launch(launch_entry(Exec{"visor", {"uno"}})), true);
  const int pid = stubs.pid("visor");
  ASSERT_GT(pid, 0);
  // Gone from the process table (reaped), not a zombie, within a bounded wait.
  bool gone = false;
  // At most 400 tries, 5 ms apart, make about two seconds. A zombie keeps its stat file under
  // /proc, so the file goes away once the exit status has been collected, which the launcher must
  // do itself because launch returns no child to wait for.
  for (int tries = 0; tries < 400 && !gone; ++tries) {
    gone = !plat::sys::read_file(fmt::format("/proc/{}/stat", pid));
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(stubs.args("visor"), Words{"uno"});

  // The error is the system's own text: one message for a name not found on the PATH, the other
  // for a file that is there but may not be run.
  EXPECT_EQ(launcher.launch(launch_entry(Exec{"no-existe", {}})),
            std::unexpected(std::string("No such file or directory")));
  stubs.add_unrunnable("bloqueado");
  EXPECT_EQ(launcher.launch(launch_entry(Exec{"bloqueado", {}})),
            std::unexpected(std::string("Permission denied")));
}

// BROWSER is cut at ':' into commands and each command at white space into words. Every %s in a
// command becomes the address, and a command without one gets it as a last word. Pieces with no
// words are skipped, and xdg-open and gio follow in any case.
TEST(ResolveOpenCommand, BrowserPiecesThenTheDesktopsOpeners) {
  // The space in the address shows that words are split before the address is filled in; the other
  // way round it would end up in two arguments.
  const std::string url = "https://e.org/a b";
  struct Row {
    std::optional<std::string> browser;
    std::vector<Words> want;
  };
  const Words xdg = {"xdg-open", url};
  const Words gio = {"gio", "open", url};
  // U+00A0, the no-break space, separates words too, and two in a row leave no empty word between
  // them.
  const Row rows[] = {
      {std::nullopt, {xdg, gio}},
      {"", {xdg, gio}},
      {"viewer --new %s : other", {{"viewer", "--new", url}, {"other", url}, xdg, gio}},
      {"a%sb%s", {{"a" + url + "b" + url}, xdg, gio}},
      {" :: \t:", {xdg, gio}},
      {"x\u00A0\u00A0y", {{"x", "y", url}, xdg, gio}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(app_bus::launch::resolve_open_command(url, row.browser), row.want)
        << row.browser.value_or("<unset>");
}

TEST(OpenUrl, CandidatesInOrderUntilOneStarts) {
  const std::string url = "https://e.org/";
  {
    const app_bus_test::Stubs stubs;
    // Neither xdg-open nor gio has a stub here, so success can come from the BROWSER command
    // alone.
    stubs.add("navega");
    auto started = app_bus::launch::open_url(url, stubs.env({{"BROWSER", "navega --nueva %s"}}));
    ASSERT_TRUE(started);
    started->wait();
    EXPECT_EQ(stubs.args("navega"), (Words{"--nueva", url}));
  }
  {
    // The BROWSER program is missing and so is xdg-open: gio opens it.
    const app_bus_test::Stubs stubs;
    stubs.add("gio");
    auto started = app_bus::launch::open_url(url, stubs.env({{"BROWSER", "no-existe"}}));
    ASSERT_TRUE(started);
    started->wait();
    EXPECT_EQ(stubs.args("gio"), (Words{"open", url}));
  }
  {
    // Nothing starts: gio's error, the last one, comes back.
    const app_bus_test::Stubs stubs;
    stubs.add_unrunnable("gio");
    const auto failed = app_bus::launch::open_url(url, stubs.env({{"BROWSER", "no-existe"}}));
    ASSERT_FALSE(failed);
    // The missing programs fail as not found, so this code can come from gio's attempt and no
    // earlier one.
    EXPECT_EQ(failed.error().code, std::errc::permission_denied);
  }
}

// expand_target turns "-x" into "./-x", but an address has no such form, so open_url refuses it
// before trying a candidate.
TEST(OpenUrl, AnAddressThatReadsAsAnOptionStartsNothing) {
  const app_bus_test::Stubs stubs;
  stubs.add("xdg-open");
  stubs.add("gio");
  for (const char* url : {"-x", "+x", "--help"}) {
    const auto refused = app_bus::launch::open_url(url, stubs.env());
    ASSERT_FALSE(refused) << url;
    EXPECT_EQ(refused.error().code, std::errc::invalid_argument) << url;
  }
  // There is no child to wait for, so this gives one started by mistake 50 ms to leave its record.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stubs.args("xdg-open"), std::nullopt);
  EXPECT_EQ(stubs.args("gio"), std::nullopt);
}

TEST(DefaultBrowser, WhatXdgMimePrintsTrimmed) {
  struct Row {
    const char* behaviour;
    std::string prints;  // printf format
    std::optional<std::string> want;
  };
  const Row rows[] = {
      {"trimmed", "  navega.desktop \\n\\n", "navega.desktop"},
      {"the exit status is not looked at", "navega.desktop", "navega.desktop"},
      {"nothing printed", "", std::nullopt},
      {"only white space", " \\t\\n", std::nullopt},
      {"invalid UTF-8 replaced", "\\377x.desktop\\n", "\uFFFDx.desktop"},
  };
  for (const Row& row : rows) {
    const app_bus_test::Stubs stubs;
    // The stub saves its standard input, prints the row's text and exits with 3. cat has a full
    // path because PATH holds just the stub directory. The doubled backslashes leave the escapes
    // for the shell's printf: "\\377" becomes the byte 0xFF, which is not valid UTF-8 and comes
    // back as U+FFFD.
    stubs.add("xdg-mime", "/bin/cat > '" + (stubs.root() / "stdin").string() + "'\nprintf '" +
                              row.prints + "'\nexit 3");
    EXPECT_EQ(app_bus::launch::default_browser(stubs.env()), row.want) << row.behaviour;
    EXPECT_EQ(stubs.args("xdg-mime"), (Words{"query", "default", "x-scheme-handler/https"}));
    EXPECT_EQ(plat::sys::read_file(stubs.root() / "stdin"), "");  // an empty standard input
  }
  // With no xdg-mime to start, the answer is the same as when it prints nothing.
  const app_bus_test::Stubs none;
  EXPECT_EQ(app_bus::launch::default_browser(none.env()), std::nullopt);
}

// Debian's own xdg-mime (xdg-utils): a private configuration that names foo.desktop, which it
// prints only when a foo.desktop in the data home names a program on the PATH.
TEST(DefaultBrowser, DebiansXdgMimeReadsThePrivateConfiguration) {
  const app_bus_test::Stubs stubs;
  const fs::path root = stubs.root();
  fs::create_directories(root / "config");
  fs::create_directories(root / "data/applications");
  std::ofstream(root / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=foo.desktop\n";
  std::ofstream(root / "data/applications/foo.desktop")
      << "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo-navega-korin %u\n";
  // /usr/bin and /bin stay on the PATH after the stubs, because this test needs the real xdg-mime
  // and the tools it calls. The configuration and data directories all lie below the root, so the
  // settings of whoever runs the test do not decide the answer.
  const Env env = Env::of({
      {"HOME", root.string()},
      {"XDG_CONFIG_HOME", (root / "config").string()},
      {"XDG_DATA_HOME", (root / "data").string()},
      {"XDG_DATA_DIRS", (root / "none").string()},
      {"PATH", stubs.bin().string() + ":/usr/bin:/bin"},
  });
  // Asked before and after the program is added with nothing else changed, so the second answer
  // depends on the program being there.
  EXPECT_EQ(app_bus::launch::default_browser(env), std::nullopt);  // no such program yet
  stubs.add("foo-navega-korin");
  EXPECT_EQ(app_bus::launch::default_browser(env), "foo.desktop");
}

// The results follow the prefix rule of handles_mime: "text/" counts because it covers
// "text/html", and "x-scheme-handler/" because it covers http and https.
TEST(EsNavegador, WebSchemesOrHtml) {
  const std::pair<Words, bool> rows[] = {
      {{"x-scheme-handler/https"}, true},
      {{"x-scheme-handler/http"}, true},
      {{"text/html"}, true},
      {{"x-scheme-handler/"}, true},
      {{"text/"}, true},
      {{"application/xhtml+xml"}, false},
      {{"x-scheme-handler/ftp"}, false},
      {{}, false},
  };
  for (const auto& [handles, want] : rows) {
    AppEntry entry = launch_entry(Exec{"v", {}});
    entry.handles = handles;
    EXPECT_EQ(app_bus::launch::es_navegador(entry), want) << ::testing::PrintToString(handles);
  }
}

// Joins the directory scan with es_navegador. Both files are complete entries in the same
// directory, so the MimeType is what keeps texto.desktop out of the result.
TEST(InstalledBrowsers, DesktopEntriesThatShowWebPages) {
  const korin_test::TempDir root("korin-browsers");
  fs::create_directories(root / "home/applications");
  std::ofstream(root / "home/applications/web.desktop")
      << "[Desktop Entry]\nType=Application\nName=Web\nExec=web\nMimeType=text/html;\n";
  std::ofstream(root / "home/applications/texto.desktop")
      << "[Desktop Entry]\nType=Application\nName=Texto\nExec=t\nMimeType=text/plain;\n";
  // XDG_DATA_DIRS names a directory that does not exist; left unset, it would bring in the default
  // system directories and the browsers installed there.
  const auto browsers = app_bus::launch::installed_browsers(Env::of(
      {{"XDG_DATA_HOME", (root / "home").string()}, {"XDG_DATA_DIRS", (root / "none").string()}}));
  ASSERT_EQ(browsers.size(), 1u);
  EXPECT_EQ(browsers[0].id, "web.desktop");
}

}  // namespace

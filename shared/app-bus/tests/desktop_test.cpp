/*
 * Checks how desktop entry files become AppEntry values: parsing the text of one file, choosing
 * its category, deriving the directories to search, scanning them, and completing the environment
 * of a child process. The text rules are tables of rows that need no disk. The scan tests build
 * trees of files, links and a FIFO in a temporary directory and hand its location over in an Env.
 * The last parsing test reads real packaged files, to tie the small made-up texts to what occurs
 * in practice.
 */
#include "app_bus/desktop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "app_bus/launch.hpp"
#include "plat/sys/read_file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using app_bus::entry::AppEntry;
using app_bus::entry::Exec;
using plat::sys::Env;

// Builds the entry a row expects. The default category is the one an entry without Categories
// gets, and a row that needs an icon or handlers changes the result afterwards.
AppEntry desktop_app(std::string label, std::string program, std::vector<std::string> args = {},
                     std::string category = "Otros") {
  return AppEntry{.id = "x.desktop",
                  .label = std::move(label),
                  .icon = std::nullopt,
                  .category = std::move(category),
                  .handles = {},
                  .launch = Exec{std::move(program), std::move(args)}};
}

// Group header and Type shared by the rows. Rows about the header or the Type line write their
// whole text themselves.
const std::string kHead = "[Desktop Entry]\nType=Application\n";

// An empty want means that the parser must return no entry for the text.
struct DesktopRow {
  const char* behaviour;
  std::string text;
  std::optional<AppEntry> want;
};

std::vector<DesktopRow> desktop_rows() {
  // Lets a row adjust, inside the table, the fields for which desktop_app has no parameter.
  auto with = [](AppEntry e, auto change) {
    change(e);
    return std::optional<AppEntry>(std::move(e));
  };
  // Exec is split at white space and words that are nothing but a field code are dropped: "viewer
  // --file=%f %i %c %k" leaves "viewer" and "--file=%f". The first word left is the program, and
  // with none left there is no entry. Repeated keys differ: the first Name counts, but the last
  // Exec, Hidden or MimeType.
  return {
      {"the smallest entry", kHead + "Name=Visor\nExec=visor\n", desktop_app("Visor", "visor")},
      {"the first Name wins, the last Exec", kHead + "Name=A\nName=B\nExec=a\nExec=b\n",
       desktop_app("A", "b")},
      {"field codes dropped", kHead + "Name=V\nExec=env LANG=C viewer %U\n",
       desktop_app("V", "env", {"LANG=C", "viewer"})},
      {"a field code inside a word stays", kHead + "Name=V\nExec=viewer --file=%f %i %c %k\n",
       desktop_app("V", "viewer", {"--file=%f"})},
      {"%% is a percent sign", kHead + "Name=V\nExec=viewer 100%% %%\n",
       desktop_app("V", "viewer", {"100%", "%"})},
      {"quotes are ordinary characters", kHead + "Name=V\nExec='my viewer' %f\n",
       desktop_app("V", "'my", {"viewer'"})},
      {"Type is case-sensitive", "[Desktop Entry]\nType=application\nName=V\nExec=v\n",
       std::nullopt},
      {"a Link is no application", "[Desktop Entry]\nType=Link\nName=V\nExec=v\n", std::nullopt},
      {"no Type", "[Desktop Entry]\nName=V\nExec=v\n", std::nullopt},
      {"NoDisplay=True does not hide", kHead + "Name=V\nExec=v\nNoDisplay=True\n",
       desktop_app("V", "v")},
      {"NoDisplay=true hides", kHead + "Name=V\nExec=v\nNoDisplay=true\n", std::nullopt},
      {"Hidden=true hides", kHead + "Name=V\nExec=v\nHidden=true\n", std::nullopt},
      {"a later Hidden line replaces", kHead + "Name=V\nExec=v\nHidden=true\nHidden=false\n",
       desktop_app("V", "v")},
      {"spaces around the sign and after the value", kHead + "  Name = Viewer  \nExec = v \n",
       desktop_app("Viewer", "v")},
      {"carriage returns dropped", "[Desktop Entry]\r\nType=Application\r\nName=V\r\nExec=v\r\n",
       desktop_app("V", "v")},
      {"keys of another group do not count",
       kHead + "Name=V\nExec=v\n[Desktop Action new]\nName=W\nExec=w --new\nHidden=true\n",
       desktop_app("V", "v")},
      {"lines before the first group are ignored", "Name=W\nExec=w\n" + kHead + "Name=V\nExec=v\n",
       desktop_app("V", "v")},
      {"localized keys and comments are ignored",
       kHead + "Name[es]=Visor\n#Name=W\nName=V\nExec=v\nnonsense line\n", desktop_app("V", "v")},
      {"an empty first Name wins and gives nothing", kHead + "Name=\nName=V\nExec=v\n",
       std::nullopt},
      {"only field codes in Exec", kHead + "Name=V\nExec=%f %U\n", std::nullopt},
      {"no Exec", kHead + "Name=V\n", std::nullopt},
      {"no group", "Type=Application\nName=V\nExec=v\n", std::nullopt},
      {"an empty Icon is an icon", kHead + "Name=V\nExec=v\nIcon=\n",
       with(desktop_app("V", "v"), [](AppEntry& e) { e.icon = ""; })},
      {"MIME pieces are not trimmed", kHead + "Name=V\nExec=v\nMimeType=text/plain; image/png;\n",
       with(desktop_app("V", "v"),
            [](AppEntry& e) {
              // The list is cut at ';' and nothing else, so the space before image/png stays part
              // of the second piece. The empty piece after the final ';' is left out.
              e.handles = {"text/plain", " image/png"};
            })},
      {"a later MimeType replaces the list",
       kHead + "Name=V\nExec=v\nMimeType=a/b;\nMimeType=c/d;;\n",
       with(desktop_app("V", "v"), [](AppEntry& e) { e.handles = {"c/d"}; })},
      {"categories give the group", kHead + "Name=V\nExec=v\nCategories=network;Utility;\n",
       desktop_app("V", "v", {}, "Internet")},
  };
}

// The identifier is handed to the parser and not taken from the text, which is why the expected
// entries share "x.desktop".
TEST(ParseDesktopEntry, FileTextToEntryOrNothing) {
  for (const DesktopRow& row : desktop_rows())
    EXPECT_EQ(app_bus::desktop::parse_desktop_entry("x.desktop", row.text), row.want)
        << row.behaviour;
}

// When several categories match, the function's own table settles it and not the order in the
// file: "Utility;Development;" gives "Desarrollo" although Utility stands first. Empty pieces are
// skipped, so ";;utility;;" still finds its group, and a list without a known piece falls back to
// "Otros".
TEST(CategoriaPrimaria, TheTablesOrderDecidesIgnoringAsciiCase) {
  const std::pair<const char*, const char*> rows[] = {
      {"", "Otros"},
      {"TextEditor;", "Otros"},
      {"Utility;Development;", "Desarrollo"},
      {"network;Utility;", "Internet"},
      {"AUDIOVIDEO", "Multimedia"},
      {"Audio;", "Multimedia"},
      {"Video", "Multimedia"},
      {"Education", "Educación"},
      {"Game;", "Juegos"},
      {"Graphics;Office;", "Gráficos"},
      {"Office", "Oficina"},
      {"Science", "Ciencia"},
      {"Settings;System;", "Configuración"},
      {"System;TerminalEmulator;", "Sistema"},
      {";;utility;;", "Accesorios"},
      {" Utility;", "Otros"},  // pieces are not trimmed
      {"Gráphics", "Otros"},   // only ASCII letters fold
      {"GRAPHİCS", "Otros"},
  };
  for (const auto& [categories, group] : rows)
    EXPECT_EQ(app_bus::desktop::categoria_primaria(categories), group) << categories;
}

// The data home comes first, then the data dirs in their order, each with "applications" added. A
// data home that is relative gives way to .local/share below HOME, and with neither variable set
// the list starts at the data dirs. Repeats are kept: "/a: b:/a" yields three directories, the
// second with its leading space.
TEST(SearchList, DataHomeThenDataDirs) {
  struct Row {
    const char* behaviour;
    std::map<std::string, std::string, std::less<>> vars;
    std::vector<fs::path> want;
  };
  const Row rows[] = {
      {"HOME only",
       {{"HOME", "/home/ana"}},
       {"/home/ana/.local/share/applications", "/usr/local/share/applications",
        "/usr/share/applications"}},
      {"nothing set", {}, {"/usr/local/share/applications", "/usr/share/applications"}},
      {"an absolute data home",
       {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/datos"}, {"XDG_DATA_DIRS", "/a"}},
       {"/datos/applications", "/a/applications"}},
      {"a relative data home is ignored",
       {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "datos"}, {"XDG_DATA_DIRS", "/a"}},
       {"/home/ana/.local/share/applications", "/a/applications"}},
      {"empty pieces skipped", {{"XDG_DATA_DIRS", ":/opt/share::"}}, {"/opt/share/applications"}},
      {"pieces kept as they stand",
       {{"XDG_DATA_DIRS", "/a: b:/a"}},
       {"/a/applications", " b/applications", "/a/applications"}},
      {"an empty list is the default",
       {{"XDG_DATA_DIRS", ""}},
       {"/usr/local/share/applications", "/usr/share/applications"}},
      {"a list that is not UTF-8 is the default",
       {{"XDG_DATA_DIRS", "/\xFF"}},
       {"/usr/local/share/applications", "/usr/share/applications"}},
      {"homes are bytes, UTF-8 or not",
       {{"XDG_DATA_HOME", "/d\xFF"}, {"XDG_DATA_DIRS", "/a"}},
       {"/d\xFF/applications", "/a/applications"}},
  };
  // The variables come from the row alone, so the expected lists hold whatever environment the
  // tests run in.
  for (const Row& row : rows)
    EXPECT_EQ(app_bus::desktop::search_list(Env::of(row.vars)), row.want) << row.behaviour;
}

// A tree of applications directories, "home" being the data home and "a" and "b" the data dirs.
struct Node {
  std::string path;     // below the tree's root
  std::string content;  // a file's text, or where a symbolic link points
  bool link = false;
};

// Text of an entry whose label and program are both name. The lines in extra land in the same
// group, so "Hidden=true\n" there hides the entry.
std::string app_text(const std::string& name, const std::string& extra = "") {
  return kHead + "Name=" + name + "\nExec=" + name + "\n" + extra;
}

// Builds the tree, scans it and returns one "identifier label" string per entry. The result is
// sorted because the order in which a directory lists its files is not fixed, and a row could
// otherwise fail by chance.
std::vector<std::string> scanned(const std::vector<Node>& nodes) {
  const korin_test::TempDir root("korin-desktop");
  for (const Node& node : nodes) {
    const fs::path path = root / node.path;
    // Neither create_symlink nor ofstream makes missing parent directories, so they have to exist
    // first.
    fs::create_directories(path.parent_path());
    // The content is stored as the link's own text, so a relative target counts from the directory
    // that holds the link: "../a/applications" at b/applications leads to a/applications below the
    // root.
    if (node.link)
      fs::create_symlink(node.content, path);
    else
      std::ofstream(path) << node.content;
  }
  // Has to run after the nodes. Made earlier, b/applications would be a plain directory and the
  // row that wants a link in that place could not create it. A link to an existing directory is
  // accepted here as a directory.
  for (const char* dir : {"home/applications", "a/applications", "b/applications"})
    fs::create_directories(root / dir);
  const Env env = Env::of({{"XDG_DATA_HOME", (root / "home").string()},
                           {"XDG_DATA_DIRS", (root / "a").string() + ":" + (root / "b").string()}});
  std::vector<std::string> found;
  for (const AppEntry& e : app_bus::desktop::discover_desktop_entries(env))
    found.push_back(e.id + " " + e.label);
  std::ranges::sort(found);
  return found;
}

// An identifier is the path below the applications directory with '-' in place of '/', so
// kde4/viewer.desktop becomes "kde4-viewer.desktop". The first directory holding an identifier
// decides it even when its file gives no entry, which is how a hidden, broken or dangling file in
// the data home masks a good one further on.
TEST(DiscoverDesktopEntries, TreesOfApplicationsDirectories) {
  struct Row {
    const char* behaviour;
    std::vector<Node> nodes;
    std::vector<std::string> want;  // "identifier label", sorted
  };
  // In the row with the cycle, sub/up leads to the parent and sub/self to sub itself, so paths
  // such as sub/up/sub/up have no end. The expected list has two entries, without copies such as
  // "sub-self-y.desktop", because a directory already read is not entered again.
  const Row rows[] = {
      {"one file per directory, in each",
       {{"home/applications/h.desktop", app_text("H")},
        {"a/applications/a.desktop", app_text("A")},
        {"b/applications/b.desktop", app_text("B")}},
       {"a.desktop A", "b.desktop B", "h.desktop H"}},
      {"a subdirectory names the identifier",
       {{"a/applications/kde4/viewer.desktop", app_text("Viewer")}},
       {"kde4-viewer.desktop Viewer"}},
      {"the first directory decides an identifier",
       {{"a/applications/x.desktop", app_text("Primero")},
        {"b/applications/x.desktop", app_text("Segundo")}},
       {"x.desktop Primero"}},
      {"a hidden file in the data home masks",
       {{"home/applications/foo.desktop", app_text("Oculto", "Hidden=true\n")},
        {"a/applications/foo.desktop", app_text("Visible")}},
       {}},
      {"a file that is not UTF-8 masks",
       {{"home/applications/foo.desktop", app_text("Roto\xFF")},
        {"a/applications/foo.desktop", app_text("Visible")}},
       {}},
      {"a dangling link masks",
       {{"home/applications/foo.desktop", "/nonexistent/foo.desktop", true},
        {"a/applications/foo.desktop", app_text("Visible")}},
       {}},
      {"only the extension desktop, case included",
       {{"a/applications/x.DESKTOP", app_text("X")},
        {"a/applications/y.desktop.bak", app_text("Y")},
        {"a/applications/z.desktop", app_text("Z")}},
       {"z.desktop Z"}},
      {"a link that makes a directory contain itself",
       {{"a/applications/x.desktop", app_text("X")},
        {"a/applications/sub/y.desktop", app_text("Y")},
        {"a/applications/sub/up", "..", true},
        {"a/applications/sub/self", ".", true}},
       {"sub-y.desktop Y", "x.desktop X"}},
      // Read once, where the scan first reaches it (the data home comes first).
      {"a link to another directory is followed, and that directory read once",
       {{"a/applications/real/z.desktop", app_text("Z")},
        {"home/applications/alias", "../../a/applications/real", true}},
       {"alias-z.desktop Z"}},
      {"an applications directory that links to another is read once",
       {{"a/applications/z.desktop", app_text("Z")}, {"b/applications", "../a/applications", true}},
       {"z.desktop Z"}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(scanned(row.nodes), row.want) << row.behaviour;
}

// Links that fan out, two at each of 16 levels, all to the next level: 65,536 ways to one file,
// which is read once. Were the fan-out walked path by path it would use up the directory's scan
// budget, and the entries of the sibling folders read after it would be lost. A link to "/" ends
// at the scan's limits, and the real entries are found.
TEST(DiscoverDesktopEntries, LinksCannotMultiplyOrStretchTheScan) {
  const korin_test::TempDir root("korin-desktop");
  fs::create_directories(root / "home/applications");
  // Makes 17 directories, d0 to d16. The links below go into the first 16, so d16 holds just the
  // file.
  for (int level = 0; level <= 16; ++level)
    fs::create_directories(root / "tree" / fmt::format("d{}", level));
  // Each link counts from its own directory: "../d4" inside tree/d3 is tree/d4. Two choices at
  // each of 16 levels make 2^16 = 65,536 paths.
  for (int level = 0; level < 16; ++level)
    for (const char* link : {"a", "b"})
      fs::create_symlink(fmt::format("../d{}", level + 1),
                         root / "tree" / fmt::format("d{}", level) / link);
  std::ofstream(root / "tree/d16/x.desktop") << app_text("X");
  // The tree lies outside the searched directories, so in the first scan this link is the way into
  // it.
  fs::create_symlink(root / "tree/d0", root / "home/applications/fan");
  // Siblings of the fan-out: whichever the scan reaches after it must still be read.
  std::vector<std::string> want{"X", "Y"};
  // Eight siblings make it likely that some are reached after the fan-out, since the listing order
  // cannot be chosen. Together with X and Y they make ten expected labels.
  for (int i = 0; i < 8; ++i) {
    const std::string label = fmt::format("S{}", i);
    fs::create_directories(root / "home/applications" / fmt::format("s{}", i));
    std::ofstream(root / "home/applications" / fmt::format("s{}/e.desktop", i)) << app_text(label);
    want.push_back(label);
  }
  std::ranges::sort(want);
  fs::create_directories(root / "a/applications");
  fs::create_symlink("/", root / "a/applications/raiz");
  std::ofstream(root / "a/applications/y.desktop") << app_text("Y");
  const Env env = Env::of(
      {{"XDG_DATA_HOME", (root / "home").string()}, {"XDG_DATA_DIRS", (root / "a").string()}});

  // Renaming a symbolic link moves the link and leaves its target alone. The new place is directly
  // below the root, outside both applications directories, so the first scan does not meet it.
  fs::rename(root / "a/applications/raiz", root / "raiz-aparte");  // the fan-out alone first
  const auto fanned = app_bus::desktop::discover_desktop_entries(env);
  // Labels are compared instead of identifiers, because the identifier of x.desktop depends on
  // which of the many equal paths the scan takes first.
  std::vector<std::string> labels;
  for (const AppEntry& e : fanned)
    labels.push_back(e.label);
  std::ranges::sort(labels);
  // The comparison is exact: a second X would mean that d16 was read twice, and a missing S label
  // that a sibling was lost.
  EXPECT_EQ(labels, want);

  fs::rename(root / "raiz-aparte", root / "a/applications/raiz");
  // With the link to "/" back in place the scan may also find entries of the machine itself. The
  // checks therefore ask whether X and Y are present and do not compare the whole list.
  const auto with_root = app_bus::desktop::discover_desktop_entries(env);
  EXPECT_TRUE(std::ranges::any_of(with_root, [](const AppEntry& e) { return e.label == "Y"; }));
  EXPECT_TRUE(std::ranges::any_of(with_root, [](const AppEntry& e) { return e.label == "X"; }));
}

// A FIFO or a link to a device named like a desktop entry is passed over at once.
TEST(DiscoverDesktopEntries, AFifoOrADeviceNamedLikeAnEntryIsSkippedAtOnce) {
  const korin_test::TempDir root("korin-desktop");
  fs::create_directories(root / "home/applications");
  // A plain open of a FIFO for reading waits until a writer comes, and none does here, so a scan
  // that opened it that way would hang.
  ASSERT_EQ(::mkfifo((root / "home/applications/fifo.desktop").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end, so its kind has to be noticed before its content is
  // read in full.
  fs::create_symlink("/dev/zero", root / "home/applications/zero.desktop");
  std::ofstream(root / "home/applications/ok.desktop") << app_text("Ok");
  // The padding alone is as long as the limit, so the entry text in front puts the file over it.
  // The text is a complete entry and the padding reads as a comment line, which leaves the size as
  // the reason for its absence below.
  std::ofstream(root / "home/applications/big.desktop")
      << app_text("Big") << std::string(app_bus::desktop::kMaxDesktopEntryBytes, '#');
  const auto started = std::chrono::steady_clock::now();
  const auto found = app_bus::desktop::discover_desktop_entries(
      Env::of({{"XDG_DATA_HOME", (root / "home").string()}, {"XDG_DATA_DIRS", "/nonexistent"}}));
  // One second covers the whole scan, far more than four names need, and turns a slow read into a
  // failure.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].label, "Ok");
}

// The first path is the base for identifiers and the second the directory to read. For
// apps/kde4/sub/v.desktop that gives "kde4-sub-v.desktop"; counted from the directory being read
// it would be "sub-v.desktop".
TEST(CollectDesktopDir, IdentifiersAreRelativeToTheStartingDirectory) {
  const korin_test::TempDir root("korin-desktop");
  fs::create_directories(root / "apps/kde4/sub");
  std::ofstream(root / "apps/kde4/sub/v.desktop") << app_text("V");
  // The set works both ways: an identifier already in it is passed over, so w.desktop adds nothing
  // to out, and the scan inserts the ones it meets.
  std::unordered_set<std::string> seen = {"kde4-sub-w.desktop"};
  std::ofstream(root / "apps/kde4/sub/w.desktop") << app_text("W");
  std::vector<AppEntry> out;
  app_bus::desktop::collect_desktop_dir(root / "apps", root / "apps/kde4", seen, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, "kde4-sub-v.desktop");
  EXPECT_TRUE(seen.contains("kde4-sub-v.desktop"));
}

// Files as Debian ships them (tests/fixtures/app_bus/SOURCES names package and version).
TEST(DebianDesktopFiles, ReadAsTheirPackagesShipThem) {
  const fs::path dir = fs::path(KORIN_FIXTURES_DIR) / "app_bus";
  // A fixture that cannot be read fails here under its name and is then parsed as empty text,
  // which gives no entry. Without this check the python3.11 case, which expects no entry, would
  // pass with its file absent.
  auto parse = [&](const std::string& name) {
    const auto text = plat::sys::read_file(dir / name);
    EXPECT_TRUE(text) << name;
    return app_bus::desktop::parse_desktop_entry(name, text.value_or(""));
  };

  const auto vim = parse("vim.desktop");
  ASSERT_TRUE(vim);
  EXPECT_EQ(vim->label, "Vim");  // Name[…] and the comments around it are not read
  EXPECT_EQ(vim->launch, (app_bus::entry::Launch{Exec{"vim", {}}}));
  EXPECT_EQ(vim->icon, "gvim");
  EXPECT_EQ(vim->category, "Accesorios");
  // Stops the test before front and back are called, which must not happen on an empty vector.
  ASSERT_EQ(vim->handles.size(), 15u);
  EXPECT_EQ(vim->handles.front(), "text/english");
  EXPECT_EQ(vim->handles.back(), "text/x-c++");

  EXPECT_EQ(parse("python3.11.desktop"), std::nullopt);  // NoDisplay=true

  const auto dillo = parse("dillo.desktop");
  ASSERT_TRUE(dillo);
  EXPECT_EQ(dillo->category, "Internet");
  // Carries the parsed handlers on to es_navegador, which decides by them whether an entry is a
  // browser.
  EXPECT_TRUE(app_bus::launch::es_navegador(*dillo));

  const auto xterm = parse("debian-xterm.desktop");  // a licence in comments before the group
  ASSERT_TRUE(xterm);
  EXPECT_EQ(xterm->label, "XTerm");
  EXPECT_EQ(xterm->launch, (app_bus::entry::Launch{Exec{"xterm", {}}}));
  EXPECT_EQ(xterm->category, "Sistema");

  const auto display = parse("display-im6.q16.desktop");
  ASSERT_TRUE(display);
  // The value has an '=' of its own, so the line is divided at the first one and the rest stays in
  // the label.
  EXPECT_EQ(display->label, "ImageMagick (color depth=q16)");
  EXPECT_EQ(display->launch,
            (app_bus::entry::Launch{Exec{"/usr/bin/display-im6.q16", {"-nostdin"}}}));
  EXPECT_EQ(display->category, "Gráficos");
}

// Unset, empty, blank and non-UTF-8 lists count as unusable, and the default pair is then added to
// the command's extra_env. With "/x" nothing is added.
TEST(AsegurarXdgDataDirs, OnlyWhenTheEnvironmentHasNoUsableList) {
  const std::pair<std::optional<std::string>, bool> rows[] = {
      {std::nullopt, true}, {"", true}, {" \t", true}, {"/\xFF", true}, {"/x", false},
  };
  for (const auto& [value, added] : rows) {
    std::map<std::string, std::string, std::less<>> vars;
    // An empty optional leaves the variable out altogether, which is a different case from setting
    // it to an empty string.
    if (value) vars.emplace("XDG_DATA_DIRS", *value);
    plat::process::Command command{.program = "v", .env = Env::of(vars)};
    app_bus::desktop::asegurar_xdg_data_dirs(command);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Comparing the whole of extra_env also shows that no other variable was added along the way.
    const Pairs want = added ? Pairs{{"XDG_DATA_DIRS", "/usr/local/share:/usr/share"}} : Pairs{};
    EXPECT_EQ(command.extra_env, want) << value.value_or("<unset>");
  }
}

}  // namespace

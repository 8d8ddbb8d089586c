/*
 * Checks where app files are looked for, how their text becomes an entry and how an entry becomes
 * text again. Most tests walk a table of rows and name the failing row in the message. Written
 * text is compared exactly, parsed back by the project's own parser and also read by Python's
 * tomllib, so a mistake shared by writer and parser still shows. Python's answers come back in
 * hexadecimal and are compared with the same encoding of the expected text. These checks need
 * python3 with tomllib on the path and a writable /tmp.
 */
#include "app_bus/app_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace app_bus::app_file;
using app_bus::entry::Action;
using app_bus::entry::AppEntry;
using app_bus::entry::Exec;
using app_bus::entry::Wasm;

// A scratch folder removed with the test.
struct TempDir {
  TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/app_file_test_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// What Python's tomllib reads at `key` ("label", "launch.exec") in each text, as hexadecimal
// UTF-8, or "error".
std::vector<std::string> tomllib_values(const std::vector<std::string>& texts,
                                        std::string_view key) {
  // Lives until the function returns, so the script and the files are still there while Python
  // runs.
  TempDir dir;
  // The stream is a temporary that closes at the end of the statement, so the script is complete
  // on disk before Python starts.
  std::ofstream(dir.path / "read.py") << R"(import sys, tomllib
keys = sys.argv[1].split(".")
for path in sys.argv[2:]:
    try:
        with open(path, "rb") as f:
            value = tomllib.load(f)
        for k in keys:
            value = value[k]
        print(value.encode("utf-8").hex())
    except Exception:
        print("error")
)";
  // Nothing is quoted for the shell. That works because the paths are the scratch folder plus
  // plain names, and the keys are literals made of letters and dots.
  std::string command = "python3 " + (dir.path / "read.py").string() + " " + std::string(key);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const fs::path file = dir.path / (std::to_string(i) + ".toml");
    // Binary mode keeps line feeds and carriage returns as they are, which some rows depend on.
    std::ofstream(file, std::ios::binary) << texts[i];
    command += " " + file.string();
  }
  std::vector<std::string> values;
  // One line comes back per file, in the order of `texts`. If Python or tomllib is absent the list
  // is empty, so callers compare sizes before they index.
  if (FILE* p = popen(command.c_str(), "r")) {
    // Hexadecimal doubles the length, so a text of up to 2047 bytes fits with its line end; a
    // longer one would come back as two values.
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
      std::string line(buf);
      // Only the line end goes. An empty text prints an empty line and stays in the list as "",
      // which is also what hex gives for it.
      while (!line.empty() && line.back() == '\n')
        line.pop_back();
      values.push_back(line);
    }
    pclose(p);
  }
  return values;
}

// Lower case with two digits per byte, as Python's hex() prints it: "ñ" gives "c3b1". The loop
// variable is unsigned so that bytes from 0x80 up are not formatted as negative numbers.
std::string hex(std::string_view text) {
  std::string out;
  for (unsigned char c : text)
    out += fmt::format("{:02x}", c);
  return out;
}

TEST(AppsDir, ConfigFolderThenQuarnellApps) {
  using Env = std::map<std::string, std::string>;
  // XDG_CONFIG_HOME wins over HOME and is enough alone. A relative value such as "rel" is passed
  // over in favour of HOME, and with neither variable there is no folder.
  const std::pair<Env, std::optional<fs::path>> rows[] = {
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/ana"}}, "/cfg/quarnell/apps"},
      {{{"HOME", "/home/ana"}}, "/home/ana/.config/quarnell/apps"},
      {{{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}}, "/h/.config/quarnell/apps"},
      {{{"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/quarnell/apps"},
      {{}, std::nullopt},
  };
  for (const auto& [env, want] : rows) {
    // Looks names up in the row's map, so the result does not depend on the variables of the
    // process running the tests.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto it = env.find(std::string(name));
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(apps_dir(lookup), want) << want.value_or("none");
  }
}

// An absent `entry` means that the text must be refused as a whole.
struct ParseRow {
  std::string what;
  std::string toml;
  std::optional<AppEntry> entry;
};

// The label is fixed to "L" to agree with the head shared by the parse rows; icon and category are
// absent, not empty.
AppEntry exec_entry(std::string id, std::string program, std::vector<std::string> args = {}) {
  return {std::move(id), "L", std::nullopt, std::nullopt, {}, Exec{std::move(program), args}};
}

std::vector<ParseRow> parse_rows() {
  // Valid on its own apart from the launch table, so in a row that starts with it the result
  // depends on what is added.
  const std::string head = "id = \"a\"\nlabel = \"L\"\n";
  // Known keys are strict and unknown ones are not: `id = 7` refuses the file, while `color = 3`
  // is ignored. That is why "ID" or "EXEC" in capitals fails, by leaving the required key absent.
  // Exec wins although it is the last key of its row, so the choice does not follow file order. An
  // empty icon parses to an empty text, not to an absent one. The line-ending backslash swallows
  // the line feed and the spaces after it, leaving "§ ok".
  return {
      {"the least a file needs", head + "[launch]\nexec = \"p\"\n", exec_entry("a", "p")},
      {"every key",
       "# notas\nlabel = \"Notas\"\nid = \"notas\"\nicon = \"\xE2\x97\x8B\"\ncategory = \"texto\"\n"
       "handles = [\"text/\", \"application/json\"]\n\n[launch]\nargs = [\"-n\", \"\"]\n"
       "exec = 'C:\\Apps\\notas.exe'\n",
       AppEntry{"notas",
                "Notas",
                "\xE2\x97\x8B",
                "texto",
                {"text/", "application/json"},
                Exec{"C:\\Apps\\notas.exe", {"-n", ""}}}},
      {"exec wins over wasm, grant and action",
       head + "[launch]\nwasm = \"h\"\ngrant = \"g\"\naction = \"x\"\nexec = \"p\"\n",
       exec_entry("a", "p")},
      {"action drops args", head + "[launch]\naction = \"abrir\"\nargs = [\"x\"]\n",
       AppEntry{"a", "L", {}, {}, {}, Action{"abrir"}}},
      {"wasm keeps its grant and drops args",
       head + "[launch]\nwasm = \"h\"\ngrant = \"g\"\nargs = [\"x\"]\n",
       AppEntry{"a", "L", {}, {}, {}, Wasm{"h", "g"}}},
      {"wasm without a grant", head + "[launch]\nwasm = \"h\"\n",
       AppEntry{"a", "L", {}, {}, {}, Wasm{"h", std::nullopt}}},
      {"only args", head + "[launch]\nargs = [\"x\"]\n", std::nullopt},
      {"only grant", head + "[launch]\ngrant = \"g\"\n", std::nullopt},
      {"empty launch table", head + "[launch]\n", std::nullopt},
      {"no launch", head, std::nullopt},
      {"no id", "label = \"L\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"no label", "id = \"a\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"handles as a string", head + "handles = \"text/\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"id as a number", "id = 7\nlabel = \"L\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"handles holding a number", head + "handles = [\"a/\", 1]\n[launch]\nexec = \"p\"\n",
       std::nullopt},
      {"args holding a number", head + "[launch]\nexec = \"p\"\nargs = [1]\n", std::nullopt},
      {"exec as a number", head + "[launch]\nexec = 1\n", std::nullopt},
      {"launch as a string", head + "launch = \"p\"\n", std::nullopt},
      {"unlisted keys are ignored",
       head + "color = 3\nicon_size = [1]\n[launch]\nexec = \"p\"\nshell = true\n",
       exec_entry("a", "p")},
      {"keys in other letter case are unlisted",
       "ID = \"a\"\nlabel = \"L\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"EXEC is not exec", head + "[launch]\nEXEC = \"p\"\n", std::nullopt},
      {"inline launch table", head + "launch = { exec = \"p\", args = [\"1\"] }\n",
       exec_entry("a", "p", {"1"})},
      {"dotted launch keys", head + "launch.exec = \"p\"\n", exec_entry("a", "p")},
      {"empty texts stay, apart from absent keys",
       "id = \"\"\nlabel = \"\"\nicon = \"\"\ncategory = ''\n[launch]\nexec = \"\"\n",
       AppEntry{"", "", "", "", {}, Exec{"", {}}}},
      {"a duplicate key", head + "id = \"b\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"a syntax error", head + "[launch\nexec = \"p\"\n", std::nullopt},
      {"a table header that starts with no key", head + "[;launch]\nexec = \"p\"\n", std::nullopt},
      {"a table header of three brackets", head + "[[[1]]]\n", std::nullopt},
      {"non-ASCII after a line-ending backslash",
       "id = \"a\"\nlabel = \"\"\"\\\n   \xC2\xA7 ok\"\"\"\n[launch]\nexec = \"p\"\n",
       AppEntry{"a", "\xC2\xA7 ok", {}, {}, {}, Exec{"p", {}}}},
      {"non-ASCII where a key should start", head + "\xC3\xB1 = 1\n[launch]\nexec = \"p\"\n",
       std::nullopt},
      {"non-ASCII after a value", head + "icon = \"i\" \xCD\x9B\n[launch]\nexec = \"p\"\n",
       std::nullopt},
      {"not UTF-8", "id = \"\xFF\"\nlabel = \"L\"\n[launch]\nexec = \"p\"\n", std::nullopt},
      {"empty text", "", std::nullopt},
  };
}

TEST(ParseEntry, TomlTextToEntryOrNothing) {
  for (const auto& r : parse_rows())
    EXPECT_EQ(parse_entry(r.toml), r.entry) << r.what;
}

TEST(EntryToToml, ExactTextForEachKind) {
  struct Row {
    std::string what;
    AppEntry entry;
    std::string text;
  };
  // Keys come in a fixed order, and handles and args are written even when empty. Parsing still
  // gives back the same Action or Wasm entry, because those kinds drop args. An absent icon writes
  // no line, while an empty one writes `icon = ""`, so the two stay apart on the way back.
  const Row rows[] = {
      {"exec without icon and category", exec_entry("a", "p"),
       "id = \"a\"\nlabel = \"L\"\nhandles = []\n\n[launch]\nexec = \"p\"\nargs = []\n"},
      {"exec with everything",
       AppEntry{"notas",
                "Notas",
                "\xE2\x97\x8B",
                "texto",
                {"text/", "image/png"},
                Exec{"notas", {"-n", "x y"}}},
       "id = \"notas\"\nlabel = \"Notas\"\nicon = \"\xE2\x97\x8B\"\ncategory = \"texto\"\n"
       "handles = [\"text/\", \"image/png\"]\n\n[launch]\nexec = \"notas\"\n"
       "args = [\"-n\", \"x y\"]\n"},
      {"action with a category", AppEntry{"a", "L", {}, "util", {}, Action{"abrir"}},
       "id = \"a\"\nlabel = \"L\"\ncategory = \"util\"\nhandles = []\n\n[launch]\nargs = []\n"
       "action = \"abrir\"\n"},
      {"wasm with a grant and an icon", AppEntry{"a", "L", "w", {}, {}, Wasm{"b3:00ff", "g"}},
       "id = \"a\"\nlabel = \"L\"\nicon = \"w\"\nhandles = []\n\n[launch]\nargs = []\n"
       "wasm = \"b3:00ff\"\ngrant = \"g\"\n"},
      {"wasm without a grant", AppEntry{"a", "L", {}, {}, {}, Wasm{"h", {}}},
       "id = \"a\"\nlabel = \"L\"\nhandles = []\n\n[launch]\nargs = []\nwasm = \"h\"\n"},
      {"empty icon and category are written", AppEntry{"a", "L", "", "", {}, Action{"x"}},
       "id = \"a\"\nlabel = \"L\"\nicon = \"\"\ncategory = \"\"\nhandles = []\n\n[launch]\n"
       "args = []\naction = \"x\"\n"},
  };
  std::vector<std::string> texts;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(entry_to_toml(r.entry), r.text);
    EXPECT_EQ(parse_entry(r.text), r.entry);
    texts.push_back(r.text);
  }
  const auto ids = tomllib_values(texts, "id");
  // Stops the test here when Python gave fewer lines, as the loop below would read past the end.
  ASSERT_EQ(ids.size(), texts.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i], hex(rows[i].entry.id)) << rows[i].what;
}

// The writer prefers a form without escapes. A backslash or double quote moves a one-line text
// into single quotes; text with both quote kinds, or with lines, goes to a triple-quoted form.
// Escapes are left for what no other form can hold, such as control characters, or three single
// quotes next to a backslash.
TEST(EntryToToml, EachTextInTheFirstFormThatHoldsIt) {
  struct Row {
    std::string what;
    std::string text;
    std::string written;
  };
  // TOML drops a line feed right after an opening triple quote, so the writer adds one and
  // "\nlinea" shows two. Some literals here are split because a hex escape takes as many hex
  // digits as follow: the "a" of "and" would otherwise join \xB1.
  const Row rows[] = {
      {"plain", "Notas", "\"Notas\""},
      {"empty", "", "\"\""},
      {"not ASCII",
       "\xC3\xB1"
       "and\xC3\xBA",
       "\"\xC3\xB1"
       "and\xC3\xBA\""},
      {"a tab stays raw", "a\tb", "\"a\tb\""},
      {"a path with backslashes", "C:\\Apps\\notas.exe", "'C:\\Apps\\notas.exe'"},
      {"a double quote", "Di \"hola\"", "'Di \"hola\"'"},
      {"three double quotes", "a\"\"\"b", "'a\"\"\"b'"},
      {"both quote kinds", "Di \"it's\"", "\"\"\"\nDi \"it's\"\"\"\""},
      {"a leading line feed", "\nlinea", "\"\"\"\n\nlinea\"\"\""},
      {"a quote and lines", "it's\nok\\", "'''\nit's\nok\\'''"},
      {"three double quotes over lines", "a\"\"\"\nb", "'''\na\"\"\"\nb'''"},
      {"three single quotes and a backslash", "a'''\\b", "\"a'''\\\\b\""},
      {"a control character",
       "a\x01"
       "b",
       "\"a\\u0001b\""},
      {"U+007F", "a\x7F", "\"a\\u007F\""},
      {"a carriage return", "a\r\nb", "\"\"\"\na\\r\nb\"\"\""},
      {"lines, quotes and a control character", "\"\"\"\n\x1B'''\\",
       "\"\"\"\n\\\"\\\"\\\"\n\\u001B'''\\\\\"\"\""},
  };
  std::vector<std::string> texts;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The same text goes into label, exec and args, so the form is shown to depend on the text and
    // not on the field.
    const AppEntry entry{"a", r.text, {}, {}, {}, Exec{r.text, {r.text}}};
    const auto written = entry_to_toml(entry);
    // Must stop here on failure, since the lines below read the value.
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, "id = \"a\"\nlabel = " + r.written + "\nhandles = []\n\n[launch]\nexec = " +
                            r.written + "\nargs = [" + r.written + "]\n");
    EXPECT_EQ(parse_entry(*written), entry);
    texts.push_back(*written);
  }
  // Two keys are read, one at the top level and one inside the launch table. A text that tomllib
  // refuses comes back as "error", which cannot equal any hex value because "r" is not a hex
  // digit.
  const auto labels = tomllib_values(texts, "label");
  const auto programs = tomllib_values(texts, "launch.exec");
  ASSERT_EQ(labels.size(), std::size(rows));
  ASSERT_EQ(programs.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(labels[i], hex(rows[i].text)) << rows[i].what;
    EXPECT_EQ(programs[i], hex(rows[i].text)) << rows[i].what;
  }
}

TEST(EntryToToml, TextsThatAreNotUtf8NameTheirField) {
  // Each row breaks UTF-8 in its own way: a byte that never occurs, a lead byte with nothing after
  // it, a continuation byte alone, and an encoded surrogate. For a list, the error names the list
  // and not the item, even when an earlier item is valid.
  const std::pair<AppEntry, std::string_view> rows[] = {
      {AppEntry{"a", "\xFF", {}, {}, {}, Action{"x"}}, "label"},
      {AppEntry{"a", "L", {}, {}, {"ok/", "\xC3"}, Action{"x"}}, "handles"},
      {AppEntry{"a", "L", {}, {}, {}, Exec{"p", {"\x80"}}}, "launch.args"},
      {AppEntry{"a", "L", {}, {}, {}, Wasm{"h", "\xED\xA0\x80"}}, "launch.grant"},
  };
  for (const auto& [entry, field] : rows) {
    const auto written = entry_to_toml(entry);
    ASSERT_FALSE(written) << field;
    EXPECT_EQ(written.error().field, field);
    EXPECT_EQ(to_string(written.error()), fmt::format("app-bus: `{}` no es UTF-8 válido", field));
  }
}

TEST(SeedToml, FixedSevenLines) {
  const AppEntry plain = exec_entry("notas", "notas");
  // An entry without icon and category gets fixed ones in the seed text, where entry_to_toml would
  // leave both lines out.
  EXPECT_EQ(seed_toml(plain),
            "id = \"notas\"\nlabel = \"L\"\nicon = \"\xE2\x97\x8B\"\ncategory = \"fabro\"\n\n"
            "[launch]\nexec = \"notas\"\n");
  AppEntry full = exec_entry("x", "C:\\x.exe", {"ignored"});
  full.icon = "i";
  full.category = "c";
  full.handles = {"text/"};
  // Args and handles are left out even when set. The backslash is escaped inside double quotes,
  // while entry_to_toml would write this path in single quotes.
  EXPECT_EQ(seed_toml(full),
            "id = \"x\"\nlabel = \"L\"\nicon = \"i\"\ncategory = \"c\"\n\n[launch]\n"
            "exec = \"C:\\\\x.exe\"\n");

  AppEntry odd = exec_entry("q", "p");
  // Puts quotes, a backslash, a non-ASCII letter, a tab and a control character in one label. All
  // but the letter come out escaped, the tab included, which entry_to_toml keeps raw.
  odd.label = "Di \"hola\" \\ adi\xC3\xB3s\t\x01";
  const auto text = seed_toml(odd);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains("label = \"Di \\\"hola\\\" \\\\ adi\xC3\xB3s\\t\\u0001\"\n"));
  EXPECT_EQ(tomllib_values({*text}, "label"), std::vector{hex(odd.label)});
  EXPECT_EQ(parse_entry(*text)->label, odd.label);

  // No text comes back for a kind other than Exec, nor for an identifier that is not UTF-8; unlike
  // entry_to_toml, the result does not say which field was at fault.
  EXPECT_EQ(seed_toml(AppEntry{"a", "L", {}, {}, {}, Action{"x"}}), std::nullopt);
  EXPECT_EQ(seed_toml(exec_entry("\xFF", "p")), std::nullopt);
}

}  // namespace

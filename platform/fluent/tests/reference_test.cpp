// Our parser and resolver against tables made once by the Project Fluent reference packages
// (tests/fixtures/plat_fluent/make_goldens.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plat/fluent/bundle.hpp"
#include "plat/fluent/syntax.hpp"

namespace {

namespace fl = plat::fluent;
namespace fs = std::filesystem;

const fs::path fixtures = fs::path(KORIN_FIXTURES_DIR) / "plat_fluent";

// Binary mode keeps the bytes as they are on disk, which the spans need because they are byte
// offsets. A file that cannot be opened reads as an empty string, so the comparisons and the
// minimum counts below fail rather than this function.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps empty cells, so that a column's position never shifts: "a\t\tb" gives "a", "" and "b". A
// trailing separator adds a last empty cell, and an empty line gives one empty cell.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = line.find(sep, from);
    cells.push_back(line.substr(from, at == std::string::npos ? at : at - from));
    if (at == std::string::npos) return cells;
    from = at + 1;
  }
}

// Undoes the escapes that keep a text on one table line. Any escaped character other than n and t
// stands for itself, and a lone backslash at the end is kept.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      // Stepping over the escaped character here keeps it from being read again: two backslashes
      // and an n give one backslash and an n, not a line break.
      const char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// One line per entry in the tables' form.
std::vector<std::string> entry_lines(std::string_view source) {
  std::vector<std::string> lines;
  for (const fl::Entry& entry : fl::parse(source).body) {
    std::string line;
    if (const auto* m = std::get_if<fl::Message>(&entry)) {
      // The columns are kind, id, start and end. Comments and junk leave the id empty, and junk
      // adds its error code and offset.
      line = "Message\t" + m->id + "\t" + std::to_string(m->span.start) + "\t" +
             std::to_string(m->span.end);
    } else if (const auto* t = std::get_if<fl::Term>(&entry)) {
      line = "Term\t" + t->id + "\t" + std::to_string(t->span.start) + "\t" +
             std::to_string(t->span.end);
    } else if (const auto* c = std::get_if<fl::Comment>(&entry)) {
      const char* kind = c->level == fl::CommentLevel::Comment ? "Comment"
                         : c->level == fl::CommentLevel::Group ? "GroupComment"
                                                               : "ResourceComment";
      line = std::string(kind) + "\t\t" + std::to_string(c->span.start) + "\t" +
             std::to_string(c->span.end);
    } else {
      // std::get throws on any other alternative, so a new kind of entry fails the test instead of
      // being written as junk.
      const auto& j = std::get<fl::Junk>(entry);
      line = "Junk\t\t" + std::to_string(j.span.start) + "\t" + std::to_string(j.span.end) + "\t" +
             std::string(j.error.code()) + "\t" + std::to_string(j.error.offset);
      // The tables hold no junk text, so it is checked here against the source: the span is
      // half-open and must cut out exactly the content.
      EXPECT_EQ(j.content, source.substr(j.span.start, j.span.end - j.span.start));
    }
    lines.push_back(line);
  }
  return lines;
}

// Puts a CR before each LF, so "a\nb\n" becomes "a\r\nb\r\n" and an offset moves up by one for
// each line break before it.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(Reference, EntriesJunkAndErrorPositionsMatchTheReferenceParser) {
  int files = 0;
  for (const auto& item : fs::directory_iterator(fixtures / "syntax")) {
    if (item.path().extension() != ".ftl") continue;
    ++files;
    SCOPED_TRACE(item.path().filename().string());
    const std::string source = read_file(item.path());
    fs::path golden = item.path();
    golden.replace_extension(".golden");
    // Index 0 holds the rows for the source as written, index 1 those for CRLF line ends. They are
    // kept apart because the added bytes change the offsets.
    std::vector<std::string> expected[2];
    int section = -1;
    for (const std::string& line : split(read_file(golden), '\n')) {
      if (line == "# as written") section = 0;
      if (line == "# with CRLF line ends") section = 1;
      if (line.empty() || line[0] == '#') continue;
      // A row ahead of the first section heading would index the array with -1, so the test stops
      // here.
      ASSERT_GE(section, 0);
      expected[section].push_back(line);
    }
    EXPECT_EQ(entry_lines(source), expected[0]);
    EXPECT_EQ(entry_lines(crlf(source)), expected[1]) << "with CRLF line ends";
  }
  // Without a minimum, a folder with no .ftl files would pass with nothing compared.
  EXPECT_GE(files, 5);
}

// CRLF line ends give the same texts.
class ReferenceBundle : public ::testing::TestWithParam<bool> {};

TEST_P(ReferenceBundle, FormattedTextsAndErrorCountsMatchTheReferenceBundle) {
  std::string source = read_file(fixtures / "resolve.ftl");
  if (GetParam()) source = crlf(source);
  const fl::Resource resource = fl::parse(source);
  // A syntax error would turn a message into junk, and the cases that use it would then fail for a
  // misleading reason.
  ASSERT_TRUE(resource.errors().empty());
  std::map<std::string, fl::Bundle> bundles;
  int cases = 0;
  for (const std::string& line : split(read_file(fixtures / "resolve.golden"), '\n')) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = split(line, '\t');
    // The columns are locale, message reference, error count and expected text, followed by any
    // number of arguments.
    ASSERT_GE(cells.size(), 4u) << line;
    const std::string& locale = cells[0];
    SCOPED_TRACE(line);
    // Each locale gets one bundle, built at its first row and reused by later ones.
    auto it = bundles.find(locale);
    if (it == bundles.end()) {
      fl::Bundle bundle(*fl::parse_language_identifier(locale));
      // Fluent can wrap inserted values in invisible Unicode direction marks; the expected texts
      // are compared without them.
      bundle.set_use_isolating(false);
      EXPECT_TRUE(bundle.add_resource(resource).empty());
      it = bundles.emplace(locale, std::move(bundle)).first;
    }
    fl::Args args;
    // An argument cell is a name, "=", a type letter, one separator character and the value. In
    // "count=n:5", eq is 5, the type is at 6 and the value starts at 8. Only the letter n makes a
    // number; other types are passed as strings.
    for (std::size_t i = 4; i < cells.size(); ++i) {
      const std::size_t eq = cells[i].find('=');
      const std::string name = cells[i].substr(0, eq);
      const std::string value = cells[i].substr(eq + 3);
      if (cells[i][eq + 1] == 'n') {
        args.set(name, fl::Number{std::stod(value)});
      } else {
        args.set(name, value);
      }
    }
    const std::vector<std::string> ref = split(cells[1], '.');
    const fl::Message* message = it->second.get_message(ref[0]);
    ASSERT_NE(message, nullptr);
    // A message may have attributes and no value, so the pattern can still be null here; a
    // reference such as "menu.title" then takes the attribute's pattern instead.
    const fl::Pattern* pattern = message->value ? &*message->value : nullptr;
    if (ref.size() > 1) {
      for (const fl::Attribute& a : message->attributes)
        if (a.id == ref[1]) pattern = &a.value;
    }
    ASSERT_NE(pattern, nullptr);
    std::vector<fl::FormatError> errors;
    EXPECT_EQ(it->second.format_pattern(*pattern, &args, errors), unescape(cells[3]));
    EXPECT_EQ(std::to_string(errors.size()), cells[2]);
    ++cases;
  }
  // Guards against a missing or cut-off table, which would otherwise pass with few or no cases.
  EXPECT_GE(cases, 50);
}

// The suite runs twice, and the names Lf and Crlf tell in the test report which line ends failed.
INSTANTIATE_TEST_SUITE_P(LineEnds, ReferenceBundle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Crlf" : "Lf"; });

}  // namespace

// Rust and Python coloured from a tree-sitter syntax tree: the thread's parsers, the tree an editor
// keeps between colourings, and the walk that turns the tree's leaves into spans.
#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

extern "C" const TSLanguage* tree_sitter_rust(void);
extern "C" const TSLanguage* tree_sitter_python(void);

namespace text_editor_core::highlight {

void TsParserDelete::operator()(TSParser* parser) const {
  ts_parser_delete(parser);
}

TsParser make_ts_parser(Language language) {
  const TSLanguage* grammar = language == Language::Rust     ? tree_sitter_rust()
                              : language == Language::Python ? tree_sitter_python()
                                                             : nullptr;
  if (grammar == nullptr) return nullptr;
  TsParser parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), grammar)) return nullptr;
  return parser;
}

SyntaxTree::SyntaxTree(const SyntaxTree& other)
    : tree_(other.tree_ ? ts_tree_copy(other.tree_) : nullptr), language_(other.language_) {}

SyntaxTree& SyntaxTree::operator=(const SyntaxTree& other) {
  if (this != &other) reset(other.tree_ ? ts_tree_copy(other.tree_) : nullptr, other.language_);
  return *this;
}

SyntaxTree::SyntaxTree(SyntaxTree&& other) noexcept
    : tree_(std::exchange(other.tree_, nullptr)), language_(other.language_) {}

SyntaxTree& SyntaxTree::operator=(SyntaxTree&& other) noexcept {
  if (this != &other) reset(std::exchange(other.tree_, nullptr), other.language_);
  return *this;
}

SyntaxTree::~SyntaxTree() {
  reset();
}

std::optional<Language> SyntaxTree::language() const {
  if (tree_ == nullptr) return std::nullopt;
  return language_;
}

void SyntaxTree::reset(TSTree* tree, Language language) {
  if (tree_ != nullptr) ts_tree_delete(tree_);
  tree_ = tree;
  language_ = language;
}

namespace {

// tree-sitter counts bytes, rows and columns in 32 bits.
std::uint32_t narrow(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}
TSPoint ts_point(BytePoint p) {
  return {narrow(p.row), narrow(p.column)};
}

// The thread's parser for `language`, made on first use and kept while the thread lives. A
// grammar the library refuses leaves a parser without one, which never yields a tree.
TSParser* pooled_parser(Language language) {
  thread_local std::unordered_map<Language, TsParser> pool;
  TsParser& parser = pool[language];
  if (!parser) {
    parser = make_ts_parser(language);
    if (!parser) parser.reset(ts_parser_new());
  }
  return parser.get();
}

// The Python grammar's scanner keeps whether it is inside an f-string when the parser resets it
// for the next parse, so a parse could start as if inside one and give another tree than the same
// text parsed on a new parser. Scanning a plain string clears the flag: each parse of a pooled
// Python parser is followed by this one.
void clear_python_scanner(TSParser* parser) {
  if (TSTree* tree = ts_parser_parse_string(parser, nullptr, "''", 2)) ts_tree_delete(tree);
}

const char* read_text(void* payload, std::uint32_t byte, TSPoint, std::uint32_t* bytes_read) {
  const std::string_view text = *static_cast<const std::string_view*>(payload);
  if (byte >= text.size()) {
    *bytes_read = 0;
    return "";
  }
  *bytes_read = static_cast<std::uint32_t>(text.size() - byte);
  return text.data() + byte;
}

// The lines of the text with what turns a byte column into a character column.
class Lines {
 public:
  explicit Lines(std::string_view text) {
    for (std::string_view line : iterate_lines(text)) {
      Line info{line, line.size(), {}};
      if (std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) {
        for (std::size_t at = 0; at < line.size();) {
          info.starts.push_back(static_cast<std::uint32_t>(at));
          at += plat::unicode::next_scalar(line.substr(at)).length;
        }
        info.chars = info.starts.size();
      }
      lines_.push_back(std::move(info));
    }
  }

  std::size_t count() const { return lines_.size(); }
  std::uint64_t length(std::size_t row) const { return lines_[row].chars; }
  // The characters of the row that start before the byte column; the whole line past its end
  // (a carriage return before the line feed is not in the line).
  std::uint64_t column(std::size_t row, std::uint64_t byte) const {
    const Line& line = lines_[row];
    if (byte >= line.text.size()) return line.chars;
    if (line.starts.empty()) return byte;  // ASCII
    return static_cast<std::uint64_t>(
        std::lower_bound(line.starts.begin(), line.starts.end(), byte) - line.starts.begin());
  }

 private:
  struct Line {
    std::string_view text;
    std::uint64_t chars;
    std::vector<std::uint32_t> starts;  // byte offset of each character; empty for ASCII lines
  };
  std::vector<Line> lines_;
};

// Adds spans of `kind` from `from` to `to`: on one row, or from `from` to the end of its row,
// the rows between whole, and the start of the last row up to `to`. Rows past the text are
// skipped.
void add_spans(LineSpans& out, const Lines& lines, TSPoint from, TSPoint to, HighlightKind kind) {
  const std::size_t last = std::min<std::size_t>(to.row, lines.count() - 1);
  for (std::size_t row = from.row; row <= last; ++row) {
    const std::uint64_t start = row == from.row ? lines.column(row, from.column) : 0;
    const std::uint64_t end = row == to.row ? lines.column(row, to.column) : lines.length(row);
    if (start < end) out[row].push_back({start, end, kind});
  }
}

std::optional<std::string_view> field_of(const char* name) {
  if (name == nullptr) return std::nullopt;
  return std::string_view(name);
}

// Where a node lies, read once.
struct Extent {
  std::uint32_t start_byte;
  std::uint32_t end_byte;
  TSPoint start;
  TSPoint end;
};

Extent extent_of(TSNode node) {
  return {ts_node_start_byte(node), ts_node_end_byte(node), ts_node_start_point(node),
          ts_node_end_point(node)};
}

// An ancestor of the walk's current node.
struct Frame {
  std::string_view kind;
  Extent extent;
  // How far its children cover it.
  std::uint32_t covered_byte;
  TSPoint covered_point;
  // The colour of the parts of it that no visible child covers: the text of the grammar's hidden
  // tokens, such as a comment's words after "//" or a raw string's delimiters.
  std::optional<HighlightKind> gap_kind;
};

// Colours the stretch of `frame` before `byte` that its children did not cover.
void close_gap(LineSpans& out, const Lines& lines, Frame& frame, std::uint32_t byte,
               TSPoint point) {
  if (byte <= frame.covered_byte) return;
  if (frame.gap_kind) add_spans(out, lines, frame.covered_point, point, *frame.gap_kind);
  frame.covered_byte = byte;
  frame.covered_point = point;
}

// Walks the tree depth first with a cursor, which names each child's field correctly past
// comments and hidden nodes, and maps every leaf (and every node's uncovered parts) to spans.
// The mapper decides a node's colour from its kind, its parent's kind and its field; a node with
// children is asked too, for the parts of it its children leave uncovered.
LineSpans colour_tree(const TSTree* tree, std::string_view text, NodeMapper mapper) {
  const Lines lines(text);
  LineSpans out(lines.count());
  std::vector<Frame> frames;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  while (true) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const Extent at = extent_of(node);
    const std::string_view kind = ts_node_type(node);
    const std::string_view parent = frames.empty() ? std::string_view() : frames.back().kind;
    const auto field = field_of(ts_tree_cursor_current_field_name(&cursor));
    const std::string_view source = at.start_byte <= at.end_byte && at.end_byte <= text.size()
                                        ? text.substr(at.start_byte, at.end_byte - at.start_byte)
                                        : std::string_view();
    if (!frames.empty()) {
      Frame& up = frames.back();
      close_gap(out, lines, up, at.start_byte, at.start);
      if (at.end_byte >= up.covered_byte) {
        up.covered_byte = at.end_byte;
        up.covered_point = at.end;
      }
    }
    const auto colour = mapper(kind, parent, field, source);
    // A comment is comment through and through, whatever its pieces are called (the third "/"
    // of "///" is a marker node of its own): it is coloured whole, as a leaf.
    if (colour != HighlightKind::Comment && ts_tree_cursor_goto_first_child(&cursor)) {
      frames.push_back({kind, at, at.start_byte, at.start, colour});
      continue;
    }
    if (colour) add_spans(out, lines, at.start, at.end, *colour);
    // On to the next sibling, closing every ancestor left on the way up.
    bool done = false;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        done = true;
        break;
      }
      Frame& up = frames.back();
      close_gap(out, lines, up, up.extent.end_byte, up.extent.end);
      frames.pop_back();
    }
    if (done) break;
  }
  ts_tree_cursor_delete(&cursor);

  const auto by_start = [](const Span& a, const Span& b) { return a.start < b.start; };
  for (std::size_t row = 0; row < out.size(); ++row) {
    // The walk meets the text in order, so a line's spans are nearly always sorted already.
    if (!std::is_sorted(out[row].begin(), out[row].end(), by_start))
      std::stable_sort(out[row].begin(), out[row].end(), by_start);
    out[row] = fill_gaps(out[row], lines.length(row));
  }
  return out;
}

}  // namespace

void apply_pending_edits(SyntaxTree& tree, std::span<const InputEdit> edits) {
  if (tree.empty()) return;
  for (const InputEdit& e : edits) {
    const TSInputEdit edit{narrow(e.start_byte),      narrow(e.old_end_byte),
                           narrow(e.new_end_byte),    ts_point(e.start_point),
                           ts_point(e.old_end_point), ts_point(e.new_end_point)};
    ts_tree_edit(tree.get(), &edit);
  }
}

void invalidate_tree_cache(SyntaxTree& tree) {
  tree.reset();
}

LineSpans Highlighter::highlight_treesitter(Language language, std::string_view text,
                                            NodeMapper mapper, SyntaxTree& tree) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return plain_lines(text);
  TSParser* parser = pooled_parser(language);
  const TSInput input{&text, read_text, TSInputEncodingUTF8};
  // The old tree serves only between texts without syntax errors. Where either side has one,
  // tree-sitter's error recovery over reused subtrees can end in another tree than a fresh
  // parse's, and the colours would then depend on the order of the edits: such a text is parsed
  // from scratch.
  const bool reusable =
      tree.language() == language && !ts_node_has_error(ts_tree_root_node(tree.get()));
  TSTree* parsed = ts_parser_parse(parser, reusable ? tree.get() : nullptr, input);
  if (parsed != nullptr && reusable && ts_node_has_error(ts_tree_root_node(parsed))) {
    ts_tree_delete(parsed);
    parsed = ts_parser_parse(parser, nullptr, input);
  }
  if (language == Language::Python) clear_python_scanner(parser);
  if (parsed == nullptr) return plain_lines(text);
  tree.reset(parsed, language);
  return colour_tree(parsed, text, mapper);
}

}  // namespace text_editor_core::highlight

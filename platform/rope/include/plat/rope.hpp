// plat::rope — a text held as a balanced tree of UTF-8 chunks, indexed by characters (Unicode
// scalar values), bytes and lines, so that every conversion between them takes logarithmic time.
//
// Lines end at line feed, vertical tab, form feed, carriage return, U+0085, U+2028 and U+2029; a
// carriage return followed by a line feed is one break, and the position between the two still
// belongs to the line the pair ends. A text has one line more than it has breaks.
//
// Rules every rope keeps:
// - The text is well-formed UTF-8: text that is not enters with each ill-formed subpart replaced
//   by U+FFFD, so no count, slice or chunk ever cuts a character.
// - No chunk boundary parts a carriage return + line feed pair: an edit that would leave the
//   carriage return at one chunk's end and the line feed at the next one's start moves the
//   boundary instead. Each chunk therefore counts its own breaks exactly.
// - Indices are preconditions: a character offset, line or range outside the text stops the
//   process with one diagnostic line ("plat_rope: …"). Callers clamp first.
//
//   auto r = plat::rope::Rope::from_str("uno\r\ndos\x85tres");
//   r.len_lines();        // 3
//   r.line_to_char(1);    // 5, just after the pair
//   r.char_to_line(4);    // 0: between the carriage return and its line feed
//   r.line(1);            // "dos\u0085"
//   r.char_to_point(9);   // {1, 5}: U+0085 ends a line but not a parser's row
//   r.insert(3, "!");     // "uno!\r\ndos…"
//   Chars c(r, 4);        // reads on either side of offset 4, a chunk at a time
//   c.prev();             // U'!'; c.next() then gives U'!' again
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::rope {

struct Node;

// What a stretch of text holds. A carriage return + line feed pair is one break.
struct Counts {
  std::uint64_t bytes = 0;
  std::uint64_t chars = 0;
  std::uint64_t breaks = 0;
  std::uint64_t line_feeds = 0;  // line feed characters alone, the way parsers count rows
  bool operator==(const Counts&) const = default;
};

// A position the way an incremental parser counts it: `row` line feeds before it, and `column`
// bytes since the last of them (or since the start of the text). No other break ends a row.
struct Point {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  bool operator==(const Point&) const = default;
};

// The break that ends a line; the last line has none.
enum class Break : std::uint8_t { None, LineFeed, CrLf, Other };

// One line as the line walk reports it: its counts with its break, and that break.
struct Line {
  std::uint64_t chars = 0;
  std::uint64_t bytes = 0;
  Break end = Break::None;
  bool operator==(const Line&) const = default;
};

// One chunk and where it starts in the text.
struct ChunkAt {
  std::string_view text;
  std::uint64_t start_char = 0;
  std::uint64_t start_byte = 0;
};

struct Options {
  // The largest chunk in bytes (at least 4, so that any character and any pair fits). The default
  // suits real documents; tests pass a few bytes to meet chunk boundaries at almost every step.
  std::size_t max_chunk_bytes = 1024;
};

class Chunks;
class Lines;

class Rope {
 public:
  Rope();
  explicit Rope(Options options);
  static Rope from_str(std::string_view text, Options options = {});

  Rope(const Rope& other);
  Rope& operator=(const Rope& other);
  Rope(Rope&& other) noexcept;
  Rope& operator=(Rope&& other) noexcept;
  ~Rope();

  // Sizes.
  std::uint64_t len_bytes() const;
  std::uint64_t len_chars() const;
  std::uint64_t len_breaks() const;
  std::uint64_t len_lines() const { return len_breaks() + 1; }
  std::size_t max_chunk_bytes() const { return max_chunk_; }

  // Conversions. Characters run 0..=len_chars; lines 0..=len_lines, where len_lines itself
  // stands for the end of the text.
  std::uint64_t char_to_byte(std::uint64_t char_offset) const;
  std::uint64_t char_to_line(std::uint64_t char_offset) const;
  std::uint64_t line_to_char(std::uint64_t line) const;
  std::uint64_t line_to_byte(std::uint64_t line) const;
  // The parser's point of a character offset (0..=len_chars).
  Point char_to_point(std::uint64_t char_offset) const;

  // Reading. char_at needs an offset below len_chars, line one below len_lines; slice copies only
  // the range start..end (start <= end <= len_chars).
  char32_t char_at(std::uint64_t char_offset) const;
  std::string slice(std::uint64_t start, std::uint64_t end) const;
  std::string line(std::uint64_t line) const;  // with its break
  std::string text() const;
  // The chunk holding the character at the offset (below len_chars).
  ChunkAt chunk_at(std::uint64_t char_offset) const;

  // Editing, at character offsets.
  void insert(std::uint64_t char_offset, std::string_view text);
  void remove(std::uint64_t start, std::uint64_t end);

  // Walks in text order: the chunks, and the lines with their counts (len_lines entries).
  Chunks chunks() const;
  Lines lines() const;

 private:
  // The counts before the line's first character.
  Counts line_start(std::uint64_t line) const;
  // Replaces start..end by well-formed text.
  void replace(std::uint64_t start, std::uint64_t end, std::string_view text);

  std::unique_ptr<Node> root_;
  std::size_t max_chunk_ = Options{}.max_chunk_bytes;
};

// Forward walk over the chunks: `for (std::string_view c : rope.chunks())`. The rope must not
// change while a walk is under way.
class Chunks {
 public:
  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    std::string_view operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const { return path_ == other.path_; }

   private:
    friend class Chunks;
    void descend_left(const Node* node);
    std::vector<const Node*> path_;  // the current node last, then its unvisited ancestors
  };

  iterator begin() const;
  iterator end() const { return {}; }

 private:
  friend class Rope;
  explicit Chunks(const Node* root) : root_(root) {}
  const Node* root_;
};

// Reads the characters on either side of a moving offset, a chunk at a time, so that scans over
// long stretches cost one chunk lookup per chunk. The rope must not change while it reads.
class Chars {
 public:
  Chars(const Rope& rope, std::uint64_t offset);  // offset <= len_chars
  std::uint64_t offset() const { return offset_; }
  // The character after the offset, moving past it; none at the end of the text.
  std::optional<char32_t> next();
  // The character before the offset, moving back over it; none at the start.
  std::optional<char32_t> prev();

 private:
  const Rope* rope_;
  std::uint64_t offset_;
  std::string_view chunk_;  // holds the offset at byte_, when not empty
  std::size_t byte_ = 0;
};

// Cuts the first line of a text, by the rope's rules, off its front and returns it with its
// break; a text without a break is the last line and comes whole, leaving the text empty.
std::string_view take_line(std::string_view& text);

// Forward walk over the lines, yielding each line's counts and break; the last line (possibly
// empty) comes last, so an empty text yields one empty line.
class Lines {
 public:
  // False after the last line.
  bool next(Line& line);

 private:
  friend class Rope;
  explicit Lines(Chunks::iterator first) : chunk_(first) {}
  Chunks::iterator chunk_;
  std::string_view rest_;  // what is left of the current chunk
  bool done_ = false;
};

}  // namespace plat::rope

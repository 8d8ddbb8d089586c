/*
 * Each position query walks down the tree once, adding up the counts of everything that lies
 * before its target, and then scans the one chunk it reaches with a chunk-local offset. These
 * descents need a target that exists, so callers check the range and answer for the end of the
 * text before starting one. Text enters through from_str, which builds a whole tree, or through
 * replace, which cuts the touched chunks out, rebuilds their text and joins the parts again.
 * Chunks, Lines and Chars read straight from the nodes and hold pointers or views into them, so an
 * edit during a walk leaves them dangling.
 */
#include "plat/rope.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "chunk.hpp"
#include "plat/sys/diag.hpp"
#include "plat/unicode.hpp"
#include "tree.hpp"

namespace plat::rope {

namespace {

using tree::sum;

// Ends in abort, so no destructors run and callers need no return path after it.
[[noreturn]] void outside(const std::string& what) {
  plat::sys::write_line(plat::sys::Stream::Err, "plat_rope: " + what);
  std::abort();
}

// `last` itself is allowed, since an offset may stand at the end of the text. Readers that need a
// character there, such as char_at, make their own stricter test.
void check_char(std::uint64_t offset, std::uint64_t last) {
  if (offset > last)
    outside(fmt::format("el carácter {} está fuera del texto (0..={})", offset, last));
}

void check_line(std::uint64_t line, std::uint64_t last) {
  if (line > last) outside(fmt::format("la línea {} está fuera del texto (0..={})", line, last));
}

void check_range(std::uint64_t start, std::uint64_t end, std::uint64_t len) {
  if (start > end || end > len)
    outside(fmt::format("el rango {}..{} está fuera del texto (0..={})", start, end, len));
}

// A chunk and the counts of everything before it.
struct Found {
  const Node* node = nullptr;
  Counts before;
};

// Adds all four counts together, so one descent can answer in whichever unit the caller wants.
void pass(Counts& before, const Counts& c) {
  before.bytes += c.bytes;
  before.chars += c.chars;
  before.breaks += c.breaks;
  before.line_feeds += c.line_feeds;
}

// The chunk holding the character at `offset` (below the tree's length).
Found find_char(const Node* n, std::uint64_t offset) {
  Found f;
  for (;;) {
    // From here on `offset` is relative to the subtree at n. With 10 characters on the left and 5
    // in the node's own chunk, offset 12 skips the left, becomes 2 and stops here; offset 17
    // becomes 2 in the right subtree. An offset at or past the length would run into a null child.
    const Counts& l = sum(n->left);
    if (offset < l.chars) {
      n = n->left.get();
      continue;
    }
    offset -= l.chars;
    pass(f.before, l);
    if (offset < n->own.chars) {
      f.node = n;
      return f;
    }
    offset -= n->own.chars;
    pass(f.before, n->own);
    n = n->right.get();
  }
}

// The chunk holding the end of the k-th break, or of the k-th line feed (1 <= k <= the tree's
// count of them).
Found find_nth(const Node* n, std::uint64_t k, std::uint64_t Counts::*counted) {
  // `counted` picks the field to steer by, so the same descent serves lines (breaks) and parser
  // rows (line_feeds).
  Found f;
  for (;;) {
    const Counts& l = sum(n->left);
    // k counts from 1, hence <= where find_char has <: with 3 breaks on the left, k = 3 ends in
    // there, while k = 4 goes on as 1.
    if (k <= l.*counted) {
      n = n->left.get();
      continue;
    }
    k -= l.*counted;
    pass(f.before, l);
    if (k <= n->own.*counted) {
      f.node = n;
      return f;
    }
    k -= n->own.*counted;
    pass(f.before, n->own);
    n = n->right.get();
  }
}

const std::string& first_chunk(const Node* n) {
  while (n->left)
    n = n->left.get();
  return n->chunk;
}

const std::string& last_chunk(const Node* n) {
  while (n->right)
    n = n->right.get();
  return n->chunk;
}

// Appends the part of the subtree's text that lies in start..end; `base` is its first offset.
void collect(const Node* n, std::uint64_t base, std::uint64_t start, std::uint64_t end,
             std::string& out) {
  // Skips subtrees wholly outside the range, so only those that overlap it are walked.
  if (n == nullptr || end <= base || start >= base + n->sum.chars) return;
  collect(n->left.get(), base, start, end, out);
  const std::uint64_t from = base + sum(n->left).chars;
  const std::uint64_t to = from + n->own.chars;
  if (start < to && end > from) {
    const std::string_view c = n->chunk;
    // Only chunks at the edges of the range are cut. For a chunk holding characters 10..20 and a
    // slice 12..15, a and b are the bytes of its characters 2 and 5; a chunk inside the range is
    // copied whole without a scan.
    const std::size_t a = start > from ? chunk::byte_of_char(c, start - from) : 0;
    const std::size_t b = end < to ? chunk::byte_of_char(c, end - from) : c.size();
    out.append(c.substr(a, b - a));
  }
  collect(n->right.get(), to, start, end, out);
}

// The mended copy lives only until `edit` returns, so `edit` must not keep the view it is given.
template <class Edit>
void with_well_formed(std::string_view text, Edit edit) {
  if (plat::unicode::is_valid_utf8(text)) {
    edit(text);
  } else {
    const std::string mended = plat::unicode::utf8_lossy(text);
    edit(mended);
  }
}

}  // namespace

Rope::Rope() = default;
// Four bytes is the longest UTF-8 character, and chunk::cut relies on one fitting in a chunk.
Rope::Rope(Options options) : max_chunk_(std::max<std::size_t>(options.max_chunk_bytes, 4)) {}
Rope::Rope(const Rope& other)
    : root_(tree::clone(other.root_.get())), max_chunk_(other.max_chunk_) {}
Rope& Rope::operator=(const Rope& other) {
  if (this != &other) {
    root_ = tree::clone(other.root_.get());
    max_chunk_ = other.max_chunk_;
  }
  return *this;
}
// The moved-from rope is left with a null root, which reads as an empty text.
Rope::Rope(Rope&& other) noexcept = default;
Rope& Rope::operator=(Rope&& other) noexcept = default;
Rope::~Rope() = default;

Rope Rope::from_str(std::string_view text, Options options) {
  Rope r(options);
  with_well_formed(text,
                   [&](std::string_view t) { r.root_ = tree::build(chunk::cut(t, r.max_chunk_)); });
  return r;
}

std::uint64_t Rope::len_bytes() const {
  return sum(root_).bytes;
}
std::uint64_t Rope::len_chars() const {
  return sum(root_).chars;
}
std::uint64_t Rope::len_breaks() const {
  return sum(root_).breaks;
}

std::uint64_t Rope::char_to_byte(std::uint64_t offset) const {
  check_char(offset, len_chars());
  // No chunk holds a character at the end offset, so find_char can't be asked for it.
  if (offset == len_chars()) return len_bytes();
  const Found f = find_char(root_.get(), offset);
  return f.before.bytes + chunk::byte_of_char(f.node->chunk, offset - f.before.chars);
}

std::uint64_t Rope::char_to_line(std::uint64_t offset) const {
  check_char(offset, len_chars());
  if (offset == len_chars()) return len_breaks();
  const Found f = find_char(root_.get(), offset);
  const std::string_view c = f.node->chunk;
  return f.before.breaks + chunk::breaks_before(c, chunk::byte_of_char(c, offset - f.before.chars));
}

std::uint64_t Rope::line_to_char(std::uint64_t line) const {
  return line_start(line).chars;
}

std::uint64_t Rope::line_to_byte(std::uint64_t line) const {
  return line_start(line).bytes;
}

Counts Rope::line_start(std::uint64_t line) const {
  check_line(line, len_lines());
  if (line == 0) return {};
  if (line == len_lines()) return sum(root_);
  const Found f = find_nth(root_.get(), line, &Counts::breaks);
  const chunk::Position p = chunk::after_break(f.node->chunk, line - f.before.breaks);
  return {.bytes = f.before.bytes + p.byte, .chars = f.before.chars + p.chars, .breaks = line};
}

Point Rope::char_to_point(std::uint64_t offset) const {
  check_char(offset, len_chars());
  // These are the values for the end of the text; an offset inside it replaces them below.
  std::uint64_t byte = len_bytes();
  std::uint64_t row = sum(root_).line_feeds;
  if (offset < len_chars()) {
    const Found f = find_char(root_.get(), offset);
    const std::string_view c = f.node->chunk;
    const std::string_view before = c.substr(0, chunk::byte_of_char(c, offset - f.before.chars));
    byte = f.before.bytes + before.size();
    row = f.before.line_feeds + static_cast<std::uint64_t>(std::ranges::count(before, '\n'));
    // When the chunk has a line feed before the offset, the column follows without a second
    // descent.
    if (const std::size_t lf = before.rfind('\n'); lf != std::string_view::npos)
      return {.row = row, .column = before.size() - lf - 1};
  }
  // Reached when the last line feed is in an earlier chunk, when there is none, or at the end of
  // the text. For "a\nbc" at offset 4, byte is 4, row is 1 and the line feed is at byte 1, so the
  // column is 4 - (0 + 1 + 1) = 2.
  if (row == 0) return {.row = 0, .column = byte};
  // The row starts just after the row-th line feed.
  const Found f = find_nth(root_.get(), row, &Counts::line_feeds);
  const std::string_view c = f.node->chunk;
  std::size_t lf = c.find('\n');
  // k is the line feed's number within this chunk; the find above has already reached the first.
  for (std::uint64_t k = row - f.before.line_feeds; k > 1; --k)
    lf = c.find('\n', lf + 1);
  return {.row = row, .column = byte - (f.before.bytes + lf + 1)};
}

char32_t Rope::char_at(std::uint64_t offset) const {
  if (offset >= len_chars())
    outside(fmt::format("no hay carácter en {} (el texto tiene {})", offset, len_chars()));
  const Found f = find_char(root_.get(), offset);
  const std::string_view c = f.node->chunk;
  return chunk::decode(c, chunk::byte_of_char(c, offset - f.before.chars));
}

ChunkAt Rope::chunk_at(std::uint64_t offset) const {
  if (offset >= len_chars())
    outside(fmt::format("no hay carácter en {} (el texto tiene {})", offset, len_chars()));
  const Found f = find_char(root_.get(), offset);
  // The view points into the node's own string and lasts only until the rope changes.
  return {.text = f.node->chunk, .start_char = f.before.chars, .start_byte = f.before.bytes};
}

std::string Rope::slice(std::uint64_t start, std::uint64_t end) const {
  check_range(start, end, len_chars());
  std::string out;
  if (start == end) return out;
  // Two more descents give the exact byte size, so the copy never has to grow.
  out.reserve(char_to_byte(end) - char_to_byte(start));
  collect(root_.get(), 0, start, end, out);
  return out;
}

std::string Rope::line(std::uint64_t line) const {
  check_line(line, len_lines() - 1);
  // line + 1 may equal len_lines, which line_to_char takes as the end of the text; the last line
  // needs no case of its own.
  return slice(line_to_char(line), line_to_char(line + 1));
}

std::string Rope::text() const {
  std::string out;
  out.reserve(len_bytes());
  for (const std::string_view c : chunks())
    out.append(c);
  return out;
}

void Rope::insert(std::uint64_t offset, std::string_view text) {
  check_char(offset, len_chars());
  if (text.empty()) return;
  with_well_formed(text, [&](std::string_view t) { replace(offset, offset, t); });
}

void Rope::remove(std::uint64_t start, std::uint64_t end) {
  check_range(start, end, len_chars());
  if (start < end) replace(start, end, {});
}

// Cuts out the chunks the edit touches, builds their new text, and puts it back as fresh chunks.
// The new text takes in a neighbouring chunk when it would make a chunk under half the largest
// size, and when a carriage return + line feed pair would otherwise straddle its edge.
void Rope::replace(std::uint64_t start, std::uint64_t end, std::string_view text) {
  Tree left, middle, right;
  std::tie(left, right) = tree::split(std::move(root_), start, tree::Cut::End);
  // Characters left of the cut; subtracting them turns offsets in the text into offsets in what
  // remains.
  const std::uint64_t base = sum(left).chars;
  std::tie(middle, right) = tree::split(std::move(right), end - base, tree::Cut::Start);

  // The new text is head + text + tail: what the touched chunks keep around the edit, and the
  // neighbouring chunks it takes in.
  std::string head;
  std::string tail;
  // Without a middle, the edit falls between chunks and there is no kept text on either side.
  if (middle) {
    const std::uint64_t middle_chars = middle->sum.chars;
    auto [first, others] = tree::split_first(std::move(middle));
    // Only the first and the last chunk keep text; the ones between go whole.
    Tree last = others ? tree::split_last(std::move(others)).second : nullptr;
    // If a single chunk is touched, it gives both head and tail. With base 10, 20 characters in
    // the middle and 8 in its last chunk, that chunk starts at 22, so an end of 25 drops its first
    // 3 characters.
    const Node& end_chunk = last ? *last : *first;
    const std::uint64_t end_start = base + middle_chars - end_chunk.own.chars;
    head.assign(first->chunk, 0, chunk::byte_of_char(first->chunk, start - base));
    tail.assign(end_chunk.chunk, chunk::byte_of_char(end_chunk.chunk, end - end_start));
  }
  const auto size = [&] { return head.size() + text.size() + tail.size(); };
  // Both this and `back` need size() > 0, which is why the tests below check it first.
  const auto front = [&] {
    return !head.empty() ? head.front() : !text.empty() ? text.front() : tail.front();
  };
  const auto back = [&] {
    return !tail.empty() ? tail.back() : !text.empty() ? text.back() : head.back();
  };
  const auto take_right = [&] {
    auto [first, others] = tree::split_first(std::move(right));
    tail.append(first->chunk);
    right = std::move(others);
  };
  const auto take_left = [&] {
    auto [others, last] = tree::split_last(std::move(left));
    head.insert(0, last->chunk);
    left = std::move(others);
  };
  // A removal that leaves nothing also takes a neighbour in. The tests below then see the new
  // meeting point: removing "x" from the chunks "\r", "x", "\n" takes in "\n", finds "\r" on its
  // left and takes that too.
  if (size() < max_chunk_ / 2) {
    if (right) {
      take_right();
    } else if (left) {
      take_left();
    }
  }
  // One chunk per side is enough, because the boundary beyond a chunk taken in is an old one and
  // already parts no pair. These tests must follow the size step, which can change the outer
  // edges.
  if (size() > 0 && front() == '\n' && left && last_chunk(left.get()).back() == '\r') take_left();
  if (size() > 0 && back() == '\r' && right && first_chunk(right.get()).front() == '\n')
    take_right();

  Tree fresh = tree::build(chunk::cut_around(head, text, tail, max_chunk_));
  root_ = tree::join(tree::join(std::move(left), std::move(fresh)), std::move(right));
}

// No chunk is looked up yet; the empty chunk_ makes the first next or prev do it.
Chars::Chars(const Rope& rope, std::uint64_t offset) : rope_(&rope), offset_(offset) {
  check_char(offset, rope.len_chars());
}

std::optional<char32_t> Chars::next() {
  if (chunk_.empty() || byte_ == chunk_.size()) {
    if (offset_ == rope_->len_chars()) return std::nullopt;
    const ChunkAt at = rope_->chunk_at(offset_);
    chunk_ = at.text;
    byte_ = chunk::byte_of_char(chunk_, offset_ - at.start_char);
  }
  const char32_t c = chunk::decode(chunk_, byte_);
  do {
    ++byte_;
  } while (byte_ < chunk_.size() && (static_cast<unsigned char>(chunk_[byte_]) & 0xC0) == 0x80);
  ++offset_;
  return c;
}

std::optional<char32_t> Chars::prev() {
  if (chunk_.empty() || byte_ == 0) {
    if (offset_ == 0) return std::nullopt;
    // Asks for the character before the offset, so at a boundary it gets the chunk on the left;
    // byte_ then comes out as that chunk's size, ready to step back.
    const ChunkAt at = rope_->chunk_at(offset_ - 1);
    chunk_ = at.text;
    byte_ = chunk::byte_of_char(chunk_, offset_ - at.start_char);
  }
  // Needs no lower bound, since a chunk starts with a whole character.
  do {
    --byte_;
  } while ((static_cast<unsigned char>(chunk_[byte_]) & 0xC0) == 0x80);
  --offset_;
  return chunk::decode(chunk_, byte_);
}

std::string_view take_line(std::string_view& text) {
  Break end = Break::None;
  const std::string_view line = text.substr(0, chunk::scan_line(text, end).bytes);
  text.remove_prefix(line.size());
  return line;
}

Chunks Rope::chunks() const {
  return Chunks(root_.get());
}

Lines Rope::lines() const {
  return Lines(chunks().begin());
}

std::string_view Chunks::iterator::operator*() const {
  return path_.back()->chunk;
}

Chunks::iterator& Chunks::iterator::operator++() {
  const Node* n = path_.back();
  // The node leaves the stack before its right subtree's left edge goes on. What stays below are
  // ancestors whose left side is being walked, so an empty stack means the end and equals end().
  path_.pop_back();
  descend_left(n->right.get());
  return *this;
}

void Chunks::iterator::descend_left(const Node* n) {
  for (; n != nullptr; n = n->left.get())
    path_.push_back(n);
}

Chunks::iterator Chunks::begin() const {
  iterator it;
  it.descend_left(root_);
  return it;
}

bool Lines::next(Line& line) {
  if (done_) return false;
  line = {};
  // A line may run over several chunks, so parts are added up until one ends in a break.
  for (;;) {
    if (rest_.empty()) {
      // Running out of chunks is what yields the last line. "a\n" gives a line of 2 characters,
      // then an empty one with Break::None, then false.
      if (chunk_ == Chunks::iterator{}) {
        done_ = true;
        return true;
      }
      rest_ = *chunk_;
      ++chunk_;
    }
    Break end = Break::None;
    const Line part = chunk::scan_line(rest_, end);
    line.chars += part.chars;
    line.bytes += part.bytes;
    rest_.remove_prefix(part.bytes);
    if (end != Break::None) {
      line.end = end;
      return true;
    }
  }
}

}  // namespace plat::rope

#include "text_editor_core/find.hpp"

#include <algorithm>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor_core::find {

namespace {

// Offsets of the text that stand between a carriage return and its line feed move out of the
// pair: a start back before it, an end past it.
Match whole_pairs(const Buffer& b, Match m) {
  if (scan::inside_pair(b, m.start)) --m.start;
  if (scan::inside_pair(b, m.end)) ++m.end;
  return m;
}

// Every occurrence of `needle` in `hay`, as document characters: `source` maps a character of
// `hay` to the document character it came from.
template <typename Source>
std::vector<Match> occurrences(const Buffer& b, std::string_view hay, std::string_view needle,
                               const Source& source) {
  std::vector<Match> out;
  const std::uint64_t needle_chars = scan::char_count(needle);
  std::size_t pos = 0;
  std::uint64_t chars_before = 0;  // characters of hay before pos
  for (std::size_t at = hay.find(needle, pos); at != std::string_view::npos;
       at = hay.find(needle, pos)) {
    const std::uint64_t first = chars_before + scan::char_count(hay.substr(pos, at - pos));
    const std::uint64_t last = first + needle_chars - 1;
    const Match m = whole_pairs(b, {.start = source(first), .end = source(last) + 1});
    // Only a lower-casing that maps one document character to several could bring two
    // occurrences onto the same document character; the first one keeps it.
    if (out.empty() || m.start >= out.back().end) out.push_back(m);
    pos = at + needle.size();
    chars_before = last + 1;
  }
  return out;
}

std::uint64_t caret_offset(const Buffer& b, const Cursor& c) {
  return scan::offset_of(b, c.head);
}

std::pair<Pos, Pos> positions(const Buffer& b, const Match& m) {
  return {b.offset_to_pos(m.start), b.offset_to_pos(m.end)};
}

}  // namespace

std::vector<Match> all_matches(const Buffer& b, const SearchQuery& query) {
  if (query.needle.empty()) return {};
  const std::string text = b.text();
  if (query.case_sensitive) {
    // A needle that is not well-formed could otherwise match inside a character.
    const std::string needle = plat::unicode::utf8_lossy(query.needle);
    return occurrences(b, text, needle, [](std::uint64_t i) { return i; });
  }
  const plat::unicode::LoweredText lowered = plat::unicode::to_lower_mapped(text);
  const std::string needle = plat::unicode::to_lower(query.needle);
  return occurrences(b, lowered.text, needle,
                     [&](std::uint64_t i) { return lowered.source_of(i); });
}

std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const SearchQuery& query,
                                             const Cursor& cursor) {
  const std::vector<Match> all = all_matches(b, query);
  if (all.empty()) return std::nullopt;
  const std::uint64_t p = caret_offset(b, cursor);
  const auto it =
      std::find_if(all.begin(), all.end(), [p](const Match& m) { return m.start >= p; });
  return positions(b, it == all.end() ? all.front() : *it);
}

std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const SearchQuery& query,
                                             const Cursor& cursor) {
  const std::vector<Match> all = all_matches(b, query);
  if (all.empty()) return std::nullopt;
  const std::uint64_t p = caret_offset(b, cursor);
  const auto it =
      std::find_if(all.rbegin(), all.rend(), [p](const Match& m) { return m.end < p; });
  return positions(b, it == all.rend() ? all.back() : *it);
}

std::optional<EditDelta> replace_next(Buffer& b, const SearchQuery& query, Cursor& cursor,
                                      std::string_view replacement) {
  const auto m = find_next(b, query, cursor);
  if (!m) return std::nullopt;
  cursor.anchor = m->first;
  cursor.head = m->second;
  return ops::replace_selection(b, cursor, replacement);
}

std::optional<std::pair<EditDelta, std::uint64_t>> replace_all(Buffer& b, const SearchQuery& query,
                                                               Cursor& cursor,
                                                               std::string_view replacement) {
  const std::vector<Match> all = all_matches(b, query);
  if (all.empty()) return std::nullopt;
  const std::string with = plat::unicode::utf8_lossy(replacement);
  const std::uint64_t start = all.front().start;
  const std::uint64_t end = all.back().end;
  std::string inserted;
  std::uint64_t from = start;
  for (const Match& m : all) {
    inserted += b.slice(from, m.start);
    inserted += with;
    from = m.end;
  }
  const Cursor before = cursor;
  std::string removed = b.slice(start, end);
  b.remove(start, end);
  b.insert(start, inserted);
  const Pos caret =
      scan::settle(b, std::min(start + scan::char_count(inserted), b.len_chars()));
  cursor.set_caret(b, caret.line, caret.col);
  return std::pair{EditDelta{.cursor_before = before,
                             .cursor_after = cursor,
                             .removed = std::move(removed),
                             .inserted = std::move(inserted),
                             .offset = start},
                   static_cast<std::uint64_t>(all.size())};
}

}  // namespace text_editor_core::find

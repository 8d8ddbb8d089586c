// find: plain-text search over a buffer, with or without case, the next and previous match with
// wrap-around, and replacing the next match or all of them in one edit. Nothing is kept between
// calls: every search takes the whole text (and its lower-cased copy when case does not matter)
// and finds every match again.
//
// A match is a range of character offsets. Without case the lower-cased text is searched, and a
// match runs from the character that gave its first lower-cased character to the one that gave
// its last: in «xİy», «i» matches the whole «İ». A match never parts a carriage return + line
// feed pair; one that would start or end between the two takes the whole pair.
//
//   Buffer b = Buffer::from_str("ab ab");
//   find::all_matches(b, {.needle = "AB", .case_sensitive = false});  // {0, 2}, {3, 5}
//   Cursor c;                                                          // caret at 0
//   find::replace_next(b, {.needle = "ab"}, c, "x");                   // "x ab", caret at 1
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_editor_core/buffer.hpp"
#include "text_editor_core/cursor.hpp"
#include "text_editor_core/ops.hpp"

namespace text_editor_core {

struct SearchQuery {
  std::string needle;
  bool case_sensitive = true;
  bool operator==(const SearchQuery&) const = default;
};

namespace find {

// Character offsets, end exclusive.
struct Match {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const Match&) const = default;
};

// Ascending and non-overlapping; none for an empty needle. The search resumes right after each
// occurrence, so «aa» in «aaaa» gives 0..2 and 2..4.
std::vector<Match> all_matches(const Buffer& b, const SearchQuery& query);

// The first match starting at or after the caret, else the first of the document.
std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const SearchQuery& query,
                                             const Cursor& cursor);
// The last match ending before the caret, else the last of the document.
std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const SearchQuery& query,
                                             const Cursor& cursor);

// The next match from the caret selected and replaced; the caret ends after the replacement.
// None, and the cursor as it was, when nothing matches.
std::optional<EditDelta> replace_next(Buffer& b, const SearchQuery& query, Cursor& cursor,
                                      std::string_view replacement);

// Every match replaced in one edit over the stretch from the first match's start to the last
// one's end, with how many were replaced; the caret ends after the new stretch. One undo step.
std::optional<std::pair<EditDelta, std::uint64_t>> replace_all(Buffer& b, const SearchQuery& query,
                                                               Cursor& cursor,
                                                               std::string_view replacement);

}  // namespace find
}  // namespace text_editor_core

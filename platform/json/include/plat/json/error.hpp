// The one error of every JSON read: a message and, when read from text, where it was noticed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat::json {

// Line counted from 1; column = bytes of that line up to and including the first byte of the
// character at which the problem was noticed (0 on an empty line at the end of the text).
struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
  bool operator==(const Position&) const = default;
};

struct Error {
  std::string message;         // e.g. "missing field `tracks`"
  std::optional<Position> at;  // none when read from a Value
  bool operator==(const Error&) const = default;
};

// The display text: the message, then " at line {} column {}" when the error has a position.
std::string to_string(const Error& error);

// The position of byte `offset` of `text`; an offset at the end gives the end of the last line.
Position position_in(std::string_view text, std::size_t offset);

}  // namespace plat::json

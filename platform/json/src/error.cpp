#include "plat/json/error.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace plat::json {

std::string to_string(const Error& error) {
  if (!error.at) return error.message;
  return fmt::format("{} at line {} column {}", error.message, error.at->line, error.at->column);
}

Position position_in(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const std::size_t last_lf = before.rfind('\n');
  const std::size_t line_start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
  // A character counts itself; the end of the text has no character to count.
  const std::size_t column = offset - line_start + (offset < text.size() ? 1 : 0);
  return {line, column};
}

}  // namespace plat::json

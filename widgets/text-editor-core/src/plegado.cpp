#include "text_editor_core/plegado.hpp"

#include <algorithm>
#include <utility>

namespace text_editor_core {

std::optional<std::string> BufferLines::line(std::uint64_t line) const {
  if (line >= buffer_->len_lines()) return std::nullopt;
  return buffer_->line(line);
}

namespace {

constexpr std::uint64_t kTabStop = 4;

// The indentation so far and whether the line is decided: a space or tab adds to it, a line feed
// or carriage return makes the line blank, anything else ends it.
struct Indent {
  std::uint64_t w = 0;
  std::optional<std::optional<std::uint64_t>> result;
  void add(char32_t c) {
    switch (c) {
      case U' ':
        ++w;
        break;
      case U'\t':
        w = (w / kTabStop + 1) * kTabStop;
        break;
      case U'\n':
      case U'\r':
        result = std::optional<std::uint64_t>{};
        break;
      default:
        result = w;
    }
  }
};

std::optional<std::uint64_t> sangria_de(const LineSource& lines, std::uint64_t line) {
  return lines.sangria(line);
}

}  // namespace

std::optional<std::uint64_t> LineSource::sangria(std::uint64_t line) const {
  const auto text = this->line(line);
  if (!text) return std::nullopt;
  return plegado::sangria(*text);
}

std::optional<std::uint64_t> BufferLines::sangria(std::uint64_t line) const {
  if (line >= buffer_->len_lines()) return std::nullopt;
  const Nucleo& n = buffer_->nucleo();
  Indent indent;
  for (auto it = n.chars_at(n.line_to_char(line)); !indent.result;) {
    const auto c = it.next();
    if (!c) return std::nullopt;  // the text ends: blank
    indent.add(*c);
  }
  return *indent.result;
}

namespace plegado {

std::optional<std::uint64_t> sangria(std::string_view line) {
  Indent indent;
  // Only ASCII decides: a byte of a longer character is "anything else" as the character is.
  for (std::size_t i = 0; i < line.size() && !indent.result; ++i)
    indent.add(static_cast<unsigned char>(line[i]));
  return indent.result ? *indent.result : std::nullopt;
}

std::vector<Plegable> plegables(std::span<const std::string> lines) {
  std::vector<Plegable> out;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> open;  // header line, its width
  std::uint64_t last = 0;                                     // the last non-blank line
  const auto close = [&](std::uint64_t header) {
    if (header < last) out.push_back({.inicio = header, .fin = last});
  };
  for (std::uint64_t i = 0; i < lines.size(); ++i) {
    const auto w = sangria(lines[i]);
    if (!w) continue;
    while (!open.empty() && open.back().second >= *w) {
      close(open.back().first);
      open.pop_back();
    }
    open.emplace_back(i, *w);
    last = i;
  }
  while (!open.empty()) {
    close(open.back().first);
    open.pop_back();
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Plegable& a, const Plegable& b) { return a.inicio < b.inicio; });
  return out;
}

std::optional<Plegable> plegable_en(std::span<const Plegable> folds, std::uint64_t line) {
  const auto it =
      std::find_if(folds.begin(), folds.end(), [line](const Plegable& p) { return p.inicio == line; });
  if (it == folds.end()) return std::nullopt;
  return *it;
}

std::optional<Plegable> plegable_desde(std::uint64_t line, const LineSource& lines) {
  const auto w = sangria_de(lines, line);
  if (!w) return std::nullopt;
  std::optional<std::uint64_t> fin;
  for (std::uint64_t i = line + 1; i < lines.len_lines(); ++i) {
    const auto wi = sangria_de(lines, i);
    if (!wi) continue;
    if (*wi <= *w) break;
    fin = i;
  }
  if (!fin) return std::nullopt;
  return Plegable{.inicio = line, .fin = *fin};
}

bool hay_plegable_en(std::uint64_t line, const LineSource& lines) {
  const auto w = sangria_de(lines, line);
  if (!w) return false;
  for (std::uint64_t i = line + 1; i < lines.len_lines(); ++i)
    if (const auto wi = sangria_de(lines, i)) return *wi > *w;
  return false;
}

std::vector<std::uint64_t> cadena_de_bloques(std::uint64_t line, std::uint64_t limit,
                                             const LineSource& lines) {
  std::optional<std::uint64_t> h;
  const std::uint64_t n = lines.len_lines();
  for (std::uint64_t i = line; i < n && i - line < limit && !h; ++i)
    h = sangria_de(lines, i);
  if (!h) return {};
  std::vector<std::uint64_t> headers;
  const std::uint64_t lowest = line > limit ? line - limit : 0;
  for (std::uint64_t i = line; i > lowest && *h > 0;) {
    --i;
    const auto w = sangria_de(lines, i);
    if (!w || *w >= *h) continue;
    headers.push_back(i);
    h = w;
  }
  std::reverse(headers.begin(), headers.end());
  return headers;
}

}  // namespace plegado
}  // namespace text_editor_core

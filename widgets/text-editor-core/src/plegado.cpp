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

void LineSource::sangrias_desde(std::uint64_t first, const VisitIndent& visit) const {
  for (std::uint64_t i = first; i < len_lines(); ++i)
    if (!visit(i, sangria(i))) return;
}

namespace {

// The breaks of the rope besides line feed and carriage return.
bool other_break(char32_t c) {
  return c == U'\x0B' || c == U'\x0C' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

}  // namespace

void BufferLines::sangrias_desde(std::uint64_t first, const VisitIndent& visit) const {
  if (first >= buffer_->len_lines()) return;
  const Nucleo& n = buffer_->nucleo();
  auto it = n.chars_at(n.line_to_char(first));
  // After a carriage return, a line feed belongs to the same break.
  const auto pass_pair = [&] {
    if (const auto c = it.next(); c && *c != U'\n') it.prev();
  };
  for (std::uint64_t line = first;; ++line) {
    Indent indent;
    bool ended = false;  // the line's break has been read
    std::optional<char32_t> c;
    while (!indent.result) {
      c = it.next();
      if (!c) break;
      indent.add(*c);
    }
    if (!c) {  // the text ends on this line, before anything but spaces and tabs
      visit(line, std::nullopt);
      return;
    }
    if (*c == U'\r') pass_pair();
    ended = *c == U'\n' || *c == U'\r' || other_break(*c);
    if (!visit(line, *indent.result)) return;
    while (!ended) {
      c = it.next();
      if (!c) return;  // the last line
      if (*c == U'\r') pass_pair();
      ended = *c == U'\n' || *c == U'\r' || other_break(*c);
    }
  }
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

// The header's own indentation is the walk's first visit, so that one walk reads them all.
std::optional<Plegable> plegable_desde(std::uint64_t line, const LineSource& lines) {
  std::optional<std::uint64_t> w, fin;
  lines.sangrias_desde(line, [&](std::uint64_t i, std::optional<std::uint64_t> wi) {
    if (i == line) {
      w = wi;
      return w.has_value();
    }
    if (!wi) return true;
    if (*wi <= *w) return false;
    fin = i;
    return true;
  });
  if (!fin) return std::nullopt;
  return Plegable{.inicio = line, .fin = *fin};
}

bool hay_plegable_en(std::uint64_t line, const LineSource& lines) {
  std::optional<std::uint64_t> w;
  bool deeper = false;
  lines.sangrias_desde(line, [&](std::uint64_t i, std::optional<std::uint64_t> wi) {
    if (i == line) {
      w = wi;
      return w.has_value();
    }
    if (!wi) return true;
    deeper = *wi > *w;
    return false;
  });
  return deeper;
}

std::vector<std::uint64_t> cadena_de_bloques(std::uint64_t line, std::uint64_t limit,
                                             const LineSource& lines) {
  std::optional<std::uint64_t> h;
  lines.sangrias_desde(line, [&](std::uint64_t i, std::optional<std::uint64_t> w) {
    if (i - line >= limit) return false;
    h = w;
    return !h;
  });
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

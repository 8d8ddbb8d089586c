// plegado: fold ranges from indentation, whether a line opens one, and the headers of the blocks
// around a line (the sticky lines an editor pins at the top of its view). Nothing is kept: each
// answer reads the lines again.
//
// Indentation counts a space as one column and a tab as a move to the next multiple of 4 (not the
// editor's tab width); a line with nothing but spaces and tabs is blank, and blank lines never end
// a fold. A fold starts at a line followed by deeper lines and ends at the last non-blank line
// before the next line indented no deeper than its header.
//
//   std::vector<std::string> lines = {"fn\n", "  if\n", "    x\n", "y"};
//   plegado::plegables(lines);                         // {0, 2}, {1, 2}
//   plegado::cadena_de_bloques(2, 2000, BufferLines(buffer));  // [0, 1]
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_editor_core/buffer.hpp"

namespace text_editor_core {

// A fold: the header line stays visible, lines inicio + 1 ..= fin hide; fin > inicio.
struct Plegable {
  std::uint64_t inicio = 0;
  std::uint64_t fin = 0;
  bool operator==(const Plegable&) const = default;
};

// Where the fold questions read lines from: a line's text with its break, none past the end.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::optional<std::string> line(std::uint64_t line) const = 0;
  virtual std::uint64_t len_lines() const = 0;
  // plegado::sangria of the line, none past the end; a source may answer without the whole text.
  virtual std::optional<std::uint64_t> sangria(std::uint64_t line) const;
  // The indentation of `first` and of every later line in order, while `visit` returns true.
  using VisitIndent = std::function<bool(std::uint64_t line, std::optional<std::uint64_t> width)>;
  virtual void sangrias_desde(std::uint64_t first, const VisitIndent& visit) const;
};

// A buffer's lines; the buffer must outlive it.
class BufferLines final : public LineSource {
 public:
  explicit BufferLines(const Buffer& b) : buffer_(&b) {}
  std::optional<std::string> line(std::uint64_t line) const override;
  std::uint64_t len_lines() const override { return buffer_->len_lines(); }
  // Reads only the line's leading characters.
  std::optional<std::uint64_t> sangria(std::uint64_t line) const override;
  // One walk forward over the characters, however many lines it reads.
  void sangrias_desde(std::uint64_t first, const VisitIndent& visit) const override;

 private:
  const Buffer* buffer_;
};

namespace plegado {

// The width of the leading spaces and tabs; none for a blank line.
std::optional<std::uint64_t> sangria(std::string_view line);

// Every fold of the whole document's lines, by inicio.
std::vector<Plegable> plegables(std::span<const std::string> lines);

// The first fold starting at the line.
std::optional<Plegable> plegable_en(std::span<const Plegable> folds, std::uint64_t line);

// The fold starting at the line, scanning forward from it; the same one plegables reports.
std::optional<Plegable> plegable_desde(std::uint64_t line, const LineSource& lines);

// Whether the next non-blank line after this non-blank line is deeper.
bool hay_plegable_en(std::uint64_t line, const LineSource& lines);

// The header lines of the blocks enclosing the line, outermost first, looking at most `limit`
// lines forward (for the line's own depth) and backward.
std::vector<std::uint64_t> cadena_de_bloques(std::uint64_t line, std::uint64_t limit,
                                             const LineSource& lines);

}  // namespace plegado
}  // namespace text_editor_core

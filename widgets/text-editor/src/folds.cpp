// Closed folds, sticky lines, diagnostics and the search-and-replace entry points.
#include <algorithm>
#include <utility>

#include "text_editor/state.hpp"

namespace text_editor {

namespace plegado = text_editor_core::plegado;
using text_editor_core::BufferLines;

namespace {

// How far sticky lines look for the blocks around a line, each way.
constexpr std::uint64_t kStickyScan = 2000;

}  // namespace

// Copies each line of the buffer into a string before scanning, so the cost grows with the whole
// text. Questions about a single line go through BufferLines instead.
std::vector<Plegable> EditorState::plegables() const {
  std::vector<std::string> lines;
  lines.reserve(line_count());
  for (std::uint64_t i = 0; i < line_count(); ++i)
    lines.push_back(buffer.line(i));
  return plegado::plegables(lines);
}

std::optional<Plegable> EditorState::plegable_en_linea(std::uint64_t line) const {
  return plegado::plegable_desde(line, BufferLines(buffer));
}

bool EditorState::hay_plegable_en(std::uint64_t line) const {
  return plegado::hay_plegable_en(line, BufferLines(buffer));
}

// Binary search needs plegados in ascending order, so code that writes to it must keep it sorted.
bool EditorState::esta_plegado(std::uint64_t line) const {
  return std::binary_search(plegados.begin(), plegados.end(), line);
}

// True means the set of closed folds changed. Reopening comes before the block check, so a fold
// can be opened even when edits have left its line without a block.
bool EditorState::alternar_pliegue(std::uint64_t line) {
  const auto at = std::lower_bound(plegados.begin(), plegados.end(), line);
  if (at != plegados.end() && *at == line) {
    plegados.erase(at);
    return true;
  }
  if (!plegable_en_linea(line)) return false;
  // Nothing has touched plegados since lower_bound, so the iterator still holds and inserting
  // there keeps the order.
  plegados.insert(at, line);
  rescatar_caret();
  return true;
}

void EditorState::plegar_todo() {
  std::vector<std::uint64_t> closed;
  std::optional<std::uint64_t> last_fin;
  for (const Plegable& p : plegables()) {
    // Skips blocks nested in, or touching the end of, the last one taken. Blocks 0..10, 2..5 and
    // 12..15 close only 0 and 12.
    if (last_fin && p.inicio <= *last_fin) continue;
    closed.push_back(p.inicio);
    last_fin = p.fin;
  }
  plegados = std::move(closed);
  rescatar_caret();
}

std::vector<TramoPlegado> EditorState::tramos_plegados() const {
  std::vector<TramoPlegado> out;
  const BufferLines lines(buffer);
  // The first line of a block stays visible: block 4..9 hides 5..9. A closed line that no longer
  // starts a block hides nothing but stays in plegados.
  for (const std::uint64_t h : plegados)
    if (const auto p = plegado::plegable_desde(h, lines); p && p->inicio < p->fin)
      out.push_back({.desde = p->inicio + 1, .hasta = p->fin});
  return out;
}

void EditorState::revelar(std::uint64_t line) {
  const BufferLines lines(buffer);
  std::erase_if(plegados, [&](std::uint64_t h) {
    const auto p = plegado::plegable_desde(h, lines);
    return p && p->inicio < line && line <= p->fin;
  });
}

void EditorState::revelar_caret() {
  revelar(cursor.head.line);
}

void EditorState::rescatar_caret() {
  const Disposicion d = disposicion(EditorMetrics{});
  const auto fold = d.pliegue_que_oculta(std::min(cursor.head.line, line_count() - 1));
  if (!fold) return;
  // The caret goes to the line above the hidden span, which may itself be a guard line, hence the
  // snap that follows.
  cursor.set_caret(buffer, fold->desde - 1, 0);
  if (!guard_lines.empty()) state::snap_cursor_off_guard(cursor, buffer, guard_lines, 0);
}

std::vector<std::uint64_t> EditorState::lineas_pegajosas(std::uint64_t line,
                                                         std::uint64_t max) const {
  if (max == 0) return {};
  std::vector<std::uint64_t> chain = plegado::cadena_de_bloques(line, kStickyScan, BufferLines(buffer));
  // Drops entries from the front: a chain of five with max 3 keeps its last three.
  if (chain.size() > max) chain.erase(chain.begin(), chain.end() - static_cast<std::ptrdiff_t>(max));
  return chain;
}

void EditorState::set_diagnostics(std::vector<Diagnostic> list) {
  diagnostics = std::move(list);
}

bool EditorState::reemplazar_siguiente(const SearchQuery& query, std::string_view replacement) {
  if (query.needle.empty()) return false;
  auto delta = text_editor_core::find::replace_next(buffer, query, cursor, replacement);
  if (!delta) return false;
  registrar_edicion(std::move(*delta));
  return true;
}

std::uint64_t EditorState::reemplazar_todo(const SearchQuery& query, std::string_view replacement) {
  if (query.needle.empty()) return 0;
  auto done = text_editor_core::find::replace_all(buffer, query, cursor, replacement);
  if (!done) return 0;
  // All the replacements arrive as one delta and are registered as a single edit.
  registrar_edicion(std::move(done->first));
  dedupe_cursors();
  return done->second;
}

}  // namespace text_editor

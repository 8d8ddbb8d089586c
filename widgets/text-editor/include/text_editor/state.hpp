// state: the editing state every text field and editor embeds. One text with a primary cursor and
// any number of extra cursors, its undo history and options, click series and pointer drags, the
// whole key table, the input method's composition, the parser edits owed to the highlighter and
// the guard lines no caret may rest on, and the cache of its last colouring. A plain value: nothing
// in it runs by itself, and it is used from one thread (`pending_edits` and `highlight_cache`
// change even through a const state).
//
// With soft wrap on (and its map built for the view's box) the vertical keys, Home and End move
// by visual rows; clicks, drags and scrolling by px work on the row layout of a `Viewport`, so
// wrapped rows and closed folds count as the user sees them.
//
// Every change of the text raises `revision` by one and appends one parser edit per changed
// range to `pending_edits`. An edit at several cursors runs from the highest caret offset down,
// and the cursors already done follow each later change: a position before it stays, one at or
// after the end of the removed text moves by the difference in length, one inside it goes to the
// end of the new text. Cut and paste act at the primary cursor; the extra ones follow the same
// way. A single-line state turns every line break it is given into a space.
//
//   EditorState s = EditorState::with_options({.single_line = true});
//   s.set_text("hola");                                       // caret at the end
//   s.apply_key({.key = Key::character("!"), .text = "!"});   // Changed: "hola!"
//   s.apply_key({.key = Key::named(NamedKey::Enter)});        // NotHandled: one line only
//   MemClipboard clip;
//   s.select_all();
//   s.apply_key_with_clipboard({.key = Key::character("c"), .modifiers = {.ctrl = true}}, clip);
//   clip.get();                                               // "hola!"
//
//   Viewport box{.desplazamiento = {.fila = s.scroll_row, .desfase = s.scroll_offset},
//                .ancho = 640.0f, .alto = 400.0f};
//   s.click_en(box, 52.0f, 30.0f);       // the caret under the point
//   s.asegurar_caret_visible(box);       // scroll_row and scroll_offset keep it in sight
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/sys/clock.hpp"
#include "text_editor/geometria.hpp"
#include "text_editor_core/buffer.hpp"
#include "text_editor_core/clipboard.hpp"
#include "text_editor_core/cursor.hpp"
#include "text_editor_core/diagnostics.hpp"
#include "text_editor_core/find.hpp"
#include "text_editor_core/highlight.hpp"
#include "text_editor_core/ops.hpp"
#include "text_editor_core/plegado.hpp"
#include "text_editor_core/undo.hpp"
#include "vistral_entrada/teclado.hpp"

namespace text_editor {

using text_editor_core::Buffer;
using text_editor_core::Clipboard;
using text_editor_core::Cursor;
using text_editor_core::Diagnostic;
using text_editor_core::EditDelta;
using text_editor_core::Plegable;
using text_editor_core::Pos;
using text_editor_core::SearchQuery;
using text_editor_core::UndoStack;
using vistral_entrada::ImeEvent;
using vistral_entrada::KeyEvent;
// The parser's edit record: the editor fills it, the syntax tree takes it as it is.
using text_editor_core::highlight::BytePoint;
using text_editor_core::highlight::InputEdit;

struct EditorOptions {
  std::string comment_prefix = "//";  // toggled by Command+/
  std::uint64_t tab_width = 2;        // columns of one indentation unit
  std::uint64_t page_rows = 12;       // rows moved by PageUp and PageDown
  bool soft_tabs = true;              // indent with tab_width spaces, not a tab
  bool single_line = false;           // no Enter, no auto-pairs, line breaks given become spaces
  bool auto_pairs = true;             // an opening bracket or quote brings its partner
};

// The input method's composition in progress; never part of the text.
struct Preedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> cursor;  // as the input method reports it
  bool operator==(const Preedit&) const = default;
};

// What an event did: the text changed (and `revision` rose by one); the event was used without
// changing the text; or it was ignored, nothing changed, and the caller may pass it on.
enum class KeyOutcome : std::uint8_t { Changed, Handled, NotHandled };

using ClickTime = plat::sys::MonotonicClock::time_point;

// What the cached wrap map was built for; the floors enter as a checksum.
struct WrapKey {
  std::uint64_t columns = 0;  // 0 while wrap is off and only floors shape the map
  std::uint64_t revision = 0;
  std::uint64_t lines = 0;
  std::uint64_t floors_checksum = 0;
  bool operator==(const WrapKey&) const = default;
};

// A point or a movement of the pointer, in px.
struct DragPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const DragPoint&) const = default;
};

// The primary cursor followed by the extra ones in their order; valid while the cursors stay.
class AllCursors {
 public:
  AllCursors(const Cursor& primary, const std::vector<Cursor>& extras)
      : primary_(&primary), extras_(&extras) {}
  std::size_t size() const { return 1 + extras_->size(); }
  const Cursor& operator[](std::size_t i) const { return i == 0 ? *primary_ : (*extras_)[i - 1]; }

  class iterator {
   public:
    using value_type = Cursor;
    using difference_type = std::ptrdiff_t;
    const Cursor& operator*() const { return (*all_)[i_]; }
    iterator& operator++() { return ++i_, *this; }
    iterator operator++(int) { return iterator(all_, i_++); }
    bool operator==(const iterator&) const = default;
    iterator() = default;

   private:
    friend class AllCursors;
    iterator(const AllCursors* all, std::size_t i) : all_(all), i_(i) {}
    const AllCursors* all_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  const Cursor* primary_;
  const std::vector<Cursor>* extras_;
};

// The last colouring of a state: its spans (one list per line of the buffer), the revision and
// the language they are for, and the syntax tree they came from with the language it was parsed
// for, which the next colouring of that language parses against. A copied state copies the tree,
// and each copy's edits change only its own.
struct HighlightCache {
  text_editor_core::highlight::LineSpans spans;
  std::uint64_t revision = 0;
  text_editor_core::highlight::Language language = text_editor_core::highlight::Language::Text;
  text_editor_core::highlight::SyntaxTree tree;
};

struct EditorState {
  Cursor cursor;                      // the primary cursor, the only one a single-line field uses
  std::vector<Cursor> extra_cursors;  // every edit and move applies to these too
  Buffer buffer;
  UndoStack undo;
  EditorOptions options;
  std::vector<std::uint64_t> guard_lines;  // ascending, no duplicates: no caret rests on these
  std::uint64_t scroll_row = 0;            // first row shown
  float scroll_offset = 0.0f;              // px scrolled inside scroll_row
  float scroll_x = 0.0f;                   // px of horizontal scroll
  std::optional<Preedit> preedit;
  std::uint64_t revision = 0;                    // raised by one on every change of the text
  mutable std::vector<InputEdit> pending_edits;  // not yet handed to the highlighter
  mutable std::optional<HighlightCache> highlight_cache;  // filled by highlighted_spans
  std::optional<ClickTime> last_click_time;
  std::uint64_t last_click_line = 0;
  std::uint64_t last_click_col = 0;
  std::uint32_t click_count = 0;         // 1, 2 or 3 after a click
  std::optional<DragPoint> drag_origin;  // press point of the drag in progress
  DragPoint drag_delta;                  // the drag's steps summed since its press
  bool follow_caret = true;              // set by keys, clicks and drags; whoever scrolls clears it
  std::vector<std::uint64_t> plegados;   // ascending header lines of the closed folds
  std::vector<std::uint64_t> pisos;      // rows each line takes at least; used when one per line
  bool ajuste = false;                   // soft wrap
  std::shared_ptr<const MapaAjuste> mapa_ajuste;  // shared with every layout built from it
  std::optional<WrapKey> clave_ajuste;            // what mapa_ajuste was built for
  std::vector<Diagnostic> diagnostics;            // kept for the view, never read here

  // Construction: an empty text, the default options.
  EditorState() = default;
  static EditorState with_options(EditorOptions options);

  // The whole text replaced: no guard lines, a plain caret at the end, no undo history,
  // `revision` + 1, the syntax tree dropped (the next colouring parses from scratch). Extra
  // cursors stay (clamped when next used); closed folds and diagnostics stay too.
  void set_text(std::string_view text);
  std::string text() const;
  // The primary cursor's selected text; none without a selection or for an empty one.
  std::optional<std::string> selected_text() const;
  std::uint64_t line_count() const;                                   // at least 1
  std::optional<std::string> linea_o_nada(std::uint64_t line) const;  // with its break
  bool is_empty() const;
  bool has_selection() const;

  // The cursor set. Positions are clamped to the text; a caret beyond it is the same caret as
  // the clamped one.
  void select_all();  // no extra cursors; the primary selects the whole text
  // A plain extra caret at the clamped position, unless a cursor's caret is there already.
  void add_cursor_at(std::uint64_t line, std::uint64_t col);
  AllCursors all_cursors() const { return {cursor, extra_cursors}; }
  // Drops every extra cursor whose caret an earlier cursor (the primary first) already has.
  void dedupe_cursors();
  // A plain primary caret, moved off guard lines.
  void set_caret_at(std::uint64_t line, std::uint64_t col);
  // The primary's selection grows (from its caret, without an anchor) to the position.
  void extend_selection_to(std::uint64_t line, std::uint64_t col);
  void select_word_at(std::uint64_t line, std::uint64_t col);
  void select_paragraph_at(std::uint64_t line);

  // A click: within 450 ms of the last one, on its line and at most a column away, it continues
  // the series (caret, word, paragraph, caret, …); else it places the caret. Ends a drag.
  void register_click_at(std::uint64_t line, std::uint64_t col, ClickTime t);
  void register_click(std::uint64_t line, std::uint64_t col);  // at the monotonic clock's now
  // One step of a drag on a plain grid (text from (10, 7) px in the box, row 0 = scroll_row):
  // (x, y) is the press point, (dx, dy) the movement since the previous step. A new press point
  // places the caret there; every step extends the selection to press point + summed steps.
  void pointer_drag(const EditorMetrics& metrics, float x, float y, float dx, float dy);
  // A click at a point of the viewport's box (px), on the row layout: the wrap map is brought up
  // to date for the box, then the click lands on the position under the point (see
  // Viewport::pos_en), counted as register_click_at counts it.
  void click_en_at(const Viewport& viewport, float x, float y, ClickTime t);
  void click_en(const Viewport& viewport, float x, float y);  // at the monotonic clock's now
  // The primary's selection grows (from its caret, without an anchor) to the clamped position
  // under the point; guard lines do not apply.
  void arrastrar_a(const Viewport& viewport, float x, float y);

  // The key table. A released key is NotHandled; Escape drops the extra cursors; named keys move,
  // edit and indent at every cursor; Command (ctrl or meta) with a letter selects all, copies,
  // cuts, pastes, duplicates lines, undoes, redoes and toggles comments; other keys type their
  // text at every cursor (control characters are refused), with auto-pairs at a single caret.
  KeyOutcome apply_key_with_clipboard(const KeyEvent& event, Clipboard& clipboard);
  KeyOutcome apply_key(const KeyEvent& event);  // copy stores nothing, paste finds nothing
  // Compositions are kept in `preedit`, outside the text; a commit types its text at every
  // cursor, with neither auto-pairs nor the control-character filter.
  KeyOutcome apply_ime_event(const ImeEvent& event);
  // Both characters at the primary caret, which ends between them; one undo step. The caller
  // raises `revision`.
  void insert_pair(char32_t open, char32_t close);
  // Records an edit made elsewhere on the buffer and the primary cursor: parser edit, undo step
  // (never merged), `revision` + 1.
  void registrar_edicion(EditDelta delta);

  // The colours of the text in `language`, one list of spans per line of the buffer (a form feed
  // or U+2028 ends a line here as in the buffer); none at all for plain text. Computed once per
  // revision and language: the pending edits go to the cached syntax tree, which the colouring
  // parses against, and the result is kept in `highlight_cache`. Undo, redo, set_text and a
  // change of language drop the tree, so the next colouring parses from scratch.
  text_editor_core::highlight::LineSpans highlighted_spans(
      text_editor_core::highlight::Language language) const;

  // Guard lines.
  void set_guard_lines(std::vector<std::uint64_t> lines);  // sorted, duplicates dropped
  bool is_guard_line(std::uint64_t line) const;
  // Every cursor (the primary first) moved off guard lines; direction < 0 looks up first.
  void snap_off_guards(std::int32_t direction);

  // Folds. A closed fold is kept by its header line only; its extent is recomputed from the text
  // whenever needed, so editing inside a closed block changes what it hides.
  std::vector<Plegable> plegables() const;  // every fold of the text, by header
  std::optional<Plegable> plegable_en_linea(std::uint64_t line) const;
  bool hay_plegable_en(std::uint64_t line) const;
  bool esta_plegado(std::uint64_t line) const;
  // Opens a closed fold, else closes the fold starting at the line (and rescues the caret);
  // false when the line starts none.
  bool alternar_pliegue(std::uint64_t line);
  void plegar_todo();  // the outermost folds only, in place of the closed ones
  std::vector<TramoPlegado> tramos_plegados() const;
  void revelar(std::uint64_t line);  // opens every closed fold hiding the line
  void revelar_caret();
  // A primary caret on a hidden line goes to its fold's header, column 0.
  void rescatar_caret();
  // The headers of the blocks around the line, at most `max`, innermost kept.
  std::vector<std::uint64_t> lineas_pegajosas(std::uint64_t line, std::uint64_t max) const;

  void set_diagnostics(std::vector<Diagnostic> list);
  // Search and replace at the primary cursor, recorded as one undo step each.
  bool reemplazar_siguiente(const SearchQuery& query, std::string_view replacement);
  std::uint64_t reemplazar_todo(const SearchQuery& query, std::string_view replacement);

  // Soft wrap and the row layout. Setting wrap off drops the cached map.
  void set_ajuste(bool on);
  bool alternar_ajuste();
  // Brings mapa_ajuste up to date for a view `ancho` px wide; wrapping also clears scroll_x.
  void preparar_ajuste(float ancho, const EditorMetrics& metrics);
  // The layout of the current map and closed folds; the map is not rebuilt here.
  Disposicion disposicion(const EditorMetrics& metrics) const;

  // Scrolling. The scroll fields change only here and in preparar_ajuste. The computations start
  // from the viewport's own position, so a caller builds it from scroll_row, scroll_offset and
  // scroll_x and the current box.
  // The (line, column) under a point with the current map (not rebuilt); the column is unclamped.
  Pos pos_en(const Viewport& viewport, float x, float y) const;
  // The map brought up to date for the box, then scrolled by dy px within the layout.
  void desplazar_px(const Viewport& viewport, float dy);
  // The map brought up to date, then scrolled so the primary caret's row shows with the margin.
  void asegurar_caret_visible(const Viewport& viewport);
  // By lines, not rows: scroll_row moves by `lines` (added on its low 32 bits, wrapping), kept
  // between 0 and the last line; scroll_offset becomes 0.
  void scroll_by(std::int32_t lines);
  // By lines too, for a view of `rows` lines without a layout: the least scroll that shows the
  // primary caret's line. Nothing for 0 rows.
  void ensure_caret_visible(std::uint64_t rows);

  // Moves by visual rows while soft wrap is active (`ajuste` on and a map present); false, and
  // nothing done, otherwise. Every cursor moves (see state::mover_un_renglon and
  // state::borde_de_un_renglon), then duplicates are dropped.
  bool mover_renglones(std::int64_t rows, bool extend);
  bool borde_de_renglon(bool home, bool extend);

 private:
  using Move = std::function<void(Cursor&, const Buffer&, bool extend)>;
  using Edit = std::function<std::optional<EditDelta>(Buffer&, Cursor&)>;

  // The per-cursor appliers. The edits return whether any cursor changed the text; the caller
  // raises `revision`.
  void apply_move_all(const Move& move, bool extend);
  bool apply_edit_all(const Edit& edit, bool coalesce = false);
  bool apply_edit_all_co(std::string_view text, bool coalesce);
  // An edit at the primary cursor alone, recorded with registrar_edicion; the extras follow.
  void edit_primary(std::string_view text);
  void record_parser_edit(const EditDelta& delta) const;

  KeyOutcome dispatch(const KeyEvent& event, Clipboard& clipboard);
  KeyOutcome named_key(const KeyEvent& event);
  KeyOutcome command_key(const KeyEvent& event, Clipboard& clipboard);
  KeyOutcome typed_text(const KeyEvent& event);
  KeyOutcome auto_pair(char32_t ch, std::string_view text);
  KeyOutcome add_cursor_beside(bool above);
  KeyOutcome undo_step(bool redo);
  KeyOutcome edit_everywhere(const Edit& edit);  // Changed when any cursor changed the text
  KeyOutcome changed();                          // revision + 1
};

namespace state {

// The parser edit of a delta at start_byte, which stands at (start_row, start_column) as the
// parser counts. Both ends count their rows by the line feeds of `removed` and `inserted`.
InputEdit compute_input_edit(std::uint64_t start_byte, std::uint64_t start_row,
                             std::uint64_t start_column, const EditDelta& delta);

// A caret on a guard line goes to the nearest free line in the first direction (down unless
// direction < 0), else in the other, at min(goal_col, the line's length) with no anchor.
// Nothing happens when it is not on one, or when every line in reach is one.
void snap_cursor_off_guard(Cursor& cursor, const Buffer& buffer,
                           std::span<const std::uint64_t> guards, std::int32_t direction);

// One cursor moved by `rows` displayed rows, keeping its goal column as an offset inside the
// visual row: the caret stays on its row's text (before the whitespace a continued row broke
// at). Up from the first row goes to the text's start, down from the last row to its end.
void mover_un_renglon(const Disposicion& d, const Buffer& buffer, Cursor& cursor, std::int64_t rows,
                      bool extend);
// One cursor to the start (home) or end of its visual row. On a line's first row Home is smart
// home, on its last row End is the line's end; on other rows the caret stays on its row.
void borde_de_un_renglon(const Disposicion& d, const Buffer& buffer, Cursor& cursor, bool home,
                         bool extend);

}  // namespace state
}  // namespace text_editor

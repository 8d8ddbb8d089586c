// The key table, auto-pairs and the input method.
#include <algorithm>
#include <functional>
#include <variant>

#include "plat/num.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace scan = text_editor_core::scan;
namespace ops = text_editor_core::ops;
using vistral_entrada::Key;
using vistral_entrada::KeyState;
using vistral_entrada::NamedKey;

namespace {

bool is_line_break(char32_t c) {
  return (c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// What a single-line field keeps of a text: every line break a space (a carriage return + line
// feed pair two), so that nothing it is given makes a second line.
std::string flattened(std::string_view text) {
  std::u32string chars = plat::unicode::to_utf32(text);
  std::replace_if(chars.begin(), chars.end(), is_line_break, U' ');
  return plat::unicode::to_utf8(chars);
}

// Characters the typed-text filter refuses: C0 controls, DEL and the C1 controls.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_quote(char32_t c) {
  return c == U'"' || c == U'\'' || c == U'`';
}

bool is_closing(char32_t c) {
  return c == U')' || c == U']' || c == U'}';
}

std::optional<char32_t> partner_of_opening(char32_t c) {
  switch (c) {
    case U'(':
      return U')';
    case U'[':
      return U']';
    case U'{':
      return U'}';
    default:
      return std::nullopt;
  }
}

// Ctrl and Meta count as the same command key.
bool command(const KeyEvent& e) {
  return e.modifiers.ctrl || e.modifiers.meta;
}

}  // namespace

// A cut still removes the selection here, because command_key does not ask whether the clipboard
// kept the text.
KeyOutcome EditorState::apply_key(const KeyEvent& event) {
  text_editor_core::NullClipboard none;
  return apply_key_with_clipboard(event, none);
}

KeyOutcome EditorState::apply_key_with_clipboard(const KeyEvent& event, Clipboard& clipboard) {
  if (event.state == KeyState::Released) return KeyOutcome::NotHandled;
  const std::uint64_t line_before = scan::clamp(buffer, cursor.head).line;
  const KeyOutcome outcome = dispatch(event, clipboard);
  if (outcome == KeyOutcome::NotHandled) return outcome;
  follow_caret = true;
  // A selection may rest on guard lines, because snapping would drop it.
  if (!guard_lines.empty() && !cursor.has_selection()) {
    const std::uint64_t line = scan::clamp(buffer, cursor.head).line;
    snap_off_guards(line > line_before ? 1 : line < line_before ? -1 : 0);
    dedupe_cursors();  // two carets may have snapped to one place
  }
  return outcome;
}

KeyOutcome EditorState::dispatch(const KeyEvent& event, Clipboard& clipboard) {
  if (const auto* named = std::get_if<Key::Named>(&event.key.value)) {
    if (named->key == NamedKey::Escape) {
      // With a single caret Escape is not used here, so the caller can give it another meaning.
      if (extra_cursors.empty()) return KeyOutcome::NotHandled;
      extra_cursors.clear();
      return KeyOutcome::Handled;
    }
    return named_key(event);
  }
  return command(event) ? command_key(event, clipboard) : typed_text(event);
}

KeyOutcome EditorState::named_key(const KeyEvent& event) {
  const bool cmd = command(event);
  const bool alt = event.modifiers.alt;
  const bool shift = event.modifiers.shift;
  // Movement keys report Handled even when the caret is already at the edge and stays put.
  const auto move_all = [&](const Move& move) {
    apply_move_all(move, shift);
    return KeyOutcome::Handled;
  };
  using CursorMove = void (Cursor::*)(const Buffer&, bool);
  const auto either = [&](CursorMove with_command, CursorMove without) {
    return move_all(std::mem_fn(cmd ? with_command : without));
  };
  const std::uint64_t rows = options.page_rows;
  // While soft wrap is active the vertical keys, Home and End go by visual rows.
  const auto by_rows = [&](std::int64_t n, const Move& otherwise) {
    // mover_renglones returns false when it does not do the move, and the move by text lines takes
    // over. row_edge follows the same pattern for Home and End.
    return mover_renglones(n, shift) ? KeyOutcome::Handled : move_all(otherwise);
  };
  const auto row_edge = [&](bool home, const Move& otherwise) {
    return borde_de_renglon(home, shift) ? KeyOutcome::Handled : move_all(otherwise);
  };
  // Narrowed to the signed range first, so that -page cannot overflow for a huge page_rows.
  const auto page = plat::num::saturating_narrow<std::int64_t>(rows);
  switch (std::get<Key::Named>(event.key.value).key) {
    case NamedKey::Enter:
      // Left unhandled so that the owner of a single-line field can act on Enter.
      if (options.single_line) return KeyOutcome::NotHandled;
      return edit_everywhere(ops::insert_newline_auto_indent);
    case NamedKey::Backspace:
      return edit_everywhere(cmd ? ops::delete_word_backward : ops::delete_backward);
    case NamedKey::Delete:
      return edit_everywhere(cmd ? ops::delete_word_forward : ops::delete_forward);
    case NamedKey::Tab:
      if (shift) {
        return edit_everywhere([this](Buffer& b, Cursor& c) {
          return ops::dedent(b, c, options.soft_tabs, options.tab_width);
        });
      }
      return edit_everywhere([this](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
        return ops::indent_or_insert_tab(b, c, options.soft_tabs, options.tab_width);
      });
    case NamedKey::Home:
      if (cmd) return move_all(std::mem_fn(&Cursor::move_doc_start));
      return row_edge(true, std::mem_fn(&Cursor::move_home));
    case NamedKey::End:
      if (cmd) return move_all(std::mem_fn(&Cursor::move_doc_end));
      return row_edge(false, std::mem_fn(&Cursor::move_end));
    case NamedKey::PageUp:
      return by_rows(-page,
                     [rows](Cursor& c, const Buffer& b, bool e) { c.move_page_up(b, rows, e); });
    case NamedKey::PageDown:
      return by_rows(page,
                     [rows](Cursor& c, const Buffer& b, bool e) { c.move_page_down(b, rows, e); });
    case NamedKey::ArrowUp:
      // The combination must be tested before Alt alone, which would otherwise move the line
      // instead of adding a caret.
      if (cmd && alt) return add_cursor_beside(true);
      if (alt) return edit_everywhere(ops::move_line_up);
      return by_rows(-1, std::mem_fn(&Cursor::move_up));
    case NamedKey::ArrowDown:
      if (cmd && alt) return add_cursor_beside(false);
      if (alt) return edit_everywhere(ops::move_line_down);
      return by_rows(1, std::mem_fn(&Cursor::move_down));
    case NamedKey::ArrowLeft:
      return either(&Cursor::move_word_left, &Cursor::move_left);
    case NamedKey::ArrowRight:
      return either(&Cursor::move_word_right, &Cursor::move_right);
    default:  // Space, Insert and the keys without an action of their own
      // These keys insert whatever text the event carries; with Ctrl or Meta held they insert
      // nothing.
      return cmd ? KeyOutcome::NotHandled : typed_text(event);
  }
}

KeyOutcome EditorState::add_cursor_beside(bool above) {
  const Pos at = scan::clamp(buffer, cursor.head);
  if (above ? at.line == 0 : at.line + 1 >= line_count()) return KeyOutcome::NotHandled;
  // goal_col rather than the current column, so adding carets across a short line does not lose
  // the wanted column.
  add_cursor_at(above ? at.line - 1 : at.line + 1, cursor.goal_col);
  return KeyOutcome::Handled;
}

KeyOutcome EditorState::command_key(const KeyEvent& event, Clipboard& clipboard) {
  const std::string& key = std::get<Key::Character>(event.key.value).text;
  // The size is in bytes, so only a single ASCII character can be a shortcut.
  if (key.size() != 1) return KeyOutcome::NotHandled;
  // Shift or Caps Lock may deliver a capital, so the letter is lowered here, and undo tells Z from
  // Shift+Z by the modifier.
  const char letter =
      key[0] >= 'A' && key[0] <= 'Z' ? static_cast<char>(key[0] - 'A' + 'a') : key[0];
  switch (letter) {
    case 'a':
      if (event.modifiers.alt) return KeyOutcome::NotHandled;
      select_all();
      return KeyOutcome::Handled;
    case 'c':
      if (const auto text = selected_text()) {
        clipboard.set(*text);
        return KeyOutcome::Handled;
      }
      return KeyOutcome::NotHandled;
    case 'x':
      if (const auto text = selected_text()) {
        clipboard.set(*text);
        edit_primary({});
        return KeyOutcome::Changed;
      }
      return KeyOutcome::NotHandled;
    case 'v': {
      const std::optional<std::string> text = clipboard.get();
      if (!text || text->empty()) return KeyOutcome::NotHandled;
      edit_primary(options.single_line ? flattened(*text) : *text);
      return KeyOutcome::Changed;
    }
    case 'd':
      // A copy of the line would be a second line, which a single-line field cannot show.
      if (options.single_line) return KeyOutcome::NotHandled;
      return edit_everywhere(ops::duplicate_line);
    case 'z':
      return undo_step(event.modifiers.shift);
    case 'y':
      return undo_step(true);
    case '/':
      return edit_everywhere([this](Buffer& b, Cursor& c) {
        return ops::toggle_line_comment(b, c, options.comment_prefix);
      });
    default:
      return KeyOutcome::NotHandled;
  }
}

// Undo and redo change the text too, so they leave the parser edit of what they did; the syntax
// tree is dropped all the same, and the next colouring parses from scratch.
KeyOutcome EditorState::undo_step(bool redo) {
  if (redo) {
    if (!undo.redo(buffer, cursor)) return KeyOutcome::NotHandled;
    // After a redo the delta just applied is the last one in undo_list.
    record_parser_edit(undo.undo_list.back());
  } else {
    if (!undo.undo(buffer, cursor)) return KeyOutcome::NotHandled;
    const EditDelta& done = undo.redo_list.back();
    // An undo applies the delta backwards, so the two texts swap: undoing the typing of "ab" at
    // offset 5 is told to the parser as "ab" removed there and nothing inserted.
    record_parser_edit({.removed = done.inserted, .inserted = done.removed, .offset = done.offset});
  }
  if (highlight_cache) text_editor_core::highlight::invalidate_tree_cache(highlight_cache->tree);
  dedupe_cursors();
  return changed();
}

KeyOutcome EditorState::typed_text(const KeyEvent& event) {
  if (!event.text || event.text->empty()) return KeyOutcome::NotHandled;
  const std::u32string chars = plat::unicode::to_utf32(*event.text);
  // One control character refuses the whole text, not just itself. It also stops line feed,
  // carriage return and 0x85, so flattened below has only 0x2028 and 0x2029 left to replace.
  if (std::ranges::any_of(chars, is_control)) return KeyOutcome::NotHandled;
  const std::string text = options.single_line ? flattened(*event.text) : *event.text;
  // Pairs are made only for one typed character at one caret with nothing selected; other input
  // goes in as plain text.
  if (options.auto_pairs && !options.single_line && extra_cursors.empty() &&
      !cursor.has_selection() && chars.size() == 1) {
    return auto_pair(chars[0], text);
  }
  apply_edit_all_co(text, extra_cursors.empty());
  return changed();
}

KeyOutcome EditorState::auto_pair(char32_t ch, std::string_view text) {
  const std::uint64_t p = scan::offset_of(buffer, cursor.head);
  const std::optional<char32_t> next = buffer.char_at(p);
  const std::optional<char32_t> prev = p > 0 ? buffer.char_at(p - 1) : std::nullopt;
  const auto with_partner = [&](char32_t close) {
    insert_pair(ch, close);
    return changed();
  };
  // Typing a closing character or quote that already follows the caret steps over it. The text is
  // unchanged, so the result is Handled and revision stays as it was. At the end of the text next
  // is empty and never matches.
  if ((is_quote(ch) || is_closing(ch)) && next == ch) {
    cursor.move_right(buffer, false);
    return KeyOutcome::Handled;
  }
  if (const auto close = partner_of_opening(ch)) {
    // An opening bracket gets its partner only when no word character follows: before a space it
    // gives "()", but before foo just "(foo".
    if (!next || !text_editor_core::is_word_char(*next)) return with_partner(*close);
  } else if (is_quote(ch)) {
    // A quote right after a letter or digit is probably an apostrophe, as in don't, so it goes in
    // alone.
    const bool after_alnum = prev && plat::unicode::is_alphanumeric(*prev);
    const bool before_word = next && text_editor_core::is_word_char(*next);
    if (!after_alnum && !before_word) return with_partner(ch);
  }
  apply_edit_all_co(text, true);
  return changed();
}

// One revision covers the edits of all the carets, and a key that changed nothing is passed on as
// NotHandled.
KeyOutcome EditorState::edit_everywhere(const Edit& edit) {
  return apply_edit_all(edit) ? changed() : KeyOutcome::NotHandled;
}

KeyOutcome EditorState::changed() {
  // highlighted_spans compares this number with the one in its cache, so an edit that left it
  // alone would keep showing the old colours.
  ++revision;
  return KeyOutcome::Changed;
}

KeyOutcome EditorState::apply_ime_event(const ImeEvent& event) {
  const bool composing = preedit.has_value();
  if (std::holds_alternative<ImeEvent::Enabled>(event.value)) return KeyOutcome::NotHandled;
  // Text being composed is held in preedit, outside the buffer, until it is committed. An empty
  // preedit falls through and ends the composition.
  if (const auto* p = std::get_if<ImeEvent::Preedit>(&event.value); p && !p->text.empty()) {
    preedit = Preedit{.text = p->text, .cursor = p->cursor};
    return KeyOutcome::Handled;
  }
  preedit.reset();
  const auto* commit = std::get_if<ImeEvent::Commit>(&event.value);
  if (!commit || commit->text.empty())
    return composing ? KeyOutcome::Handled : KeyOutcome::NotHandled;
  apply_edit_all_co(options.single_line ? flattened(commit->text) : commit->text, false);
  return changed();
}

}  // namespace text_editor

/*
 * Keeps a text field's state and turns keys, IME events and pointer events into edits, caret moves
 * and selections on its editor. Keys and IME events go to the editor as they are, while clicks and
 * drags are first mapped from pixels to a character column of the displayed text. That mapping
 * reads drawn_scroll, which the view stores when it is built, and scroll_x reads box_width, which
 * the caret painter stores when it draws. Both pass through cells that can be written on a const
 * state.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "plat/sys/clock.hpp"
#include "plat/unicode/text.hpp"
#include "text_input/text_input.hpp"
#include "utf8.hpp"

namespace text_input {

namespace {

// The text's left edge in the outer box: 1 px frame plus 10 px padding.
constexpr float kInset = 11.f;

// A hint to x86 processors that this is a spin loop. Elsewhere the body is empty and the loops
// simply retry.
void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

text_editor::EditorOptions options(bool single_line) {
  return {.comment_prefix = "//",
          .tab_width = 2,
          .page_rows = 12,
          .soft_tabs = true,
          .single_line = single_line,
          .auto_pairs = true};
}

bool same(const Metricas& a, const Metricas& b) {
  return a.size == b.size && a.line_height == b.line_height && a.pad_left == b.pad_left &&
         a.pad_right == b.pad_right && a.pad_top == b.pad_top && a.family == b.family;
}

ClickTime now() {
  return plat::sys::system_monotonic_clock().now();
}

}  // namespace

// Cells.

float CeldaF32::get() const {
  // The float travels as its 32 bits, so a reader gets one whole value. Relaxed order promises
  // nothing about other memory written around the same time.
  return std::bit_cast<float>(bits_->load(std::memory_order_relaxed));
}

void CeldaF32::set(float v) const {
  bits_->store(std::bit_cast<std::uint32_t>(v), std::memory_order_relaxed);
}

Metricas CeldaMetricas::get() const {
  std::uint8_t free = 0;
  while (!c_->lock.compare_exchange_weak(free, 1, std::memory_order_acquire)) {
    // A failed exchange stores the value it found in free. Without this reset the next try would
    // expect 1 and succeed while another thread still holds the lock.
    free = 0;
    pause();
  }
  // Copied while the lock is held, so the result can't mix fields of two different sets.
  Metricas copy = c_->m;
  c_->lock.store(0, std::memory_order_release);
  return copy;
}

void CeldaMetricas::set(const Metricas& m) const {
  std::uint8_t free = 0;
  while (!c_->lock.compare_exchange_weak(free, 1, std::memory_order_acquire)) {
    free = 0;
    pause();
  }
  if (!same(c_->m, m)) c_->m = m;
  c_->lock.store(0, std::memory_order_release);
}

// Metrics.

Metricas Metricas::mono(float size) {
  // Only the line height is rounded: size 13 gives 18.2, so 18.
  return {.family = "Liberation Mono", .size = size, .line_height = std::round(size * 1.4f)};
}

// Zoom is limited to 0.5..3 and leaves the pads and the family as they are. Size 13 with line
// height 18 at zoom 1.25 becomes 16.25 and 23.
Metricas Metricas::con_zoom(float z) const {
  const float k = std::clamp(z, 0.5f, 3.0f);
  Metricas out = *this;
  out.size = size * k;
  out.line_height = std::round(line_height * k);
  return out;
}

// Construction.

TextInputState::TextInputState() : TextInputState(true) {}

TextInputState::TextInputState(bool single_line)
    : editor(EditorState::with_options(options(single_line))) {}

TextInputState TextInputState::masked() {
  TextInputState s;
  s.mask = true;
  return s;
}

TextInputState TextInputState::multiline() {
  return TextInputState(false);
}

// Text.

void TextInputState::set_text(std::string_view s) {
  editor.set_text(s);
}

void TextInputState::push_str(std::string_view s) {
  set_text(text() + std::string(s));
}

// Removes one code point, not one visible character: an "e" followed by a combining accent loses
// only the accent.
std::optional<char32_t> TextInputState::pop() {
  const std::string t = text();
  if (t.empty()) return std::nullopt;
  const std::uint64_t n = utf8::count(t);
  const std::size_t cut = utf8::byte_of(t, n - 1);
  const char32_t last = plat::unicode::next_scalar(std::string_view(t).substr(cut)).value;
  set_text(std::string_view(t).substr(0, cut));
  return last;
}

void TextInputState::insertar(std::string_view s) {
  // Inserting nothing leaves a selection in place; borrar_seleccion is the call that removes it.
  if (s.empty()) return;
  editor.registrar_edicion(
      text_editor_core::ops::replace_selection(editor.buffer, editor.cursor, s));
}

bool TextInputState::borrar_seleccion() {
  const auto [start, end] = editor.cursor.selection_range(editor.buffer);
  if (start == end) return false;
  editor.registrar_edicion(
      text_editor_core::ops::replace_selection(editor.buffer, editor.cursor, {}));
  return true;
}

// One bullet for each buffer character, so a column found on the bullets is the same column in the
// real text.
std::string TextInputState::display_text() const {
  if (!mask) return text();
  std::string out;
  for (std::uint64_t i = 0, n = editor.buffer.len_chars(); i < n; ++i)
    out += "\u2022";
  return out;
}

// Input.

bool TextInputState::refuses(const KeyEvent& key) const {
  // The buffer of a masked field holds the real text, so copy and cut are stopped before the
  // editor sees them. Both key paths ask here first.
  if (!mask || !(key.modifiers.ctrl || key.modifiers.meta)) return false;
  const auto* c = std::get_if<vistral_entrada::Key::Character>(&key.key.value);
  return c && (c->text == "c" || c->text == "C" || c->text == "x" || c->text == "X");
}

bool TextInputState::handle(const TextInputEvent& event, Clipboard& clipboard) {
  return handle_at(event, clipboard, now());
}

bool TextInputState::handle_at(const TextInputEvent& event, Clipboard& clipboard, ClickTime time) {
  using E = TextInputEvent;
  if (const auto* k = std::get_if<E::Key>(&event.value))
    return apply_key_with_clipboard(k->event, clipboard);
  if (const auto* i = std::get_if<E::Ime>(&event.value)) return apply_ime(i->event);
  if (const auto* c = std::get_if<E::Click>(&event.value)) {
    dragging = false;
    drag_anchor.x = c->x;
    editor.register_click_at(0, col_at_x(c->x), time);
    return true;
  }
  if (const auto* d = std::get_if<E::Drag>(&event.value)) {
    // The first event of a drag puts the caret where the press began; later ones ignore x0 and add
    // their dx. From x0 = 50, steps of 3 and 4 extend the selection to x = 53 and then 57.
    if (!dragging) {
      editor.set_caret_at(0, col_at_x(d->x0));
      drag_anchor.x = d->x0;
      dragging = true;
    }
    drag_anchor.x += d->dx;
    editor.extend_selection_to(0, col_at_x(drag_anchor.x));
    return true;
  }
  if (std::holds_alternative<E::DragEnd>(event.value)) dragging = false;
  return false;  // DragEnd, and ContextMenu: the owner decides what a right click opens
}

bool TextInputState::apply_key(const KeyEvent& key) {
  if (refuses(key)) return false;
  return editor.apply_key(key) != KeyOutcome::NotHandled;
}

bool TextInputState::apply_key_with_clipboard(const KeyEvent& key, Clipboard& clipboard) {
  if (refuses(key)) return false;
  return editor.apply_key_with_clipboard(key, clipboard) != KeyOutcome::NotHandled;
}

bool TextInputState::apply_ime(const ImeEvent& ime) {
  return editor.apply_ime_event(ime) != KeyOutcome::NotHandled;
}

void TextInputState::pointer_click(float x) {
  pointer_click_at(x, now());
}

void TextInputState::pointer_click_at(float x, ClickTime time) {
  editor.register_click_at(0, col_from_x_pad_m(display_text(), x, kInset, Metricas{}), time);
}

void TextInputState::pointer_drag(float x) {
  editor.extend_selection_to(0, col_at_x(x));
}

std::uint64_t TextInputState::col_at_x(float x) const {
  // Adding the drawn scroll turns a position on screen into one in the unscrolled text.
  return col_from_x_pad_m(display_text(), x + drawn_scroll.get(), kInset, Metricas{});
}

float TextInputState::scroll_x(std::string_view display) const {
  const float w = box_width.get();
  // With no usable width stored, NaN included, the text stays at its start.
  if (!(w > 1.f)) return 0.f;
  const float available = w - 22.f;
  const std::uint64_t n = utf8::count(display);
  const float total = prefix_width_m(display, n, Metricas{});
  if (available <= 1.f || total <= available) return 0.f;
  // The string passed in need not be the field's own text, so the column is held to its length.
  const std::uint64_t caret = std::min(n, editor.cursor.head.col);
  const float caret_x = prefix_width_m(display, caret, Metricas{});
  // Keeps 8 px after the caret, but never scrolls past the text's end. With 100 px available and
  // 200 px of text, a caret at 150 scrolls 58; at 200 the sum is 108, cut to 100.
  return std::min(std::max(caret_x - available + 8.f, 0.f), total - available);
}

}  // namespace text_input

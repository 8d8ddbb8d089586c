// text_input: the state of the toolkit's single-line text field, the event its view reports, and
// the measuring the field, its view and the multi-line area (area.hpp) share.
//
// The field wraps a single-line editor state and adds what a field drawn in a fixed box needs:
// the box width measured at the last paint, a horizontal scroll that keeps the caret in sight,
// pointer clicks and drags turned into columns, and a masked display. Columns count characters;
// the text is always on line 0; lengths are logical px.
//
// Four small cells are shared between the state and the painters of its view: the view's caret
// painter writes the box width, and the next update reads it. A copied state shares its cells
// with the original (the runtime moves the model through every update while the painter of the
// frame on screen still holds them); a default-constructed state makes fresh ones.
//
//   TextInputState campo;
//   campo.apply_key({.key = Key::character("a"), .text = "a"});   // true: "a"
//   text_editor_core::MemClipboard clip;
//   campo.handle({TextInputEvent::Click{.x = 11.f}}, clip);       // caret before "a"
//
// Measuring goes through a per-thread measurer: by default one text engine per thread, kept for
// the thread's life (apart from the engine vistral_text::text_width uses). A test puts another
// in for a scope:
//
//   MedidorEnAlcance mono([](std::string_view s, const Metricas&) { return 10.f * chars(s); });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "text_editor/state.hpp"
#include "text_editor_core/clipboard.hpp"
#include "vistral_entrada/teclado.hpp"
#include "vistral_text/typesetter.hpp"

namespace text_input {

using text_editor::ClickTime;
using text_editor::EditorState;
using text_editor::KeyOutcome;
using text_editor_core::Clipboard;
using vistral_entrada::ImeEvent;
using vistral_entrada::KeyEvent;

// Text metrics of the multi-line area and of the metrics accessors.
struct Metricas {
  std::optional<std::string> family;  // none: the engine's default family
  float size = 13.0f;
  float line_height = 19.0f;  // one visual row of the area
  float pad_left = 8.0f;      // x of the text origin in the area's box
  float pad_right = 6.0f;     // kept free right of the area's wrap width
  float pad_top = 5.0f;       // y of the first row

  // "Liberation Mono" at `size`, rows of size × 1.4 rounded (halves away from zero).
  static Metricas mono(float size);
  // Zoomed by z clamped to 0.5..3.0: size × z, line height × z rounded; the rest kept.
  Metricas con_zoom(float z) const;
};

// What the field's view and its owner report to the field. Click and Drag carry both axes; the
// single-line field reads x, x0 and dx, the multi-line area all of them.
struct TextInputEvent {
  struct Key {
    KeyEvent event;
    bool operator==(const Key&) const = default;
  };
  struct Ime {
    ImeEvent event;
    bool operator==(const Ime&) const = default;
  };
  struct Click {  // a press, relative to the field's outer box
    float x = 0.f;
    float y = 0.f;
    bool operator==(const Click&) const = default;
  };
  struct Drag {  // one movement of a drag: its press point in the box and the step since the last
    float x0 = 0.f;
    float y0 = 0.f;
    float dx = 0.f;
    float dy = 0.f;
    bool operator==(const Drag&) const = default;
  };
  struct DragEnd {
    bool operator==(const DragEnd&) const = default;
  };
  struct ContextMenu {  // a right click, in window coordinates
    float x = 0.f;
    float y = 0.f;
    bool operator==(const ContextMenu&) const = default;
  };
  std::variant<Key, Ime, Click, Drag, DragEnd, ContextMenu> value;
  bool operator==(const TextInputEvent&) const = default;
};

// A shared f32 cell: the float's bits in one atomic word.
class CeldaF32 {
 public:
  CeldaF32() : bits_(std::make_shared<std::atomic<std::uint32_t>>(0u)) {}
  float get() const;
  void set(float v) const;
  bool same_as(const CeldaF32& other) const { return bits_ == other.bits_; }

 private:
  std::shared_ptr<std::atomic<std::uint32_t>> bits_;
};

// A shared u64 cell.
class CeldaU64 {
 public:
  CeldaU64() : v_(std::make_shared<std::atomic<std::uint64_t>>(0u)) {}
  std::uint64_t get() const { return v_->load(std::memory_order_relaxed); }
  void set(std::uint64_t v) const { v_->store(v, std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> v_;
};

// A shared Metricas record behind a one-byte spin lock, held only to copy or replace it.
class CeldaMetricas {
 public:
  CeldaMetricas() : c_(std::make_shared<Cell>()) {}
  Metricas get() const;
  // Replaces the record unless every size compares equal (a NaN never does) and the families
  // are equal.
  void set(const Metricas& m) const;

 private:
  struct Cell {
    std::atomic<std::uint8_t> lock{0};
    Metricas m;
  };
  std::shared_ptr<Cell> c_;
};

struct TextInputState {
  EditorState editor;
  std::optional<float> goal_x;  // x kept over vertical moves of the multi-line area
  CeldaF32 box_width;           // inner box width at the last focused paint; 0 before
  CeldaF32 scroll_y;            // the multi-line area's vertical scroll
  CeldaMetricas metrics;
  CeldaU64 activity_ms;   // the owner's last activity, for the caret blink
  CeldaF32 drawn_scroll;  // the horizontal scroll the view last drew with (0 unfocused)
  text_editor::DragPoint drag_anchor;  // where the running drag has reached
  bool dragging = false;
  bool mask = false;  // shown as one "•" per character

  // An empty single-line field with fresh cells.
  TextInputState();
  static TextInputState masked();
  // The same with a multi-line editor (area.hpp).
  static TextInputState multiline();

  // Text.
  std::string text() const { return editor.text(); }
  void set_text(std::string_view s);  // caret at the end, no selection, no undo history
  void clear() { set_text({}); }
  bool is_empty() const { return editor.is_empty(); }
  void push_str(std::string_view s);  // through set_text
  std::optional<char32_t> pop();      // the last character, through set_text
  void insertar(std::string_view s);  // at the selection, one undo step
  bool borrar_seleccion();            // false without a selection
  void select_all() { editor.select_all(); }
  std::string display_text() const;  // the text, or its bullets when masked

  // Input. Keys with Command+C or Command+X on a masked field are refused: the secret never
  // reaches a clipboard.
  bool handle(const TextInputEvent& event, Clipboard& clipboard);
  bool handle_at(const TextInputEvent& event, Clipboard& clipboard, ClickTime time);
  bool apply_key(const KeyEvent& key);
  bool apply_key_with_clipboard(const KeyEvent& key, Clipboard& clipboard);
  bool apply_ime(const ImeEvent& ime);
  void pointer_click(float x);
  void pointer_click_at(float x, ClickTime time);  // unscrolled
  void pointer_drag(float x);
  // The column under x (relative to the outer box) of the text as last drawn.
  std::uint64_t col_at_x(float x) const;
  // The scroll that keeps the caret 8 px inside the text area's right edge; 0 when it fits or
  // before the first paint.
  float scroll_x(std::string_view display) const;

  // Metrics and activity; the cells are shared, so these work on a const state.
  Metricas metricas() const { return metrics.get(); }
  void set_metricas(const Metricas& m) const { metrics.set(m); }
  void aplicar_metricas(const Metricas& m) const { metrics.set(m); }
  void marcar_actividad(std::uint64_t ms) const { activity_ms.set(ms); }
  std::uint64_t actividad_ms() const { return activity_ms.get(); }

  // The multi-line area (area.hpp).
  void fijar_ancho_caja(float w);
  std::uint64_t renglones_visuales() const;
  std::uint64_t renglones_visuales_de(std::string_view text) const;
  std::uint64_t vrow_del_caret() const;
  bool en_primer_renglon_visual() const;
  bool en_ultimo_renglon_visual() const;
  float ancho_caracter() const;
  std::pair<std::uint64_t, std::uint64_t> avance_en_renglon() const;
  // (line, column) over the text split at line feeds.
  std::pair<std::uint64_t, std::uint64_t> line_col_at(float x, float y) const;
  void set_caret_2d(float x, float y);
  void extend_sel_2d(float x, float y);
  void place_caret_2d(float x, float y);
  void place_caret_2d_at(float x, float y, ClickTime time);
  bool move_vertical_visual(int direction, bool extend);
  bool move_horizontal_visual(bool to_end, bool extend);
  bool handle_area(const TextInputEvent& event, Clipboard& clipboard);
  bool handle_area_at(const TextInputEvent& event, Clipboard& clipboard, ClickTime time);

 private:
  explicit TextInputState(bool single_line);
  bool refuses(const KeyEvent& key) const;
  float wrap_width() const;
};

// Measuring. The measurer of this thread gives the width of a text in the metrics' size and
// family without its trailing white space.
using Medidor = std::function<float(std::string_view text, const Metricas& m)>;

// Puts `medidor` in as this thread's measurer for the scope; the previous one comes back after.
class MedidorEnAlcance {
 public:
  explicit MedidorEnAlcance(Medidor medidor);
  ~MedidorEnAlcance();
  MedidorEnAlcance(const MedidorEnAlcance&) = delete;
  MedidorEnAlcance& operator=(const MedidorEnAlcance&) = delete;

 private:
  Medidor previous_;
};

// The width through this thread's measurer.
float medir_crudo(std::string_view text, const Metricas& m);
// The width through a given engine (a painter's), at the metrics' size and family.
float medir_con(vistral_text::TypesetterProsa& ts, std::string_view text, const Metricas& m);
// The width at 13 px in the default family through a given engine.
float ancho_con_ts(vistral_text::TypesetterProsa& ts, std::string_view text);
// Width of the first k characters, trailing white space counted (as "p0" minus "0").
float prefix_width(std::string_view text, std::uint64_t k);
float prefix_width_m(std::string_view text, std::uint64_t k, const Metricas& m);
float measure_prefix(vistral_text::TypesetterProsa& ts, std::string_view text, std::uint64_t k,
                     const Metricas& m);
// The column whose boundary lies nearest x − pad (a click left of a character's middle lands
// before it), by binary search over the prefixes.
std::uint64_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& m);
// 0 for an unfocused empty field, else 1: where a floating label rests.
float float_target(bool focused, const TextInputState& state);

}  // namespace text_input

// vistral-demo --lista: a screen the way an application's screens are written, and the figure
// for what one costs to compile: a toolbar, a list of 200 rows (a label and a button each)
// scrolled by the wheel, and a status line. It prints every message it applies and quits on
// Escape.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "scroll/scroll.hpp"
#include "vistral_ui/run.hpp"

namespace {

using vistral_compositor::Color;
using vistral_compositor::views;
using vistral_ui::View;
namespace lay = plat::layout;

constexpr int kRows = 200;
constexpr float kRowHeight = 32.f;
constexpr float kToolbarHeight = 44.f;
constexpr float kStatusHeight = 28.f;
constexpr float kWindowHeight = 720.f;
// 720 − 44 − 28 = 648. `list` hands this number to the scroll handler, while the list's own box
// gets its height from `flex_grow`, so a bar whose height changes must change its constant here
// too.
constexpr float kListHeight = kWindowHeight - kToolbarHeight - kStatusHeight;
constexpr float kWheelStep = 40.f;

constexpr Color kBackground{0.08f, 0.08f, 0.1f, 1.f};
constexpr Color kBar{0.14f, 0.15f, 0.18f, 1.f};
constexpr Color kRowEven{0.11f, 0.11f, 0.13f, 1.f};
constexpr Color kRowOdd{0.13f, 0.13f, 0.16f, 1.f};
constexpr Color kSelected{0.2f, 0.3f, 0.5f, 1.f};
constexpr Color kButton{0.25f, 0.3f, 0.4f, 1.f};
constexpr Color kButtonHover{0.35f, 0.4f, 0.5f, 1.f};
constexpr Color kText{0.9f, 0.9f, 0.9f, 1.f};

// The application type given to `vistral_ui::run`. Its functions are all static, so whatever must
// last from one message to the next belongs in `State`; the views are built from it and change it
// only by way of a `Msg` that `update` applies.
struct Lista {
  struct Msg {
    enum class Kind { Add, Remove, Sort, Open, Scrolled, Quit } kind;
    // Read only for `Open`: the row's id, not its position in the list.
    int row = 0;
    float offset = 0.f;
  };
  struct Row {
    int id = 0;
    std::string label;
  };
  struct State {
    std::vector<Row> rows;
    // An id rather than an index, so the highlight stays with its row when `Sort` moves it. It may
    // outlive the row; ids are not reused, so then no row is highlighted.
    std::optional<int> selected;
    float offset = 0.f;
    // Only grows. After the first 200 rows, a `Remove` followed by an `Add` gives id 200 and the
    // label "Pista 201", though the list again has 200 rows.
    int next_id = 0;
    std::string status = "Listo";
  };

  static std::string_view title() { return "vistral-demo lista"; }

  static State init(vistral_ui::Handle<Msg>&) {
    State s;
    // The id counter is also the loop variable, so it ends at 200, the first id free for `Add`.
    for (; s.next_id < kRows; ++s.next_id)
      s.rows.push_back({s.next_id, fmt::format("Pista {}", s.next_id + 1)});
    return s;
  }

  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    switch (m.kind) {
      case Msg::Kind::Add:
        s.rows.push_back({s.next_id, fmt::format("Pista {}", s.next_id + 1)});
        ++s.next_id;
        s.status = fmt::format("{} filas", s.rows.size());
        break;
      case Msg::Kind::Remove:
        // `pop_back` on an empty vector is undefined behaviour, hence the check. The row that goes
        // is the last in the present order: after one reversal of the initial list, that is id 0.
        if (!s.rows.empty()) s.rows.pop_back();
        s.status = fmt::format("{} filas", s.rows.size());
        break;
      case Msg::Kind::Sort:
        // Turns the present order round without comparing rows, so a second press restores it.
        std::reverse(s.rows.begin(), s.rows.end());
        s.status = "Orden invertido";
        break;
      case Msg::Kind::Open:
        s.selected = m.row;
        // Adds 1 as the labels do: id 4 is "Pista 5" and reports row 5.
        s.status = fmt::format("Abierta la fila {}", m.row + 1);
        break;
      case Msg::Kind::Scrolled:
        // An absolute offset that replaces the old one; `list` made it in its scroll callback.
        s.offset = m.offset;
        break;
      case Msg::Kind::Quit:
        h.quit();
        break;
    }
    // Runs for every message. `Scrolled` and `Quit` leave the status alone, so they print the
    // previous text again. The flush lets a reader at the end of a pipe see each line at once.
    std::printf("%s\n", s.status.c_str());
    std::fflush(stdout);
    return s;
  }

  static View<Msg> button(std::string label, Msg m) {
    return View<Msg>()
        .size({lay::px(96), lay::px(28)})
        .fill(kButton)
        .hover_fill(kButtonHover)
        .radius(6)
        .text(std::move(label), 14.f, kText)
        .on_click(m);
  }

  static View<Msg> toolbar() {
    return View<Msg>()
        .flex_direction(lay::FlexDirection::Row)
        .align_items(lay::AlignItems::Center)
        .size({lay::pct(100), lay::px(kToolbarHeight)})
        .padding(lay::px(8), lay::px(0))
        .gap({lay::px(8), lay::px(0)})
        .fill(kBar)
        .children(views(button("Añadir", {Msg::Kind::Add}), button("Quitar", {Msg::Kind::Remove}),
                        button("Ordenar", {Msg::Kind::Sort})));
  }

  // The stripe follows the position `i`, so colours still alternate after a reversal, while the
  // button sends `r.id`. `flex_shrink(0)` holds the row at the height `list` multiplies by.
  static View<Msg> row(const Row& r, std::size_t i, bool selected) {
    return View<Msg>()
        .flex_direction(lay::FlexDirection::Row)
        .align_items(lay::AlignItems::Center)
        .size({lay::pct(100), lay::px(kRowHeight)})
        .flex_shrink(0)
        .padding(lay::px(12), lay::px(2))
        .fill(i % 2 == 0 ? kRowEven : kRowOdd)
        .when(selected, [](auto&& v) { return std::move(v).fill(kSelected); })
        .children(views(View<Msg>().flex_grow(1).text(r.label, 14.f, kText),
                        button("Abrir", {Msg::Kind::Open, r.id})));
  }

  static View<Msg> list(const State& s) {
    // 200 rows of 32 px make 6400 px, used both for the scroll handler and for the inner column's
    // height.
    const float content = kRowHeight * static_cast<float>(s.rows.size());
    std::vector<View<Msg>> rows;
    rows.reserve(s.rows.size());
    // Every row is built, including those outside the visible part. An empty `selected` compares
    // unequal to every id.
    for (std::size_t i = 0; i < s.rows.size(); ++i)
      rows.push_back(row(s.rows[i], i, s.selected == s.rows[i].id));
    // The outer box clips and the inner column slides under it by a negative top margin: at offset
    // 40 the first 32 px row is out of sight, and so are 8 px of the second.
    return View<Msg>()
        .flex_grow(1)
        .size({lay::pct(100), lay::auto_length})
        .overflow({lay::Overflow::Hidden, lay::Overflow::Hidden})
        .on_scroll_consume(scroll::consume_vertical(
            s.offset, content, kListHeight, kWheelStep,
            [](float offset) { return Msg{Msg::Kind::Scrolled, 0, offset}; }))
        .child(View<Msg>()
                   .flex_direction(lay::FlexDirection::Column)
                   .size({lay::pct(100), lay::px(content)})
                   .margin_top(lay::px(-s.offset))
                   .children(std::move(rows)));
  }

  static View<Msg> status(const State& s) {
    return View<Msg>()
        .size({lay::pct(100), lay::px(kStatusHeight)})
        .padding(lay::px(8), lay::px(4))
        .fill(kBar)
        .text_aligned(s.status, 13.f, kText, vistral_text::TextAlign::Start);
  }

  static View<Msg> view(const State& s) {
    return View<Msg>()
        .flex_direction(lay::FlexDirection::Column)
        .size({lay::pct(100), lay::pct(100)})
        .fill(kBackground)
        .children(views(toolbar(), list(s), status(s)));
  }

  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent& k) {
    if (k.key == vistral_entrada::Key::named(vistral_entrada::NamedKey::Escape))
      return Msg{Msg::Kind::Quit};
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  // The wheel is dealt with by the list's own scroll handler, so nothing is left to do here.
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};
static_assert(vistral_ui::App<Lista>);

}  // namespace

// Outside the unnamed namespace because main.cpp declares and calls it.
int lista() {
  vistral_ui::run<Lista>();
  return 0;
}

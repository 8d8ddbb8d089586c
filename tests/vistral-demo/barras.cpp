// vistral-demo --barras: two rail-and-drawer sidebars around a content area, for driving from
// outside (scripts/screenshot). The left one (side 0) has three teeth and a "＋" chip, the right
// one (side 1) two teeth; both start "Afuera" at 244 px and take their saved widths from the
// widths file of "vistral-demo" (keys "izq" and "der"), which every message may rewrite. The
// layout-options card shows in the overlay while a sidebar's options are open; while a search
// is open typed keys go to it. After each applied message it prints one line:
//   izq SelectTooth(1) consulta "" anchos 244 244 espacio 1 1
// Escape with no search open quits.
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "rag_sidebar/persistencia.hpp"
#include "rag_sidebar/search_key.hpp"
#include "rag_sidebar/unified.hpp"
#include "vistral_icons/icon_view.hpp"
#include "vistral_ui/run.hpp"

namespace {

using rag_sidebar::RagSidebarMsg;
using rag_sidebar::RagSidebarState;
using vistral_compositor::MsgBox;
using vistral_compositor::ViewCore;
using vistral_compositor::views;
using vistral_ui::View;
namespace lay = plat::layout;
namespace msg = rag_sidebar::msg;

// Messages from either sidebar travel in one Msg whose kind says which side they belong to, so a
// single update can route them back to the right state. The state holds just the two sidebar
// states; the main view builds teeth, chip and drawer rows from them on each call, while the
// overlay and the key handler pick a side by looking at the same states, the left one first. Each
// message is put into words before it is handed to its sidebar, and the query and widths are read
// afterwards, so a printed line names the message and shows the state it led to.
constexpr std::string_view kApp = "vistral-demo";

// Gathers the call operators of several lambdas into one object, so std::visit can pick the one
// that fits the held type. Deducing F from the braces in describe without a deduction guide relies
// on C++20.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// There is no catch-all case, so a new message type that none of these lambdas accept stops the
// build here. SearchInput gives its bare name; its effect on the query is seen in the part update
// appends.
std::string describe(const RagSidebarMsg& m) {
  return std::visit(
      Overloaded{
          [](const msg::SelectTooth& v) { return fmt::format("SelectTooth({})", v.id); },
          [](const msg::SetRailMode& v) { return fmt::format("SetRailMode({})", v.value); },
          [](const msg::SetSpaceMode& v) { return fmt::format("SetSpaceMode({})", v.value); },
          [](const msg::ToggleSpaceMode&) { return std::string("ToggleSpaceMode"); },
          [](const msg::SetHideMode& v) { return fmt::format("SetHideMode({})", v.value); },
          [](const msg::SetTeethMode& v) { return fmt::format("SetTeethMode({})", v.value); },
          [](const msg::SetBackground& v) { return fmt::format("SetBackground({})", v.value); },
          [](const msg::ResizeBy& v) { return fmt::format("ResizeBy({})", v.delta); },
          [](const msg::ToggleOptions&) { return std::string("ToggleOptions"); },
          [](const msg::SetSearchOpen& v) { return fmt::format("SetSearchOpen({})", v.open); },
          [](const msg::SetQuery& v) { return fmt::format("SetQuery(\"{}\")", v.text); },
          [](const msg::SearchInput&) { return std::string("SearchInput"); },
          [](const msg::CloseSearch&) { return std::string("CloseSearch"); },
          [](const msg::Hover& v) { return fmt::format("Hover({})", v.entered); },
          [](const msg::Dismiss&) { return std::string("Dismiss"); },
      },
      m);
}

struct Barras {
  struct Msg {
    // The sidebar message counts for Izq and Der alone; with Nuevo and Salir it stays
    // default-constructed and is not read.
    enum class Kind { Izq, Der, Nuevo, Salir } kind = Kind::Izq;
    RagSidebarMsg sidebar;
  };
  struct State {
    RagSidebarState izq;
    RagSidebarState der;
  };

  static std::string_view title() { return "vistral-demo"; }

  static State init(vistral_ui::Handle<Msg>&) {
    State s;
    // These defaults must come before restaurar: set after it, 244 would replace the saved width
    // at every start.
    for (RagSidebarState* b : {&s.izq, &s.der}) {
      b->rail_mode = 1;
      b->width = 244.f;
    }
    // Tooth 0 is the id view gives to "Canción". The right sidebar keeps the tooth values its
    // state is constructed with.
    s.izq.open_tooth = 0;
    s.izq.last_tooth = 0;
    rag_sidebar::persistencia::restaurar(s.izq, kApp, "izq");
    rag_sidebar::persistencia::restaurar(s.der, kApp, "der");
    return s;
  }

  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    std::string line;
    switch (m.kind) {
      // Returns before the printing below, so quitting adds no output line.
      case Msg::Kind::Salir:
        h.quit();
        return s;
      // Changes no state and has no query part: the line reads like "nuevo anchos 244 244 espacio
      // 1 1".
      case Msg::Kind::Nuevo:
        line = "nuevo";
        break;
      case Msg::Kind::Izq:
      case Msg::Kind::Der: {
        const bool izq = m.kind == Msg::Kind::Izq;
        // Must come before the call below, which moves the message away.
        line = fmt::format("{} {}", izq ? "izq" : "der", describe(m.sidebar));
        // The keys have to match those in init, or a width would be saved under one name and
        // looked up under another.
        rag_sidebar::persistencia::update_persistente(izq ? s.izq : s.der, std::move(m.sidebar),
                                                      kApp, izq ? "izq" : "der");
        line += fmt::format(" consulta \"{}\"", izq ? s.izq.query : s.der.query);
        break;
      }
    }
    line += fmt::format(" anchos {} {} espacio {} {}", s.izq.width, s.der.width, s.izq.space_mode,
                        s.der.space_mode);
    std::printf("%s\n", line.c_str());
    // A piped stdout is usually block-buffered; without the flush, a script waiting for the line
    // might not see it until much later.
    std::fflush(stdout);
    return s;
  }

  // Wraps a sidebar's own message in the application's Msg, tagged with its side. Both sidebars
  // send the same message types, so the captured kind is what tells them apart in update.
  static rag_sidebar::MsgMaker<RagSidebarMsg> on_msg(Msg::Kind kind) {
    return rag_sidebar::MsgMaker<RagSidebarMsg>([kind](RagSidebarMsg m) {
      return MsgBox::of(Msg{kind, std::move(m)});
    });
  }

  // A tooth's icon: the first letter of its name.
  static rag_sidebar::IconPainter letra(std::string l) {
    // The letter is captured by value because the painter is called after this function has
    // returned. The glyph takes 0.8 of the box: a size of 20 gives 16 px text.
    return rag_sidebar::IconPainter([l](float size, vistral_compositor::Color c) {
      return ViewCore()
          .size({lay::px(size), lay::px(size)})
          .align_items(lay::AlignItems::Center)
          .justify_content(lay::AlignContent::Center)
          .text(l, size * 0.8f, c)
          .weight(600.f);
    });
  }
  static rag_sidebar::IconPainter icono(vistral_icons::Icon i) {
    return rag_sidebar::IconPainter([i](float size, vistral_compositor::Color c) {
      return ViewCore()
          .size({lay::px(size), lay::px(size)})
          .child(vistral_icons::icon_view_core(i, c, 1.9f));
    });
  }

  // The open drawer's rows, filtered by the query.
  static ViewCore cuerpo(const std::vector<std::string>& filas, const std::string& query,
                         const rag_sidebar::RagSidebarPalette& p) {
    std::vector<ViewCore> kids;
    for (const std::string& f : filas) {
      // Plain byte search, so case and accents must match: "puente" keeps only "versión 2 ·
      // puente", while "Puente" keeps nothing. An empty query keeps every row.
      if (!query.empty() && f.find(query) == std::string::npos) continue;
      kids.push_back(ViewCore()
                         .size({lay::pct(100.f), lay::px(30.f)})
                         .padding({.top = lay::px(0.f),
                                   .right = lay::px(12.f),
                                   .bottom = lay::px(0.f),
                                   .left = lay::px(12.f)})
                         .align_items(lay::AlignItems::Center)
                         .child(ViewCore().text_aligned(f, 13.f, p.text,
                                                        vistral_compositor::TextAlign::Start)));
    }
    return ViewCore()
        .flex_direction(lay::FlexDirection::Column)
        .size({lay::pct(100.f), lay::pct(100.f)})
        .padding({.top = lay::px(6.f)})
        .children(std::move(kids));
  }

  static rag_sidebar::RagSidebarPalette palette() {
    return rag_sidebar::RagSidebarPalette::from_theme(vistral_theme::Theme::default_());
  }

  static View<Msg> view(const State& s) {
    const auto p = palette();
    rag_sidebar::RagSidebarView izq;
    // The ids are what SelectTooth carries. They start at 0 again in the right sidebar, which is
    // fine because the side travels in Msg::kind.
    izq.teeth.emplace_back(0, "Canción", letra("C"));
    izq.teeth.emplace_back(1, "Boceto", letra("B"));
    izq.teeth.emplace_back(2, "Ideas", letra("I"));
    // Carries a finished application message instead of going through on_msg, so pressing it does
    // not touch the sidebar's state.
    izq.bottom_chip =
        rag_sidebar::RagChip{"＋", "Nuevo proyecto", MsgBox::of(Msg{Msg::Kind::Nuevo})};
    izq.on_msg = on_msg(Msg::Kind::Izq);
    // Follows the query text rather than search_open, so it stays set for as long as a filter is
    // in force.
    izq.attention = !s.izq.query.empty();
    // The same rows are passed whichever tooth is open; the query alone changes them.
    izq.body = cuerpo({"versión 3 · estribillo", "versión 2 · puente", "versión 1 · inicio"},
                      s.izq.query, p);

    rag_sidebar::RagSidebarView der;
    der.teeth.emplace_back(0, "Pistas", icono(vistral_icons::Icon::music));
    der.teeth.emplace_back(1, "Capas", icono(vistral_icons::Icon::layers));
    der.on_msg = on_msg(Msg::Kind::Der);
    der.body = cuerpo({"melodía", "acordes", "bajo", "batería"}, s.der.query, p);

    // Zero base width plus growth: the area takes what the sidebars leave free, and the width of
    // its text does not enter into it.
    ViewCore contenido = ViewCore()
                             .size({lay::pct(0.f), lay::pct(100.f)})
                             .flex_grow(1.f)
                             .align_items(lay::AlignItems::Center)
                             .justify_content(lay::AlignContent::Center)
                             .text("Contenido", 16.f, p.muted);
    return View<Msg>()
        .flex_direction(lay::FlexDirection::Row)
        .size({lay::pct(100.f), lay::pct(100.f)})
        .fill(vistral_theme::Theme::default_().bg_app)
        .children(views(rag_sidebar::rag_sidebar_view<Msg>(s.izq, std::move(izq), 0, p),
                        View<Msg>(std::move(contenido)),
                        rag_sidebar::rag_sidebar_view<Msg>(s.der, std::move(der), 1, p)));
  }

  static std::optional<View<Msg>> view_overlay(const State& s) {
    // If both sidebars have their options open, the left card is shown, and the right one follows
    // once the left is closed.
    const bool izq = s.izq.options_open;
    if (!izq && !s.der.options_open) return std::nullopt;
    const RagSidebarState& b = izq ? s.izq : s.der;
    const Msg::Kind kind = izq ? Msg::Kind::Izq : Msg::Kind::Der;
    vistral_compositor::Sides<vistral_compositor::LengthOrAuto> at{.top = lay::px(48.f)};
    if (izq)
      at.left = lay::px(56.f);
    else
      at.right = lay::px(56.f);
    View<Msg> card = rag_sidebar::rag_multiselect_view<Msg>(
        b, {.rail = true, .space = true, .hide = true, .teeth = true}, on_msg(kind), palette());
    // The first child fills the window beneath the card, so a click outside the card toggles the
    // options of the same side. They are open whenever this overlay exists, so the toggle closes
    // them.
    return View<Msg>()
        .size({lay::pct(100.f), lay::pct(100.f)})
        .children(
            views(View<Msg>()
                      .position(lay::Position::Absolute)
                      .inset({.top = lay::px(0.f),
                              .right = lay::px(0.f),
                              .bottom = lay::px(0.f),
                              .left = lay::px(0.f)})
                      .on_click(Msg{kind, msg::ToggleOptions{}}),
                  View<Msg>().position(lay::Position::Absolute).inset(at).child(std::move(card))));
  }

  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& k) {
    for (const auto& [b, kind] : {std::pair{&s.izq, Msg::Kind::Izq}, {&s.der, Msg::Kind::Der}}) {
      if (!b->search_open) continue;
      if (auto m = rag_sidebar::sidebar_search_key(b->query, k)) return Msg{kind, std::move(*m)};
      // An open search keeps even the keys it declines: falling through would let Escape quit
      // while a search is open.
      return std::nullopt;
    }
    using vistral_entrada::NamedKey;
    // The press test matters: if a press has just closed the search, the release of that key
    // arrives with no search open and would otherwise quit.
    if (k.state == vistral_entrada::KeyState::Pressed &&
        k.key == vistral_entrada::Key::named(NamedKey::Escape))
      return Msg{Msg::Kind::Salir};
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};
// Reports a missing or mistyped function here, rather than somewhere inside run.
static_assert(vistral_ui::App<Barras>);

}  // namespace

// Outside the unnamed namespace so that other source files can call it.
int barras() {
  vistral_ui::run<Barras>();
  return 0;
}

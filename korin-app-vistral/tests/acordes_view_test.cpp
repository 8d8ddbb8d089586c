// The chord screen in the 1200 × 640 window: what each control sends, the circle's nodes and
// highlight, the tape and the slot editor, the palettes, the pattern editor, the numbers as
// shown, and pictures of it for a person to look at. Texts come from the es-PE catalog.
#include "korin_app_vistral/acordes_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_acordes/patron.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_acordes/quintas.hpp"
#include "plat/vector/png.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace acordes_view_test {

namespace fs = std::filesystem;
namespace ka = korin_acordes;
namespace acordes = korin_app_vistral::acordes;
using acordes::Accion;
using acordes::Estado;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_test::TestPlatform;
using korin_test::Window;
using G = ka::Golpe;

// The rows of the screen, top to bottom, with the palette of degrees and a slot selected.
enum RowIndex : std::size_t {
  // The values index the result of `screen_rows`, so their order must match the screen. They hold
  // only for the layout named above: the free palette adds two rows after `kMode`, and without a
  // slot editor the rows below `kTape` move up by one.
  kKey,
  kMode,
  kDegrees,
  kBorrowedHeader,
  kBorrowed,
  kCadences,
  kTape,
  kSlotEditor,
  kBank,
  kSteps,
  kTools,
  kSettings,
  kPlay,
};

// Wraps one action as the message a click should return, so the tables can compare whole messages,
// payload included.
template <class A>
Msg chord_action(A a) {
  return Msg::Acordes{Accion{std::move(a)}};
}

// The starting song: C major, C G Am F, the factory bank, "Rasgueo pop" chosen, slot 0.
Estado starting_state() {
  // The bank is taken from the song itself, so its entries agree with the pattern indices the song
  // uses. Index 2 is "Rasgueo pop", which tests below rely on.
  Estado e;
  e.cancion = ka::Cancion::de_arranque(ka::Paleta{});
  e.banco = e.cancion.banco();
  e.patron_sel = 2;
  return e;
}

// A user pattern "Mío" of these steps (strum spread 0.18) appended to the bank; its index.
std::size_t add_user_pattern(Estado& e, std::vector<ka::Paso> pasos) {
  // On the eleven factory patterns the first call returns 11.
  return e.banco.agregar(ka::Patron::desde("Mío", 0.18f, std::move(pasos)));
}

// Starts from a real platform model and swaps in the given chord state. `playing` only sets the
// flag the view reads; no sound is started.
Model chord_screen(const TestPlatform& p, Estado estado, bool playing = false) {
  Model m = p.start();
  m.acordes = std::move(estado);
  m.screen = 3;
  m.playing = playing;
  return m;
}

std::vector<std::size_t> screen_rows(Window& w) {
  // A missing body is reported with EXPECT because ASSERT cannot be used in a function that
  // returns a value; the search then falls back to node 0, and the callers' row counts or indexing
  // fail in turn.
  const auto body = w.content();
  EXPECT_TRUE(body.has_value());
  return w.main().children(body.value_or(0));
}

// The n-th node (from 0) inside `within` whose text is `text`.
std::optional<std::size_t> nth_text(Window& w, std::size_t within, std::string_view text,
                                    std::size_t n = 0) {
  // A node's descendants lie between it and its `subtree_end`, so this scan also reaches texts
  // nested inside buttons. The counter moves only on a match, because `&&` skips it for other
  // nodes: n = 1 passes over the first match and returns the second.
  std::size_t seen = 0;
  for (std::size_t i = within + 1; i < w.main().node(within).subtree_end; ++i) {
    const auto& node = w.main().node(i);
    if (node.text && node.text->text == text && seen++ == n) return i;
  }
  return std::nullopt;
}

// Aims at the centre of the node's rectangle, so a label can stand for the button around it. The
// result is the message the click produced, or nothing.
std::optional<Msg> click_middle(Window& w, std::size_t node) {
  const auto r = w.main().rect(node);
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// Empty for a node that paints no background, which is how the tests tell an unselected segment
// from a selected one.
std::optional<vistral_theme::Color> fill_of(Window& w, std::size_t node) {
  return w.main().node(node).fill;
}

// The text of a node's child, or "" when it has none.
std::string child_text(Window& w, std::size_t node, std::size_t k) {
  // A child that is absent and a child without text both give "", so a comparison with "" means
  // only that no text is there.
  const auto kids = w.main().children(node);
  if (k >= kids.size() || !w.main().node(kids[k]).text) return "";
  return w.main().node(kids[k]).text->text;
}

TEST(ChordScreen, EveryControlSendsItsAction) {
  TestPlatform p;
  Model m = chord_screen(p, starting_state());
  Window w(m);
  const auto rows = screen_rows(w);
  ASSERT_EQ(rows.size(), 13u);
  // The row and the occurrence are both needed to name a control: "C" appears among the keys, the
  // degrees and the tape, and a stepper row repeats the same signs.
  struct Row {
    std::size_t row;
    std::string text;
    std::size_t nth;  // which of the row's nodes showing the text
    Msg expected;
  };
  // Repeated signs are told apart by `nth` in tree order. In the slot editor the first pair
  // changes the length, the second the octave and the third the inversion; in the settings row the
  // first pair is the tempo and the second the swing.
  const Row table[] = {
      {kKey, "C", 0, chord_action(Accion::Tonica{0})},
      {kKey, "F#", 0, chord_action(Accion::Tonica{6})},
      {kKey, "B", 0, chord_action(Accion::Tonica{11})},
      {kMode, "mayor", 0, chord_action(Accion::Modo{0})},
      {kMode, "menor", 0, chord_action(Accion::Modo{1})},
      {kMode, "con séptimas", 0, chord_action(Accion::Septimas{})},
      {kMode, "paleta libre", 0, chord_action(Accion::PaletaLibre{})},
      {kMode, "círculo", 0, chord_action(Accion::Circulo{})},
      {kDegrees, "C", 0, chord_action(Accion::Grado{0})},
      {kDegrees, "vi", 0, chord_action(Accion::Grado{5})},
      {kDegrees, "Bdim", 0, chord_action(Accion::Grado{6})},
      {kCadences, "I\u2013V\u2013vi\u2013IV", 0, chord_action(Accion::Cadencia{0})},
      {kCadences, "ii\u2013V\u2013I", 0, chord_action(Accion::Cadencia{4})},
      {kCadences, "I\u2013IV\u2013vi\u2013V", 0, chord_action(Accion::Cadencia{7})},
      {kTape, "C", 0, chord_action(Accion::Seleccionar{0})},
      {kTape, "F", 0, chord_action(Accion::Seleccionar{3})},
      {kSlotEditor, "\u2212", 0, chord_action(Accion::Compases{-0.5f})},
      {kSlotEditor, "+", 0, chord_action(Accion::Compases{0.5f})},
      {kSlotEditor, "\u2212", 1, chord_action(Accion::Octava{-1})},
      {kSlotEditor, "+", 1, chord_action(Accion::Octava{1})},
      {kSlotEditor, "\u2212", 2, chord_action(Accion::Inversion{-1})},
      {kSlotEditor, "+", 2, chord_action(Accion::Inversion{1})},
      {kSlotEditor, "ritmo: el de la canción", 0, chord_action(Accion::CiclarPatron{})},
      {kSlotEditor, "\u25c0", 0, chord_action(Accion::Mover{-1})},
      {kSlotEditor, "\u25b6", 0, chord_action(Accion::Mover{1})},
      {kSlotEditor, "duplicar", 0, chord_action(Accion::Duplicar{})},
      {kSlotEditor, "quitar", 0, chord_action(Accion::Quitar{})},
      {kBank, "Redonda", 0, chord_action(Accion::ElegirPatron{0})},
      {kBank, "Rasgueo pop", 0, chord_action(Accion::ElegirPatron{2})},
      {kBank, "Vals", 0, chord_action(Accion::ElegirPatron{10})},
      {kBank, "+ vacío", 0, chord_action(Accion::NuevoPatron{})},
      {kTools, "4", 0, chord_action(Accion::Pasos{4})},
      {kTools, "6", 0, chord_action(Accion::Pasos{6})},
      {kTools, "8", 0, chord_action(Accion::Pasos{8})},
      {kTools, "16", 0, chord_action(Accion::Pasos{16})},
      {kTools, "rotar \u25c0", 0, chord_action(Accion::Rotar{-1})},
      {kTools, "rotar \u25b6", 0, chord_action(Accion::Rotar{1})},
      {kTools, "limpiar", 0, chord_action(Accion::LimpiarPatron{})},
      {kTools, "hacerlo mío", 0, chord_action(Accion::HacerMio{})},
      {kTools, "\u2212", 0, chord_action(Accion::Rasgueo{-0.04f})},
      {kTools, "+", 0, chord_action(Accion::Rasgueo{0.04f})},
      {kTools, "usarlo en toda la canción", 0, chord_action(Accion::PatronEnTodo{})},
      {kSettings, "\u2212", 0, chord_action(Accion::Tempo{-4.f})},
      {kSettings, "+", 0, chord_action(Accion::Tempo{4.f})},
      {kSettings, "4/4", 0, chord_action(Accion::Compas{4.f})},
      {kSettings, "3/4", 0, chord_action(Accion::Compas{3.f})},
      {kSettings, "\u2212", 1, chord_action(Accion::Swing{-0.05f})},
      {kSettings, "+", 1, chord_action(Accion::Swing{0.05f})},
      {kSettings, "bajo", 0, chord_action(Accion::Bajo{})},
      {kSettings, "batería", 0, chord_action(Accion::Bateria{})},
      {kSettings, "\u22121 tono", 0, chord_action(Accion::Transponer{-2})},
      {kSettings, "+1 tono", 0, chord_action(Accion::Transponer{2})},
      {kSettings, "\u00d72", 0, chord_action(Accion::Repetir{})},
      {kPlay, "\u25b6 tocar en loop", 0, chord_action(Accion::TocarLoop{})},
      {kPlay, "al piano roll", 0, chord_action(Accion::AlPianoRoll{})},
  };
  // One window serves the whole table: a click hands back its message and nothing applies it here,
  // so the model and the layout stay as they were for the next entry.
  for (const Row& r : table) {
    SCOPED_TRACE(r.text + " #" + std::to_string(r.nth) + " in row " + std::to_string(r.row));
    const auto n = nth_text(w, rows[r.row], r.text, r.nth);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(click_middle(w, *n), r.expected);
  }

  // The borrowed buttons in their order, the step cells by position.
  const auto borrowed = w.main().children(rows[kBorrowed]);
  // These buttons are checked by position, since the action carries the index of the button in its
  // row.
  ASSERT_EQ(borrowed.size(), 5u);
  for (std::size_t i = 0; i < borrowed.size(); ++i)
    EXPECT_EQ(click_middle(w, borrowed[i]), chord_action(Accion::Prestado{i})) << i;
  const auto cells = w.main().children(rows[kSteps]);
  // One cell per step of the chosen pattern, so the cell's position is also the step index it
  // sends.
  ASSERT_EQ(cells.size(), m.acordes.banco.patrones[2].pasos.size());
  for (std::size_t s = 0; s < cells.size(); ++s)
    EXPECT_EQ(click_middle(w, cells[s]), chord_action(Accion::CiclarPaso{s})) << s;
}

TEST(ChordScreen, TheFreePaletteSendsQualitiesAndRoots) {
  TestPlatform p;
  Estado e = starting_state();
  e.paleta_libre = true;
  Model m = chord_screen(p, std::move(e));
  Window w(m);
  const auto rows = screen_rows(w);
  // Two more rows than with the palette of degrees, so the `RowIndex` names after `kMode` no
  // longer fit and plain numbers are used below.
  ASSERT_EQ(rows.size(), 15u);
  struct Row {
    std::size_t row;
    std::string text;
    Msg expected;
  };
  // The qualities are split over two rows but numbered straight through: the first row ends with
  // "m6" at 8, and the second begins with "add9" at 9 and ends with "aug" at 16.
  const Row table[] = {
      {2, "may", chord_action(Accion::Cualidad{0})},
      {2, "m6", chord_action(Accion::Cualidad{8})},
      {3, "add9", chord_action(Accion::Cualidad{9})},
      {3, "aug", chord_action(Accion::Cualidad{16})},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.text);
    const auto n = nth_text(w, rows[r.row], r.text);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(click_middle(w, *n), r.expected);
  }
  // The root buttons run in semitones from C, so the position in the row is the index that is
  // sent.
  const auto roots = w.main().children(rows[4]);
  ASSERT_EQ(roots.size(), 12u);
  for (std::size_t i = 0; i < roots.size(); ++i)
    EXPECT_EQ(click_middle(w, roots[i]), chord_action(Accion::Libre{i})) << i;
}

TEST(ChordScreen, TheCircleOnAMinorPlacesHighlightsAndSendsItsKeys) {
  TestPlatform p;
  Estado e = starting_state();
  e.ver_circulo = true;
  e.cancion.paleta = ka::Paleta{.tonica = PitchClass::A, .tipo = ka::TipoTonalidad::Menor};
  Model m = chord_screen(p, std::move(e));
  Window w(m);
  const auto rows = screen_rows(w);
  // With the circle shown, the key row holds it: its second child is the circle's box and its
  // third the text with the destinations.
  const std::size_t row = rows.at(kKey);
  EXPECT_EQ(w.main().rect(row).h, 216.f);
  const std::size_t box = w.main().children(row).at(1);
  const auto b = w.main().rect(box);
  EXPECT_EQ(b.w, 208.f);
  EXPECT_EQ(b.h, 208.f);
  const auto nodes = w.main().children(box);
  ASSERT_EQ(nodes.size(), 24u);

  // Position i of the circle holds its outer node (2i) and its inner node (2i + 1).
  struct Placed {
    const char* label;
    std::size_t node;
    float x, y, size;
  };
  // Adding half the size gives the centres: C at (17, 104), A at (104, 17) and F# at (191, 104).
  // These are left, top and right of the box's centre (104, 104) at radius 87, so position 0 is on
  // the left and the circle runs clockwise. Am, on the inner ring, has its centre at (52, 104),
  // radius 52.
  const Placed placed[] = {
      {"C", 0, 2.f, 89.f, 30.f},
      {"A", 6, 89.f, 2.f, 30.f},
      {"F#", 12, 176.f, 89.f, 30.f},
      {"Am", 1, 39.f, 91.f, 26.f},
  };
  for (const Placed& c : placed) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(child_text(w, nodes[c.node], 0), c.label);
    const auto r = w.main().rect(nodes[c.node]);
    // Positions come out of floating-point arithmetic and get a small tolerance, while the sizes
    // are compared exactly.
    EXPECT_NEAR(r.x - b.x, c.x, 0.001f);
    EXPECT_NEAR(r.y - b.y, c.y, 0.001f);
    EXPECT_EQ(r.w, c.size);
    EXPECT_EQ(r.h, c.size);
  }

  // Am is the key; the neighbours of its relative major C, G (position 1) and F (11), are near.
  const auto& theme = m.theme;
  // Halving the node index gives the position, so positions 1 and 11 light both their outer and
  // inner nodes: 2, 3, 22 and 23. The key is tested first and gets the accent, while node 0, its
  // relative major, stays plain.
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const std::size_t position = k / 2;
    vistral_theme::Color want = theme.bg_panel;
    if (k == 1)
      want = theme.accent;
    else if (position == 1 || position == 11)
      want = theme.bg_selected;
    EXPECT_EQ(fill_of(w, nodes[k]), want) << child_text(w, nodes[k], 0);
  }

  struct Sends {
    std::size_t node;
    Msg expected;
  };
  // Position i has the major key i × 7 mod 12, and its inner node the minor key nine semitones
  // above. Node 6 is position 3: 21 mod 12 = 9, A major. Node 7 is (9 + 9) mod 12 = 6, F# minor.
  // Node 23 is position 11: 77 mod 12 = 5, then 14 mod 12 = 2, D minor.
  const Sends sends[] = {
      {0, chord_action(Accion::Paleta{.n = 0, .t = 0})},
      {1, chord_action(Accion::Paleta{.n = 9, .t = 1})},
      {6, chord_action(Accion::Paleta{.n = 9, .t = 0})},
      {7, chord_action(Accion::Paleta{.n = 6, .t = 1})},
      {23, chord_action(Accion::Paleta{.n = 2, .t = 1})},
  };
  for (const Sends& s : sends)
    EXPECT_EQ(click_middle(w, nodes[s.node]), s.expected) << s.node;

  // The three destinations, one per line.
  const std::string shown = child_text(w, row, 2);
  std::vector<std::string> lines;
  // `min` turns a failed search into the end of the string, so the last line is kept and `at` then
  // passes the size and ends the loop. An empty text would give one empty line, which the count of
  // three rejects.
  for (std::size_t at = 0; at <= shown.size();) {
    const std::size_t nl = std::min(shown.find('\n', at), shown.size());
    lines.push_back(shown.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 3u) << shown;
  // The expected lines are built from the same list the music library returns, so this checks how
  // they are shown and not which keys are chosen.
  const auto destinos = ka::quintas::destinos(m.acordes.cancion.paleta);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(lines[i], destinos[i].first.nombre() + " \u2014 " + std::string(destinos[i].second));
}

TEST(ChordScreen, TheTapeNamesEachSlotsRhythmAndTheEditorFollowsTheSelection) {
  TestPlatform p;
  Estado e = starting_state();
  const std::size_t mio = add_user_pattern(e, {{G{G::Silencio{}}}});
  auto& slots = e.cancion.progresion.ranuras;
  // Slots 0 and 1 have no rhythm of their own and differ only in length, so their subtitles must
  // show the length.
  slots[1].compases = 0.5f;
  slots[2].patron = mio;
  slots[3].patron = 99;  // past the bank: entry 0's name
  e.ranura_sel = 2;
  {
    // The state is copied here because it is changed and shown a second time below.
    Model m = chord_screen(p, e);
    Window w(m);
    const auto rows = screen_rows(w);
    const auto tape = w.main().children(rows.at(kTape));
    ASSERT_EQ(tape.size(), 4u);
    // A slot without its own pattern shows its length; one with a pattern shows that pattern's
    // name instead.
    const char* subtitles[] = {"1 compás", "0.5 compás", "Mío", "Redonda"};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(child_text(w, tape[i], 1), subtitles[i]) << i;
      EXPECT_EQ(fill_of(w, tape[i]), i == 2 ? m.theme.accent : m.theme.bg_panel) << i;
    }
    EXPECT_TRUE(nth_text(w, rows.at(kSlotEditor), "Am").has_value());
    EXPECT_TRUE(nth_text(w, rows.at(kSlotEditor), "ritmo: Mío").has_value());
  }
  // The editor must treat the index 99 as the tape does and fall back to "Redonda", without
  // reading past the bank.
  e.ranura_sel = 3;
  {
    Model m = chord_screen(p, e);
    Window w(m);
    EXPECT_TRUE(nth_text(w, screen_rows(w).at(kSlotEditor), "ritmo: Redonda").has_value());
  }

  struct Case {
    const char* what;
    std::size_t slots;
    std::size_t selected;
  };
  const Case cases[] = {
      {"an empty progression", 0, 0},
      {"a selection past the slots", 4, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Estado s = starting_state();
    // The song starts with four slots, so a resize to 0 empties it and a resize to 4 leaves it as
    // it was; only the selection is wrong in the second case.
    s.cancion.progresion.ranuras.resize(c.slots);
    s.ranura_sel = c.selected;
    Model m = chord_screen(p, std::move(s));
    Window w(m);
    const auto rows = screen_rows(w);
    // `kTape` can still be used because the tape lies above the missing slot editor; the names
    // after it would be one too high here.
    EXPECT_EQ(rows.size(), 12u) << "no slot editor";
    EXPECT_FALSE(w.main().find_text("octava").has_value());
    const auto tape = w.main().children(rows.at(kTape));
    const auto empty = w.main().find_text("la cinta está vacía — tocá un acorde de arriba");
    if (c.slots == 0) {
      ASSERT_EQ(tape.size(), 1u);
      // The message is the tape's single child, so an empty tape has one child and not none.
      EXPECT_EQ(empty, tape[0]);
    } else {
      EXPECT_FALSE(empty.has_value());
      ASSERT_EQ(tape.size(), c.slots);
      // A selection past the end must highlight no slot, rather than the last one or the first.
      for (std::size_t t : tape)
        EXPECT_EQ(fill_of(w, t), m.theme.bg_panel);
    }
  }
}

TEST(ChordScreen, NumbersAreFormattedAsShown) {
  struct Bars {
    float x;
    const char* shown;
  };
  // A few thousandths either side of a whole number do not show: 2.004 and 1.996 both give "2",
  // without a trailing ".00", while halves keep their decimal.
  for (const Bars& b : {Bars{3.5f, "3.5"}, Bars{2.f, "2"}, Bars{2.004f, "2"}, Bars{0.5f, "0.5"},
                        Bars{1.996f, "2"}, Bars{8.f, "8"}})
    EXPECT_EQ(acordes::fmt_compases(b.x), b.shown) << b.x;

  // Swing, strum spread and tempo in their steppers.
  TestPlatform p;
  Estado e = starting_state();
  // The user pattern is chosen because its spread of 0.18 is known from the helper.
  e.patron_sel = add_user_pattern(e, {{G{G::Silencio{}}}});
  e.cancion.ajustes.swing = 0.2f;
  // Shown as "99" below: the fraction is cut off, where rounding would give 100.
  e.cancion.ajustes.bpm = 99.9f;
  Model m = chord_screen(p, std::move(e));
  Window w(m);
  const auto rows = screen_rows(w);
  EXPECT_TRUE(nth_text(w, rows.at(kSettings), "20%").has_value());
  EXPECT_TRUE(nth_text(w, rows.at(kSettings), "99").has_value());
  EXPECT_TRUE(nth_text(w, rows.at(kTools), "0.18").has_value());
  // The search matches a node's whole text, so "1" cannot be found inside a longer label such as
  // "1 compás".
  EXPECT_TRUE(nth_text(w, rows.at(kSlotEditor), "1").has_value()) << "the slot's length";
  EXPECT_TRUE(nth_text(w, rows.at(kSlotEditor), "4").has_value()) << "its octave";
  EXPECT_TRUE(nth_text(w, rows.at(kSlotEditor), "0").has_value()) << "its inversion";
}

TEST(ChordScreen, QualityLabelsAndDegreeNumerals) {
  // Labels are gathered in the order of `kCualidades`, whose index is what the quality buttons
  // send, so a reordering there would show up here.
  std::vector<std::string> shown;
  for (ChordQuality q : ka::paleta::kCualidades)
    shown.emplace_back(acordes::etiqueta_cualidad(q));
  const std::vector<std::string> order{"may",  "m", "7",  "m7", "maj7", "sus2", "sus4", "6",  "m6",
                                       "add9", "9", "m9", "5",  "dim",  "dim7", "m7b5", "aug"};
  EXPECT_EQ(shown, order);
  // A default palette is C major, and degrees count from zero: 1 is "ii" and 6 is "vii°". In a
  // minor key degree 2 is a major chord, hence the capitals of "III".
  const ka::Paleta c_major{};
  EXPECT_EQ(acordes::grado_romano(c_major, 1), "ii");
  EXPECT_EQ(acordes::grado_romano(c_major, 6), "vii°");
  EXPECT_EQ(acordes::grado_romano(ka::Paleta{.tipo = ka::TipoTonalidad::Menor}, 2), "III");
}

TEST(ChordScreen, TheFreePaletteMarksItsQualityAndTheKeysChords) {
  TestPlatform p;
  // The quality index decides which of the two rows has the marked segment; the other row must
  // have none, which the empty optional says.
  struct Case {
    std::size_t quality;
    std::optional<std::size_t> first_row;  // the selected segment, if any
    std::optional<std::size_t> second_row;
    std::vector<std::pair<std::size_t, const char*>> numerals;  // root → numeral in C major
  };
  // Nine qualities fill the first row, so index 9 is segment 0 of the second row and index 16 is
  // segment 16 - 9 = 7. Major triads fit C major on C, F and G, and minor ones on D, E and A.
  const Case cases[] = {
      {0, 0, std::nullopt, {{0, "I"}, {5, "IV"}, {7, "V"}}},
      {1, 1, std::nullopt, {{2, "ii"}, {4, "iii"}, {9, "vi"}}},
      {9, std::nullopt, 0, {}},
      {16, std::nullopt, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    Estado e = starting_state();
    e.paleta_libre = true;
    e.cualidad_libre = c.quality;
    Model m = chord_screen(p, std::move(e));
    Window w(m);
    const auto rows = screen_rows(w);
    const std::pair<std::size_t, std::optional<std::size_t>> segmented_rows[] = {{2, c.first_row},
                                                                                 {3, c.second_row}};
    for (const auto& [r, selected] : segmented_rows) {
      const auto segments = w.main().children(w.main().children(rows.at(r)).at(1));
      // An empty optional compares unequal to any index, so in the row without a selection this
      // expects no segment to have a fill.
      for (std::size_t s = 0; s < segments.size(); ++s)
        EXPECT_EQ(fill_of(w, segments[s]).has_value(), selected == s) << "row " << r << " " << s;
    }
    const auto roots = w.main().children(rows.at(4));
    ASSERT_EQ(roots.size(), 12u);
    const ka::Paleta& paleta = m.acordes.cancion.paleta;
    for (std::size_t i = 0; i < 12; ++i) {
      const Chord chord{static_cast<PitchClass>(i), ka::paleta::kCualidades[c.quality]};
      EXPECT_EQ(child_text(w, roots[i], 0), chord.name());
      // Stays empty for a root outside the case's list, which matches `child_text` both for a
      // missing numeral and for an empty one.
      std::string numeral;
      for (const auto& [root, text] : c.numerals)
        if (root == i) numeral = text;
      EXPECT_EQ(child_text(w, roots[i], 1), numeral) << chord.name();
      // The background must agree with the palette's own test of the chord, so the expectation
      // follows the key instead of repeating the list of roots.
      EXPECT_EQ(fill_of(w, roots[i]),
                paleta.es_diatonico(chord) ? m.theme.bg_panel : m.theme.bg_app)
          << chord.name();
    }
  }
}

TEST(ChordScreen, TheBankStepsAndToolsFollowTheShownPattern) {
  TestPlatform p;
  {
    Model m = chord_screen(p, starting_state());
    Window w(m);
    const auto rows = screen_rows(w);
    const auto bank = w.main().children(rows.at(kBank));
    // One leading child, the eleven factory patterns and the "+ vacío" button; because of that
    // first child, pattern i - 1 is shown at child i.
    ASSERT_EQ(bank.size(), 1u + 11u + 1u);
    EXPECT_EQ(child_text(w, bank.back(), 0), "+ vacío");
    for (std::size_t i = 1; i + 1 < bank.size(); ++i)
      EXPECT_EQ(fill_of(w, bank[i]), i - 1 == 2 ? m.theme.accent : m.theme.bg_panel) << i;
    EXPECT_EQ(child_text(w, rows.at(kTools), 0), "de fábrica");
    EXPECT_EQ(w.main().children(rows.at(kCadences)).size(), 1u + 8u);
  }

  // A user pattern of 12 steps: ↓ on 0, ↑ on 5, the rest silent.
  Estado e = starting_state();
  // Steps are silent by default, so only the two that are set below sound.
  std::vector<ka::Paso> pasos(12);
  pasos[0].golpe = G{G::Rasgueo{ka::Direccion::Abajo}};
  pasos[5].golpe = G{G::Rasgueo{ka::Direccion::Arriba}};
  e.patron_sel = add_user_pattern(e, pasos);
  // Makes the shown pattern also the song's pattern, which is what lights the last chip of the
  // tools row.
  e.cancion.ajustes.patron = e.patron_sel;
  Model m = chord_screen(p, std::move(e));
  const auto& theme = m.theme;
  Window w(m);
  const auto rows = screen_rows(w);
  EXPECT_EQ(w.main().children(rows.at(kBank)).size(), 1u + 12u + 1u);
  const auto tools = w.main().children(rows.at(kTools));
  // Child 0 says whose pattern it is, 1 to 4 are the step counts and 11 is the chip that uses the
  // pattern in the whole song. The counts offered are 4, 6, 8 and 16, so with 12 steps none of
  // them is marked.
  ASSERT_EQ(tools.size(), 12u);
  EXPECT_EQ(child_text(w, rows.at(kTools), 0), "mío");
  for (std::size_t k = 1; k <= 4; ++k)
    EXPECT_EQ(fill_of(w, tools[k]), theme.bg_panel) << "step-count chip " << k;
  EXPECT_EQ(fill_of(w, tools[11]), theme.accent) << "the song's pattern";

  const auto cells = w.main().children(rows.at(kSteps));
  ASSERT_EQ(cells.size(), 12u);
  for (std::size_t s = 0; s < 12; ++s) {
    const bool active = s == 0 || s == 5;
    EXPECT_EQ(child_text(w, cells[s], 0), s == 0 ? "↓" : s == 5 ? "↑" : "·") << s;
    // A sounding step wins over the beat colour: step 0 is both and gets the accent. Of the silent
    // ones, 4 and 8 start a group of four and get the panel colour, and the others get the
    // window's background.
    EXPECT_EQ(fill_of(w, cells[s]), active       ? theme.accent
                                    : s % 4 == 0 ? theme.bg_panel
                                                 : theme.bg_app)
        << s;
  }
}

TEST(ChordScreen, ThePlayButtonIsPrimaryOnlyWhileStopped) {
  TestPlatform p;
  // The view takes its label and colour from the model's flag alone, so no audio has to run for
  // the second case.
  for (const bool playing : {false, true}) {
    Model m = chord_screen(p, starting_state(), playing);
    Window w(m);
    const std::size_t row = screen_rows(w).at(kPlay);
    const auto play = w.main().children(row).at(0);
    EXPECT_EQ(child_text(w, play, 0), playing ? "\u25a0 detener" : "\u25b6 tocar en loop");
    EXPECT_EQ(fill_of(w, play), playing ? m.theme.bg_panel : m.theme.accent);
    // The row also shows the song's summary, the same whether playing or stopped.
    EXPECT_EQ(child_text(w, row, 2), m.acordes.resumen());
  }
}

TEST(ChordScreen, RowsKeepTheirHeightsAndChipsShareWhatIsLeft) {
  TestPlatform p;
  Model m = chord_screen(p, starting_state());
  Window w(m);
  const auto body = w.content_rect();
  const auto rows = screen_rows(w);
  // Listed in the order of `RowIndex`; the two 46 px rows hold the degrees and the borrowed
  // chords, and the 52 px one is the tape.
  const float heights[] = {30.f, 30.f, 46.f, 30.f, 46.f, 30.f, 52.f,
                           30.f, 30.f, 38.f, 30.f, 30.f, 30.f};
  ASSERT_EQ(rows.size(), std::size(heights));
  // The first row starts 8 px below the top of the body, and 6 px separate a row from the next:
  // the offsets begin 8, 8 + 30 + 6 = 44, 80, then 80 + 46 + 6 = 132.
  float y = body.y + 8.f;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto r = w.main().rect(rows[i]);
    EXPECT_EQ(r.x, body.x + 10.f) << i;
    EXPECT_EQ(r.w, body.w - 20.f) << i;
    EXPECT_EQ(r.y, y) << i;
    EXPECT_EQ(r.h, heights[i]) << i;
    y += heights[i] + 6.f;
  }

  // The tools row's nine chips share what its two labels, its stepper and eleven gaps leave:
  // the last one's label wraps inside its 26 px.
  const auto tools = w.main().children(rows[kTools]);
  // Twelve children leave eleven gaps of 6 px. Taking out the two 84 px labels and the 96 px
  // stepper leaves nine chips: with a chip of 94 px the row adds up to 846 + 168 + 96 + 66 = 1176
  // px.
  const float chip = (body.w - 20.f - 2.f * 84.f - 96.f - 11.f * 6.f) / 9.f;
  EXPECT_NEAR(w.main().rect(tools.back()).w, chip, 1.f);
  EXPECT_NEAR(chip, 94.f, 1.f);
  EXPECT_EQ(w.main().rect(tools.back()).h, 26.f);

  // The chord buttons of a row share it equally.
  const auto degrees = w.main().children(rows[kDegrees]);
  ASSERT_EQ(degrees.size(), 7u);
  for (std::size_t d : degrees) {
    // Seven buttons have six gaps of 4 px between them. The tolerance of 1 px allows for a width
    // that does not divide evenly.
    EXPECT_NEAR(w.main().rect(d).w, (body.w - 20.f - 6.f * 4.f) / 7.f, 1.f);
    EXPECT_EQ(w.main().rect(d).h, 46.f);
  }
}

TEST(ChordScreenPictures, StartingSongCircleAndFreePalette) {
  TestPlatform p;
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  // Only the writing of the file is checked; what the picture shows is left to the person who
  // opens it.
  const auto save = [&](const Model& m, const char* name) {
    Window w(m);
    EXPECT_TRUE(plat::vector::write_png(dir / name, w.picture(m.theme.bg_app)).has_value());
  };

  // This picture uses the model as the platform starts it, with no state from the helpers, so it
  // shows what a first run looks like.
  Model start = p.start();
  start.screen = 3;
  save(start, "acordes_inicial.png");

  Estado circle = starting_state();
  circle.ver_circulo = true;
  circle.cancion.paleta = ka::Paleta{.tonica = PitchClass::A, .tipo = ka::TipoTonalidad::Menor};
  save(chord_screen(p, std::move(circle)), "acordes_circulo_la_menor.png");

  Estado free = starting_state();
  free.paleta_libre = true;
  free.cualidad_libre = 3;
  std::vector<ka::Paso> pasos(16);
  // Only even steps sound. Steps 0, 4, 8 and 12 play the root, while 2, 6, 10 and 14 play voices
  // 2, 0, 1 and 2 from s % 3, so the picture has several kinds of cell.
  for (std::size_t s = 0; s < 16; s += 2)
    pasos[s].golpe = s % 4 == 0 ? G{G::Fundamental{}} : G{G::Voz{static_cast<std::uint8_t>(s % 3)}};
  free.patron_sel = add_user_pattern(free, pasos);
  // The same pattern is given to the selected slot, so the picture shows its name both on the tape
  // and in the slot editor.
  free.cancion.progresion.ranuras[1].patron = free.patron_sel;
  free.ranura_sel = 1;
  save(chord_screen(p, std::move(free)), "acordes_paleta_libre.png");
}

}  // namespace acordes_view_test

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <fstream>
#include <iterator>
#include <sstream>

namespace acordes_view_test {

// The kept frame's colour 4 px inside a box's left edge, halfway down: the fill, clear of the
// label.
void expect_fill_at(const korin_test::KeptFrame& frame, const std::array<float, 4>& box,
                    std::array<int, 3> want) {
  // The box is x, y, width and height, so half of its fourth value leads to the middle line.
  const auto px = frame.at(static_cast<int>(box[0] + 4.f), static_cast<int>(box[1] + box[3] / 2.f));
  // Compares three channels, with a small tolerance so that a slight difference in the drawn
  // colour does not fail the test.
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(px[c], want[c], 3) << "channel " << c;
}

TEST(ChordScreenGuion, ACadenceTransposedLoopedAndFoundAgainInTheNextRun) {
  const korin_test::GuionRun run =
      korin_test::run_guion({.script = "acordes-cinta", .projects = "proyectos"});
  // An ASSERT, because the checks below read the run's output, frames and files, which mean little
  // after a failed run.
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  korin_test::keep_frames(run, "acordes_guion_");
  // The second Escape quit, before the script's last wait ran out.
  EXPECT_TRUE(run.out.contains("\napplied 129 Quit\n")) << run.out;
  // The script's closing step must be absent from the output, or the run would have ended by
  // itself and not by the key press.
  EXPECT_FALSE(run.out.contains("step 32 end")) << run.out;

  // "■ detener" on the panel colour while the loop plays, "▶ tocar en loop" on the accent after.
  const auto boxes = korin_test::reported_boxes(run.out);
  // Boxes and frames are paired by index below, so both counts must be two before either is read.
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  ASSERT_EQ(run.frames.size(), 2u);
  expect_fill_at(run.frames[0], boxes[0], {0x16, 0x1A, 0x24});
  expect_fill_at(run.frames[1], boxes[1], {0x6E, 0x8C, 0xDC});

  const fs::path projects = run.dir->path() / "proyectos";
  // Opened as binary so the parser gets the bytes exactly as they were written, without newline
  // translation.
  std::ifstream in(projects / ka::kArchivoCancion, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const auto song = ka::leer_cancion(text);
  ASSERT_TRUE(song.has_value()) << text;
  std::vector<std::string> names;
  for (const auto& r : song->progresion.ranuras)
    names.push_back(r.nombre());
  EXPECT_EQ(names, (std::vector<std::string>{"Em", "A", "D"}));
  EXPECT_EQ(song->paleta.tonica, PitchClass::D);

  // A second process is pointed at the first one's project folder, so the tape it shows can come
  // only from the saved song.
  const korin_test::GuionRun again = korin_test::run_guion(
      {.script = "acordes-vuelta", .env = {{"KORIN_PROJ_DIR", projects.string()}}});
  ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
  korin_test::keep_frames(again, "acordes_guion_vuelta_");
  const auto tape = korin_test::reported_boxes(again.out);
  ASSERT_EQ(tape.size(), 3u) << again.out;
  // The three slots stand from left to right in order, and the equal tops of the first and the
  // last show that they share one line.
  EXPECT_LT(tape[0][0], tape[1][0]);
  EXPECT_LT(tape[1][0], tape[2][0]);
  EXPECT_EQ(tape[0][1], tape[2][1]);
}

}  // namespace acordes_view_test
#endif

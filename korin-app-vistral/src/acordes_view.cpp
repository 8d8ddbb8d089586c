// The chord screen: one column of rows drawn from `acordes::Estado`, every control sending one
// `Msg::Acordes` action. Nothing here changes state.
#include "korin_app_vistral/acordes_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_acordes/quintas.hpp"
#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/num.hpp"
#include "plat/num/fixed.hpp"
#include "segmented/segmented.hpp"

namespace korin_app_vistral::acordes {

namespace {

namespace lay = plat::layout;
namespace ka = korin_acordes;
namespace ids = loqen_localize::korin_ids;
using korin_core::ChordQuality;
using loqen_localize::t;
using msg::Msg;
using vistral_theme::Theme;
using Views = vistral_compositor::Views<Msg>;

// Indexed by pitch class with C at 0, and spelled with sharps only. The key row also sends an
// option's position as the tonic, so this order must match `korin_core::PitchClass`.
constexpr std::array<std::string_view, 12> kPitchNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
// Pitch classes around the circle of fifths, clockwise from C.
constexpr std::array<std::size_t, 12> kCircleOrder{0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};
// The cadence templates that get a chip.
constexpr std::size_t kCadenceChips = 8;
// The free palette's qualities are split over two segmented rows: the first nine, then the rest.
constexpr std::size_t kFirstQualityRow = 9;

// Wraps one action as the message a control sends on click. `A` has to be a type that can
// initialise `Accion`.
template <class A>
Msg act(A action) {
  return Msg::Acordes{Accion{std::move(action)}};
}

// A horizontal row of the screen: full width, `height` high, items centred vertically and
// `gap` apart, never squeezed.
MsgView row(float height, float gap, Views items) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(height)})
      .gap({.width = lay::px(gap), .height = lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .flex_shrink(0.f)
      .children(std::move(items));
}

segmented::SegmentedPalette segment_colours(const Theme& theme) {
  return {.track = theme.bg_button,
          .selected = theme.bg_panel,
          .selected_text = theme.fg_text,
          .text = theme.fg_muted,
          .hover = theme.bg_row_hover};
}

// A segmented control of these options; option i sends `to_msg(i)`.
template <class F>
MsgView segments(const Theme& theme, const std::vector<std::string>& options,
                 std::uint64_t selected, F to_msg) {
  return segmented::segmented_view<Msg>(options, selected, to_msg, segment_colours(theme));
}

// The enumerator's value serves as a semitone index from C, comparable with the entries of
// `kCircleOrder` and usable as a segment position.
std::size_t pc_of(korin_core::PitchClass pc) {
  return static_cast<std::size_t>(pc);
}

// The bank entry a pattern index shows: entry 0 past the bank.
const ka::Patron* shown_pattern(const ka::Banco& banco, std::size_t i) {
  // Null only for an empty bank, so callers have to test it. The pointer refers into `banco` and
  // lasts as long as its pattern vector is left untouched.
  if (banco.patrones.empty()) return nullptr;
  return &banco.patrones[i < banco.patrones.size() ? i : 0];
}

std::string pattern_name(const ka::Banco& banco, std::size_t i) {
  // An empty bank yields an empty name; an index past the end yields the name of entry 0.
  const ka::Patron* p = shown_pattern(banco, i);
  return p ? p->nombre : std::string();
}

// Row 1 with the circle: the 24 nodes and the three destinations.
MsgView circle_row(const Estado& estado, const Theme& theme) {
  // Each of the twelve angles carries two nodes: a major key on the outer ring and its relative
  // minor on the inner one. A click sends root and mode together, unlike the segmented key row,
  // which sends the tonic alone.
  const ka::Paleta& paleta = estado.cancion.paleta;
  const bool mayor = paleta.tipo == ka::TipoTonalidad::Mayor;
  // A minor key is highlighted around its relative major.
  const korin_core::PitchClass reference =
      mayor ? paleta.tonica : ka::quintas::relativa(paleta).tonica;
  Views nodes;
  nodes.reserve(2 * kCircleOrder.size());
  for (std::size_t i = 0; i < kCircleOrder.size(); ++i) {
    const std::size_t pc = kCircleOrder[i];
    // The relative minor lies nine semitones up, wrapped to the octave: C is 0 and gives 9, A; G
    // is 7 and gives 16 % 12 = 4, E.
    const std::size_t minor = (pc + 9) % 12;
    // One twelfth of a full turn per step, so neighbours stand 30 degrees apart and i = 3 lands at
    // a quarter turn.
    const float angle = static_cast<float>(i) * 6.2831855f / 12.f;
    // Exactly one fifth away, so the reference itself does not count: around C these are F and G.
    // Major and minor nodes at the same angle share the flag.
    const bool near =
        ka::quintas::distancia(static_cast<korin_core::PitchClass>(pc), reference) == 1;
    // Outer ring. A node reaches 87 + 15 = 102 px from the centre, just inside the 104 px
    // half-width of the box.
    nodes.push_back(nodo_circulo(theme, kPitchNames[pc],
                                 {.angle = angle,
                                  .radius = 87.f,
                                  .size = 30.f,
                                  .selected = mayor && pc_of(paleta.tonica) == pc,
                                  .near = near},
                                 act(Accion::Paleta{.n = pc, .t = 0})));
    // Inner ring. Its nodes end at 52 + 13 = 65 px and the outer ones begin at 87 - 15 = 72 px,
    // which leaves 7 px between the rings. Here `.t` is 1 for minor, where the outer ring sends 0.
    nodes.push_back(nodo_circulo(theme, std::string(kPitchNames[minor]) + "m",
                                 {.angle = angle,
                                  .radius = 52.f,
                                  .size = 26.f,
                                  .selected = !mayor && pc_of(paleta.tonica) == minor,
                                  .near = near},
                                 act(Accion::Paleta{.n = minor, .t = 1})));
  }
  // The nodes are placed absolutely and give the box no size of their own, so it is fixed here.
  // `nodo_circulo` assumes this same 208 px; change both together.
  MsgView box =
      MsgView().size({lay::px(208.f), lay::px(208.f)}).flex_shrink(0.f).children(std::move(nodes));

  std::string destinations;
  // The line break goes before each entry but the first, so the text neither starts nor ends with
  // an empty line.
  for (const auto& [destino, explicacion] : ka::quintas::destinos(paleta)) {
    if (!destinations.empty()) destinations += '\n';
    destinations += fmt::format("{} \u2014 {}", destino.nombre(), explicacion);
  }
  // 216 px leaves 4 px above and below the 208 px box.
  return row(216.f, 14.f,
             vistral_compositor::views(genesis::label_cell(theme, "Tonalidad"), std::move(box),
                                       genesis::text_grow(destinations, 11.f, theme.fg_muted)));
}

MsgView key_row(const Estado& estado, const Theme& theme) {
  // The circle replaces the segmented row rather than joining it, so the key is chosen in one
  // place at a time.
  if (estado.ver_circulo) return circle_row(estado, theme);
  const std::vector<std::string> names(kPitchNames.begin(), kPitchNames.end());
  return genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, "Tonalidad"),
                                segments(theme, names, pc_of(estado.cancion.paleta.tonica),
                                         [](std::uint64_t i) { return act(Accion::Tonica{i}); })));
}

// Segment 0 is major and 1 is minor, the same numbering the circle uses for `.t`. The chips beside
// it show flags of the state; two of them, the free palette and the circle, change which rows
// `body` and `key_row` build.
MsgView mode_row(const Estado& estado, const Theme& theme) {
  const ka::Paleta& paleta = estado.cancion.paleta;
  MsgView mode = MsgView()
                     .size({lay::px(240.f), lay::px(28.f)})
                     .flex_shrink(0.f)
                     .child(segments(theme, {"mayor", "menor"},
                                     paleta.tipo == ka::TipoTonalidad::Menor ? 1 : 0,
                                     [](std::uint64_t i) { return act(Accion::Modo{i}); }));
  return genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, "Modo"), std::move(mode),
      genesis::chip(theme, t(ids::with_sevenths), paleta.septimas, act(Accion::Septimas{})),
      genesis::chip(theme, "paleta libre", estado.paleta_libre, act(Accion::PaletaLibre{})),
      genesis::chip(theme, t(ids::circle), estado.ver_circulo, act(Accion::Circulo{})),
      genesis::text_grow("", 11.f, theme.fg_muted)));
}

// The free palette: two rows of qualities and the twelve roots with the chosen one.
void free_palette_rows(const Estado& estado, const Theme& theme, Views& rows) {
  // One flat index into `kCualidades`, though the screen shows it over two controls. Each control
  // translates between its own option numbers and this index.
  const std::size_t q = estado.cualidad_libre;
  std::vector<std::string> first, second;
  for (std::size_t i = 0; i < ka::paleta::kCualidades.size(); ++i)
    (i < kFirstQualityRow ? first : second)
        .emplace_back(etiqueta_cualidad(ka::paleta::kCualidades[i]));
  // When the choice is in the other row, the selected position is `first.size()`, one past the
  // last option, so it matches no segment here.
  rows.push_back(genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, "Cualidad"),
      segments(theme, first, q < kFirstQualityRow ? q : first.size(),
               [](std::uint64_t i) { return act(Accion::Cualidad{i}); }))));
  // Guards the unsigned subtraction below: q = 11 becomes option 2, while q = 3 would wrap to a
  // huge number. An index past the table belongs to neither row.
  const bool in_second = q >= kFirstQualityRow && q < ka::paleta::kCualidades.size();
  // The callback adds the offset back, so option 2 of this row sends quality 11. Without it a
  // click would pick a quality of the first row.
  rows.push_back(genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, ""),
      segments(theme, second, in_second ? q - kFirstQualityRow : second.size(),
               [](std::uint64_t i) { return act(Accion::Cualidad{i + kFirstQualityRow}); }))));

  const ka::Paleta& paleta = estado.cancion.paleta;
  // An index past the table falls back to the last quality, which keeps the lookup in range even
  // when no segment is selected.
  const ChordQuality quality =
      ka::paleta::kCualidades[std::min(q, ka::paleta::kCualidades.size() - 1)];
  Views buttons;
  buttons.reserve(12);
  // One button per semitone from C, all with the chosen quality; the click sends only the root.
  for (std::size_t i = 0; i < 12; ++i) {
    const korin_core::Chord chord{static_cast<korin_core::PitchClass>(i), quality};
    std::optional<std::string> roman;
    // A chord that is no degree of the current palette keeps `roman` empty, and its button then
    // has no second line.
    if (const auto d = paleta.grado_de(chord)) roman = grado_romano(paleta, *d);
    // The button copies both texts, so the temporary name and the loop's `roman` may end with this
    // iteration.
    buttons.push_back(boton_acorde(theme, chord.name(), roman,
                                   {.diatonic = paleta.es_diatonico(chord)},
                                   act(Accion::Libre{i})));
  }
  rows.push_back(row(46.f, 4.f, std::move(buttons)));
}

// Takes the place of the free palette when that is off. A button sends its position in `grados()`,
// not the chord, so the number has meaning only against the palette it was drawn from.
MsgView degree_row(const Estado& estado, const Theme& theme) {
  Views buttons;
  buttons.reserve(7);
  std::size_t i = 0;
  for (const auto& [roman, chord] : estado.cancion.paleta.grados())
    buttons.push_back(
        boton_acorde(theme, chord.name(), roman, {.diatonic = true}, act(Accion::Grado{i++})));
  return row(46.f, 4.f, std::move(buttons));
}

// Like the degrees, these buttons send a position, here in the list `prestados` returns for the
// current palette. The list sets how many buttons there are.
MsgView borrowed_row(const Estado& estado, const Theme& theme) {
  Views buttons;
  std::size_t i = 0;
  for (const ka::Prestado& p : ka::quintas::prestados(estado.cancion.paleta))
    buttons.push_back(
        boton_acorde(theme, p.acorde.name(), p.nombre, {}, act(Accion::Prestado{i++})));
  return row(46.f, 4.f, std::move(buttons));
}

// Stops at the chip limit or at the end of the table, whichever comes first, so shortening the
// table needs no change here. The chips are momentary and never drawn as selected.
MsgView cadence_row(const Theme& theme) {
  Views items;
  items.push_back(genesis::label_cell(theme, "Cadencias"));
  for (std::size_t i = 0; i < kCadenceChips && i < ka::kCadencias.size(); ++i)
    items.push_back(
        genesis::chip(theme, ka::kCadencias[i].nombre, false, act(Accion::Cadencia{i})));
  return genesis::dialog_row(std::move(items));
}

// A slot's rhythm as the tape and the slot editor name it: its own pattern, when it has one.
std::optional<std::string> slot_pattern(const Estado& estado, const ka::Ranura& slot) {
  // No value means the slot follows the song's rhythm. A slot whose index is past the bank still
  // counts as having its own and shows the name of entry 0.
  if (!slot.patron) return std::nullopt;
  return pattern_name(estado.banco, *slot.patron);
}

MsgView tape_row(const Estado& estado, const Theme& theme) {
  const auto& slots = estado.cancion.progresion.ranuras;
  Views items;
  // The hint sits in the same 52 px row as the slots, so the rows below stay put when the first
  // chord arrives.
  if (slots.empty()) {
    items.push_back(genesis::text_grow(t(ids::tape_empty), 12.f, theme.fg_muted));
  } else {
    items.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // A slot with its own rhythm shows that name; any other shows its length, so 1.5 bars reads
      // "1.5 compás".
      const std::string subtitle =
          slot_pattern(estado, slots[i]).value_or(fmt_compases(slots[i].compases) + " compás");
      // A selection past the last slot matches no button, and `body` then leaves out the editor
      // too.
      items.push_back(boton_acorde(theme, slots[i].nombre(), subtitle,
                                   {.diatonic = true, .selected = i == estado.ranura_sel},
                                   act(Accion::Seleccionar{i})));
    }
  }
  return row(52.f, 4.f, std::move(items));
}

// Edits the selected slot. The actions carry a step or nothing, not a slot number, so `slot` has
// to be the one at `ranura_sel`, as `body` passes it; otherwise the row would show one slot and
// change another.
MsgView slot_editor_row(const Estado& estado, const ka::Ranura& slot, const Theme& theme) {
  const std::optional<std::string> own = slot_pattern(estado, slot);
  Views items;
  items.reserve(11);
  items.push_back(genesis::label_cell(theme, slot.nombre()));
  // Length moves by half a bar per click, which is why `fmt_compases` keeps one decimal.
  items.push_back(genesis::stepper(theme, fmt_compases(slot.compases), act(Accion::Compases{-0.5f}),
                                   act(Accion::Compases{0.5f})));
  items.push_back(genesis::label_cell(theme, "octava"));
  items.push_back(genesis::stepper(theme, fmt::format("{}", slot.octava), act(Accion::Octava{-1}),
                                   act(Accion::Octava{1})));
  items.push_back(genesis::label_cell(theme, t(ids::inversion)));
  items.push_back(genesis::stepper(theme, fmt::format("{}", slot.inversion),
                                   act(Accion::Inversion{-1}), act(Accion::Inversion{1})));
  // Lit only when the slot has its own rhythm; otherwise the text says that it comes from the
  // song.
  items.push_back(genesis::chip(theme, "ritmo: " + own.value_or(t(ids::from_song)), own.has_value(),
                                act(Accion::CiclarPatron{})));
  items.push_back(genesis::chip(theme, "\u25c0", false, act(Accion::Mover{-1})));
  items.push_back(genesis::chip(theme, "\u25b6", false, act(Accion::Mover{1})));
  items.push_back(genesis::chip(theme, "duplicar", false, act(Accion::Duplicar{})));
  items.push_back(genesis::chip(theme, "quitar", false, act(Accion::Quitar{})));
  return genesis::dialog_row(std::move(items));
}

MsgView bank_row(const Estado& estado, const Theme& theme) {
  const auto& patrones = estado.banco.patrones;
  Views items;
  // Two more than the patterns: the label in front and the chip for a new pattern at the end.
  items.reserve(patrones.size() + 2);
  items.push_back(genesis::label_cell(theme, "Ritmo"));
  // A selection past the bank lights no chip here, though `shown_pattern` lets the step row draw
  // entry 0.
  for (std::size_t i = 0; i < patrones.size(); ++i)
    items.push_back(genesis::chip(theme, patrones[i].nombre, i == estado.patron_sel,
                                  act(Accion::ElegirPatron{i})));
  items.push_back(genesis::chip(theme, t(ids::empty_slot), false, act(Accion::NuevoPatron{})));
  return genesis::dialog_row(std::move(items));
}

// `shown` may be null, when the bank is empty. The row then has no cells but keeps its 38 px
// height.
MsgView steps_row(const ka::Patron* shown, const Theme& theme) {
  Views cells;
  if (shown) {
    cells.reserve(shown->pasos.size());
    for (std::size_t s = 0; s < shown->pasos.size(); ++s) {
      // Steps 0, 4, 8 and 12 get the downbeat shade, whatever the song's bar length. It shows only
      // on silent steps, because `celda_paso` gives the active colour precedence.
      const ka::Golpe& golpe = shown->pasos[s].golpe;
      cells.push_back(celda_paso(theme, golpe.simbolo(),
                                 {.active = !golpe.silencio(), .downbeat = s % 4 == 0},
                                 act(Accion::CiclarPaso{s})));
    }
  }
  return row(38.f, 4.f, std::move(cells));
}

MsgView tools_row(const Estado& estado, const ka::Patron* shown, const Theme& theme) {
  // Without a pattern the count is 0, which matches none of the length chips, and the strum width
  // reads as zero.
  const std::size_t steps = shown ? shown->pasos.size() : 0;
  const float spread = shown ? shown->ancho_rasgueo : 0.f;
  Views items;
  items.reserve(12);
  // Factory patterns fill the front of the bank and `fabrica` is their count: with 6 of them,
  // index 5 is labelled factory and index 6 the user's own.
  items.push_back(genesis::label_cell(
      theme, estado.patron_sel < estado.banco.fabrica ? t(ids::factory) : t(ids::mine)));
  // A pattern of another length, say 12 steps, lights none of the four.
  for (std::size_t n : {4u, 6u, 8u, 16u})
    items.push_back(genesis::chip(theme, fmt::format("{}", n), steps == n, act(Accion::Pasos{n})));
  items.push_back(genesis::chip(theme, "rotar \u25c0", false, act(Accion::Rotar{-1})));
  items.push_back(genesis::chip(theme, "rotar \u25b6", false, act(Accion::Rotar{1})));
  items.push_back(genesis::chip(theme, "limpiar", false, act(Accion::LimpiarPatron{})));
  items.push_back(genesis::chip(theme, t(ids::make_mine), false, act(Accion::HacerMio{})));
  items.push_back(genesis::label_cell(theme, "rasgueo"));
  // Two decimals, because a click moves the value by 0.04 and fewer would hide single steps.
  items.push_back(genesis::stepper(theme, fmt::format("{:.2}", plat::num::Fixed{spread}),
                                   act(Accion::Rasgueo{-0.04f}), act(Accion::Rasgueo{0.04f})));
  // Lit while the selected pattern is also the song's default, the one that slots without their
  // own rhythm refer to.
  items.push_back(genesis::chip(theme, "usarlo en toda la canción",
                                estado.cancion.ajustes.patron == estado.patron_sel,
                                act(Accion::PatronEnTodo{})));
  return genesis::dialog_row(std::move(items));
}

MsgView settings_row(const Estado& estado, const Theme& theme) {
  // These controls show song-wide values. Steppers send a signed change, the bar chips send the
  // new value itself, and the remaining chips send an action for the receiver to apply.
  const ka::Ajustes& a = estado.cancion.ajustes;
  Views items;
  items.reserve(12);
  items.push_back(genesis::label_cell(theme, "Tempo"));
  items.push_back(
      genesis::stepper(theme, fmt::format("{}", plat::num::saturating_cast<std::int32_t>(a.bpm)),
                       act(Accion::Tempo{-4.f}), act(Accion::Tempo{4.f})));
  items.push_back(genesis::label_cell(theme, t(ids::bar)));
  // Beats per bar is a float, so it is matched within 0.01 instead of exactly. A value such as 5
  // lights neither this chip nor the next.
  items.push_back(genesis::chip(theme, "4/4", std::fabs(a.beats_por_compas - 4.f) < 0.01f,
                                act(Accion::Compas{4.f})));
  items.push_back(genesis::chip(theme, "3/4", std::fabs(a.beats_por_compas - 3.f) < 0.01f,
                                act(Accion::Compas{3.f})));
  items.push_back(genesis::label_cell(theme, "swing"));
  // Swing is stored as a fraction and shown as a percentage: 0.15 reads 15%, and a click of 0.05
  // moves it by 5 points.
  items.push_back(genesis::stepper(theme, fmt::format("{:.0}%", plat::num::Fixed{a.swing * 100.f}),
                                   act(Accion::Swing{-0.05f}), act(Accion::Swing{0.05f})));
  items.push_back(genesis::chip(theme, "bajo", a.bajo, act(Accion::Bajo{})));
  items.push_back(genesis::chip(theme, t(ids::drums), a.bateria, act(Accion::Bateria{})));
  // Transposition counts semitones, so a whole tone is 2.
  items.push_back(genesis::chip(theme, "\u22121 tono", false, act(Accion::Transponer{-2})));
  items.push_back(genesis::chip(theme, "+1 tono", false, act(Accion::Transponer{2})));
  items.push_back(genesis::chip(theme, "\u00d72", false, act(Accion::Repetir{})));
  return genesis::dialog_row(std::move(items));
}

MsgView play_row(const Estado& estado, const Theme& theme, bool playing) {
  // Both labels send the same `TocarLoop`; whether it starts or stops is left to the receiver.
  // `playing` only changes the text and the emphasis.
  return genesis::dialog_row(vistral_compositor::views(
      genesis::pill_button(theme, playing ? "\u25a0 detener" : "\u25b6 tocar en loop",
                           act(Accion::TocarLoop{}), !playing),
      genesis::pill_button(theme, t(ids::to_piano_roll), act(Accion::AlPianoRoll{}), false),
      genesis::text_grow(estado.resumen(), 11.f, theme.fg_muted)));
}

}  // namespace

MsgView boton_acorde(const Theme& theme, std::string_view name,
                     std::optional<std::string_view> subtitle, ChordButtonLook look,
                     const msg::Msg& message) {
  // Selection outranks membership of the key: a selected chord gets the accent fill and the
  // dark-on-accent text role even when it is outside the key.
  const vistral_theme::Color fill =
      look.selected ? theme.accent : (look.diatonic ? theme.bg_panel : theme.bg_app);
  const vistral_theme::Color name_colour =
      look.selected ? theme.bg_app : (look.diatonic ? theme.fg_text : theme.fg_muted);
  // A zero base width with equal growth splits the row evenly whatever the names' lengths. Seven
  // buttons with 4 px gaps each get (width - 24) / 7.
  MsgView button = MsgView()
                       .size({lay::pct(0.f), lay::pct(100.f)})
                       .flex_grow(1.f)
                       .flex_shrink(1.f)
                       .flex_direction(lay::FlexDirection::Column)
                       .align_items(lay::AlignItems::Center)
                       .justify_content(lay::AlignContent::Center)
                       .radius(6.0)
                       .fill(fill)
                       .hover_fill(theme.bg_row_hover)
                       .on_click(message)
                       .child(MsgView()
                                  .text(std::string(name), 14.f, name_colour)
                                  .size({lay::pct(100.f), lay::px(18.f)}));
  // An absent subtitle adds no second line, leaving the name centred alone. With one, the lines
  // take 18 + 14 = 32 px, which fits the 46 and 52 px rows used above.
  if (!subtitle) return button;
  return std::move(button).child(
      MsgView()
          .text(std::string(*subtitle), 10.f, look.selected ? theme.bg_app : theme.fg_muted)
          .size({lay::pct(100.f), lay::px(14.f)}));
}

MsgView celda_paso(const Theme& theme, std::string_view symbol, StepCellLook look,
                   const msg::Msg& message) {
  // An active step ignores the downbeat shade; only silent ones tell the two backgrounds apart.
  const vistral_theme::Color fill =
      look.active ? theme.accent : (look.downbeat ? theme.bg_panel : theme.bg_app);
  // Sized like the chord buttons, so 4 or 16 steps fill the same row in equal cells.
  return MsgView()
      .size({lay::pct(0.f), lay::pct(100.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .radius(4.0)
      .fill(fill)
      .hover_fill(theme.bg_row_hover)
      .on_click(message)
      .child(
          MsgView().text(std::string(symbol), 13.f, look.active ? theme.bg_app : theme.fg_muted));
}

MsgView nodo_circulo(const Theme& theme, std::string_view label, const CircleNode& node,
                     const msg::Msg& message) {
  // 104 is the centre of the 208 px box; angle 0 points left.
  constexpr float kCentre = 104.f;
  // A quarter turn, subtracted from the angle below. It moves the start of the circle from the top
  // to the left.
  constexpr float kQuarter = 1.5707964f;
  // Computes the node's left edge, hence the half size taken off. For outer C, angle 0 gives a
  // sine of -1: 104 - 87 - 15 = 2.
  const float left = kCentre + node.radius * std::sin(node.angle - kQuarter) - node.size / 2.f;
  // The cosine is subtracted because y grows downwards, which makes rising angles run clockwise.
  // Outer C gets 104 - 0 - 15 = 89; outer A, at a quarter turn, gets 104 - 87 - 15 = 2, the top of
  // the box.
  const float top = kCentre - node.radius * std::cos(node.angle - kQuarter) - node.size / 2.f;
  // The selected key outranks a neighbouring one, here and in the text colour.
  const vistral_theme::Color fill =
      node.selected ? theme.accent : (node.near ? theme.bg_selected : theme.bg_panel);
  const vistral_theme::Color text =
      node.selected ? theme.bg_app : (node.near ? theme.fg_text : theme.fg_muted);
  // Taken out of the normal flow so that the rings can share one box; a corner radius of half the
  // size makes the square a circle.
  return MsgView()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(top), .left = lay::px(left)})
      .size({lay::px(node.size), lay::px(node.size)})
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .radius(static_cast<double>(node.size) / 2.0)
      .fill(fill)
      .hover_fill(theme.bg_row_hover)
      .on_click(message)
      .child(MsgView().text(std::string(label), 11.f, text));
}

std::string fmt_compases(float x) {
  const float whole = std::round(x);
  if (std::fabs(x - whole) < 0.01f)
    return fmt::format("{}", plat::num::saturating_cast<std::int32_t>(whole));
  return fmt::format("{:.1}", plat::num::Fixed{x});
}

// `i` is a zero-based degree of this palette, such as `grado_de` returns. The numeral depends on
// the quality of the degree's chord as well as its position.
std::string grado_romano(const ka::Paleta& paleta, std::size_t i) {
  return ka::paleta::romano(i, paleta.grado(i).quality);
}

std::string_view etiqueta_cualidad(ChordQuality q) {
  // In the order of ChordQuality.
  static constexpr std::array<std::string_view, korin_core::kChordQualityCount> kLabels{
      "may", "m", "dim", "aug",  "maj7", "m7",   "7", "sus2", "sus4",
      "5",   "6", "m6",  "add9", "dim7", "m7b5", "9", "m9"};
  // A value outside the table gives an empty label. The views point at static text, so callers may
  // keep them. Adding a quality needs a label at the same position, since a shorter list would
  // compile and leave the last ones empty.
  const auto i = static_cast<std::size_t>(q);
  return i < kLabels.size() ? kLabels[i] : std::string_view();
}

// Builds the whole screen afresh from the state, top to bottom in the order of the pushes.
// `playing` comes in separately and reaches only the last row.
MsgView body(const Estado& estado, const Theme& theme, bool playing) {
  Views rows;
  rows.reserve(16);
  rows.push_back(key_row(estado, theme));
  rows.push_back(mode_row(estado, theme));
  // The free palette adds three rows itself, two of qualities and one of roots, where the degrees
  // need one.
  if (estado.paleta_libre)
    free_palette_rows(estado, theme, rows);
  else
    rows.push_back(degree_row(estado, theme));
  rows.push_back(genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, t(ids::borrowed)),
                                genesis::text_grow(t(ids::outside_key), 10.5f, theme.fg_muted))));
  rows.push_back(borrowed_row(estado, theme));
  rows.push_back(cadence_row(theme));
  rows.push_back(tape_row(estado, theme));
  const auto& slots = estado.cancion.progresion.ranuras;
  // Covers both an empty tape and a selection left past its end; the editor row is then omitted
  // instead of reading a slot that does not exist.
  if (estado.ranura_sel < slots.size())
    rows.push_back(slot_editor_row(estado, slots[estado.ranura_sel], theme));
  rows.push_back(bank_row(estado, theme));
  // Looked up once and handed to both rows, so the steps and the tools describe the same pattern.
  // Null for an empty bank, which both accept.
  const ka::Patron* shown = shown_pattern(estado.banco, estado.patron_sel);
  rows.push_back(steps_row(shown, theme));
  rows.push_back(tools_row(estado, shown, theme));
  rows.push_back(settings_row(estado, theme));
  rows.push_back(play_row(estado, theme, playing));
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_direction(lay::FlexDirection::Column)
      .padding(lay::px(10.f), lay::px(8.f))
      .gap({.width = lay::px(0.f), .height = lay::px(6.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .fill(theme.bg_app)
      .children(std::move(rows));
}

}  // namespace korin_app_vistral::acordes

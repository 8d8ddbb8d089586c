// Keyboard routing. The shortcut tables are data: one row per key, the Alt column beside the
// plain one, each cell saying what Control, Shift and the letter's case pick.
#include "korin_app_vistral/keys.hpp"

#include <array>
#include <string>
#include <utility>
#include <variant>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/menus.hpp"
#include "korin_app_vistral/record.hpp"
#include "plat/unicode/text.hpp"

namespace korin_app_vistral::keys {

namespace {

using korin_editor_core::EditCommand;
using msg::Msg;
using vistral_entrada::Key;
using vistral_entrada::KeyState;
using vistral_entrada::Modifiers;
using vistral_entrada::NamedKey;

// Empty for a key that carries a character, so comparing the result with a NamedKey is simply
// false for letters and digits.
std::optional<NamedKey> named(const KeyEvent& e) {
  if (const auto* n = std::get_if<Key::Named>(&e.key.value)) return n->key;
  return std::nullopt;
}

// The key's own text (not what it typed): a release keeps it too.
const std::string* character(const KeyEvent& e) {
  const auto* c = std::get_if<Key::Character>(&e.key.value);
  return c ? &c->text : nullptr;
}

// False on release, so a dialog that forwards its other keys also forwards the release of Enter
// and Escape.
bool pressed(const KeyEvent& e, NamedKey k) {
  return e.state == KeyState::Pressed && named(e) == k;
}

Msg edit(EditCommand::Kind kind) {
  return Msg::Edit{{std::move(kind)}};
}

// ---- Dialogs --------------------------------------------------------------------------------

// An open dialog takes every key: Enter and Escape pressed are its own, the rest goes to it.
struct DialogRow {
  bool (*open)(const appmodel::Model&);
  Msg enter;
  Msg escape;
  Msg (*other)(const KeyEvent&);
};

// Turns a message type into a plain function that wraps the event, so a table row can hold it as a
// function pointer. The dialog then receives the whole event, releases included.
template <class V>
Msg with_key(const KeyEvent& e) {
  return V{e};
}
// For dialogs with no use for other keys: the event is discarded and a fixed message goes out,
// which still keeps the key from reaching the screen underneath.
template <class V>
Msg swallow(const KeyEvent&) {
  return V{};
}

// Row order is priority: if two of these were open at once, the earlier row would take the key. A
// new dialog needs a row here, or its keys fall through to the recording, search and screen
// handling in route.
const std::array<DialogRow, 6>& dialog_rows() {
  static const std::array<DialogRow, 6> rows{{
      {[](const appmodel::Model& m) { return m.genesis.has_value(); }, Msg::GenesisSubmit{},
       Msg::GenesisClose{}, &with_key<Msg::GenesisKey>},
      {[](const appmodel::Model& m) { return m.escucha.has_value(); }, Msg::EscuchaRun{},
       Msg::EscuchaClose{}, &swallow<Msg::EscuchaBackdrop>},
      {[](const appmodel::Model& m) { return m.estilo.has_value(); }, Msg::EstiloApply{},
       Msg::EstiloClose{}, &swallow<Msg::EstiloBackdrop>},
      {[](const appmodel::Model& m) { return m.instr.has_value(); }, Msg::InstrSubmit{},
       Msg::InstrClose{}, &with_key<Msg::InstrKey>},
      {[](const appmodel::Model& m) { return m.section_edit.has_value(); },
       Msg::SectionEditRename{}, Msg::SectionEditClose{}, &with_key<Msg::SectionEditKey>},
      {[](const appmodel::Model& m) { return m.wav_import.has_value(); }, Msg::WavImportSubmit{},
       Msg::WavImportClose{}, &with_key<Msg::WavImportKey>},
  }};
  return rows;
}

// ---- Screens 1 and 2 ------------------------------------------------------------------------

// What a key gives under the modifiers: the first of these that applies.
struct Cell {
  // An empty field means no binding at that level, and pick then tries the next field down.
  std::optional<Msg> control_shift;  // with Control and Shift
  std::optional<Msg> control;        // with Control
  std::optional<Msg> upper_shift;    // the upper-case letter with Shift
  std::optional<Msg> otherwise;

  // The order matters: Ctrl+Shift+Z must meet control_shift (Redo) before control, which would
  // give Undo. Control does not block the last field, so a cell holding only otherwise fires with
  // Control too: Ctrl+S saves just as s does. A bare z matches nothing and gives no message.
  std::optional<Msg> pick(const Modifiers& mods, char c) const {
    if (control_shift && mods.ctrl && mods.shift) return control_shift;
    if (control && mods.ctrl) return control;
    // Needs both Shift and an upper-case character. Alt+Shift+D arriving as 'D' cycles the delay
    // time; a 'D' typed with Caps Lock and no Shift falls through to the delay toggle.
    if (upper_shift && mods.shift && c >= 'A' && c <= 'Z') return upper_shift;
    return otherwise;
  }
};

// Fires under whatever modifiers are held, since the three earlier fields stay empty.
Cell always(Msg m) {
  return {.otherwise = std::move(m)};
}
// Without Control this gives nothing, so a bare x or v does not cut or paste.
Cell with_control(Msg m) {
  return {.control = std::move(m)};
}
Cell none() {
  return {};
}

// The lookup is case-sensitive, so a letter whose case makes no difference lists both forms, while
// k/K and p/P have separate rows to act differently.
struct CharRow {
  std::string_view chars;  // each of these characters
  Cell plain;
  Cell alt;
};

// Built on the first call and shared afterwards. The first row containing the character wins, so a
// character listed twice would only ever use its earlier row.
const std::vector<CharRow>& char_rows() {
  using E = EditCommand;
  // Columns are characters, plain, Alt. For example, "," lowers the tempo by 5, and with Alt it
  // moves the active pan by -0.1.
  static const std::vector<CharRow> rows{
      {"nN", always(edit(E::AddTrack{})), always(edit(E::AddTrack{}))},
      {"qQ", always(Msg::CycleSnap{}), always(Msg::CycleSnap{})},
      {"lL", always(Msg::ToggleLoop{}), always(Msg::ToggleLoop{})},
      {"mM", always(Msg::ToggleMetronome{}), always(edit(E::ToggleActiveMute{}))},
      {"sS", always(Msg::Save{}), always(edit(E::ToggleActiveSolo{}))},
      {"k", always(edit(E::CycleKeyRoot{})), always(edit(E::ToggleSnapToKey{}))},
      {"K", always(edit(E::CycleKeyMode{})), always(edit(E::ToggleSnapToKey{}))},
      {"p", always(Msg::TrackProgramStep{-1}), always(Msg::AnchorPan{})},
      {"P", always(Msg::TrackProgramStep{+1}), always(Msg::AnchorPan{})},
      {"vV", with_control(Msg::PasteAtPlayhead{}), always(Msg::AnchorVolume{})},
      {"cC", with_control(edit(E::Copy{})), always(edit(E::ClearAutomation{}))},
      {"xX", with_control(edit(E::Cut{})), with_control(edit(E::Cut{}))},
      {"dD",
       with_control(edit(E::DuplicateSelected{})),
       {.upper_shift = edit(E::CycleDelayTime{}), .otherwise = edit(E::ToggleDelay{})}},
      {"rR",
       with_control(Msg::ExportWav{}),
       {.upper_shift = edit(E::CycleReverbRoom{}), .otherwise = edit(E::ToggleReverb{})}},
      {"eE", with_control(Msg::ExportMidi{}), with_control(Msg::ExportMidi{})},
      {"zZ",
       {.control_shift = Msg::Redo{}, .control = Msg::Undo{}},
       {.control_shift = Msg::Redo{}, .control = Msg::Undo{}}},
      {"yY", with_control(Msg::Redo{}), with_control(Msg::Redo{})},
      {"+=", always(edit(E::ResizeSelectedBy{0.5f})), always(edit(E::ResizeSelectedBy{0.5f}))},
      {"-_", always(edit(E::ResizeSelectedBy{-0.5f})), always(edit(E::ResizeSelectedBy{-0.5f}))},
      {",", always(edit(E::AdjustTempo{-5.f})), always(edit(E::AdjustActivePan{-0.1f}))},
      {".", always(edit(E::AdjustTempo{5.f})), always(edit(E::AdjustActivePan{0.1f}))},
      {"<", none(), always(edit(E::AdjustActivePan{-0.1f}))},
      {">", none(), always(edit(E::AdjustActivePan{0.1f}))},
      {"[{", always(edit(E::AdjustSelectedVelocity{-10})),
       always(edit(E::AdjustActiveVolume{-0.1f}))},
      {"]}", always(edit(E::AdjustSelectedVelocity{10})),
       always(edit(E::AdjustActiveVolume{0.1f}))},
  };
  return rows;
}

// Escape on the workspace: the context menu closes first; else back from the track editor, and
// the overview quits.
std::optional<Msg> workspace_escape(const appmodel::Model& m) {
  // The context menu is tested before the screen; otherwise Escape with the menu open on the
  // overview would quit instead of closing it.
  if (m.context_menu) return Msg::MenuClose{};
  if (m.screen == 2) return Msg::ShowOverview{};
  return Msg::Quit{};
}

struct NamedRow {
  NamedKey key;
  Cell cell;
  std::optional<Msg> (*by_state)(const appmodel::Model&) = nullptr;  // instead of the cell
};

// Unlike the character table there is no Alt column: Alt is ignored for these keys, and only
// Control changes Backspace and Space.
const std::vector<NamedRow>& named_rows() {
  using E = EditCommand;
  static const std::vector<NamedRow> rows{
      {NamedKey::Escape, none(), &workspace_escape},
      {NamedKey::Backspace,
       {.control = edit(E::DeleteActiveTrack{}), .otherwise = edit(E::DeleteSelected{})}},
      {NamedKey::Delete, always(edit(E::DeleteSelected{}))},
      {NamedKey::Tab, always(edit(E::NextTrack{}))},
      {NamedKey::Space, {.control = Msg::PlayCountIn{}, .otherwise = Msg::PlayToggle{}}},
      {NamedKey::ArrowUp, always(edit(E::MoveSelected{0.f, 1}))},
      {NamedKey::ArrowDown, always(edit(E::MoveSelected{0.f, -1}))},
      {NamedKey::ArrowLeft, always(edit(E::MoveSelected{-1.f, 0}))},
      {NamedKey::ArrowRight, always(edit(E::MoveSelected{1.f, 0}))},
  };
  return rows;
}

// Named keys and characters are looked up in separate tables. A named key missing from its table
// ends the search there and never falls back to the characters.
std::optional<Msg> workspace_key(const appmodel::Model& m, const KeyEvent& e) {
  if (const std::optional<NamedKey> k = named(e)) {
    for (const NamedRow& row : named_rows())
      if (row.key == *k) return row.by_state ? row.by_state(m) : row.cell.pick(e.modifiers, 0);
    return std::nullopt;
  }
  const std::string* text = character(e);
  // The size is in bytes, so a character encoded in several, such as ñ in UTF-8, is dropped here;
  // the table holds only single-byte ones.
  if (!text || text->size() != 1) return std::nullopt;
  const char c = (*text)[0];
  for (const CharRow& row : char_rows())
    if (row.chars.find(c) != std::string_view::npos)
      return (e.modifiers.alt ? row.alt : row.plain).pick(e.modifiers, c);
  return std::nullopt;
}

// ---- The other screens and the dropdown -----------------------------------------------------

std::optional<Msg> dropdown_key(const KeyEvent& e, std::size_t open) {
  // At least 1, because the count is the divisor when Left and Right wrap around; an empty menu
  // bar would otherwise divide by zero.
  const std::size_t menus_n = std::max<std::size_t>(menus::app_menu().menus.size(), 1);
  const std::optional<NamedKey> k = named(e);
  // Characters give nothing while a menu is open, so the letter shortcuts are off until it closes.
  if (!k) return std::nullopt;
  switch (*k) {
    case NamedKey::Enter:
      return Msg::MenuActivate{};
    case NamedKey::Escape:
      return Msg::MenuClose{};
    case NamedKey::ArrowUp:
      return Msg::MenuNav{-1};
    case NamedKey::ArrowDown:
      return Msg::MenuNav{+1};
    case NamedKey::ArrowLeft:
      // Adding the count before subtracting keeps the unsigned index from going below zero. With 5
      // menus, Left from 0 gives (0 + 5 - 1) % 5 = 4, and Right from 4 gives 0.
      return Msg::MenuOpen{(open + menus_n - 1) % menus_n};
    case NamedKey::ArrowRight:
      return Msg::MenuOpen{(open + 1) % menus_n};
    default:
      return std::nullopt;
  }
}

// Space acts only at step 1: with a voice present it builds from it, without one it starts
// recording. Escape goes back a step, and from step 0 it leaves for the overview.
std::optional<Msg> home_key(const appmodel::Model& m, const KeyEvent& e) {
  if (named(e) == NamedKey::Space && m.inicio.step == 1)
    return m.voz ? Msg(Msg::HumBuild{}) : Msg(Msg::HumRecordStart{});
  if (named(e) == NamedKey::Escape)
    return m.inicio.step == 0 ? Msg(Msg::ShowOverview{}) : Msg(Msg::HomeBack{});
  return std::nullopt;
}

std::optional<Msg> chords_key(const KeyEvent& e) {
  if (named(e) == NamedKey::Space)
    return Msg::Acordes{acordes::Accion{acordes::Accion::TocarLoop{}}};
  if (named(e) == NamedKey::Escape) return Msg::ShowOverview{};
  return std::nullopt;
}

// Keys that may act again while held: deleting and moving. Route drops the repeats of the rest, so
// a held Space does not flip playback on and off.
bool repeats_on(const KeyEvent& e) {
  const std::optional<NamedKey> k = named(e);
  return k == NamedKey::Backspace || k == NamedKey::Delete || k == NamedKey::ArrowUp ||
         k == NamedKey::ArrowDown || k == NamedKey::ArrowLeft || k == NamedKey::ArrowRight;
}

// Covers the codes below 32 and the range 127 to 159, so text produced by combinations such as
// Control with a letter can be kept out of a query.
bool has_control_character(std::u32string_view text) {
  for (char32_t c : text)
    if (c < 32 || (c >= 127 && c <= 159)) return true;
  return false;
}

}  // namespace

// Handles presses and releases alike, because a note lasts from one to the other. Named keys act
// on press only.
std::optional<Msg> record_key(const appmodel::Model& model, const KeyEvent& e) {
  const std::int32_t octave = model.recording ? model.recording->octave : 4;
  if (const std::optional<NamedKey> k = named(e)) {
    if (e.state != KeyState::Pressed) return std::nullopt;
    switch (*k) {
      case NamedKey::Escape:
        return Msg::RecordToggle{};
      case NamedKey::Space:
        return Msg::RecordBackingToggle{};
      case NamedKey::ArrowUp:
        return Msg::RecordOctave{+1};
      case NamedKey::ArrowDown:
        return Msg::RecordOctave{-1};
      default:
        return std::nullopt;
    }
  }
  const std::string* text = character(e);
  if (!text) return std::nullopt;
  if (e.state == KeyState::Pressed) {
    // A repeat would start the held note again, and Control or Alt marks a shortcut. Releases skip
    // this test, so a note still ends if Control went down after it began.
    if (e.repeat || e.modifiers.ctrl || e.modifiers.alt) return std::nullopt;
    const std::optional<std::uint8_t> pitch = record::key_to_midi(*text, octave);
    if (!pitch) return std::nullopt;
    return Msg::RecordNoteOn{*pitch};
  }
  // The octave may have moved since the press: the note held is the one to end.
  if (model.recording) {
    // Tries the key in octaves 0 to 8 and ends the lowest pitch that is held. If a key pressed at
    // octave 4 is released after moving to 5, the octave 4 pitch is found; using the current
    // octave would leave that note sounding.
    for (std::int32_t o = 0; o <= 8; ++o) {
      const std::optional<std::uint8_t> pitch = record::key_to_midi(*text, o);
      if (pitch && model.recording->held.contains(*pitch)) return Msg::RecordNoteOff{*pitch};
    }
  }
  // No held pitch matched, so the note-off is sent for the current octave.
  const std::optional<std::uint8_t> pitch = record::key_to_midi(*text, octave);
  if (!pitch) return std::nullopt;
  return Msg::RecordNoteOff{*pitch};
}

// The query is never edited in place: each change sends the complete new text through wrap, which
// picks the left or right sidebar. Releases must be filtered out beforehand, as route does, since
// Backspace is matched without looking at the state.
std::optional<Msg> sidebar_search_key(const KeyEvent& e, std::string_view query, SidebarCtor wrap) {
  namespace rs = rag_sidebar::msg;
  if (pressed(e, NamedKey::Enter) || pressed(e, NamedKey::Escape))
    return wrap(rs::SetSearchOpen{false});
  if (named(e) == NamedKey::Backspace) {
    // Goes through UTF-32 so that Backspace removes one whole code point; popping a byte could cut
    // a multi-byte character in half. On an empty query the same empty text is sent again.
    std::u32string chars = plat::unicode::to_utf32(query);
    if (!chars.empty()) chars.pop_back();
    return wrap(rs::SetQuery{plat::unicode::to_utf8(chars)});
  }
  // Uses the text typed, not the key's own character. Keys that produce no text, such as arrows,
  // stop here.
  if (!e.text || e.text->empty()) return std::nullopt;
  if (has_control_character(plat::unicode::to_utf32(*e.text))) return std::nullopt;
  return wrap(rs::SetQuery{std::string(query) + *e.text});
}

// The order of the tests decides who owns the key: dialog, recording, left search, right search,
// open menu, then the screen. An earlier owner hides the later ones even when it returns no
// message.
std::optional<Msg> route(const appmodel::Model& m, const KeyEvent& e) {
  for (const DialogRow& dialog : dialog_rows()) {
    if (!dialog.open(m)) continue;
    if (pressed(e, NamedKey::Enter)) return dialog.enter;
    if (pressed(e, NamedKey::Escape)) return dialog.escape;
    return dialog.other(e);
  }
  // Must stay above the release test, or note-offs would never be sent.
  if (m.recording) return record_key(m, e);
  if (e.state == KeyState::Released) return std::nullopt;
  if (m.sidebar_izq.search_open)
    return sidebar_search_key(e, m.sidebar_izq.query, msg::ctor::SidebarLeft);
  if (m.sidebar_der.search_open)
    return sidebar_search_key(e, m.sidebar_der.query, msg::ctor::SidebarRight);
  // Sits below the searches so that a held letter or Backspace keeps editing the query.
  if (e.repeat && !repeats_on(e)) return std::nullopt;
  if (m.menu_open) return dropdown_key(e, *m.menu_open);
  switch (m.screen) {
    case 0:
      return home_key(m, e);
    case 3:
      return chords_key(e);
    case 1:
    case 2:
      return workspace_key(m, e);
    default:
      return std::nullopt;
  }
}

}  // namespace korin_app_vistral::keys

namespace korin_app_vistral {

// The state is const here: a key only yields a message, and the change itself waits until update
// receives it.
std::optional<msg::Msg> Korin::on_key(const State& state, const vistral_ui::KeyEvent& key) {
  return keys::route(state, key);
}

}  // namespace korin_app_vistral

// Keyboard routing as one table of (model state, key event) → message, the recording keyboard's
// keys, a sidebar's search box, and the computer keyboard's notes.
#include "korin_app_vistral/keys.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/record.hpp"
#include "test_platform.hpp"

namespace keys_test {

using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_editor_core::EditCommand;
using korin_test::TestPlatform;
using vistral_entrada::Key;
using vistral_entrada::KeyEvent;
using vistral_entrada::KeyState;
using vistral_entrada::Modifiers;
using vistral_entrada::NamedKey;
namespace keys = korin_app_vistral::keys;
namespace rs = rag_sidebar::msg;

// Designated initialisers must follow the members' declaration order, so shift comes before ctrl
// and ctrl before alt in the combinations below.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr Modifiers kShiftAlt{.shift = true, .alt = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};

// A character key pressed, typing its own text (with Control or Alt held nothing is typed).
KeyEvent ch(std::string c, Modifiers m = kNone) {
  std::optional<std::string> text;
  // The copy into text has to happen before c is moved into the key on the next line. With Control
  // or Alt the optional stays empty, so a shortcut row passes only if the routing reads the key
  // and not the typed text.
  if (!m.ctrl && !m.alt) text = c;
  return {.key = Key::character(std::move(c)), .text = std::move(text), .modifiers = m};
}

// A named key pressed, with the control character it carries as text.
KeyEvent key(NamedKey k, Modifiers m = kNone) {
  // Keys outside the switch, such as the arrows and Home, keep an empty optional: they type
  // nothing.
  std::optional<std::string> text;
  switch (k) {
    case NamedKey::Enter:
      text = "\r";
      break;
    case NamedKey::Tab:
      text = "\t";
      break;
    case NamedKey::Backspace:
      text = "\b";
      break;
    case NamedKey::Escape:
      text = "\x1b";
      break;
    case NamedKey::Delete:
      text = "\x7f";
      break;
    case NamedKey::Space:
      text = " ";
      break;
    default:
      break;
  }
  return {.key = Key::named(k), .text = std::move(text), .modifiers = m};
}

// Turns a press into its release. The key and the modifiers stay, but the text goes, so whatever
// handles a release has to recognise it by its key.
KeyEvent released(KeyEvent e) {
  e.state = KeyState::Released;
  e.text.reset();
  return e;
}
// The state and the text are left as they were, so a repeat still counts as a press and still
// types its character.
KeyEvent repeated(KeyEvent e) {
  e.repeat = true;
  return e;
}

// Wraps one editing command as the message the routing is expected to return. The outer braces
// build the Edit, the inner ones the command it holds.
Msg edit(EditCommand::Kind k) {
  return Msg::Edit{{std::move(k)}};
}

using Prep = std::function<void(Model&, TestPlatform&)>;

// Preps are stored and run later, against a model that doesn't exist yet, so the number is
// captured by value.
Prep screen(std::uint8_t s) {
  return [s](Model& m, TestPlatform&) { m.screen = s; };
}
// Screen numbers as the model stores them: 1, 2 and 3 here, and 0 for home, which home() sets
// because it needs a step as well.
const Prep overview = screen(1);
const Prep editor = screen(2);
const Prep chords = screen(3);
// The step picks the part of home: 0 the cards, 1 humming, 2 the chords. With take set, a recorder
// is started on the test platform's host and handed to the model, which is what makes Space build
// instead of record.
Prep home(std::uint8_t step, bool take = false) {
  return [step, take](Model& m, TestPlatform& p) {
    m.screen = 0;
    m.inicio.step = step;
    if (take) {
      auto rec = korin_playback::recorder::Recorder::start(*p.host);
      // A failed ASSERT returns from this lambda alone. The row goes on without a take, so its own
      // expectation is then likely to fail too.
      ASSERT_TRUE(rec.has_value());
      m.voz.emplace(korin_app_vistral::appmodel::VozRec{.recorder = std::move(*rec)});
    }
  };
}
// Runs a and then b on the same model, so b wins where both write the same field. The two are
// captured by copy because callers pass temporaries that are gone before the result runs.
Prep both(Prep a, Prep b) {
  return [a, b](Model& m, TestPlatform& p) {
    a(m, p);
    b(m, p);
  };
}
// The dialog preps fill in their own optional and leave the screen as the platform started it, so
// they can be layered over another prep with both().
const Prep genesis = [](Model& m, TestPlatform&) { m.genesis.emplace(); };
const Prep escucha = [](Model& m, TestPlatform&) { m.escucha.emplace(); };
const Prep estilo = [](Model& m, TestPlatform&) { m.estilo.emplace(); };
const Prep instr = [](Model& m, TestPlatform&) { m.instr.emplace(); };
// The form is made with an index and a name, here 0 and "intro", rather than default-constructed
// like the other dialogs.
const Prep section = [](Model& m, TestPlatform&) {
  m.section_edit = korin_app_vistral::secedit::SectionEditForm::make(0, "intro");
};
const Prep wav = [](Model& m, TestPlatform&) { m.wav_import.emplace(); };
// The octave isn't set here. The rows that expect 60 for z rely on a fresh recording starting at
// octave 4.
const Prep recording = [](Model& m, TestPlatform&) {
  m.screen = 2;
  m.recording.emplace();
};
// Opens the dropdown with index i, counting from 0, over the track editor.
Prep dropdown(std::size_t i) {
  return [i](Model& m, TestPlatform&) {
    m.screen = 2;
    m.menu_open = i;
  };
}
// The pair is just some position; what the rows depend on is that the optional is filled. The
// screen isn't touched, so rows combine this with one.
const Prep context_menu = [](Model& m, TestPlatform&) { m.context_menu = std::pair{10.f, 10.f}; };
// An open box with q already in it. Key rows then check the whole new query, not just the
// character added.
Prep left_search(std::string q) {
  return [q](Model& m, TestPlatform&) {
    m.screen = 2;
    m.sidebar_izq.search_open = true;
    m.sidebar_izq.query = q;
  };
}
// Leaves the left sidebar alone, so combining it with left_search gives a model with both boxes
// open.
Prep right_search(std::string q) {
  return [q](Model& m, TestPlatform&) {
    m.screen = 2;
    m.sidebar_der.search_open = true;
    m.sidebar_der.query = q;
  };
}

// One line of a routing table. An empty expected means the key must produce no message at all,
// which differs from a message that merely swallows the key.
struct Row {
  const char* what;
  Prep setup;
  KeyEvent event;
  std::optional<Msg> expected;
};

// Builds a new platform and model for each row, so no state leaks from one to the next and rows
// can be reordered freely.
void check(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // Adds the row's label to a failure, which would otherwise point at the same line for the
    // whole table.
    SCOPED_TRACE(r.what);
    TestPlatform p;
    Model m = p.start();
    // The setup has to run on the started model, since it changes the state that start() returned.
    r.setup(m, p);
    // Just the returned message is compared; it isn't applied to the model. EXPECT rather than
    // ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(korin_app_vistral::Korin::on_key(m, r.event), r.expected);
  }
}

// Dialogs with a field get the whole event wrapped in their own message. The listening and style
// panels answer with a backdrop message instead, so a key such as s can't fall through and save.
// Enter and Escape act on the press: a released Escape reaches the genesis field as an ordinary
// event.
TEST(KeyRouting, AnOpenDialogTakesEveryKey) {
  // Shared so that the event sent and the event expected inside the message are the same value.
  const KeyEvent space = key(NamedKey::Space);
  // The two both() rows fix the precedence: genesis comes before a running take, where z would
  // otherwise play a note, and before the listening panel, where Enter would run it.
  check({
      {"genesis: Enter submits", genesis, key(NamedKey::Enter), Msg::GenesisSubmit{}},
      {"genesis: Escape closes", genesis, key(NamedKey::Escape), Msg::GenesisClose{}},
      {"genesis: Space goes to the field", genesis, space, Msg::GenesisKey{space}},
      {"genesis: a letter", genesis, ch("a"), Msg::GenesisKey{ch("a")}},
      {"genesis: a release", genesis, released(ch("a")), Msg::GenesisKey{released(ch("a"))}},
      {"genesis: a released Escape is no close", genesis, released(key(NamedKey::Escape)),
       Msg::GenesisKey{released(key(NamedKey::Escape))}},
      {"genesis over a take: the dialog first", both(recording, genesis), ch("z"),
       Msg::GenesisKey{ch("z")}},
      {"listening: Enter runs", escucha, key(NamedKey::Enter), Msg::EscuchaRun{}},
      {"listening: Escape closes", escucha, key(NamedKey::Escape), Msg::EscuchaClose{}},
      {"listening: Space swallowed", escucha, space, Msg::EscuchaBackdrop{}},
      {"listening: a release swallowed", escucha, released(ch("s")), Msg::EscuchaBackdrop{}},
      {"style: Enter applies", estilo, key(NamedKey::Enter), Msg::EstiloApply{}},
      {"style: Escape closes", estilo, key(NamedKey::Escape), Msg::EstiloClose{}},
      {"style: a letter swallowed", estilo, ch("s"), Msg::EstiloBackdrop{}},
      {"instrument: Enter", instr, key(NamedKey::Enter), Msg::InstrSubmit{}},
      {"instrument: Escape", instr, key(NamedKey::Escape), Msg::InstrClose{}},
      {"instrument: a letter", instr, ch("q"), Msg::InstrKey{ch("q")}},
      {"section: Enter renames", section, key(NamedKey::Enter), Msg::SectionEditRename{}},
      {"section: Escape", section, key(NamedKey::Escape), Msg::SectionEditClose{}},
      {"section: Backspace", section, key(NamedKey::Backspace),
       Msg::SectionEditKey{key(NamedKey::Backspace)}},
      {"wav: Enter", wav, key(NamedKey::Enter), Msg::WavImportSubmit{}},
      {"wav: Escape", wav, key(NamedKey::Escape), Msg::WavImportClose{}},
      {"wav: a letter", wav, ch("w"), Msg::WavImportKey{ch("w")}},
      {"genesis before the listening panel", both(escucha, genesis), key(NamedKey::Enter),
       Msg::GenesisSubmit{}},
  });
}

// Outside a take releases yield nothing, so the recording branch must come first or its note-offs
// would be lost and notes would hang. A released named key is still ignored; otherwise letting go
// of Escape could toggle the take a second time.
TEST(KeyRouting, RecordingKeysComeBeforeReleasesAreDropped) {
  // At octave 4, z is 60 and q, one octave higher on the layout, is 72. The dropdown row shows
  // that an open menu doesn't block playing.
  check({
      {"z at octave 4", recording, ch("z"), Msg::RecordNoteOn{60}},
      {"its release", recording, released(ch("z")), Msg::RecordNoteOff{60}},
      {"Escape stops the take", recording, key(NamedKey::Escape), Msg::RecordToggle{}},
      {"Space toggles the backing", recording, key(NamedKey::Space), Msg::RecordBackingToggle{}},
      {"ArrowUp", recording, key(NamedKey::ArrowUp), Msg::RecordOctave{+1}},
      {"ArrowDown", recording, key(NamedKey::ArrowDown), Msg::RecordOctave{-1}},
      {"a released named key", recording, released(key(NamedKey::Escape)), std::nullopt},
      {"a letter off the layout", recording, ch("a"), std::nullopt},
      {"with the dropdown open the take still plays", both(dropdown(0), recording), ch("q"),
       Msg::RecordNoteOn{72}},
      {"no take: a release is dropped", editor, released(ch("s")), std::nullopt},
      {"no take: a released Escape too", overview, released(key(NamedKey::Escape)), std::nullopt},
  });
}

// An open box comes before both the shortcuts and the filter on repeats, so s is typed rather than
// saving and a held letter keeps typing. Enter and Escape close the box without sending a new
// query, which is why the text survives.
TEST(KeyRouting, TheSearchBoxesTypeBeforeTheShortcuts) {
  // Backspace removes a whole character: ñ is two bytes in UTF-8, so "añ" becomes "a" and not "a"
  // plus half a character. The bytes C2 85 are U+0085, a control character that a test for single
  // bytes below 0x20 would let through.
  check({
      {"left: a after b", left_search("b"), ch("a"), Msg::SidebarLeft{rs::SetQuery{"ba"}}},
      {"left: Backspace on añ", left_search("añ"), key(NamedKey::Backspace),
       Msg::SidebarLeft{rs::SetQuery{"a"}}},
      {"left: Backspace on nothing", left_search(""), key(NamedKey::Backspace),
       Msg::SidebarLeft{rs::SetQuery{""}}},
      {"left: a control character", left_search("b"), key(NamedKey::Tab), std::nullopt},
      {"left: a C1 control character", left_search("b"),
       KeyEvent{.key = Key::character("\xC2\x85"), .text = "\xC2\x85"}, std::nullopt},
      {"left: Escape hides and keeps the text", left_search("ba"), key(NamedKey::Escape),
       Msg::SidebarLeft{rs::SetSearchOpen{false}}},
      {"left: Enter hides too", left_search("ba"), key(NamedKey::Enter),
       Msg::SidebarLeft{rs::SetSearchOpen{false}}},
      {"left: s types, it does not save", left_search(""), ch("s"),
       Msg::SidebarLeft{rs::SetQuery{"s"}}},
      {"left: an arrow types nothing", left_search("b"), key(NamedKey::ArrowLeft), std::nullopt},
      {"right: a after b", right_search("b"), ch("a"), Msg::SidebarRight{rs::SetQuery{"ba"}}},
      {"right: Escape", right_search("x"), key(NamedKey::Escape),
       Msg::SidebarRight{rs::SetSearchOpen{false}}},
      {"left before right", both(right_search("r"), left_search("l")), ch("a"),
       Msg::SidebarLeft{rs::SetQuery{"la"}}},
      {"a repeated letter still types", left_search("a"), repeated(ch("a")),
       Msg::SidebarLeft{rs::SetQuery{"aa"}}},
  });
}

// Repeats are welcome where holding a key means doing it again, as in moving or deleting. For
// toggles and one-off actions they would be harmful: holding Space would start and stop playback
// over and over.
TEST(KeyRouting, RepeatsActOnlyForArrowsBackspaceAndDelete) {
  check({
      {"a letter acts once", editor, repeated(ch("s")), std::nullopt},
      {"Space once", editor, repeated(key(NamedKey::Space)), std::nullopt},
      {"ArrowUp on every repeat", editor, repeated(key(NamedKey::ArrowUp)),
       edit(EditCommand::MoveSelected{0.f, 1})},
      {"Backspace", editor, repeated(key(NamedKey::Backspace)),
       edit(EditCommand::DeleteSelected{})},
      {"Delete", editor, repeated(key(NamedKey::Delete)), edit(EditCommand::DeleteSelected{})},
      {"Enter in a dropdown once", dropdown(0), repeated(key(NamedKey::Enter)), std::nullopt},
  });
}

// Left and Right wrap around five menus: Left from 0 gives 4 and Right from 4 gives 0. Letters and
// Space yield nothing while a menu is open, so they can't save or play behind it.
TEST(KeyRouting, AnOpenDropdownTakesArrowsEnterAndEscape) {
  // The last row sets menu_open directly because dropdown() would also switch to screen 2, and the
  // case needs home.
  check({
      {"Enter", dropdown(2), key(NamedKey::Enter), Msg::MenuActivate{}},
      {"Escape", dropdown(2), key(NamedKey::Escape), Msg::MenuClose{}},
      {"Up", dropdown(2), key(NamedKey::ArrowUp), Msg::MenuNav{-1}},
      {"Down", dropdown(2), key(NamedKey::ArrowDown), Msg::MenuNav{+1}},
      {"Left at 0 opens the last", dropdown(0), key(NamedKey::ArrowLeft), Msg::MenuOpen{4}},
      {"Right at 4 opens the first", dropdown(4), key(NamedKey::ArrowRight), Msg::MenuOpen{0}},
      {"Right at 1", dropdown(1), key(NamedKey::ArrowRight), Msg::MenuOpen{2}},
      {"s saves nothing", dropdown(0), ch("s"), std::nullopt},
      {"Space plays nothing", dropdown(0), key(NamedKey::Space), std::nullopt},
      {"on home too", both(home(0), [](Model& m, TestPlatform&) { m.menu_open = 3; }),
       key(NamedKey::ArrowLeft), Msg::MenuOpen{2}},
  });
}

// Space on home depends on the step and on whether a take exists; Escape goes back from a step,
// but from the cards it leads to the overview. Workspace letters such as s do nothing on either
// screen.
TEST(KeyRouting, HomeAndTheChordScreen) {
  // The action is nested inside the Acordes message. It is built once because two rows expect it,
  // with and without modifiers.
  const Msg loop = Msg::Acordes{
      korin_app_vistral::acordes::Accion{korin_app_vistral::acordes::Accion::TocarLoop{}}};
  check({
      {"hum step, no take: Space records", home(1), key(NamedKey::Space), Msg::HumRecordStart{}},
      {"hum step, a take: Space builds", home(1, true), key(NamedKey::Space), Msg::HumBuild{}},
      {"cards: Space nothing", home(0), key(NamedKey::Space), std::nullopt},
      {"chords step: Space nothing", home(2), key(NamedKey::Space), std::nullopt},
      {"cards: Escape shows the overview", home(0), key(NamedKey::Escape), Msg::ShowOverview{}},
      {"hum step: Escape goes back", home(1), key(NamedKey::Escape), Msg::HomeBack{}},
      {"chords step: Escape goes back", home(2), key(NamedKey::Escape), Msg::HomeBack{}},
      {"home: s nothing", home(0), ch("s"), std::nullopt},
      {"chord screen: Space plays the loop", chords, key(NamedKey::Space), loop},
      {"chord screen: Control+Shift+Space too", chords, key(NamedKey::Space, kCtrlShift), loop},
      {"chord screen: Escape", chords, key(NamedKey::Escape), Msg::ShowOverview{}},
      {"chord screen: s nothing", chords, ch("s"), std::nullopt},
  });
}

// Escape undoes one layer per press: first the context menu, then the track editor, and on the
// overview it quits. An open menu must therefore win on both screens, or closing it would leave
// the editor or end the program.
TEST(KeyRouting, WorkspaceNamedKeys) {
  // Control changes the reach of two keys: Backspace deletes the active track instead of the
  // selection, and Space plays with a count-in. In MoveSelected, Left and Right change the first
  // number by 1, Up and Down the second.
  check({
      {"Escape quits the overview", overview, key(NamedKey::Escape), Msg::Quit{}},
      {"Escape leaves the track editor", editor, key(NamedKey::Escape), Msg::ShowOverview{}},
      {"Escape only closes the context menu", both(editor, context_menu), key(NamedKey::Escape),
       Msg::MenuClose{}},
      {"Escape with the menu on the overview", both(overview, context_menu), key(NamedKey::Escape),
       Msg::MenuClose{}},
      {"Backspace", editor, key(NamedKey::Backspace), edit(EditCommand::DeleteSelected{})},
      {"Control+Backspace", editor, key(NamedKey::Backspace, kCtrl),
       edit(EditCommand::DeleteActiveTrack{})},
      {"Delete", overview, key(NamedKey::Delete), edit(EditCommand::DeleteSelected{})},
      {"Tab", editor, key(NamedKey::Tab), edit(EditCommand::NextTrack{})},
      {"Space", overview, key(NamedKey::Space), Msg::PlayToggle{}},
      {"Control+Space", overview, key(NamedKey::Space, kCtrl), Msg::PlayCountIn{}},
      {"Shift+Space", overview, key(NamedKey::Space, kShift), Msg::PlayToggle{}},
      {"ArrowUp", editor, key(NamedKey::ArrowUp), edit(EditCommand::MoveSelected{0.f, 1})},
      {"ArrowDown", editor, key(NamedKey::ArrowDown), edit(EditCommand::MoveSelected{0.f, -1})},
      {"ArrowLeft", editor, key(NamedKey::ArrowLeft), edit(EditCommand::MoveSelected{-1.f, 0})},
      {"ArrowRight", editor, key(NamedKey::ArrowRight), edit(EditCommand::MoveSelected{1.f, 0})},
      {"Home nothing", editor, key(NamedKey::Home), std::nullopt},
      {"Enter nothing", editor, key(NamedKey::Enter), std::nullopt},
  });
}

// Where Control and Alt are both held, the x, e and z rows give Control's action. Undo and redo
// differ by the Shift modifier, not by letter case: both "z" and "Z" with Control and Shift redo.
TEST(KeyRouting, WorkspaceCharactersWithTheirAltControlAndShiftVariants) {
  using E = EditCommand;
  // Unlike Row there is no setup, since the loop below tries each case on two screens.
  struct Case {
    std::string c;
    Modifiers mods;
    std::optional<Msg> expected;
  };
  // Symbols are matched by character, so shifted twins share an action: + with =, _ with -, } with
  // ]. The exceptions are < and >, which pan with Alt but do not change the tempo without it. "ñ"
  // is two bytes in UTF-8 and matches no shortcut, like "ss".
  const Case cases[] = {
      {"n", kNone, edit(E::AddTrack{})},
      {"N", kShift, edit(E::AddTrack{})},
      {"n", kAlt, edit(E::AddTrack{})},
      {"q", kNone, Msg::CycleSnap{}},
      {"Q", kShiftAlt, Msg::CycleSnap{}},
      {"l", kNone, Msg::ToggleLoop{}},
      {"l", kAlt, Msg::ToggleLoop{}},
      {"m", kNone, Msg::ToggleMetronome{}},
      {"m", kAlt, edit(E::ToggleActiveMute{})},
      {"s", kNone, Msg::Save{}},
      {"S", kShift, Msg::Save{}},
      {"s", kCtrl, Msg::Save{}},
      {"s", kAlt, edit(E::ToggleActiveSolo{})},
      {"k", kNone, edit(E::CycleKeyRoot{})},
      {"K", kShift, edit(E::CycleKeyMode{})},
      {"k", kAlt, edit(E::ToggleSnapToKey{})},
      {"K", kShiftAlt, edit(E::ToggleSnapToKey{})},
      {"p", kNone, Msg::TrackProgramStep{-1}},
      {"P", kShift, Msg::TrackProgramStep{+1}},
      {"p", kAlt, Msg::AnchorPan{}},
      {"P", kShiftAlt, Msg::AnchorPan{}},
      {"v", kNone, std::nullopt},
      {"v", kCtrl, Msg::PasteAtPlayhead{}},
      {"v", kAlt, Msg::AnchorVolume{}},
      {"c", kNone, std::nullopt},
      {"c", kCtrl, edit(E::Copy{})},
      {"c", kAlt, edit(E::ClearAutomation{})},
      {"x", kNone, std::nullopt},
      {"x", kCtrl, edit(E::Cut{})},
      {"x", kAlt, std::nullopt},
      {"x", kCtrlAlt, edit(E::Cut{})},
      {"d", kNone, std::nullopt},
      {"d", kCtrl, edit(E::DuplicateSelected{})},
      {"d", kAlt, edit(E::ToggleDelay{})},
      {"D", kShiftAlt, edit(E::CycleDelayTime{})},
      {"D", kShift, std::nullopt},
      {"r", kNone, std::nullopt},
      {"r", kCtrl, Msg::ExportWav{}},
      {"r", kAlt, edit(E::ToggleReverb{})},
      {"R", kShiftAlt, edit(E::CycleReverbRoom{})},
      {"e", kNone, std::nullopt},
      {"e", kCtrl, Msg::ExportMidi{}},
      {"e", kCtrlAlt, Msg::ExportMidi{}},
      {"z", kNone, std::nullopt},
      {"z", kCtrl, Msg::Undo{}},
      {"z", kCtrlShift, Msg::Redo{}},
      {"Z", kCtrlShift, Msg::Redo{}},
      {"z", kCtrlAlt, Msg::Undo{}},
      {"y", kNone, std::nullopt},
      {"y", kCtrl, Msg::Redo{}},
      {"+", kShift, edit(E::ResizeSelectedBy{0.5f})},
      {"=", kNone, edit(E::ResizeSelectedBy{0.5f})},
      {"-", kNone, edit(E::ResizeSelectedBy{-0.5f})},
      {"_", kShiftAlt, edit(E::ResizeSelectedBy{-0.5f})},
      {",", kNone, edit(E::AdjustTempo{-5.f})},
      {".", kNone, edit(E::AdjustTempo{5.f})},
      {",", kAlt, edit(E::AdjustActivePan{-0.1f})},
      {".", kAlt, edit(E::AdjustActivePan{0.1f})},
      {"<", kShift, std::nullopt},
      {"<", kAlt, edit(E::AdjustActivePan{-0.1f})},
      {">", kShiftAlt, edit(E::AdjustActivePan{0.1f})},
      {"[", kNone, edit(E::AdjustSelectedVelocity{-10})},
      {"}", kShift, edit(E::AdjustSelectedVelocity{10})},
      {"[", kAlt, edit(E::AdjustActiveVolume{-0.1f})},
      {"]", kAlt, edit(E::AdjustActiveVolume{0.1f})},
      {"a", kNone, std::nullopt},
      {"ñ", kNone, std::nullopt},
      {"ss", kNone, std::nullopt},  // not one byte: no character key
  };
  for (const Case& c : cases) {
    // The overview and the track editor must agree on all of these keys, so a shortcut meant for
    // one of them alone doesn't belong in this table.
    for (const Prep& s : {overview, editor}) {
      TestPlatform p;
      Model m = p.start();
      s(m, p);
      // The same letter appears with several modifiers, so the trace prints them all along with
      // the screen.
      SCOPED_TRACE(testing::Message()
                   << "\"" << c.c << "\" shift " << c.mods.shift << " ctrl " << c.mods.ctrl
                   << " alt " << c.mods.alt << " screen " << int{m.screen});
      // ch() leaves the text empty under Control and Alt, so these rows also prove that shortcuts
      // are found through the key itself.
      EXPECT_EQ(korin_app_vistral::Korin::on_key(m, ch(c.c, c.mods)), c.expected);
    }
  }
}

// ---- The recording keyboard -----------------------------------------------------------------

TEST(RecordKey, ControlAndAltSilenceAPressButNeverARelease) {
  TestPlatform p;
  Model m = p.start();
  // Calls record_key directly, so no screen is needed, just a filled recording at its starting
  // octave.
  m.recording.emplace();
  EXPECT_EQ(keys::record_key(m, ch("z", kCtrl)), std::nullopt);
  EXPECT_EQ(keys::record_key(m, ch("z", kAlt)), std::nullopt);
  // If Control goes down while z is held, the release arrives with Control set. Ignoring it would
  // leave the note sounding.
  EXPECT_EQ(keys::record_key(m, released(ch("z", kCtrl))), Msg(Msg::RecordNoteOff{60}));
  // Auto-repeat of a held key must not start the note again.
  EXPECT_EQ(keys::record_key(m, repeated(ch("z"))), std::nullopt);
  EXPECT_EQ(keys::record_key(m, ch("Z", kShift)), Msg(Msg::RecordNoteOn{60}));
  // z is now 108. The key p lies 28 semitones above it, giving 136, while t lies 19 above and
  // lands exactly on 127, the highest MIDI note.
  m.recording->octave = 8;
  EXPECT_EQ(keys::record_key(m, ch("p")), std::nullopt) << "136 is no note";
  EXPECT_EQ(keys::record_key(m, ch("t")), Msg(Msg::RecordNoteOn{127}));
}

// The octave can change while a key is down, so working out the pitch again at release would end
// the wrong note and leave the real one hanging. The notes being held decide first, the current
// octave second.
TEST(RecordKey, AReleaseEndsTheNoteItsPressStartedWhateverTheOctaveNow) {
  TestPlatform p;
  Model m = p.start();
  m.recording.emplace();
  // The map is keyed by pitch, and the release must find 60 here.
  m.recording->held[60] = 0.f;  // z pressed at octave 4
  // From now on z alone would work out as 72.
  m.recording->octave = 5;      // then ArrowUp
  EXPECT_EQ(keys::record_key(m, released(ch("z"))), Msg(Msg::RecordNoteOff{60}));
  m.recording->held.clear();
  EXPECT_EQ(keys::record_key(m, released(ch("z"))), Msg(Msg::RecordNoteOff{72}))
      << "none held: the current octave's";
  // A held note of another key at that pitch is not this key's.
  m.recording->held[61] = 0.f;
  // 61 is one semitone above a C and z plays C, so the held note is passed over and the current
  // octave decides: 72.
  EXPECT_EQ(keys::record_key(m, released(ch("z"))), Msg(Msg::RecordNoteOff{72}));
}

// The last argument builds the message for one sidebar, so a single function serves both boxes. It
// gets the current query and returns the complete new one.
TEST(SidebarSearchKey, ModifiersAreNotLookedAt) {
  EXPECT_EQ(
      keys::sidebar_search_key(ch("a", kShift), "b", korin_app_vistral::msg::ctor::SidebarRight),
      Msg(Msg::SidebarRight{rs::SetQuery{"ba"}}));
  // Escape closes the box even with Control held.
  EXPECT_EQ(keys::sidebar_search_key(key(NamedKey::Escape, kCtrl), "b",
                                     korin_app_vistral::msg::ctor::SidebarLeft),
            Msg(Msg::SidebarLeft{rs::SetSearchOpen{false}}));
  // Control typed no text: nothing to append.
  EXPECT_EQ(
      keys::sidebar_search_key(ch("a", kCtrl), "b", korin_app_vistral::msg::ctor::SidebarLeft),
      std::nullopt);
}

// z plays the C of the octave, 12 × (octave + 1), which is 60 at octave 4; a key adds its place in
// the layout, up to 28 for p, giving 88. Upper and lower case give the same note.
TEST(KeyToMidi, TheTwentyNineKeysFromZAtTheOctavesC) {
  namespace record = korin_app_vistral::record;
  // The octave is signed so that cases below 0 can be written. An empty pitch covers text that
  // isn't one layout key as well as results outside 0 to 127.
  struct Case {
    std::string text;
    std::int32_t octave;
    std::optional<std::uint8_t> pitch;
  };
  // Both ends of the range are pinned. At octave -1 z is 0, the lowest note, and at -2 it would be
  // -12. At octave 8 t is 127 and the next key, 6, is already out.
  const Case cases[] = {
      {"z", 4, 60},
      {"q", 4, 72},
      {"i", 4, 84},
      {"p", 4, 88},
      {"Z", 4, 60},
      {"P", 4, 88},
      {"z", 0, 12},
      {"z", 8, 108},
      {"t", 8, 127},
      {"6", 8, std::nullopt},
      {"p", 8, std::nullopt},
      {"w", 8, 122},
      {"ñ", 4, std::nullopt},
      {"a", 4, std::nullopt},
      {"1", 4, std::nullopt},
      {"zz", 4, std::nullopt},
      {"", 4, std::nullopt},
      {",", 4, std::nullopt},
      {"z", -2, std::nullopt},
      {"z", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" at " << c.octave);
    // A wrong case is reported and the loop carries on with the rest.
    EXPECT_EQ(record::key_to_midi(c.text, c.octave), c.pitch);
  }
  // Every layout key: its index is its semitone above z.
  for (std::size_t i = 0; i < record::kLayout.size(); ++i)
    EXPECT_EQ(record::key_to_midi(record::kLayout[i].key, 4), 60 + i) << i;
}

}  // namespace keys_test

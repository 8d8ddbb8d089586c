// The menus through the update on a callback handle and the manual clock: the dropdown walked by
// keys and activated, commands posted for a later update, the opening animation's thread, and
// slot 0 of the overlay (the selection's context menu, else the dropdown). Labels come from the
// es-PE catalog.
#include "korin_app_vistral/menus.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "korin_app_vistral/overlay.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace menus_test {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_editor_core::EditCommand;
using korin_editor_core::NoteRef;
using korin_test::TestPlatform;
using plat::sys::MonotonicClock;
namespace menus = korin_app_vistral::menus;
namespace overlay = korin_app_vistral::overlay;
namespace update = korin_app_vistral::update;

// One message that reached the handle: when on the platform's clock, and from which thread.
struct Posted {
  Msg message;
  MonotonicClock::time_point at;
  std::thread::id thread;
};

// What the handle received. `hold` keeps the posting thread inside its first frame message
// until `release`, so that a test can read the clock while no animation thread moves it.
struct Inbox {
  // Guards `posted` and `hold`, which the test thread and the animation threads both touch.
  std::mutex mutex;
  // One condition variable serves two waits, a held sender's and the test's count of arrivals, so
  // each change wakes all waiters.
  std::condition_variable changed;
  std::vector<Posted> posted;
  // Set it before the opening that starts a thread, since that thread may post at once.
  bool hold = false;

  // Runs on the sender's thread. The message is stored and announced before the wait, so
  // `wait_for(1)` returns while the sender is still held here. A message sent from the test's own
  // thread while `hold` is set would block that thread, which then could not reach `release`.
  void take(Msg m, MonotonicClock::time_point at) {
    std::unique_lock lock(mutex);
    posted.push_back({std::move(m), at, std::this_thread::get_id()});
    changed.notify_all();
    // The wait gives the mutex up, so a second sender can add its message and the test can read
    // the list meanwhile.
    changed.wait(lock, [&] { return !hold; });
  }
  void release() {
    std::lock_guard lock(mutex);
    hold = false;
    // Several senders can be held at once, as when a menu is opened twice, and all of them have to
    // go on.
    changed.notify_all();
  }
  // Waits (bounded) until `n` messages arrived.
  bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    // The ten seconds are real time, not the platform's manual clock. The result is the
    // predicate's last value, so a timeout gives false and not a hang.
    return changed.wait_for(lock, 10s, [&] { return posted.size() >= n; });
  }
  // Returns a copy made under the lock, so a test can walk it while animation threads still
  // append.
  std::vector<Posted> all() {
    std::lock_guard lock(mutex);
    return posted;
  }
  // Everything but the animation's frames.
  std::vector<Msg> commands() {
    // Frames arrive from another thread at moments a test does not control. Leaving them out lets
    // a test compare the rest as an exact list.
    std::lock_guard lock(mutex);
    std::vector<Msg> out;
    for (const Posted& p : posted)
      if (!p.message.get_if<Msg::MenuFrame>()) out.push_back(p.message);
    return out;
  }
};

// A platform, a model started on it, and a handle that records what the update posts. The order of
// the members matters: `handle` is built from `inbox` and the platform's clock, and `model` from
// the platform.
struct Rig {
  TestPlatform platform;
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
  // The callback shares ownership of the inbox, so a frame thread that is still posting when the
  // Rig is destroyed writes to a live object.
  Handle handle = Handle::Callback(
      [in = inbox, clock = platform.clock](Msg m) { in->take(std::move(m), clock.now()); });
  Model model = platform.start();

  // Applies one message synchronously. What the update posts goes to the inbox and is not fed back
  // into the model, so a posted command can be checked without being run.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }
  void open(std::size_t menu) { send(Msg::MenuOpen{menu}); }
};

// A score of one track with notes 60 and 64.
korin_core::Score two_notes() {
  korin_core::Score s;
  korin_core::Track t{.name = "melodía"};
  // The order of adding fixes the references used below: NoteRef{0, 0} is pitch 60 and NoteRef{0,
  // 1} is pitch 64.
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{60}, 0.f, 1.f, 100));
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{64}, 2.f, 1.f, 100));
  s.add_track(std::move(t));
  return s;
}

TEST(MenuNav, WalksTheArchivoRowsSkippingItsSeparatorAndWrapping) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> steps;
    std::ptrdiff_t highlight;
  };
  // Rows of "Archivo": 0 Guardar, 1 Exportar MIDI…, 2 Exportar WAV…, 3 separator, 4 Salir.
  const Case cases[] = {
      {"down from none lands on Guardar", {+1}, 0},
      {"up from none lands on Salir", {-1}, 4},
      {"down on Salir wraps to Guardar", {-1, +1}, 0},
      {"up from Salir steps over the separator", {-1, -1}, 2},
      {"two down", {+1, +1}, 1},
  };
  // Each case gets a new Rig, so the walk starts with no row highlighted, which is -1. For {-1,
  // -1} the first step wraps to 4, and the second passes the separator at 3 and lands on 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.open(0);
    for (std::int32_t step : c.steps)
      r.send(Msg::MenuNav{step});
    EXPECT_EQ(r.model.menu_highlight, c.highlight);
    EXPECT_EQ(r.model.menu_open, std::optional<std::size_t>(0));
  }
}

// The highlight and the context menu are set by hand to values that a move, a reset or a close
// would alter.
TEST(MenuNav, WithNoDropdownOpenChangesNothing) {
  Rig r;
  r.model.menu_highlight = 2;
  r.model.context_menu = std::pair{10.f, 20.f};
  r.send(Msg::MenuNav{+1});
  EXPECT_EQ(r.model.menu_highlight, 2);
  EXPECT_FALSE(r.model.menu_open);
  EXPECT_EQ(r.model.context_menu, (std::pair{10.f, 20.f}));
}

// Activation needs both an open dropdown and a highlighted row. The first half has the dropdown
// without the row, the second the row without the dropdown, and neither posts a command.
TEST(MenuActivate, WithoutAHighlightKeepsTheDropdownAndPostsNothing) {
  Rig r;
  r.open(0);
  r.send(Msg::MenuActivate{});
  EXPECT_EQ(r.model.menu_open, std::optional<std::size_t>(0));
  EXPECT_EQ(r.model.menu_highlight, -1);
  r.send(Msg::MenuClose{});
  r.model.menu_highlight = 3;  // a highlight left by an earlier opening, with nothing open
  r.send(Msg::MenuActivate{});
  EXPECT_FALSE(r.model.menu_open);
  EXPECT_TRUE(r.inbox->commands().empty());
}

TEST(MenuActivate, OnGuardarClosesTheDropdownKeepsTheHighlightAndPostsSave) {
  Rig r;
  r.open(0);
  r.send(Msg::MenuNav{+1});
  // Set by hand beside the open dropdown, to show that activating a row closes both menus.
  r.model.context_menu = std::pair{1.f, 2.f};
  const std::string status = r.model.status;
  r.send(Msg::MenuActivate{});
  EXPECT_FALSE(r.model.menu_open);
  EXPECT_FALSE(r.model.context_menu);
  EXPECT_EQ(r.model.menu_highlight, 0);
  // Posted, not run: nothing was saved in this update.
  EXPECT_EQ(r.model.status, status);
  EXPECT_EQ(r.inbox->commands(), std::vector<Msg>{Msg::Save{}});
}

// Closing does not depend on the id being known: an unknown or empty id still closes both menus,
// but posts nothing. The match is exact, so a trailing space or capitals make an id unknown.
TEST(MenuCommand, ClosesBothMenusKeepsTheHighlightAndPostsOnlyKnownIds) {
  struct Case {
    std::string id;
    std::vector<Msg> posted;
  };
  const Case cases[] = {
      {"help.about", {}}, {"", {}},
      {"x.y", {}},        {"file.save ", {}},  // ids are compared as exact bytes
      {"FILE.SAVE", {}},  {"file.save", {Msg::Save{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.id + "\"");
    Rig r;
    r.open(1);
    // Moves the highlight from -1 to 0, so that the check below can tell a kept highlight from a
    // cleared one.
    r.send(Msg::MenuNav{+1});
    r.model.context_menu = std::pair{1.f, 2.f};
    r.send(Msg::MenuCommand{c.id});
    EXPECT_FALSE(r.model.menu_open);
    EXPECT_FALSE(r.model.context_menu);
    EXPECT_EQ(r.model.menu_highlight, 0);
    EXPECT_EQ(r.inbox->commands(), c.posted);
  }
}

// Maps each id to the one message it posts. The commands are sent with no menu open, so the
// mapping does not rely on a dropdown being there.
TEST(MenuCommand, EveryIdOfTheMenusPostsItsMessage) {
  struct Case {
    const char* id;
    Msg message;
  };
  const Case cases[] = {
      {"file.save", Msg::Save{}},
      {"file.export_midi", Msg::ExportMidi{}},
      {"file.export_wav", Msg::ExportWav{}},
      {"file.quit", Msg::Quit{}},
      {"edit.undo", Msg::Undo{}},
      {"edit.redo", Msg::Redo{}},
      {"edit.copy", Msg::Edit{{EditCommand::Copy{}}}},
      {"edit.cut", Msg::Edit{{EditCommand::Cut{}}}},
      {"edit.paste", Msg::PasteAtPlayhead{}},
      {"edit.duplicate", Msg::Edit{{EditCommand::DuplicateSelected{}}}},
      {"edit.delete", Msg::Edit{{EditCommand::DeleteSelected{}}}},
      {"edit.new_track", Msg::Edit{{EditCommand::AddTrack{}}}},
      {"edit.cycle_track", Msg::Edit{{EditCommand::NextTrack{}}}},
      {"edit.delete_track", Msg::Edit{{EditCommand::DeleteActiveTrack{}}}},
      {"play.toggle", Msg::PlayToggle{}},
      {"play.countin", Msg::PlayCountIn{}},
      {"play.metronome", Msg::ToggleMetronome{}},
      {"play.loop", Msg::ToggleLoop{}},
      {"view.snap", Msg::CycleSnap{}},
      {"view.snap_key", Msg::Edit{{EditCommand::ToggleSnapToKey{}}}},
      {"view.acordes", Msg::ToggleAcordes{}},
  };
  // Gathers the ids tried, so the loop at the end can name a menubar item that has no row. An item
  // added to the menubar needs a row in the table too.
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Rig r;
    r.send(Msg::MenuCommand{c.id});
    EXPECT_EQ(r.inbox->commands(), std::vector<Msg>{c.message});
    covered.insert(c.id);
  }
  // Every item of the menubar is a row above, or "help.about".
  for (const app_bus::menu::Menu& menu : menus::app_menu().menus)
    for (const app_bus::menu::MenuItem& item : menu.items)
      EXPECT_TRUE(covered.contains(item.command) || item.command == "help.about") << item.command;
}

// Unlike a command, which keeps the highlight, a plain close puts it back to -1.
TEST(MenuClose, ClearsTheDropdownTheHighlightAndTheContextMenu) {
  Rig r;
  r.open(2);
  r.send(Msg::MenuNav{+1});
  r.model.context_menu = std::pair{5.f, 6.f};
  r.send(Msg::MenuClose{});
  EXPECT_FALSE(r.model.menu_open);
  EXPECT_EQ(r.model.menu_highlight, -1);
  EXPECT_FALSE(r.model.context_menu);
  EXPECT_TRUE(r.inbox->commands().empty());
}

TEST(MenuOpen, WithoutAnIndexClosesAndASecondMenuStartsAfresh) {
  Rig r;
  r.open(0);
  // Up from none lands on the last row, 4, so the reset to -1 by the next opening can be seen.
  r.send(Msg::MenuNav{-1});
  r.model.context_menu = std::pair{5.f, 6.f};
  r.open(3);
  EXPECT_EQ(r.model.menu_open, std::optional<std::size_t>(3));
  EXPECT_EQ(r.model.menu_highlight, -1);
  EXPECT_FALSE(r.model.context_menu);

  // Gives the closing message a highlight and a context menu to clear, since the second opening
  // has just cleared both.
  r.send(Msg::MenuNav{+1});
  r.model.context_menu = std::pair{5.f, 6.f};
  // The whole tween is kept, its start time included, so a restart at a later time would show as a
  // difference.
  const vistral_motion::Tween tween = r.model.menu_tween;
  r.send(Msg::MenuOpen{std::nullopt});
  EXPECT_FALSE(r.model.menu_open);
  EXPECT_EQ(r.model.menu_highlight, -1);
  EXPECT_FALSE(r.model.context_menu);
  EXPECT_EQ(r.model.menu_tween, tween) << "closing starts no animation";
}

// ---- The opening animation -----------------------------------------------------------------

TEST(MenuAnimation, AnOpeningSetsAnEightyMillisecondTweenAndEightFramesUpTo112Ms) {
  Rig r;
  // Moves the clock off its starting point, so the tween's start has to come from the clock and
  // cannot pass as a default value.
  r.platform.clock.advance(5s);
  // Read before the opening, because the animation thread moves the manual clock as it sleeps.
  const MonotonicClock::time_point t0 = r.platform.clock.now();
  r.open(0);
  EXPECT_EQ(r.model.menu_tween,
            (vistral_motion::Tween{.start = t0,
                                   .duration = 80ms,
                                   .easing = vistral_theme::motion::ease_out_cubic,
                                   .from = 0.f,
                                   .to = 1.f}));
  ASSERT_TRUE(r.inbox->wait_for(8));
  // The thread's last sleep takes it past 112 ms; give it time to post a ninth if it were to.
  std::this_thread::sleep_for(100ms);
  const std::vector<Posted> posted = r.inbox->all();
  // Frames fall at 0, 16, 32 and so on up to 112 ms, which makes 112 / 16 + 1 = 8.
  ASSERT_EQ(posted.size(), 8u);
  for (std::size_t i = 0; i < posted.size(); ++i) {
    EXPECT_EQ(posted[i].message, Msg(Msg::MenuFrame{}));
    // Frame 0 is posted without a sleep before it. Frame 7 is at 7 * 16 = 112 ms, which is 32 ms
    // after the 80 ms tween has ended, so the last redraw shows the finished state.
    EXPECT_EQ(posted[i].at - t0, std::chrono::milliseconds(16 * i)) << i;
    // The frames come from the animation's own thread, so the update that opened the menu does not
    // wait for them.
    EXPECT_NE(posted[i].thread, std::this_thread::get_id());
  }
}

TEST(MenuAnimation, OpeningTwiceWithin112MsRunsTwoThreadsThatOnlyPostFrames) {
  Rig r;
  r.inbox->hold = true;  // each thread waits inside its first frame
  r.open(0);
  ASSERT_TRUE(r.inbox->wait_for(1));
  r.open(1);  // the clock has not moved: well within 112 ms
  ASSERT_TRUE(r.inbox->wait_for(2)) << "the second thread runs while the first one still does";
  r.inbox->release();
  // Both sleep on the one manual clock, so together they post between 8 and 16 frames.
  std::this_thread::sleep_for(200ms);
  EXPECT_GE(r.inbox->all().size(), 8u);
  EXPECT_LE(r.inbox->all().size(), 16u);
  // Both threads were held in their first frame at the same moment. Their ids therefore differ, as
  // an id can be reused only once its thread has ended.
  std::set<std::thread::id> threads;
  for (const Posted& p : r.inbox->all()) {
    EXPECT_EQ(p.message, Msg(Msg::MenuFrame{}));
    threads.insert(p.thread);
  }
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(r.model.menu_open, std::optional<std::size_t>(1));
}

// The dropdown's backdrop carries the opening's progress as its alpha.
std::optional<float> backdrop_alpha(const Model& m) {
  // Builds a window from the model as it is now, so each call draws at the clock's current time.
  // The result is empty when there is no overlay or no backdrop in it, which a test can tell from
  // an alpha of 0.
  korin_test::Window w(m);
  if (!w.overlay()) return std::nullopt;
  const std::optional<std::size_t> backdrop = w.overlay()->find_label("Cerrar el menú");
  if (!backdrop) return std::nullopt;
  // A node that carries no alpha of its own counts as fully opaque.
  return w.overlay()->node(*backdrop).alpha.value_or(1.f);
}

TEST(MenuAnimation, TheDropdownIsDrawnAtTheTweensEasedProgress) {
  Rig r;
  r.inbox->hold = true;  // no frame thread moves the clock while the test reads it
  r.open(0);
  ASSERT_TRUE(r.inbox->wait_for(1));
  EXPECT_EQ(backdrop_alpha(r.model), 0.f);
  // Half of the 80 ms gives t = 0.5, and 1 - (1 - 0.5)^3 = 0.875. A float holds that value
  // exactly, so plain equality works.
  r.platform.clock.advance(40ms);
  EXPECT_EQ(backdrop_alpha(r.model), 0.875f) << "ease_out_cubic(0.5)";
  r.platform.clock.advance(40ms);
  EXPECT_EQ(backdrop_alpha(r.model), 1.f);
  // Lets the held frame thread leave `take`, where it would otherwise wait for good.
  r.inbox->release();

  // A tween without duration draws its end value.
  r.model.menu_tween = {.duration = 0ms, .from = 0.f, .to = 0.25f};
  // An end of 0.25 tells the tween's own end value from a fixed full alpha. With no duration the
  // clock does not matter, so the released thread may move it here.
  EXPECT_EQ(backdrop_alpha(r.model), 0.25f);
}

// ---- Slot 0 ---------------------------------------------------------------------------------

std::vector<std::string> labels(const std::vector<context_menu::ContextMenuItem>& items) {
  // Keeps the order of the rows. A separator shows up as an empty label, so its place can be
  // checked too.
  std::vector<std::string> out;
  for (const auto& i : items)
    out.push_back(i.label);
  return out;
}

TEST(SelectionMenu, HeaderNamesTheSelectedNotesPitchElseTheSelection) {
  struct Case {
    const char* what;
    std::optional<NoteRef> selected;
    const char* header;
  };
  const Case cases[] = {
      {"note 0 of track 0", NoteRef{0, 0}, "nota midi 60"},
      {"note 1 of track 0", NoteRef{0, 1}, "nota midi 64"},
      {"a note past the track's notes", NoteRef{0, 2}, "selección"},
      {"a track past the score's", NoteRef{3, 0}, "selección"},
      {"no selection", std::nullopt, "selección"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform p;
    Model m = p.start();
    m.editor = korin_editor_core::EditorState::with_score(two_notes());
    // Assigned directly to the editor state, which allows references that point past the notes or
    // the tracks. The header has to check both indices before it reads a pitch.
    m.editor.selected = c.selected;
    EXPECT_EQ(menus::selection_menu(m).header, c.header);
  }
}

TEST(SelectionMenu, SixRowsWithTheirIdsAndThePasteRowUsableOnlyWithAClipboard) {
  TestPlatform p;
  Model m = p.start();
  m.editor = korin_editor_core::EditorState::with_score(two_notes());
  m.editor.selected = NoteRef{0, 0};

  // The menu built while the clipboard is empty; the menu itself has all its rows.
  menus::SelectionMenu empty = menus::selection_menu(m);
  EXPECT_EQ(labels(empty.items), (std::vector<std::string>{"Copiar", "Cortar", "Duplicar",
                                                           "Pegar al playhead", "", "Borrar"}));
  // The ids run parallel to the rows, with an empty one at the separator, so a row's index finds
  // its command directly.
  EXPECT_EQ(empty.ids, (std::vector<std::string>{"edit.copy", "edit.cut", "edit.duplicate",
                                                 "edit.paste", "", "edit.delete"}));
  const std::vector<std::optional<std::string>> shortcuts{"Ctrl+C", "Ctrl+X",     "Ctrl+D",
                                                          "Ctrl+V", std::nullopt, "Del"};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const context_menu::ContextMenuItem& item = empty.items[i];
    EXPECT_EQ(item.shortcut, shortcuts[i]);
    EXPECT_EQ(item.separator, i == 4);
    EXPECT_EQ(item.danger, i == 5);
    // Row 3 pastes and has nothing to paste yet, and row 4 is the separator. The other four are
    // usable.
    EXPECT_EQ(item.enabled, i != 3 && i != 4);
    EXPECT_FALSE(item.checked);
    EXPECT_FALSE(item.icon);
    EXPECT_TRUE(item.children.empty());
  }

  m.editor.clipboard = {korin_core::ScoreNote::make(korin_core::Pitch{60}, 0.f, 1.f, 100)};
  // The menu is built anew from the model on each call, so one note in the clipboard is enough to
  // enable the paste row.
  EXPECT_TRUE(menus::selection_menu(m).items[3].enabled);
}

// A pick with no command behind it still sends a MenuCommand, with the empty id. The update
// answers that by closing the menus and posting nothing.
TEST(SelectionMenu, PicksSendTheirRowsIdAndTheSeparatorOrARowPastTheListTheEmptyId) {
  TestPlatform p;
  Model m = p.start();
  m.editor = korin_editor_core::EditorState::with_score(two_notes());
  m.editor.selected = NoteRef{0, 1};
  const context_menu::ContextMenuSpec spec = overlay::selection_menu_spec(m, {300.f, 200.f});
  struct Case {
    context_menu::RowIndex row;
    const char* id;
  };
  const Case cases[] = {{0, "edit.copy"},   {3, "edit.paste"}, {4, ""},
                        {5, "edit.delete"}, {6, ""},           {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(spec.on_pick(c.row).take<Msg>(), Msg(Msg::MenuCommand{c.id}));
  }
  EXPECT_EQ(spec.highlighted, -1);
  EXPECT_EQ(spec.header, std::optional<std::string>("nota midi 64"));
  EXPECT_EQ(spec.palette.row_highlight, m.theme.bg_selected);
  EXPECT_EQ(spec.palette.text_danger, m.theme.fg_destructive);
  // The backdrop is black at 64 / 255, about a quarter opaque, while the two colours above come
  // from the model's theme.
  EXPECT_EQ(spec.palette.backdrop, (vistral_compositor::Color{0.f, 0.f, 0.f, 64.f / 255.f}));
}

TEST(OverlayMenus, TheContextMenuReplacesTheDropdownAndItsRowsAndBackdropAnswerClicks) {
  TestPlatform p;
  Model m = p.start();
  m.editor = korin_editor_core::EditorState::with_score(two_notes());
  m.editor.selected = NoteRef{0, 0};
  m.menu_open = 0;  // left open underneath: only the context menu is drawn
  m.context_menu = std::pair{300.f, 200.f};
  korin_test::Window w(m);
  ASSERT_TRUE(w.overlay());
  auto& over = *w.overlay();
  // The header is drawn in capitals, though `selection_menu` gives it as "nota midi 60".
  EXPECT_TRUE(over.find_text("NOTA MIDI 60"));
  EXPECT_FALSE(over.find_text("Guardar"));
  // The click goes two units inside the corner of the label, which is enough to hit the row that
  // holds it.
  const auto borrar = over.rect(over.find_text("Borrar").value());
  EXPECT_EQ(w.click(borrar.x + 2.f, borrar.y + 2.f), Msg(Msg::MenuCommand{"edit.delete"}));
  // The paste row, dimmed with an empty clipboard, takes no click; the backdrop closes.
  const auto pegar = over.rect(over.find_text("Pegar al playhead").value());
  EXPECT_NE(w.click(pegar.x + 2.f, pegar.y + 2.f), Msg(Msg::MenuCommand{"edit.paste"}));
  // This point is away from the panel opened at (300, 200), so the click meets the backdrop.
  EXPECT_EQ(w.click(1000.f, 600.f), Msg(Msg::MenuClose{}));
  EXPECT_EQ(overlay::layers(m)[0].has_value(), true);
}

TEST(OverlayMenus, BeforeAnyCanvasPressBothMenusStayInsideTheStartingWindow) {
  TestPlatform p;
  Model m = p.start();
  m.editor = korin_editor_core::EditorState::with_score(two_notes());
  m.editor.selected = NoteRef{0, 0};
  // With no canvas size known, the placement has to fall back on the starting window's 1200 by
  // 640, the limits used below.
  ASSERT_FALSE(m.canvas_size);

  // The panel is the node that holds the rows' texts; it must lie within the window's edges.
  const auto panel_of = [](korin_test::ViewProbe& over, std::string_view row) {
    const std::size_t text = over.find_text(row).value();
    std::size_t panel = text;
    // Climbs from the row's text for as long as the parent is at most 268 wide. It ends at the
    // outermost such box, below the first wider ancestor.
    while (over.parent(panel) && over.rect(*over.parent(panel)).w <= 268.f)
      panel = *over.parent(panel);
    return over.rect(panel);
  };
  // One point is 10 units from the right and bottom edges, too close for the panel to fit without
  // being shifted. The other is beyond the top left corner.
  for (auto at : {std::pair{1190.f, 630.f}, std::pair{-50.f, -50.f}}) {
    SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
    m.context_menu = at;
    korin_test::Window w(m);
    const auto r = panel_of(*w.overlay(), "Borrar");
    EXPECT_GE(r.x, 0.f);
    EXPECT_GE(r.y, 0.f);
    EXPECT_LE(r.x + r.w, 1200.f);
    EXPECT_LE(r.y + r.h, 640.f);
  }
  // An open context menu takes the slot ahead of the dropdown, so it must go before the dropdowns
  // are tried.
  m.context_menu.reset();
  const std::size_t menus_n = menus::app_menu().menus.size();
  for (std::size_t i = 0; i < menus_n; ++i) {
    SCOPED_TRACE(i);
    m.menu_open = i;
    const menubar::MenuBarSpec spec = menus::menubar_spec(menus::app_menu(), m);
    EXPECT_EQ(spec.window_w, 1200.f);
    EXPECT_EQ(spec.window_h, 640.f);
    korin_test::Window w(m);
    ASSERT_TRUE(w.overlay());
  }
}

TEST(OverlayMenus, NothingOpenLeavesSlotZeroEmpty) {
  TestPlatform p;
  Model m = p.start();
  EXPECT_FALSE(overlay::menu_layer(m));
  m.menu_open = 9;  // not a menu
  // An index past the menus gives an empty layer and not a failure, so the slot is free although
  // `menu_open` holds a value.
  EXPECT_FALSE(overlay::menu_layer(m));
  m.menu_open = 4;
  EXPECT_TRUE(overlay::menu_layer(m));
}

}  // namespace menus_test

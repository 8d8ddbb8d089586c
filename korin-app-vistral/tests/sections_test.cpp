// Section markers through the update: the ribbon's press, drag and release, and the name
// dialog's open, keys, rename, delete and add, on a 32-beat score whose ribbon is 1024 px wide
// (32 px a beat, so the 8 px reach is a quarter beat, exactly).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace sections_test {
namespace {

using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::DragPhase;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::update::actualizar;
using korin_core::SectionMarker;
using text_input::TextInputEvent;

// At 32 px a beat the positions and steps used here convert to beats without rounding, which is
// why the tests can compare starts for exact equality.
constexpr float kRibbon = 1024.f;

// Each test or table row builds its own instance, so no marker, dialog or status carries over from
// one case to the next.
struct Sections {
  korin_test::TestPlatform platform;
  // Members are initialised in the order they are declared, so `platform` has to stay above the
  // model that it starts.
  Model model = platform.start();

  // Four sections, at beats 0, 8, 16 and 24, of a score one note of which ends at beat 32.
  Sections() {
    korin_core::Score& score = model.editor.score;
    // Cutting the score to one track keeps notes on other tracks from making it longer than 32
    // beats, which would change the scale of the ribbon.
    score.tracks.resize(1);
    score.tracks[0].notes = {korin_core::ScoreNote{.pitch = 60, .start = 0.f, .duration = 32.f}};
    score.sections = {{"intro", 0.f}, {"verso", 8.f}, {"estribillo", 16.f}, {"puente", 24.f}};
  }

  // The model is moved through the update and replaced by the result, so state set up by one
  // message, such as a drag or an open dialog, is there for the next.
  void send(Msg m) { model = actualizar(std::move(model), std::move(m), Handle::Detached()); }
  void press(float x) { send(Msg::SectionRibbonPress{.x = x, .w = kRibbon}); }
  // A drag message carries a step but no width, so the scale has to come from what the press
  // stored; without a press there is none.
  void move(float dx) { send(Msg::SectionRibbonDrag{.dx = dx, .phase = DragPhase::Move}); }
  void release() { send(Msg::SectionRibbonDrag{.dx = 0.f, .phase = DragPhase::End}); }

  std::vector<float> starts() const {
    std::vector<float> out;
    for (const SectionMarker& s : model.editor.score.sections)
      out.push_back(s.start_beat);
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const SectionMarker& s : model.editor.score.sections)
      out.push_back(s.name);
    return out;
  }
  // "-" stands for no dialog, which keeps that case apart from an open dialog with an empty field.
  std::string field() const { return model.section_edit ? model.section_edit->input.text() : "-"; }
};

// A press yields two separate answers: the marker within reach, if any, and the section that
// contains the point. At 248 px, or beat 7.75, marker 1 is held although the section is still 0;
// at 265 px the distance is 9 px, so nothing is held.
TEST(SectionRibbon, APressHoldsTheFirstMovableMarkerWithinEightPixels) {
  struct Row {
    const char* what;
    float x;
    std::optional<std::size_t> marker;
    std::size_t section;
  };
  const Row rows[] = {
      {"8 px right of marker 1", 256.f + 8.f, 1, 1},
      {"8 px left of marker 1: the section before it", 256.f - 8.f, 1, 0},
      {"9 px right of marker 1", 256.f + 9.f, std::nullopt, 1},
      {"on marker 0, which never moves", 0.f, std::nullopt, 0},
      {"3 px from marker 0", 3.f, std::nullopt, 0},
      {"between markers 2 and 3", 640.f, std::nullopt, 2},
      {"on the last marker", 768.f, 3, 3},
      {"past the ribbon's end", 2000.f, std::nullopt, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Sections s;
    s.press(r.x);
    ASSERT_TRUE(s.model.section_drag);
    const auto& drag = *s.model.section_drag;
    EXPECT_EQ(drag.marker, r.marker);
    EXPECT_EQ(drag.section, r.section);
    EXPECT_EQ(drag.width, kRibbon);
    EXPECT_EQ(drag.total_beats, 32.f);
    // With no marker held the stored start is 0, the same as marker 0's real start, so `marker`
    // must be checked before this number is used.
    EXPECT_EQ(drag.start_beat, r.marker ? s.starts()[*r.marker] : 0.f);
    EXPECT_EQ(drag.displacement, 0.f);
    EXPECT_FALSE(drag.moved);
    EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 8.f, 16.f, 24.f})) << "a press moves nothing";
  }
}

TEST(SectionRibbon, AShortScoreStillSpansEightBeats) {
  Sections s;
  s.model.editor.score.tracks.clear();
  s.model.editor.score.sections = {{"intro", 0.f}, {"verso", 4.f}};
  // With eight beats over 1024 px a beat is 128 px wide, so 512 px is beat 4, where marker 1
  // stands.
  s.press(512.f);  // the middle of 8 beats: on marker 1
  ASSERT_TRUE(s.model.section_drag);
  EXPECT_EQ(s.model.section_drag->total_beats, 8.f);
  EXPECT_EQ(s.model.section_drag->marker, 1u);
}

// Steps are added to the beat the marker had when pressed, and the result is then limited. 40 and
// 24 px make 64 px, or two beats: 8 becomes 10. A step of -400 px would give -4.5 and is held at
// 1; 400 px would give 20.5 and is held at 15. The last marker has no right neighbour, so it may
// reach 32 itself.
TEST(SectionRibbon, ADraggedMarkerFollowsThePointerAndStopsABeatInsideItsNeighbours) {
  struct Row {
    const char* what;
    float press_x;
    std::vector<float> moves;
    std::vector<float> starts;
  };
  const Row rows[] = {
      {"marker 1 two beats right, in two movements", 256.f, {40.f, 24.f}, {0, 10, 16, 24}},
      {"marker 1 far left stops a beat after marker 0", 256.f, {-400.f}, {0, 1, 16, 24}},
      {"marker 1 far right stops a beat before marker 2", 256.f, {400.f}, {0, 15, 16, 24}},
      {"the last marker far right stops at the ribbon's end", 768.f, {1000.f}, {0, 8, 16, 32}},
      {"held 5 px off: it moves by the movement, not to the pointer",
       261.f,
       {32.f},
       {0, 9, 16, 24}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Sections s;
    s.press(r.press_x);
    for (float dx : r.moves)
      s.move(dx);
    EXPECT_EQ(s.starts(), r.starts);
    // The release chooses between a finished move and a click, and this flag is already set before
    // it arrives.
    EXPECT_TRUE(s.model.section_drag->moved);
    s.release();
    EXPECT_FALSE(s.model.section_drag);
    EXPECT_EQ(s.starts(), r.starts) << "the release keeps the marker where it is";
    EXPECT_EQ(s.model.status, "límite de sección movido");
    EXPECT_FALSE(s.model.section_edit);
  }
}

// The limit applies to the net displacement in either direction and includes 4 px itself. Moving 3
// px and back travels 6 px but ends at 0, so it is still a click.
TEST(SectionRibbon, AReleaseWithinFourPixelsIsAClickThatOpensTheSectionUnderThePress) {
  struct Row {
    const char* what;
    float press_x;
    std::vector<float> moves;
    std::size_t opened;
  };
  const Row rows[] = {
      {"no movement, on marker 2", 512.f, {}, 2},
      {"3 px and back, held marker 1", 256.f, {3.f, -3.f}, 1},
      {"exactly 4 px in all", 300.f, {1.f, 3.f}, 1},
      {"left of marker 1, within its reach", 250.f, {-4.f}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Sections s;
    const std::string status = s.model.status;
    s.press(r.press_x);
    for (float dx : r.moves)
      s.move(dx);
    s.release();
    // In two rows a marker was held while the pointer moved, and a click must leave it exactly
    // where it was.
    EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 8.f, 16.f, 24.f}));
    EXPECT_FALSE(s.model.section_drag);
    ASSERT_TRUE(s.model.section_edit);
    // The section under the press is opened, not the held marker's: 250 px is beat 7.8, so section
    // 0 opens although marker 1 was within reach.
    EXPECT_EQ(s.model.section_edit->section, r.opened);
    EXPECT_EQ(s.field(), s.names()[r.opened]);
    EXPECT_EQ(s.model.status, status);
  }
}

TEST(SectionRibbon, ADragAwayFromEveryMarkerMovesNothingButReportsAMove) {
  Sections s;
  // 100 px is 100 px from marker 0 and 156 px from marker 1, well outside the reach of both.
  s.press(100.f);
  s.move(60.f);
  s.move(-200.f);
  s.release();
  EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 8.f, 16.f, 24.f}));
  // The status follows from the distance moved and not from whether a marker was held; likewise
  // the dialog stays closed because this was no click.
  EXPECT_EQ(s.model.status, "límite de sección movido");
  EXPECT_FALSE(s.model.section_edit);
  EXPECT_FALSE(s.model.section_drag);
}

// Both handlers must cope with having no drag in progress. The release in particular must not be
// taken for a click with no movement, which would open the dialog.
TEST(SectionRibbon, DragMessagesWithoutAPressChangeNothing) {
  Sections s;
  const std::string status = s.model.status;
  s.move(300.f);
  s.release();
  EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 8.f, 16.f, 24.f}));
  EXPECT_EQ(s.model.status, status);
  EXPECT_FALSE(s.model.section_edit);
  EXPECT_FALSE(s.model.section_drag);
}

TEST(SectionRibbon, AMarkerDeletedDuringTheDragIsLeftAlone) {
  Sections s;
  s.press(768.f);  // holds marker 3
  // The drag keeps the marker's index, and 3 is now past the end of the three sections left, so
  // the index has to be checked again on each movement.
  s.model.editor.score.sections.pop_back();
  s.move(100.f);
  EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 8.f, 16.f}));
  s.release();
  // The drag still ends normally: 100 px is beyond the click limit, so it is reported as a move.
  EXPECT_EQ(s.model.status, "límite de sección movido");
}

TEST(SectionDialog, OpensOnAnExistingSectionAndReplacesAnOpenOne) {
  Sections s;
  // There are four sections, so index 7 does not exist and the request is ignored.
  s.send(Msg::SectionEditOpen{.section = 7});
  EXPECT_FALSE(s.model.section_edit);
  s.send(Msg::SectionEditOpen{.section = 1});
  // The typed character makes the field differ from the stored name, so text left over from the
  // first dialog would show up in the second.
  s.send(Msg::SectionEditKey{.key = {.key = vistral_entrada::Key::character("!"), .text = "!"}});
  EXPECT_EQ(s.field(), "verso!");
  s.send(Msg::SectionEditOpen{.section = 3});
  ASSERT_TRUE(s.model.section_edit);
  EXPECT_EQ(s.model.section_edit->section, 3u);
  EXPECT_EQ(s.field(), "puente") << "a fresh field";
  s.send(Msg::SectionEditClose{});
  EXPECT_FALSE(s.model.section_edit);
  // Neither switching to another section nor closing writes the field back, so "verso!" is lost.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"intro", "verso", "estribillo", "puente"}));
}

TEST(SectionDialog, KeysAndFieldEventsReachTheOpenFieldAndAreDroppedWithoutOne) {
  Sections s;
  // The same key event is sent by two routes, directly and wrapped as a field event. Each route
  // must add one letter, which is how "intro" becomes "introaa".
  const vistral_entrada::KeyEvent a{.key = vistral_entrada::Key::character("a"), .text = "a"};
  s.send(Msg::SectionEditKey{.key = a});
  s.send(Msg::SectionEditInput{.event = {TextInputEvent::Key{.event = a}}});
  EXPECT_FALSE(s.model.section_edit) << "no event opens the dialog";

  s.send(Msg::SectionEditOpen{.section = 0});
  s.send(Msg::SectionEditKey{.key = a});
  s.send(Msg::SectionEditInput{.event = {TextInputEvent::Key{.event = a}}});
  EXPECT_EQ(s.field(), "introaa");
  // The backdrop's message: the form stays as it is.
  s.send(Msg::SectionEditInput{.event = {TextInputEvent::DragEnd{}}});
  EXPECT_EQ(s.field(), "introaa");
  EXPECT_EQ(s.names()[0], "intro") << "typing renames nothing";
}

// Blankness is judged on the whole text, but a name that is not blank keeps its outer spaces. The
// last row mixes a tab with U+3000, the ideographic space, so checking for ASCII spaces alone
// would not be enough.
TEST(SectionDialog, RenameKeepsTheTextAsTypedAndNamesABlankOneSeccion) {
  struct Row {
    const char* typed;
    const char* name;
  };
  const Row rows[] = {
      {"coro", "coro"},        {"  coro final ", "  coro final "},
      {"   ", "sección"},      {"", "sección"},
      {"\t\u3000", "sección"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    Sections s;
    s.send(Msg::SectionEditOpen{.section = 2});
    s.model.section_edit->input.set_text(r.typed);
    s.send(Msg::SectionEditRename{});
    EXPECT_FALSE(s.model.section_edit);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"intro", "verso", r.name, "puente"}));
    // The status shows the name finally stored, so a blank entry is reported with its replacement.
    EXPECT_EQ(s.model.status, std::string("sección renombrada: ") + r.name);
  }
}

TEST(SectionDialog, DeleteRemovesTheSectionAndReportsItsName) {
  Sections s;
  s.send(Msg::SectionEditOpen{.section = 1});
  s.send(Msg::SectionEditDelete{});
  EXPECT_FALSE(s.model.section_edit);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"intro", "estribillo", "puente"}));
  // The remaining sections keep their starts; none is shifted to fill the gap.
  EXPECT_EQ(s.starts(), (std::vector<float>{0.f, 16.f, 24.f}));
  EXPECT_EQ(s.model.status, "sección «verso» borrada");
}

// After section 0 the new marker lands midway between 0 and 16, at 8. Section 1 is the last, so
// the new one goes at 16 + 16 = 32. In both cases it is inserted directly behind the section being
// edited, which keeps the starts in ascending order.
TEST(SectionDialog, AddPutsNuevaHalfwayToTheNextOrSixteenBeatsAfterTheLast) {
  struct Row {
    std::size_t after;
    std::vector<std::string> names;
    std::vector<float> starts;
  };
  const Row rows[] = {
      {1, {"intro", "verso", "nueva"}, {0.f, 16.f, 32.f}},
      {0, {"intro", "nueva", "verso"}, {0.f, 8.f, 16.f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.after);
    Sections s;
    s.model.editor.score.sections = {{"intro", 0.f}, {"verso", 16.f}};
    s.send(Msg::SectionEditOpen{.section = r.after});
    s.send(Msg::SectionEditAdd{});
    EXPECT_FALSE(s.model.section_edit);
    EXPECT_EQ(s.names(), r.names);
    EXPECT_EQ(s.starts(), r.starts);
    EXPECT_EQ(s.model.status, "sección añadida");
  }
}

TEST(SectionDialog, ASectionDeletedMeanwhileMakesTheActionsOnlyClose) {
  for (const Msg& action :
       {Msg(Msg::SectionEditRename{}), Msg(Msg::SectionEditDelete{}), Msg(Msg::SectionEditAdd{})}) {
    SCOPED_TRACE(action.index());
    Sections s;
    s.send(Msg::SectionEditOpen{.section = 3});
    // The dialog still refers to index 3 after the list shrinks to three, so all three actions
    // must check the index before using it.
    s.model.editor.score.sections.pop_back();
    // Read after the dialog is opened, so that the comparison covers the action alone.
    const std::string status = s.model.status;
    s.send(action);
    EXPECT_FALSE(s.model.section_edit);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"intro", "verso", "estribillo"}));
    EXPECT_EQ(s.model.status, status);
  }
}

// Close is included here as well: without a dialog it must be as harmless as the three actions
// that edit.
TEST(SectionDialog, ActionsWithNoDialogOpenDoNothing) {
  for (const Msg& action : {Msg(Msg::SectionEditRename{}), Msg(Msg::SectionEditDelete{}),
                            Msg(Msg::SectionEditAdd{}), Msg(Msg::SectionEditClose{})}) {
    SCOPED_TRACE(action.index());
    Sections s;
    const std::string status = s.model.status;
    s.send(action);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"intro", "verso", "estribillo", "puente"}));
    EXPECT_EQ(s.model.status, status);
  }
}

TEST(Sections, EditsLeaveTheUndoHistoryAndTheScoreFileAlone) {
  Sections s;
  // One editor step in the history beforehand, so a change to it would show.
  s.model.editor.undo_stack.push_back(s.model.editor.score);
  // These are copies, not references, so later changes to the model's history cannot alter what it
  // is compared with.
  const auto undo = s.model.editor.undo_stack;
  const auto redo = s.model.editor.redo_stack;
  // A score file the piece was read from; an unsaved piece would go inside the same folder.
  const std::filesystem::path file = s.platform.dir / "pieza.korin.json";
  { std::ofstream(file) << "{}"; }
  s.model.editor.save_path = file;
  // Taken after the score file is written, so the listing already contains it, and a file added by
  // an edit would show as a difference.
  const auto files = korin_test::tree(s.platform.dir.path());

  s.press(256.f);
  // 64 px is two beats, so marker 1 goes from 8 to 10 and the release counts as a move, not a
  // click.
  s.move(64.f);
  s.release();
  s.send(Msg::SectionEditOpen{.section = 1});
  s.send(Msg::SectionEditRename{});
  s.send(Msg::SectionEditOpen{.section = 1});
  s.send(Msg::SectionEditAdd{});
  s.send(Msg::SectionEditOpen{.section = 0});
  s.send(Msg::SectionEditDelete{});
  // Confirms that the edits took effect; without that, the unchanged history and files below would
  // prove nothing. The rename kept "verso" because the field was not altered, and the last step
  // removed "intro".
  EXPECT_EQ(s.names(), (std::vector<std::string>{"verso", "nueva", "estribillo", "puente"}));

  EXPECT_EQ(s.model.editor.undo_stack, undo);
  EXPECT_EQ(s.model.editor.redo_stack, redo);
  EXPECT_EQ(korin_test::tree(s.platform.dir.path()), files);
  std::ifstream in(file);
  // The file's content is read back in full, since an overwritten file could keep the same name
  // and place in the folder.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{}");
}

}  // namespace
}  // namespace sections_test

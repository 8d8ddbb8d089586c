/*
 * Applies the ribbon's and the dialog's messages to the score's section markers. A press stores a
 * `SectionDrag` in the model, moves add up in it and shift the held marker, and the closing phase
 * either reports a move or derives the message that opens the dialog. The dialog's form carries
 * only an index into the list, which may have changed since, so rename, delete and add check it
 * again before touching a marker.
 */
#include "update_sections.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/clipboard.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using appmodel::SectionDrag;
using korin_core::SectionMarker;
using msg::Msg;

// How far a press may lie from a marker and still hold it, and how far a gesture may wander and
// still be a click, in pixels.
constexpr float kReachPx = 8.f;
constexpr float kClickSlopPx = 4.f;
// The ribbon never spans less than this, so an empty score still has room to drag in.
constexpr float kMinRibbonBeats = 8.f;

// Works in beats: on a ribbon 400 px wide over 32 beats, x = 100 is beat 8 and the 8 px reach is
// 0.64 beats. A ribbon without width puts the press at beat 0 with infinite reach.
void ribbon_press(Model& model, const Msg::SectionRibbonPress& m) {
  const std::vector<SectionMarker>& sections = model.editor.score.sections;
  const float total = std::max(model.editor.score.duration_beats(), kMinRibbonBeats);
  const float beat = m.w > 0.f ? m.x / m.w * total : 0.f;
  const float px_per_beat = m.w / total;
  const float reach =
      px_per_beat > 0.f ? kReachPx / px_per_beat : std::numeric_limits<float>::infinity();

  // Width and span are kept from the press, so the whole gesture converts pixels at one scale.
  SectionDrag drag{.width = m.w, .total_beats = total};
  // Marker 0 begins the piece and stays where it is.
  for (std::size_t k = 1; k < sections.size(); ++k) {
    // The first marker in reach wins, in list order.
    if (std::fabs(sections[k].start_beat - beat) <= reach) {
      drag.marker = k;
      drag.start_beat = sections[k].start_beat;
      break;
    }
  }
  // The section a click opens, chosen apart from the held marker: with markers at 0, 8 and 16, a
  // press at 7.5 can hold marker 1 yet names section 0.
  for (std::size_t k = 0; k < sections.size(); ++k)
    if (sections[k].start_beat <= beat) drag.section = k;
  model.section_drag = drag;
}

// Marker k at `start_beat` moved by the gesture's displacement, kept 1 beat inside its
// neighbours (or within the ribbon when it is the last).
void move_held(std::vector<SectionMarker>& sections, const SectionDrag& drag, std::size_t k) {
  if (k >= sections.size()) return;
  // Measured from the position at the press, not the current one, so a marker stopped by a
  // neighbour follows the pointer again on the way back. From beat 8, 50 px of 400 over 32 beats
  // gives 12.
  const float wanted = drag.width > 0.f
                           ? drag.start_beat + drag.displacement / drag.width * drag.total_beats
                           : drag.start_beat;
  const float lower = k >= 1 ? sections[k - 1].start_beat + 1.f : 0.f;
  float upper = k + 1 < sections.size() ? sections[k + 1].start_beat - 1.f : drag.total_beats;
  // Neighbours less than 2 beats apart would put the upper bound under the lower; the lower one
  // then wins.
  upper = std::max(upper, lower);
  sections[k].start_beat = std::fmax(lower, std::fmin(wanted, upper));
}

void ribbon_drag(Model& model, const Msg::SectionRibbonDrag& m, const Cycle& cycle) {
  if (!model.section_drag) return;
  SectionDrag& drag = *model.section_drag;
  if (m.phase == msg::DragPhase::Move) {
    drag.displacement += m.dx;
    // Deltas are signed and summed, so 3 px and then 2 px pass the slop and move the marker by the
    // full 5.
    if (std::fabs(drag.displacement) <= kClickSlopPx) return;
    if (drag.marker) move_held(model.editor.score.sections, drag, *drag.marker);
    // Set without a held marker too, and never cleared, so a gesture that wanders off and returns
    // is still no click.
    drag.moved = true;
    return;
  }
  // Copied out first, because `drag` refers into the optional that the next line empties.
  const SectionDrag ended = drag;
  model.section_drag.reset();
  if (ended.moved)
    model.status = loqen_localize::t(ids::section_moved);
  else
    cycle.derive(model, Msg::SectionEditOpen{.section = ended.section});
}

void edit_open(Model& model, std::size_t section) {
  const std::vector<SectionMarker>& sections = model.editor.score.sections;
  if (section < sections.size())
    model.section_edit = secedit::SectionEditForm::make(section, sections[section].name);
}

// The open form, taken out of the model: the dialog is closed from here on.
std::optional<secedit::SectionEditForm> take_form(Model& model) {
  std::optional<secedit::SectionEditForm> form = std::move(model.section_edit);
  // Moving from an optional leaves it engaged, so without the reset the dialog would stay open.
  model.section_edit.reset();
  return form;
}

void edit_rename(Model& model) {
  const std::optional<secedit::SectionEditForm> form = take_form(model);
  if (!form) return;
  std::vector<SectionMarker>& sections = model.editor.score.sections;
  if (form->section >= sections.size()) return;
  std::string text = form->input.text();
  // Surrounding spaces are the user's; only a name of nothing but spaces is replaced.
  std::string name = plat::unicode::trim_white_space(text).empty() ? loqen_localize::t(ids::section)
                                                                   : std::move(text);
  sections[form->section].name = name;
  model.status = loqen_localize::t_args(ids::section_renamed, {{"nombre", name}});
}

void edit_delete(Model& model) {
  const std::optional<secedit::SectionEditForm> form = take_form(model);
  std::vector<SectionMarker>& sections = model.editor.score.sections;
  if (!form || form->section >= sections.size()) return;
  // The name is taken before the erase because the status still needs it.
  const std::string name = std::move(sections[form->section].name);
  sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(form->section));
  model.status = loqen_localize::t_args(ids::section_deleted, {{"nombre", name}});
}

void edit_add(Model& model) {
  const std::optional<secedit::SectionEditForm> form = take_form(model);
  std::vector<SectionMarker>& sections = model.editor.score.sections;
  if (!form || form->section >= sections.size()) return;
  const std::size_t i = form->section;
  // Halfway to the next marker (8 and 16 give 12), or 16 beats on after the last, so inserting at
  // i + 1 keeps ordered markers in order.
  const float start = i + 1 < sections.size()
                          ? (sections[i].start_beat + sections[i + 1].start_beat) / 2.f
                          : sections[i].start_beat + 16.f;
  sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  SectionMarker{.name = "nueva", .start_beat = start});
  model.status = loqen_localize::t(ids::section_added);
}

}  // namespace

void section_message(Model& model, Msg message, const Cycle& cycle) {
  if (const auto* m = message.get_if<Msg::SectionRibbonPress>()) {
    ribbon_press(model, *m);
  } else if (const auto* m = message.get_if<Msg::SectionRibbonDrag>()) {
    ribbon_drag(model, *m, cycle);
  } else if (const auto* m = message.get_if<Msg::SectionEditOpen>()) {
    edit_open(model, m->section);
  } else if (message.get_if<Msg::SectionEditClose>()) {
    model.section_edit.reset();
  } else if (const auto* m = message.get_if<Msg::SectionEditKey>()) {
    // Keys that arrive with no dialog open are dropped.
    if (model.section_edit) model.section_edit->input.apply_key(m->key);
  } else if (const auto* m = message.get_if<Msg::SectionEditInput>()) {
    // The dialog's field offers no clipboard text.
    text_editor_core::NullClipboard none;
    if (model.section_edit) model.section_edit->input.handle(m->event, none);
  } else if (message.get_if<Msg::SectionEditRename>()) {
    edit_rename(model);
  } else if (message.get_if<Msg::SectionEditDelete>()) {
    edit_delete(model);
  } else if (message.get_if<Msg::SectionEditAdd>()) {
    edit_add(model);
  }
}

}  // namespace korin_app_vistral::update

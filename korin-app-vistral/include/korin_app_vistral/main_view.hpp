// What the main view computes from the model before it builds the window's rows, and the entry
// animation its content carries (`Korin::view` itself is declared in korin.hpp).
//
//   std::uint64_t key = main_view::animation_key(model);  // 1'000'002: overview of project 2
//   content = std::move(content).animation(main_view::entry_animation(key));
#pragma once

#include <chrono>
#include <cstdint>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/paint.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_compositor/view_records.hpp"

namespace korin_app_vistral::main_view {

// The content's entry: it rises from 24 px below its place over 320 ms, easing out.
inline constexpr float kEntryRise = 24.f;
inline constexpr std::chrono::nanoseconds kEntryDuration = std::chrono::milliseconds(320);

// The content's animation key: a base for the screen (home 5,000,000, overview 1,000,000, the
// track editor 2,000,000 on a waveform track and 3,000,000 otherwise, the chord screen
// 4,000,000; 0 on every screen while a keyboard take runs) plus the active project's index. A
// change of key slides the content in again.
std::uint64_t animation_key(const appmodel::Model& model);

// The entry animation under `key`.
vistral_compositor::AnimSpec entry_animation(std::uint64_t key);

// What the piano roll draws, taken on every call of the view whatever the screen: a copy of the
// score and texts, the editor's context, the playhead (only while playing through a player) and
// the rows and beats shown.
paint::RollSnapshot roll_snapshot(const appmodel::Model& model);

// `child` as a full-height panel anchored to the left or right edge of its parent, over it.
MsgView float_overlay(MsgView child, bool left);

// The home screen's recent projects: the last four of `Model::proyectos`, newest first.
inicio::Recent recent_projects(const appmodel::Model& model);

}  // namespace korin_app_vistral::main_view

// Commands on the tempo, snap settings, key and master effects.
#include <gtest/gtest.h>

#include <limits>

#include "command_table.hpp"
#include "support/floats.hpp"

namespace korin_editor_core::testing {

using korin_core::DelayParams;
using korin_core::PitchClass;
using korin_core::ReverbParams;
using korin_core::Scale;
using korin_core::Score;
using C = EditCommand;

namespace {

using korin_test::kNaN;
// This interval list belongs to none of the three key modes, so the key commands treat it as
// major: the next root gives C# major, the next mode C minor.
const Scale kDorianC{PitchClass::C, {0, 2, 3, 5, 7, 9, 10}};
// The values a delay has right after it is switched on: 0.5 beats (1/8), fb 0.35 and mix 0.25.
constexpr DelayParams kDelayOn{0.5f, 0.35f, 0.25f};
// The matching start values for the reverb; room 0.5 is the one shown as sala.
constexpr ReverbParams kReverbOn{0.5f, 0.5f, 0.25f};

// The helpers capture by value because the returned function runs after the helper has ended, when
// a reference to its parameter would dangle.
Setup with_key(std::optional<Scale> k) {
  return [=](EditorState& s) { s.score.key = k; };
}
// Setup helpers prepare the state a command starts from; Change helpers such as this one describe
// how the score should differ afterwards.
Change key_becomes(std::optional<Scale> k) {
  return [=](Score& s) { s.key = k; };
}

// Only the time varies. The other two values are fixed, so the expected texts of these rows differ
// only in their first field.
Setup with_delay(float time) {
  return [=](EditorState& s) { s.score.master_delay = DelayParams{time, 0.35f, 0.25f}; };
}
// Dereferences the delay, so it fits only rows whose setup has switched the delay on.
Change delay_time_becomes(float time) {
  return [=](Score& s) { s.master_delay->time_beats = time; };
}

// Fixes damp and mix in the same way, leaving the room size as the one value a row chooses.
Setup with_reverb(float room) {
  return [=](EditorState& s) { s.score.master_reverb = ReverbParams{room, 0.5f, 0.25f}; };
}
// Needs a row that starts with a reverb, since the optional is dereferenced.
Change room_becomes(float room) {
  return [=](Score& s) { s.master_reverb->room_size = room; };
}

// The snap mode lives in the editor state and not in the score, so a Change cannot express it and
// rows use a Check on the whole state.
Check snap_is(SnapMode mode) {
  return [=](const EditorState& s) { EXPECT_EQ(s.snap, mode); };
}
Check snap_to_key_is(bool on) {
  return [=](const EditorState& s) { EXPECT_EQ(s.snap_to_key, on); };
}

Scale major(PitchClass pc) {
  return Scale::major(pc);
}
Scale minor(PitchClass pc) {
  return Scale::natural_minor(pc);
}
Scale pent(PitchClass pc) {
  return Scale::pentatonic_major(pc);
}

}  // namespace

// A row lists its name, setup, commands and expected status, then optionally the score change, the
// selection, the active track and an extra check. The fields are filled by position, so a row that
// needs the last one must also write those before it. A nullopt status stands for a refused
// command. A status without a score change marks a command that answers but leaves the score
// alone, such as a snap change or setting the time of a delay that is off.
std::vector<Row> setting_rows() {
  using enum PitchClass;
  // Tempo starts at 120 and is limited to 30 to 300: 120 - 100 = 20 is raised to 30, and 620 is
  // lowered to 300. The root cycle passes through "none" after B and keeps the mode otherwise.
  // Delay times cycle in list order, not by size: 0.5, 1.0, 1.5, 0.75, 0.25. So index 1 is 1.0,
  // index 3 is 0.75, and 1.5 is followed by 0.75. Rooms go 0.25, 0.5, 0.85. A value that matches
  // no entry, such as delay time 0.6 or room 0.3, moves to entry 1 of its list.
  return {
      // AdjustTempo.
      {"tempo: held at 30",
       {},
       {C::AdjustTempo{-100.f}},
       "tempo 30 bpm",
       [](Score& s) { s.tempo_bpm = 30.f; }},
      {"tempo: held at 300",
       {},
       {C::AdjustTempo{500.f}},
       "tempo 300 bpm",
       [](Score& s) { s.tempo_bpm = 300.f; }},
      {"tempo: 120.5 printed with no digits, tie to even",
       {},
       {C::AdjustTempo{0.5f}},
       "tempo 120 bpm",
       [](Score& s) { s.tempo_bpm = 120.5f; }},
      {"tempo: by 0 refused", {}, {C::AdjustTempo{0.f}}, std::nullopt},
      {"tempo: NaN refused", {}, {C::AdjustTempo{kNaN}}, std::nullopt},

      // SetSnap.
      {"set snap: context only, no undo step",
       {},
       {C::SetSnap{SnapMode::Triplet}},
       "snap · 1/8t",
       {},
       std::nullopt,
       0,
       snap_is(SnapMode::Triplet)},
      {"set snap: already set",
       {},
       {C::SetSnap{SnapMode::Beat}},
       std::nullopt,
       {},
       std::nullopt,
       0,
       snap_is(SnapMode::Beat)},
      {"set snap: not a mode",
       {},
       {C::SetSnap{static_cast<SnapMode>(9)}},
       std::nullopt,
       {},
       std::nullopt,
       0,
       snap_is(SnapMode::Beat)},

      // ToggleSnapToKey.
      {"snap-key on without a key",
       {},
       {C::ToggleSnapToKey{}},
       "snap-key · on · (sin key — Q/K para definirla)",
       {},
       std::nullopt,
       0,
       snap_to_key_is(true)},
      {"snap-key on with a key",
       with_key(major(G)),
       {C::ToggleSnapToKey{}},
       "snap-key · on",
       {},
       std::nullopt,
       0,
       snap_to_key_is(true)},
      {"snap-key off",
       [](EditorState& s) { s.snap_to_key = true; },
       {C::ToggleSnapToKey{}},
       "snap-key · off",
       {},
       std::nullopt,
       0,
       snap_to_key_is(false)},

      // CycleKeyRoot.
      {"key root: none → C major", {}, {C::CycleKeyRoot{}}, "key · C major", key_becomes(major(C))},
      {"key root: B → none",
       with_key(minor(B)),
       {C::CycleKeyRoot{}},
       "key · none",
       key_becomes(std::nullopt)},
      {"key root: A minor → A# minor",
       with_key(minor(A)),
       {C::CycleKeyRoot{}},
       "key · A# minor",
       key_becomes(minor(As))},
      {"key root: D pent5 → D# pent5",
       with_key(pent(D)),
       {C::CycleKeyRoot{}},
       "key · D# pent5",
       key_becomes(pent(Ds))},
      {"key root: an unusual list counts as major",
       with_key(kDorianC),
       {C::CycleKeyRoot{}},
       "key · C# major",
       key_becomes(major(Cs))},

      // CycleKeyMode.
      {"key mode: none → C major", {}, {C::CycleKeyMode{}}, "key · C major", key_becomes(major(C))},
      {"key mode: major → minor",
       with_key(major(Fs)),
       {C::CycleKeyMode{}},
       "key · F# minor",
       key_becomes(minor(Fs))},
      {"key mode: minor → pent5",
       with_key(minor(C)),
       {C::CycleKeyMode{}},
       "key · C pent5",
       key_becomes(pent(C))},
      {"key mode: pent5 → major",
       with_key(pent(C)),
       {C::CycleKeyMode{}},
       "key · C major",
       key_becomes(major(C))},
      {"key mode: an unusual list counts as major",
       with_key(kDorianC),
       {C::CycleKeyMode{}},
       "key · C minor",
       key_becomes(minor(C))},

      // Delay.
      {"delay on from the start values",
       {},
       {C::ToggleDelay{}},
       "delay · 1/8 · fb 0.35 · mix 0.25",
       [](Score& s) { s.master_delay = kDelayOn; }},
      {"delay off",
       with_delay(1.5f),
       {C::ToggleDelay{}},
       "delay · off",
       [](Score& s) { s.master_delay.reset(); }},
      {"set delay time",
       with_delay(0.5f),
       {C::SetDelayTime{1}},
       "delay · 1/4 · fb 0.35 · mix 0.25",
       delay_time_becomes(1.0f)},
      {"set delay time: dotted eighth",
       with_delay(0.5f),
       {C::SetDelayTime{3}},
       "delay · 1/8· · fb 0.35 · mix 0.25",
       delay_time_becomes(0.75f)},
      {"set delay time: within 0.001 already",
       with_delay(1.0005f),
       {C::SetDelayTime{1}},
       std::nullopt},
      {"set delay time: index 5 or more", with_delay(0.5f), {C::SetDelayTime{7}}, std::nullopt},
      {"set delay time: delay off answers, no step",
       {},
       {C::SetDelayTime{1}},
       "delay off (no se puede fijar tiempo)"},
      {"cycle delay time: 0.25 → 0.5",
       with_delay(0.25f),
       {C::CycleDelayTime{}},
       "delay · 1/8 · fb 0.35 · mix 0.25",
       delay_time_becomes(0.5f)},
      {"cycle delay time: 1.5 → 0.75",
       with_delay(1.5f),
       {C::CycleDelayTime{}},
       "delay · 1/8· · fb 0.35 · mix 0.25",
       delay_time_becomes(0.75f)},
      {"cycle delay time: no entry → 1.0",
       with_delay(0.6f),
       {C::CycleDelayTime{}},
       "delay · 1/4 · fb 0.35 · mix 0.25",
       delay_time_becomes(1.0f)},
      {"cycle delay time: delay off",
       {},
       {C::CycleDelayTime{}},
       "delay off (no se puede ciclar tiempo)"},

      // Reverb.
      {"reverb on from the start values",
       {},
       {C::ToggleReverb{}},
       "reverb · sala · damp 0.50 · mix 0.25",
       [](Score& s) { s.master_reverb = kReverbOn; }},
      {"reverb off",
       with_reverb(0.85f),
       {C::ToggleReverb{}},
       "reverb · off",
       [](Score& s) { s.master_reverb.reset(); }},
      {"set reverb room",
       with_reverb(0.5f),
       {C::SetReverbRoom{2}},
       "reverb · catedral · damp 0.50 · mix 0.25",
       room_becomes(0.85f)},
      {"set reverb room: already", with_reverb(0.25f), {C::SetReverbRoom{0}}, std::nullopt},
      {"set reverb room: index 3 or more", with_reverb(0.25f), {C::SetReverbRoom{3}}, std::nullopt},
      {"set reverb room: reverb off",
       {},
       {C::SetReverbRoom{0}},
       "reverb off (no se puede fijar sala)"},
      {"cycle reverb room: 0.85 → 0.25",
       with_reverb(0.85f),
       {C::CycleReverbRoom{}},
       "reverb · cuarto · damp 0.50 · mix 0.25",
       room_becomes(0.25f)},
      {"cycle reverb room: no entry → 0.5",
       with_reverb(0.3f),
       {C::CycleReverbRoom{}},
       "reverb · sala · damp 0.50 · mix 0.25",
       room_becomes(0.5f)},
      {"cycle reverb room: reverb off",
       {},
       {C::CycleReverbRoom{}},
       "reverb off (no se puede ciclar sala)"},
  };
}

// One test runs the whole table, so covering another case takes a new row and no new test.
TEST(SettingCommands, Table) {
  run_rows(setting_rows());
}

// The table checks single steps from a prepared key. Here the steps run on one state, so each
// starts from the scale the previous one stored, and the root must stay C all the way round.
TEST(SettingCommands, KeyModeCyclesBackToMajor) {
  EditorState s = base();
  s.score.key = Scale::major(PitchClass::C);
  EXPECT_EQ(s.apply({C::CycleKeyMode{}}), "key · C minor");
  EXPECT_EQ(s.apply({C::CycleKeyMode{}}), "key · C pent5");
  EXPECT_EQ(s.apply({C::CycleKeyMode{}}), "key · C major");
  EXPECT_EQ(s.score.key, Scale::major(PitchClass::C));
}

// Switching off empties the optional and the parameters go with it. The second toggle has nothing
// to restore, so 1.5, 0.6 and 0.5 give way to the start values.
TEST(SettingCommands, DelaySwitchedBackOnStartsFromItsDefaults) {
  EditorState s = base();
  s.score.master_delay = DelayParams{1.5f, 0.6f, 0.5f};
  EXPECT_EQ(s.apply({C::ToggleDelay{}}), "delay · off");
  EXPECT_EQ(s.apply({C::ToggleDelay{}}), "delay · 1/8 · fb 0.35 · mix 0.25");
  EXPECT_EQ(s.score.master_delay, kDelayOn);
}

TEST(SettingCommands, DelayTimesCycleThroughEveryEntry) {
  EditorState s = base();
  s.score.master_delay = kDelayOn;
  std::vector<float> times;
  for (int i = 0; i < 5; ++i) {
    s.apply({C::CycleDelayTime{}});
    times.push_back(s.score.master_delay->time_beats);
  }
  // The five times are exact in binary floating point, so they can be compared without a
  // tolerance.
  EXPECT_EQ(times, (std::vector{1.0f, 1.5f, 0.75f, 0.25f, 0.5f}));
}

}  // namespace korin_editor_core::testing

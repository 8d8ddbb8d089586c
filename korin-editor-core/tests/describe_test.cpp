/*
 * Pins the exact text and values that the describe functions give for keys, master effects, track
 * automation and note lookup. The table-driven tests pass each case through one or two functions
 * and print a label or input value on failure; the absent key, delay and reverb are checked after
 * their loops. Strings are compared whole, so separators, spacing and digit counts are part of
 * what callers can rely on. The tests share no state.
 */
#include "korin_editor_core/describe.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/floats.hpp"

namespace {

using namespace korin_editor_core::describe;
using korin_core::AutomationLane;
using korin_core::DelayParams;
using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::ReverbParams;
using korin_core::Scale;
using korin_core::ScoreNote;
using korin_core::Track;

using korin_test::kNaN;

// The scale checks use root E, so a function that ignored its root argument and built on a fixed
// other root would fail.
TEST(Describe, KeyModesAndTheirScales) {
  EXPECT_EQ(shown_name(KeyMode::Major), "major");
  EXPECT_EQ(shown_name(KeyMode::Minor), "minor");
  EXPECT_EQ(shown_name(KeyMode::Pentatonic), "pent5");
  EXPECT_EQ(scale(KeyMode::Major, PitchClass::E), Scale::major(PitchClass::E));
  EXPECT_EQ(scale(KeyMode::Minor, PitchClass::E), Scale::natural_minor(PitchClass::E));
  EXPECT_EQ(scale(KeyMode::Pentatonic, PitchClass::E), Scale::pentatonic_major(PitchClass::E));
}

// Classification goes by the exact interval list in its exact order. A list that is neither the
// natural minor nor the pentatonic one falls to major, so C with {0, 2, 3, 5, 7, 9, 10} reads "C
// major" although its third is minor.
TEST(Describe, ClassifyModeAndDescribeKey) {
  struct Case {
    const char* name;
    std::optional<Scale> key;
    KeyMode mode;
    const char* text;
  };
  // The natural minor and pentatonic rows spell out their intervals instead of calling the Scale
  // factories, so they also fix the lists that the classifier recognises.
  const Case cases[] = {
      {"major", Scale::major(PitchClass::G), KeyMode::Major, "G major"},
      {"natural minor", Scale{PitchClass::A, {0, 2, 3, 5, 7, 8, 10}}, KeyMode::Minor, "A minor"},
      {"sharp root", Scale::natural_minor(PitchClass::Fs), KeyMode::Minor, "F# minor"},
      {"pentatonic", Scale{PitchClass::D, {0, 2, 4, 7, 9}}, KeyMode::Pentatonic, "D pent5"},
      {"dorian counts as major", Scale{PitchClass::C, {0, 2, 3, 5, 7, 9, 10}}, KeyMode::Major,
       "C major"},
      {"minor intervals out of order count as major", Scale{PitchClass::A, {0, 3, 2, 5, 7, 8, 10}},
       KeyMode::Major, "A major"},
      {"empty interval list counts as major", Scale{PitchClass::B, {}}, KeyMode::Major, "B major"},
  };
  for (const Case& c : cases) {
    // Each row holds a scale, so the optional can be dereferenced; the absent key is left to
    // describe_key after the loop.
    EXPECT_EQ(classify_mode(*c.key), c.mode) << c.name;
    EXPECT_EQ(describe_key(c.key), c.text) << c.name;
  }
  EXPECT_EQ(describe_key(std::nullopt), "none");
}

// One beat is a quarter note, so 0.75 beats is a dotted eighth and 1.5 a dotted quarter. The dot
// directly after 1/8 or 1/4 belongs to the name, while the spaced dots separate the fields. A time
// without a name, such as 2.0, is printed in beats with two digits and a "b".
TEST(Describe, MasterDelay) {
  struct Case {
    DelayParams delay;
    const char* text;
  };
  const Case cases[] = {
      {{0.75f, 0.35f, 0.25f}, "1/8· · fb 0.35 · mix 0.25"},
      {{0.7505f, 0.35f, 0.25f}, "1/8· · fb 0.35 · mix 0.25"},  // within 0.001
      {{0.25f, 0.f, 1.f}, "1/16 · fb 0.00 · mix 1.00"},
      {{0.5f, 0.5f, 0.5f}, "1/8 · fb 0.50 · mix 0.50"},
      {{1.0f, 0.125f, 0.5f}, "1/4 · fb 0.12 · mix 0.50"},  // 0.125 ties to even
      {{1.5f, 0.35f, 0.25f}, "1/4· · fb 0.35 · mix 0.25"},
      {{2.f, 0.35f, 0.25f}, "2.00b · fb 0.35 · mix 0.25"},
      {{0.502f, 0.35f, 0.25f}, "0.50b · fb 0.35 · mix 0.25"},  // 0.002 away: no name
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_master_delay(c.delay), c.text) << c.delay.time_beats;
  EXPECT_EQ(describe_master_delay(std::nullopt), "off");
}

// Room names allow a small tolerance too: 0.8505 still prints as catedral, the name of 0.85, while
// 0.3 is 0.05 away from 0.25 and prints as a number.
TEST(Describe, MasterReverb) {
  struct Case {
    ReverbParams reverb;
    const char* text;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.25f}, "sala · damp 0.50 · mix 0.25"},
      {{0.25f, 0.2f, 0.1f}, "cuarto · damp 0.20 · mix 0.10"},
      {{0.8505f, 0.5f, 0.25f}, "catedral · damp 0.50 · mix 0.25"},
      {{0.3f, 0.5f, 0.25f}, "room 0.30 · damp 0.50 · mix 0.25"},
      {{-0.0f, 0.5f, 0.25f}, "room -0.00 · damp 0.50 · mix 0.25"},  // negative zero keeps its sign
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_master_reverb(c.reverb), c.text) << c.reverb.room_size;
  EXPECT_EQ(describe_master_reverb(std::nullopt), "off");
}

// Each letter is followed by the number of points in its lane, volume first and with no separator.
// A lane that is absent and one that holds no points are both left out, so the text can be empty.
TEST(Describe, TrackAutomation) {
  const AutomationLane three{{{0.f, 1.f}, {1.f, 1.f}, {2.f, 1.f}}};
  const AutomationLane one{{{0.f, 1.f}}};
  const AutomationLane two{{{0.f, 1.f}, {1.f, 0.f}}};
  struct Case {
    const char* name;
    Track track;
    const char* text;
  };
  const Case cases[] = {
      {"volume points, empty pan lane",
       Track{.volume_automation = three, .pan_automation = AutomationLane{}}, "v3"},
      {"both", Track{.volume_automation = one, .pan_automation = two}, "v1p2"},
      {"pan only", Track{.pan_automation = two}, "p2"},
      {"no lanes", Track{}, ""},
      {"empty lanes", Track{.volume_automation = AutomationLane{}}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_track_automation(c.track), c.text) << c.name;
}

// A match needs pitch, start, duration and velocity to be equal. The result is an index into the
// list, or nullopt without a match, as for an empty list.
TEST(Describe, FindNoteIdx) {
  // The defaults let a lookup spell out just the field that differs: note(62, 1, 2) is the stored
  // note(62, 1) with its duration changed from 1 to 2.
  const auto note = [](int pitch, float start, float duration = 1.f, int velocity = 100) {
    return ScoreNote{Pitch{static_cast<std::uint8_t>(pitch)}, start, duration,
                     static_cast<std::uint8_t>(velocity)};
  };
  const std::vector<ScoreNote> notes = {note(60, 0), note(62, 1), note(62, 1), note(64, kNaN)};
  EXPECT_EQ(find_note_idx(notes, note(62, 1)), 1u);  // the first of two identical notes
  EXPECT_EQ(find_note_idx(notes, note(60, 0)), 0u);
  EXPECT_EQ(find_note_idx(notes, note(62, 1, 2)), std::nullopt);      // duration differs
  EXPECT_EQ(find_note_idx(notes, note(62, 1, 1, 99)), std::nullopt);  // velocity differs
  EXPECT_EQ(find_note_idx(notes, note(63, 1)), std::nullopt);         // pitch differs
  EXPECT_EQ(find_note_idx(notes, note(64, kNaN)), std::nullopt);      // NaN never matches
  EXPECT_EQ(find_note_idx({}, note(60, 0)), std::nullopt);
}

}  // namespace

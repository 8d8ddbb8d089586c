#include "korin_genesis/arrange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "korin_genesis/instrument.hpp"

namespace {

using namespace korin_genesis;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::SectionMarker;
using korin_core::Track;

const Chord C{PitchClass::C, ChordQuality::Major};
const Chord F{PitchClass::F, ChordQuality::Major};
const Chord G{PitchClass::G, ChordQuality::Major};
const Chord Am{PitchClass::A, ChordQuality::Minor};

std::vector<ScoreNote> between(const Track& t, float from, float to) {
  std::vector<ScoreNote> out;
  for (const ScoreNote& n : t.notes)
    if (n.start >= from && n.start < to) out.push_back(n);
  return out;
}

const Track* find(const Score& s, const std::string& name) {
  for (const Track& t : s.tracks)
    if (t.name == name) return &t;
  return nullptr;
}

std::vector<std::string> track_names(const Score& s) {
  std::vector<std::string> out;
  for (const Track& t : s.tracks)
    out.push_back(t.name);
  return out;
}

using Names = std::vector<std::string>;

TEST(Compose, PopPlanMarkersAndTracks) {
  const Score s = compose(Brief{.root = 0, .tempo_bpm = 96.f, .bars = 8, .style = Style::Pop});
  EXPECT_EQ(s.sections, (std::vector<SectionMarker>{{"intro", 0},
                                                    {"verso", 16},
                                                    {"estribillo", 48},
                                                    {"verso", 80},
                                                    {"estribillo", 112},
                                                    {"outro", 144}}));
  EXPECT_EQ(track_names(s), (Names{"Melodía", "Acordes", "Bajo", "Batería"}));
  EXPECT_EQ(s.tempo_bpm, 96.f);
  EXPECT_EQ(s.key, korin_core::Scale::major(PitchClass::C));
  EXPECT_FALSE(s.master_delay);
  EXPECT_FALSE(s.master_reverb);

  struct Settings {
    float volume, pan;
    std::optional<korin_core::Patch> instrument;
  };
  const Settings settings[] = {
      {1.0f, 0.f, lead()}, {0.7f, -0.15f, pad()}, {0.9f, 0.f, bass()}, {0.9f, 0.f, std::nullopt}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Track& t = s.tracks[i];
    Track expected{.name = t.name, .notes = t.notes};
    expected.volume = settings[i].volume;
    expected.pan = settings[i].pan;
    expected.instrument = settings[i].instrument;
    EXPECT_EQ(t, expected) << "settings of " << t.name;
    EXPECT_TRUE(std::ranges::is_sorted(t.notes, {}, &ScoreNote::start)) << t.name;
  }
  // The outro's last chord ends at 156 + 3.92.
  EXPECT_FLOAT_EQ(s.duration_beats(), 159.92f);
}

TEST(Compose, WhatEachKindOfSectionPlays) {
  // Rock: intro 0..16, verso 16..48, estribillo 48..80, verso, estribillo, puente 144..176,
  // estribillo, outro 208..224.
  const Score s = compose(Brief{.bars = 8, .style = Style::Rock, .seed = 5});
  const Track& melody = *find(s, "Melodía");
  const Track& chords = *find(s, "Acordes");
  const Track& bass = *find(s, "Bajo");
  const Track& drums = *find(s, "Batería");
  struct Case {
    const char* section;
    float from, to;
    bool melody, chords, bass, drums;
  };
  const Case cases[] = {
      {"intro", 0, 16, false, true, false, false},    {"verso", 16, 48, true, true, true, true},
      {"estribillo", 48, 80, true, true, true, true}, {"puente", 144, 176, true, true, true, false},
      {"outro", 208, 224, false, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!between(melody, c.from, c.to).empty(), c.melody) << c.section;
    EXPECT_EQ(!between(chords, c.from, c.to).empty(), c.chords) << c.section;
    EXPECT_EQ(!between(bass, c.from, c.to).empty(), c.bass) << c.section;
    EXPECT_EQ(!between(drums, c.from, c.to).empty(), c.drums) << c.section;
  }
  // The outro's bass plays at half loudness: W = 46 − 6 = 40, plus 0..12.
  for (const ScoreNote& n : between(bass, 208, 224)) {
    EXPECT_GE(n.velocity, 40);
    EXPECT_LE(n.velocity, 52);
  }
  EXPECT_EQ(s.duration_beats(), 224.f);  // the outro's last bass note ends the piece
}

TEST(Compose, BlockChordsOnEveryBar) {
  PlanArreglo plan;
  plan.progresion = {C};
  plan.progresion_estribillo = {C};
  const Score s = compose_con(Brief{.bars = 8, .style = Style::Pop}, plan);
  const Track& chords = *find(s, "Acordes");
  // Intro bar 0, then a chorus bar (bar 12 starts the first chorus).
  const auto at = [&](float beat) { return between(chords, beat, beat + 0.001f); };
  const auto pitches = [](const std::vector<ScoreNote>& ns) {
    std::vector<int> out;
    for (const ScoreNote& n : ns) {
      EXPECT_EQ(n.duration, 3.92f);
      EXPECT_EQ(n.velocity, 70);
      out.push_back(n.pitch.number);
    }
    return out;
  };
  EXPECT_EQ(pitches(at(0)), (std::vector<int>{48, 52, 55}));
  EXPECT_EQ(pitches(at(48)), (std::vector<int>{53, 57, 60}));
  EXPECT_EQ(chords.notes.size(), 40u * 3u) << "three notes on each of the 40 bars";
}

TEST(Compose, ChorusLiftsMelodyChordsAndBassButNotDrums) {
  // The same material in verse and chorus: one chord list, a melody loop and a drum loop.
  PlanArreglo plan;
  plan.progresion = {C, F, Am, G};
  plan.progresion_estribillo = plan.progresion;
  plan.melodia = Track{.name = "x"};
  for (float b : {0.f, 1.f, 2.f, 3.5f})
    plan.melodia->add(ScoreNote::make(Pitch{72}, b, 0.5f, 90));
  plan.bateria = Track{.name = "y"};
  plan.bateria->add(ScoreNote::make(Pitch{36}, 0.f, 0.25f, 100));

  const Score s = compose_con(Brief{.bars = 8, .style = Style::Pop, .seed = 3}, plan);
  // First verse 16..48, first chorus 48..80.
  for (const char* name : {"Melodía", "Acordes", "Bajo", "Batería"}) {
    const Track& t = *find(s, name);
    const std::vector<ScoreNote> verse = between(t, 16, 48);
    const std::vector<ScoreNote> chorus = between(t, 48, 80);
    ASSERT_EQ(verse.size(), chorus.size()) << name;
    ASSERT_FALSE(verse.empty()) << name;
    const int lift = std::string(name) == "Batería" ? 0 : 5;
    for (std::size_t i = 0; i < verse.size(); ++i) {
      EXPECT_EQ(chorus[i].pitch.number, verse[i].pitch.number + lift) << name << " " << i;
      EXPECT_EQ(chorus[i].start, verse[i].start + 32.f) << name << " " << i;
      EXPECT_EQ(chorus[i].duration, verse[i].duration) << name << " " << i;
    }
  }
}

// Bars of a drum track that hold no hi-hat: the fills of a Pop piece.
std::vector<int> fill_bars(const Track& drums, int bars) {
  std::vector<int> out;
  for (int b = 0; b < bars; ++b) {
    const auto notes = between(drums, static_cast<float>(b) * 4.f, static_cast<float>(b + 1) * 4.f);
    if (!notes.empty() &&
        std::ranges::none_of(notes, [](const ScoreNote& n) { return n.pitch.number == 42; }))
      out.push_back(b);
  }
  return out;
}

std::vector<int> crash_bars(const Track& drums) {
  std::vector<int> out;
  for (const ScoreNote& n : drums.notes)
    if (n.pitch.number == 49) out.push_back(static_cast<int>(n.start / 4.f));
  return out;
}

TEST(Compose, CrashesAndFillsFollowTheSections) {
  // Pop bars: intro 0–3, verso 4–11, estribillo 12–19, verso 20–27, estribillo 28–35, outro.
  for (std::uint64_t seed : {0u, 1u, 2u}) {
    const Score s = compose(Brief{.bars = 8, .style = Style::Pop, .seed = seed});
    const Track& drums = *find(s, "Batería");
    // The first verse follows the intro; each chorus always crashes; the second verse follows
    // a chorus.
    EXPECT_EQ(crash_bars(drums), (std::vector<int>{4, 12, 28}));
    // Fills before a verse or a chorus; the last chorus leads to the outro.
    EXPECT_EQ(fill_bars(drums, 40), (std::vector<int>{11, 19, 27}));
    // Verses keep hats on even steps only; choruses play every hat of the pattern, which for
    // Pop are the even steps anyway.
    for (const ScoreNote& n : drums.notes)
      if (n.pitch.number == 42) {
        EXPECT_EQ(std::lround(n.start * 4.f) % 2, 0);
      }
  }
}

TEST(Compose, SameSeedSamePieceOtherSeedOtherMelody) {
  const Brief brief = Brief::from_prompt("una balada melancólica en la menor", 2024);
  const Score a = compose(brief);
  const Score b = compose(brief);
  EXPECT_EQ(a, b);

  Brief other = brief;
  other.seed = 2025;
  const Score c = compose(other);
  EXPECT_NE(*find(a, "Melodía"), *find(c, "Melodía"));
  // What the seed never changes: sections, track settings, the chords' rhythm.
  EXPECT_EQ(a.sections, c.sections);
  EXPECT_EQ(track_names(a), track_names(c));
  for (std::size_t i = 0; i < a.tracks.size(); ++i) {
    EXPECT_EQ(a.tracks[i].volume, c.tracks[i].volume);
    EXPECT_EQ(a.tracks[i].pan, c.tracks[i].pan);
    EXPECT_EQ(a.tracks[i].instrument, c.tracks[i].instrument);
  }
  const auto starts = [](const Track& t) {
    std::vector<float> out;
    for (const ScoreNote& n : t.notes)
      out.push_back(n.start);
    return out;
  };
  EXPECT_EQ(starts(*find(a, "Acordes")), starts(*find(c, "Acordes")));
  EXPECT_EQ(a.key, korin_core::Scale::natural_minor(PitchClass::A));
  EXPECT_EQ(a.tempo_bpm, 68.f);
}

TEST(Compose, TurningAPartOffFollowsTheDrawOrder) {
  for (std::uint64_t seed : {1u, 17u, 2024u}) {
    const Brief all = Brief::from_prompt("una balada melancólica en la menor", seed);
    const Score full = compose(all);

    // Chords draw nothing: every other track is unchanged.
    Brief no_chords = all;
    no_chords.parts.chords = false;
    const Score a = compose(no_chords);
    EXPECT_EQ(track_names(a), (Names{"Melodía", "Bajo", "Batería"}));
    for (const char* name : {"Melodía", "Bajo", "Batería"})
      EXPECT_EQ(*find(a, name), *find(full, name)) << name << " seed " << seed;

    // Drums draw after the first verse's melody and bass: those stay; the intro and first
    // verse span beats 0..48.
    Brief no_drums = all;
    no_drums.parts.drums = false;
    const Score b = compose(no_drums);
    EXPECT_EQ(track_names(b), (Names{"Melodía", "Acordes", "Bajo"}));
    for (const char* name : {"Melodía", "Bajo"})
      EXPECT_EQ(between(*find(b, name), 0, 48), between(*find(full, name), 0, 48)) << name;
    EXPECT_EQ(*find(b, "Acordes"), *find(full, "Acordes"));

    // The progressions are drawn first: without a melody the chords are the same.
    Brief no_melody = all;
    no_melody.parts.melody = false;
    const Score c = compose(no_melody);
    EXPECT_EQ(track_names(c), (Names{"Acordes", "Bajo", "Batería"}));
    EXPECT_EQ(*find(c, "Acordes"), *find(full, "Acordes"));

    Brief none = all;
    none.parts = {false, false, false, false};
    const Score d = compose(none);
    EXPECT_TRUE(d.tracks.empty());
    EXPECT_EQ(d.sections, full.sections);
  }
}

TEST(Compose, OverridesReplaceMaterialAfterItsDraws) {
  const Brief brief{.bars = 4, .mood = Mood::Energico, .style = Style::Rock, .seed = 8};
  const Score plain = compose(brief);

  // A melody override leaves every later draw in place: bass and drums unchanged.
  PlanArreglo with_melody;
  with_melody.melodia = Track{.name = "hum"};
  with_melody.melodia->add(ScoreNote::make(Pitch{67}, 0.5f, 1.f, 80));
  const Score a = compose_con(brief, with_melody);
  EXPECT_EQ(*find(a, "Bajo"), *find(plain, "Bajo"));
  EXPECT_EQ(*find(a, "Batería"), *find(plain, "Batería"));
  // One note per bar of every section with a melody, each lifted in choruses.
  for (const ScoreNote& n : find(a, "Melodía")->notes) {
    EXPECT_EQ(n.start - std::floor(n.start / 4.f) * 4.f, 0.5f);
    EXPECT_TRUE(n.pitch.number == 67 || n.pitch.number == 72);
  }

  // A drum override likewise leaves the melody and bass unchanged.
  PlanArreglo with_drums;
  with_drums.bateria = Track{};
  const Score b = compose_con(brief, with_drums);
  EXPECT_EQ(*find(b, "Melodía"), *find(plain, "Melodía"));
  EXPECT_EQ(*find(b, "Bajo"), *find(plain, "Bajo"));
  EXPECT_TRUE(find(b, "Batería")->notes.empty()) << "an empty loop leaves the drums silent";

  // Empty chord overrides count as absent.
  PlanArreglo empty_chords;
  empty_chords.progresion = std::vector<Chord>{};
  empty_chords.progresion_estribillo = std::vector<Chord>{};
  EXPECT_EQ(compose_con(brief, empty_chords), plain);
}

TEST(Compose, TwoChordProgressionAlternatesOutsideChoruses) {
  const Brief brief{.bars = 8, .style = Style::Pop, .seed = 4};
  PlanArreglo plan;
  plan.progresion = {F, G};
  const Score s = compose_con(brief, plan);
  const Score plain = compose(brief);
  const Track& chords = *find(s, "Acordes");
  // Non-chorus bars: intro 0–3, verses 4–11 and 20–27, outro 36–39; bar b of a section starting
  // at bar S plays F when b is even.
  struct Range {
    int from, to;
  };
  for (Range r : {Range{0, 4}, Range{4, 12}, Range{20, 28}, Range{36, 40}}) {
    for (int bar = r.from; bar < r.to; ++bar) {
      const auto notes =
          between(chords, static_cast<float>(bar) * 4.f, static_cast<float>(bar) * 4.f + 0.001f);
      ASSERT_EQ(notes.size(), 3u);
      const Chord expected = (bar - r.from) % 2 == 0 ? F : G;
      EXPECT_EQ(notes[0].pitch, expected.voicing(3)[0]) << "bar " << bar;
    }
  }
  // Choruses keep the generated chorus progression.
  EXPECT_EQ(between(chords, 48, 80), between(*find(plain, "Acordes"), 48, 80));
  EXPECT_EQ(between(chords, 112, 144), between(*find(plain, "Acordes"), 112, 144));
}

TEST(Tile, OneChordPerBar) {
  const std::vector<Chord> list = {C, F, G};
  EXPECT_EQ(tile(list, 7), (std::vector<Chord>{C, F, G, C, F, G, C}));
  EXPECT_TRUE(tile(list, 0).empty());
}

TEST(TileNotes, LoopsFromBeatZeroAndCutsAtTheSectionEnd) {
  // The loop's last note ends at beat 6: two bars. Over 5 bars from bar 4: copies at 16, 24,
  // 32; the third is cut at 36.
  const std::vector<ScoreNote> loop = {ScoreNote::make(Pitch{60}, 0.f, 1.f, 90),
                                       ScoreNote::make(Pitch{64}, 3.f, 3.f, 80),
                                       ScoreNote::make(Pitch{67}, 5.f, 1.f, 70)};
  const Track t = tile_notes(loop, 4, 5, "Melodía");
  EXPECT_EQ(t.name, "Melodía");
  const std::vector<ScoreNote> expected = {
      ScoreNote::make(Pitch{60}, 16, 1, 90), ScoreNote::make(Pitch{64}, 19, 3, 80),
      ScoreNote::make(Pitch{67}, 21, 1, 70), ScoreNote::make(Pitch{60}, 24, 1, 90),
      ScoreNote::make(Pitch{64}, 27, 3, 80), ScoreNote::make(Pitch{67}, 29, 1, 70),
      ScoreNote::make(Pitch{60}, 32, 1, 90), ScoreNote::make(Pitch{64}, 35, 1, 80),
  };
  EXPECT_EQ(t.notes, expected);
}

TEST(TileNotes, EdgeCases) {
  const std::vector<ScoreNote> one = {ScoreNote::make(Pitch{60}, 0.f, 0.5f, 90)};
  EXPECT_TRUE(tile_notes({}, 0, 4, "a").notes.empty());
  EXPECT_TRUE(tile_notes(one, 0, 0, "a").notes.empty());
  EXPECT_EQ(tile_notes(one, 0, 0, "a"), (Track{.name = "a"}));
  // A loop shorter than a bar still repeats once per bar.
  EXPECT_EQ(tile_notes(one, 1, 3, "a").notes.size(), 3u);
  // A note starting past the section's end is never added; one that only reaches past it is
  // cut; a zero-length note is skipped.
  const std::vector<ScoreNote> long_loop = {ScoreNote::make(Pitch{60}, 0.f, 0.f, 90),
                                            ScoreNote::make(Pitch{62}, 2.f, 10.f, 90),
                                            ScoreNote::make(Pitch{64}, 9.f, 1.f, 90)};
  const Track t = tile_notes(long_loop, 0, 2, "a");
  ASSERT_EQ(t.notes.size(), 1u);
  EXPECT_EQ(t.notes[0], ScoreNote::make(Pitch{62}, 2.f, 6.f, 90));
  // Negative or NaN ends count as a one-bar loop.
  const std::vector<ScoreNote> odd = {ScoreNote::make(Pitch{60}, -3.f, 1.f, 90),
                                      ScoreNote::make(Pitch{61}, 0.f, std::nanf(""), 90)};
  EXPECT_EQ(tile_notes(odd, 0, 2, "a").notes.size(), 2u) << "the −3 start copied into each bar";
}

TEST(LiftNotes, TransposesIntoANewTrackAndDropsWhatLeavesTheRange) {
  Track src{.name = "Melodía", .volume = 0.3f, .mute = true, .pan = 0.5f};
  src.instrument = lead();
  for (int p : {60, 122, 123, 127})
    src.add(ScoreNote::make(Pitch{static_cast<std::uint8_t>(p)}, static_cast<float>(p), 1, 80));

  EXPECT_EQ(lift_notes(src, 0), src) << "0 semitones: an exact copy, settings included";

  const Track up = lift_notes(src, 5);
  Track expected{.name = "Melodía"};
  expected.notes = {ScoreNote::make(Pitch{65}, 60, 1, 80), ScoreNote::make(Pitch{127}, 122, 1, 80)};
  EXPECT_EQ(up, expected);

  EXPECT_EQ(lift_notes(src, -61).notes.size(), 3u);
  EXPECT_TRUE(lift_notes(src, INT32_MIN).notes.empty());
}

}  // namespace

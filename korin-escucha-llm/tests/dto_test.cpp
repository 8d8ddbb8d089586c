/*
 * Fixes which chord names parse_chord accepts or refuses, and which reply texts the two records
 * accept. Names are tested in both directions: a table of written forms against the expected
 * chord, and a round trip from Chord::name back through the parser. The record test reads each
 * text as both types, because one reply can be valid for one and not for the other.
 */
#include "korin_escucha_llm/dto.hpp"

#include <gtest/gtest.h>

namespace {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_escucha_llm::dto::parse_chord;

// Compares whole optionals, so a row fails on a wrong root, a wrong quality, or a chord where none
// is due.
TEST(ParseChord, WrittenForms) {
  using Q = ChordQuality;
  struct Caso {
    std::string_view name;
    std::optional<Chord> want;
  };
  const Caso casos[] = {
      // The suffix is trimmed, the letter may be small.
      {"Am", Chord{PitchClass::A, Q::Minor}},
      {"am", Chord{PitchClass::A, Q::Minor}},
      {"  Am \t", Chord{PitchClass::A, Q::Minor}},
      {"A min", Chord{PitchClass::A, Q::Minor}},
      {"\u00A0Am\u3000", Chord{PitchClass::A, Q::Minor}},
      // A small b after the letter is a flat; the first b of "bb" is the letter.
      {"Bb", Chord{PitchClass::As, Q::Major}},
      {"bb", Chord{PitchClass::As, Q::Major}},
      {"B", Chord{PitchClass::B, Q::Major}},
      {"b", Chord{PitchClass::B, Q::Major}},
      // Accidentals wrap around the octave.
      {"Cb", Chord{PitchClass::B, Q::Major}},
      {"B#", Chord{PitchClass::C, Q::Major}},
      {"E#", Chord{PitchClass::F, Q::Major}},
      {"Fb", Chord{PitchClass::E, Q::Major}},
      {"C#m7", Chord{PitchClass::Cs, Q::Minor7}},
      {"C\u266Fm7", Chord{PitchClass::Cs, Q::Minor7}},
      {"D\u266Dmaj7", Chord{PitchClass::Cs, Q::Major7}},
      // Every quality's forms.
      {"C", Chord{PitchClass::C, Q::Major}},
      {"CM", Chord{PitchClass::C, Q::Major}},
      {"Cmaj", Chord{PitchClass::C, Q::Major}},
      {"CMAJ", Chord{PitchClass::C, Q::Major}},
      {"CM7", Chord{PitchClass::C, Q::Major7}},
      {"C\u0394", Chord{PitchClass::C, Q::Major7}},
      {"CMaj7", Chord{PitchClass::C, Q::Major7}},
      {"C\u00B0", Chord{PitchClass::C, Q::Diminished}},
      {"Co", Chord{PitchClass::C, Q::Diminished}},
      {"CDIM", Chord{PitchClass::C, Q::Diminished}},
      {"C+", Chord{PitchClass::C, Q::Augmented}},
      {"CAug", Chord{PitchClass::C, Q::Augmented}},
      {"C-", Chord{PitchClass::C, Q::Minor}},
      {"CMin", Chord{PitchClass::C, Q::Minor}},
      {"C-7", Chord{PitchClass::C, Q::Minor7}},
      {"Cmin7", Chord{PitchClass::C, Q::Minor7}},
      {"Cdom7", Chord{PitchClass::C, Q::Dominant7}},
      {"G7", Chord{PitchClass::G, Q::Dominant7}},
      // The accidental must touch the letter; at most one is read.
      {"C #m", std::nullopt},
      {"CB", std::nullopt},
      {"C##", std::nullopt},
      {"Cbb", std::nullopt},
      // Qualities the parser does not know, and forms that are none.
      {"CMIN", std::nullopt},
      {"CmM7", std::nullopt},
      {"Cdim7", std::nullopt},
      {"Cm7b5", std::nullopt},
      {"Csus4", std::nullopt},
      {"C6", std::nullopt},
      {"C9", std::nullopt},
      {"C5", std::nullopt},
      {"Cadd9", std::nullopt},
      {"C/E", std::nullopt},
      {"Cmaj7 ", Chord{PitchClass::C, Q::Major7}},
      {"cMAJ7", Chord{PitchClass::C, Q::Major7}},
      // Not a chord at all.
      {"H", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"Sol", std::nullopt},
      {"\u00C9", std::nullopt},
      {"7", std::nullopt},
      {"#C", std::nullopt},
  };
  // The quotes in the message make an empty or blank name visible when its row fails.
  for (const Caso& c : casos)
    EXPECT_EQ(parse_chord(c.name), c.want) << '"' << c.name << '"';
}

// Ties the alias table to what Chord::name writes: a new spelling there without an alias for it
// fails here. HalfDiminished is absent because its written form, as in "Cm7b5", is one the parser
// refuses.
TEST(ParseChord, ReadsBackEveryNameOfItsSevenQualities) {
  const ChordQuality qualities[] = {
      ChordQuality::Major,  ChordQuality::Minor,  ChordQuality::Diminished, ChordQuality::Augmented,
      ChordQuality::Major7, ChordQuality::Minor7, ChordQuality::Dominant7};
  for (int root = 0; root < korin_core::kPitchClassCount; ++root) {
    for (const ChordQuality q : qualities) {
      // The cast relies on the pitch classes being numbered from 0 up without gaps.
      const Chord c{static_cast<PitchClass>(root), q};
      EXPECT_EQ(parse_chord(c.name()), c) << c.name();
    }
  }
}

TEST(ReplyRecords, ReadByTheStrictRules) {
  using korin_escucha_llm::dto::AcordesDto;
  using korin_escucha_llm::dto::PlanDto;
  struct Caso {
    const char* que;
    std::string_view text;
    bool acordes_ok;
    bool plan_ok;
  };
  // The rows that hold just "grados" or "densidad" fail as AcordesDto for want of its required
  // key, not for their bad value. PlanDto requires no key, so "{}" and texts with a broken
  // "acordes" pass as a plan. 9223372036854775808 is one more than a signed 64-bit integer holds.
  // Keys a record does not know are skipped whatever their value, which is why "Grados": "x" does
  // no harm, whereas a known key given twice drops the reply.
  const Caso casos[] = {
      {"both fields", R"({"acordes": ["C"], "grados": [1], "densidad": 0.5})", true, true},
      {"no keys at all", "{}", false, true},
      {"a null list element", R"({"acordes": ["C", null]})", false, true},
      {"a number in the list", R"({"acordes": [7]})", false, true},
      {"acordes not a list", R"({"acordes": "C Am"})", false, true},
      {"a degree with a fraction", R"({"grados": [1.0]})", false, false},
      {"a roman numeral", R"({"grados": ["IV"]})", false, false},
      {"a degree past 64 bits", R"({"grados": [9223372036854775808]})", false, false},
      {"density as text", R"({"densidad": "0.5"})", false, false},
      {"null fields are absent", R"({"acordes": [], "grados": null, "densidad": null})", true,
       true},
      {"a known key twice", R"({"acordes": [], "acordes": [], "grados": [], "grados": []})", false,
       false},
      {"other case is another key", R"({"Acordes": 1, "Grados": "x", "acordes": []})", true, true},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(plat::json::from_text<AcordesDto>(c.text).has_value(), c.acordes_ok) << c.que;
    EXPECT_EQ(plat::json::from_text<PlanDto>(c.text).has_value(), c.plan_ok) << c.que;
  }
}

}  // namespace

/*
 * Pins down the line formats in both directions. Two tables feed single lines to the readers, some
 * accepted and some refused, and the last test compares the writers' output with literal text
 * before reading it back. No files are involved; everything works on strings in memory.
 */
#include "ia_latido/lineas.hpp"

#include <gtest/gtest.h>

#include "prueba.hpp"

namespace {

using ia_latido::leer_ultimo;
using ia_latido::leer_uso;
using ia_latido::Ultimo;
using ia_latido::Uso;

TEST(LineaUso, NeedsFourFieldsAndANumberForTheStart) {
  const Uso notas{"notas", "deepseek", "deepseek-chat", 12};
  struct Caso {
    const char* que;
    std::string_view linea;
    std::optional<Uso> uso;
  };
  // The limits sit next to each other: 18446744073709551615 is the largest 64-bit value and
  // passes, while one more is refused. Only one "+" is taken off, so "++1" still starts with a
  // sign and fails. A carriage return goes only together with a line feed; without one it stays in
  // the last field, and "1\r" is no number. A leading line feed makes the first line empty, which
  // counts as a single field.
  const Caso casos[] = {
      {"as written", "notas\tdeepseek\tdeepseek-chat\t12\n", notas},
      {"without a line feed", "notas\tdeepseek\tdeepseek-chat\t12", notas},
      {"carriage return before the line feed", "notas\tdeepseek\tdeepseek-chat\t12\r\n", notas},
      {"fields past the fourth ignored", "notas\tdeepseek\tdeepseek-chat\t12\tmás\n", notas},
      {"lines past the first ignored", "notas\tdeepseek\tdeepseek-chat\t12\nbasura", notas},
      {"\"+\" before the number", "notas\tdeepseek\tdeepseek-chat\t+12\n", notas},
      {"empty texts are texts", "\t\t\t0", Uso{"", "", "", 0}},
      {"largest start", "a\tb\tc\t18446744073709551615", Uso{"a", "b", "c", UINT64_MAX}},
      {"three fields", "notas\tdeepseek\tdeepseek-chat\n", std::nullopt},
      {"\"12a\"", "notas\tdeepseek\tdeepseek-chat\t12a\n", std::nullopt},
      {"empty start", "notas\tdeepseek\tdeepseek-chat\t\n", std::nullopt},
      {"\"+\" alone", "a\tb\tc\t+", std::nullopt},
      {"two signs", "a\tb\tc\t++1", std::nullopt},
      {"negative", "a\tb\tc\t-1", std::nullopt},
      {"space before the number", "a\tb\tc\t 1", std::nullopt},
      {"past 64 bits", "a\tb\tc\t18446744073709551616", std::nullopt},
      {"a carriage return without a line feed stays", "a\tb\tc\t1\r", std::nullopt},
      {"the fields on a second line", "\na\tb\tc\t1", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  // The comparison covers every field of the record, and an expected nullopt matches only a
  // refused line.
  for (const Caso& c : casos)
    EXPECT_EQ(leer_uso(c.linea), c.uso) << c.que;
}

TEST(LineaUltimo, NeedsFiveFieldsAndANumberForTheEnd) {
  // The values follow the order of the struct, with the error fourth and the outcome last, not the
  // order of the line, where the outcome comes second.
  const Ultimo exito{"notas", "deepseek", "deepseek-chat", "?", 5000, 7, true};
  // What a line reads as when its optional tail is absent or unusable: duration 0, empty error,
  // and a status other than "ok".
  const Ultimo corto{"notas", "deepseek", "deepseek-chat", "", 5000, 0, false};
  struct Caso {
    const char* que;
    std::string_view linea;
    std::optional<Ultimo> ultimo;
  };
  // The required and the optional number are treated differently: "x" as a duration just reads as
  // 0, while "5000s" as an end refuses the whole line. The status is compared exactly, so "OK"
  // counts as a failure. With four fields the model is missing, and a valid end time does not save
  // the line.
  const Caso casos[] = {
      {"as written", "notas\tok\t5000\tdeepseek\tdeepseek-chat\t7\t?\n", exito},
      {"\"+\" before both numbers", "notas\tok\t+5000\tdeepseek\tdeepseek-chat\t+7\t?\n", exito},
      {"five fields: no duration, no error", "notas\terr\t5000\tdeepseek\tdeepseek-chat\n", corto},
      {"a duration that is no number", "notas\terr\t5000\tdeepseek\tdeepseek-chat\tx\t\n", corto},
      {"only \"ok\" is a success", "notas\tOK\t5000\tdeepseek\tdeepseek-chat", corto},
      {"any other status is a failure", "notas\tfalló\t5000\tdeepseek\tdeepseek-chat", corto},
      {"the error text", "notas\terr\t5000\tdeepseek\tdeepseek-chat\t0\terror de red: timeout\r\n",
       Ultimo{"notas", "deepseek", "deepseek-chat", "error de red: timeout", 5000, 0, false}},
      {"four fields", "notas\tok\t5000\tdeepseek\n", std::nullopt},
      {"an end that is no number", "notas\tok\t5000s\tdeepseek\tdeepseek-chat\t7\t?\n",
       std::nullopt},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(leer_ultimo(c.linea), c.ultimo) << c.que;
}

TEST(Lineas, AreWrittenInTheOrderTheReadersTakeThem) {
  const Uso uso{"notas", "deepseek", "deepseek-chat", 1700000000000000};
  // The literal text is checked as well as the round trip, because a writer and a reader that
  // swapped the same two fields would still agree with each other.
  EXPECT_EQ(ia_latido::linea_uso(uso), "notas\tdeepseek\tdeepseek-chat\t1700000000000000\n");
  EXPECT_EQ(leer_uso(ia_latido::linea_uso(uso)), uso);

  // Both outcomes are written, since the status word is chosen from the flag and must lead back to
  // the same flag when read.
  for (const bool ok : {true, false}) {
    const Ultimo ultimo{
        "notas",          "cohere", "command-a", ok ? "?" : "error del backend: 500",
        1700000000250000, 250,      ok};
    EXPECT_EQ(
        ia_latido::linea_ultimo(ultimo),
        ok ? "notas\tok\t1700000000250000\tcohere\tcommand-a\t250\t?\n"
           : "notas\terr\t1700000000250000\tcohere\tcommand-a\t250\terror del backend: 500\n");
    EXPECT_EQ(leer_ultimo(ia_latido::linea_ultimo(ultimo)), ultimo);
  }
}

}  // namespace

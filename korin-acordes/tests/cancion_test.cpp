// The chord-sheet song: its constructors, its link to the bank, and its file.
#include "korin_acordes/cancion.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace korin_acordes;
using korin_core::Chord;
using Q = korin_core::ChordQuality;
using PC = korin_core::PitchClass;

// Builds songs, writes them as JSON, reads them back and compares the results, which fixes the
// file format, the reader's error texts and the way a song reaches the disk. The reader tests
// splice small JSON fragments into one minimal file, so a failure points at the fragment and not
// at the rest. Own patterns go from the song to a bank, are edited there, and must be absorbed
// back into the song before it is written. The directory tests share one folder path, which their
// helpers and the save and load calls use.
std::string leer_fixture(const char* nombre) {
  std::ifstream f(std::string(KORIN_FIXTURES_DIR) + "/korin_acordes/" + nombre, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The default song's file, exactly.
const char* const kPorDefecto = R"json({
  "nombre": "Sin título",
  "paleta": {
    "tonica": "C",
    "tipo": "Mayor",
    "septimas": false
  },
  "progresion": {
    "ranuras": []
  },
  "ajustes": {
    "bpm": 100.0,
    "beats_por_compas": 4.0,
    "patron": 2,
    "bajo": true,
    "octava_bajo": 2,
    "bateria": false,
    "estilo": "Pop",
    "semilla": 1,
    "swing": 0.0
  },
  "propios": []
})json";

// A minimal valid file with room for one slot and one pattern object.
std::string archivo(std::string ranura, std::string ajustes_extra = "",
                    std::string propios = "[]") {
  // The arguments are pasted in as raw JSON, unchecked, so broken fragments can be tested too.
  // ajustes_extra lands right after the value of "swing" and must therefore bring its own leading
  // comma, as in `, "volumen": 0.5`. Keep the line break and two spaces before "propios" and the
  // spelling of "bpm": 100, since the reader test searches for both.
  return R"({"nombre": "x", "paleta": {"tonica": "C", "tipo": "Mayor", "septimas": false},
  "progresion": {"ranuras": [)" +
         ranura + R"(]},
  "ajustes": {"bpm": 100, "beats_por_compas": 4, "patron": 2, "bajo": true, "octava_bajo": 2,
              "bateria": false, "estilo": "Pop", "semilla": 1, "swing": 0)" +
         ajustes_extra + R"(},
  "propios": )" +
         propios + "}";
}

// Leaves out "patron" on purpose, so the plain slot also stands for "no pattern of its own". It
// has to end in the closing brace, because a test inserts another key just before the last
// character.
const std::string kRanura =
    R"({"acorde": {"root": "D", "quality": "Minor"}, "compases": 2, "octava": 3, "inversion": 1})";

// One pattern with one step. golpe is raw JSON, so a name needs its own quotes: R"("Voz")" gives a
// string, while 3 gives a number.
std::string con_paso(const std::string& golpe) {
  return R"([{"nombre": "p", "ancho_rasgueo": 0.1, "pasos": [{"golpe": )" + golpe +
         R"(, "velocidad": 90, "largo": 1}]}])";
}

// The default song is empty, while the starting song differs from it only in its palette and four
// slots.
TEST(Cancion, DefaultAndStartingSongs) {
  const Cancion d;
  EXPECT_EQ(d.nombre, "Sin título");
  EXPECT_EQ(d.paleta, (Paleta{PC::C, TipoTonalidad::Mayor, false}));
  EXPECT_TRUE(d.progresion.ranuras.empty());
  EXPECT_EQ(d.ajustes, Ajustes{});
  EXPECT_TRUE(d.propios.empty());

  const Cancion a = Cancion::de_arranque(Paleta{PC::A, TipoTonalidad::Menor, false});
  EXPECT_EQ(a.nombre, "Sin título");
  EXPECT_EQ(a.paleta.tonica, PC::A);
  // The expected chords are degrees 0, 4, 5 and 3 of A natural minor: i, v, VI and iv. The fifth
  // degree stays minor here, since the scale has G and not G sharp.
  const Chord esperado[4] = {
      {PC::A, Q::Minor}, {PC::E, Q::Minor}, {PC::F, Q::Major}, {PC::D, Q::Minor}};
  // An assertion that stops the test, because the loop below indexes four slots. Each slot is
  // compared with one where only the chord is set, so the bars, pattern, octave and inversion must
  // hold their defaults.
  ASSERT_EQ(a.progresion.ranuras.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a.progresion.ranuras[i], Ranura{.acorde = esperado[i]}) << i;
  EXPECT_EQ(a.ajustes, Ajustes{});
  EXPECT_TRUE(a.propios.empty());
}

// Comparing text as well as values also fixes the key order, the indentation and the way numbers
// are printed, which a comparison of songs alone would let drift.
TEST(Cancion, FilesRoundTripByteForByte) {
  EXPECT_EQ(escribir_cancion(Cancion{}), kPorDefecto);
  EXPECT_EQ(leer_cancion(kPorDefecto), Cancion{});

  // A sharp tonic with sevenths on, so the file holds note and quality names that the default song
  // never writes.
  const Cancion arranque = Cancion::de_arranque(Paleta{PC::Gs, TipoTonalidad::Mayor, true});
  const std::string texto = escribir_cancion(arranque);
  const auto leida = leer_cancion(texto);
  ASSERT_TRUE(leida) << to_string(leida.error());
  EXPECT_EQ(*leida, arranque);
  EXPECT_EQ(escribir_cancion(*leida), texto);

  // Every kind of value: escapes, UTF-8, negative octaves, the largest seed, every step kind,
  // an empty step list and two own patterns of one name, all read unchanged.
  const std::string completa = leer_fixture("cancion_completa.korincancion.json");
  const auto c = leer_cancion(completa);
  ASSERT_TRUE(c) << to_string(c.error());
  EXPECT_EQ(c->nombre, "Canción \"de prueba\"\tañejo");
  // 18446744073709551615 needs all 64 bits. A double keeps 53, so a seed that went through
  // floating point would come back changed.
  EXPECT_EQ(c->ajustes.semilla, UINT64_MAX);
  EXPECT_EQ(c->ajustes.estilo, korin_genesis::Style::Electronica);
  // Slots refer to patterns by their index in the bank. With 11 factory patterns at 0 to 10, index
  // 12 is the second of this song's own patterns.
  EXPECT_EQ(c->progresion.ranuras[1].patron, 12u);
  EXPECT_EQ(c->progresion.ranuras[2].octava, -1);
  ASSERT_EQ(c->propios.size(), 2u);
  // Two patterns with one name stay two entries, in file order: the reader neither merges nor
  // renames them.
  EXPECT_EQ(c->propios[0].nombre, c->propios[1].nombre);
  EXPECT_TRUE(c->propios[1].pasos.empty());
  // The edges of a step: the highest voice a byte can hold, velocity zero, and a length that needs
  // an exponent when written.
  EXPECT_EQ(c->propios[0].pasos[3], (Paso{Golpe{Golpe::Voz{255}}, 0, 1e-7f}));
  EXPECT_EQ(c->propios[0].pasos[2].golpe, Golpe{Golpe::Rasgueo{Direccion::Arriba}});
  EXPECT_EQ(escribir_cancion(*c), completa);
}

// The lenient side of the reader. Each variant is compared with a plainly written file or with
// explicit values, so a tolerated spelling must not alter the song.
TEST(Cancion, ReaderTakesWhatTheFormatAllows) {
  // No "propios": no own patterns. A slot's "patron" null or left out: none.
  std::string sin_propios = archivo(kRanura);
  // Cuts from the comma before "propios" to the end of the text, which also removes the outer
  // closing brace; the next line puts that brace back.
  sin_propios.erase(sin_propios.rfind(",\n  \"propios\""));
  sin_propios += "}";
  const auto a = leer_cancion(sin_propios);
  ASSERT_TRUE(a) << to_string(a.error());
  EXPECT_TRUE(a->propios.empty());
  EXPECT_EQ(a->progresion.ranuras[0], (Ranura{{PC::D, Q::Minor}, 2.f, std::nullopt, 3, 1}));
  // The insert goes in front of the slot's last brace, which makes "patron" the final key.
  std::string con_null = kRanura;
  con_null.insert(con_null.size() - 1, R"(, "patron": null)");
  EXPECT_EQ(leer_cancion(archivo(con_null)), leer_cancion(archivo(kRanura)));

  // Unknown keys anywhere are skipped, whatever their value, and may repeat.
  const std::string extra = R"({"acorde": {"root": "D", "quality": "Minor", "x": 1},
      "nuevo": {"a": [1, {"b": null}]}, "nuevo": 3, "compases": 2, "octava": 3, "inversion": 1})";
  // The repeated "nuevo" passes only because the slot has no such field. A repeated known key,
  // such as "compases", is an error in the next test.
  auto e = leer_cancion(archivo(extra, R"(, "volumen": 0.5)"));
  ASSERT_TRUE(e) << to_string(e.error());
  EXPECT_EQ(e, leer_cancion(archivo(kRanura)));
  std::string top = archivo(kRanura);
  // Position 1 is just after the opening brace, so the unknown key comes before the first known
  // one.
  top.insert(1, R"("version": 2, )");
  EXPECT_EQ(leer_cancion(top), leer_cancion(archivo(kRanura)));

  // Positional records, and a unit variant as {"Name": null}.
  const std::string posicional = R"([{"root": "D", "quality": "Minor"}, 2, null, 3, 1])";
  // The order of a positional slot is acorde, compases, patron, octava, inversion. The null must
  // be there to hold the place of patron, or 3 would be read as the pattern.
  EXPECT_EQ(leer_cancion(archivo(posicional)), leer_cancion(archivo(kRanura)));
  const auto s = leer_cancion(archivo(kRanura, "", con_paso(R"({"Silencio": null})")));
  ASSERT_TRUE(s) << to_string(s.error());
  EXPECT_TRUE(s->propios[0].pasos[0].golpe.silencio());
  // Everything by position: the outer list holds one pattern of name, width and steps, and the
  // steps list holds one step of golpe, velocity and length. That explains the run of brackets.
  const auto v = leer_cancion(archivo(kRanura, "", R"([["p", 0, [[{"Voz": 2}, 7, 0.5]]]])"));
  ASSERT_TRUE(v) << to_string(v.error());
  EXPECT_EQ(v->propios[0], (Patron{"p", 0.f, {Paso{Golpe{Golpe::Voz{2}}, 7, 0.5f}}}));

  // Values outside the chord screen's ranges are taken as they stand.
  const auto r = leer_cancion(archivo(
      R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 20, "octava": -2147483648, "inversion": 255})",
      "", R"([{"nombre": "vacío", "ancho_rasgueo": -4, "pasos": []}])"));
  // The reader checks only that a number fits its type. -2147483648 is the lowest 32-bit integer
  // and 255 the highest byte; one step further is refused in the error test.
  ASSERT_TRUE(r) << to_string(r.error());
  EXPECT_EQ(r->progresion.ranuras[0].compases, 20.f);
  EXPECT_EQ(r->progresion.ranuras[0].octava, INT32_MIN);
  EXPECT_TRUE(r->propios[0].pasos.empty());
  std::string mil = archivo(kRanura);
  // The 10 is the length of `"bpm": 100`, quotes and space included, so exactly the old value is
  // replaced.
  mil.replace(mil.find("\"bpm\": 100"), 10, "\"bpm\": 1000");
  EXPECT_EQ(leer_cancion(mil)->ajustes.bpm, 1000.f);
}

TEST(Cancion, ReaderErrorsAndTheirTexts) {
  // Returns "ok" for a text that was read, so a case wrongly accepted shows up as a readable
  // mismatch. Only the message is returned; the position is checked separately below.
  auto error = [](const std::string& texto) {
    const auto r = leer_cancion(texto);
    return r ? std::string("ok") : r.error().message;
  };
  // Many texts stop right after the faulty part: "palette short" has no progression or settings,
  // yet the palette is what gets reported. That works because the reader fails at the first fault
  // it meets and looks for missing fields only when an object or list ends. Numeric cases sit one
  // past the limit, such as 256 for a byte and 18446744073709551616, which is 2 to the 64th, for
  // the seed.
  struct Caso {
    const char* que;
    std::string texto;
    const char* mensaje;
  } const casos[] = {
      {"golpe Rasgueo without its direction", archivo(kRanura, "", con_paso(R"("Rasgueo")")),
       "invalid type: unit variant, expected newtype variant"},
      {"golpe Voz as a string", archivo(kRanura, "", con_paso(R"("Voz")")),
       "invalid type: unit variant, expected newtype variant"},
      {"unknown golpe", archivo(kRanura, "", con_paso(R"("Golpe")")),
       "unknown variant `Golpe`, expected one of `Silencio`, `Rasgueo`, `Voz`, `Fundamental`"},
      {"golpe with a second key", archivo(kRanura, "", con_paso(R"({"Voz": 1, "x": 2})")),
       "expected value"},
      {"golpe as a number", archivo(kRanura, "", con_paso("3")), "expected value"},
      {"direction misspelt", archivo(kRanura, "", con_paso(R"({"Rasgueo": "abajo"})")),
       "unknown variant `abajo`, expected `Abajo` or `Arriba`"},
      {"voice past a byte", archivo(kRanura, "", con_paso(R"({"Voz": 256})")),
       "invalid value: integer `256`, expected u8"},
      {"velocity as a float",
       archivo(
           kRanura, "",
           R"([{"nombre": "p", "ancho_rasgueo": 0, "pasos": [{"golpe": "Silencio", "velocidad": 90.0, "largo": 1}]}])"),
       "invalid type: floating point `90.0`, expected u8"},
      {"pattern without steps key",
       archivo(kRanura, "", R"([{"nombre": "p", "ancho_rasgueo": 0}])"), "missing field `pasos`"},
      {"slot pattern negative",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1, "patron": -1, "octava": 4, "inversion": 0})"),
       "invalid value: integer `-1`, expected usize"},
      {"slot octave past i32",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1, "octava": 2147483648, "inversion": 0})"),
       "invalid value: integer `2147483648`, expected i32"},
      {"inversion past a byte",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1, "octava": 4, "inversion": 256})"),
       "invalid value: integer `256`, expected u8"},
      {"slot without its octave",
       archivo(R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1, "inversion": 0})"),
       "missing field `octava`"},
      {"slot given twice a key",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1, "compases": 2, "octava": 4, "inversion": 0})"),
       "duplicate field `compases`"},
      // "patron" may be left out, so the first field missing is "octava", at position 3.
      {"short positional slot", archivo(R"([{"root": "C", "quality": "Major"}, 1])"),
       "invalid length 3, expected struct Ranura with 5 elements"},
      {"slot as a string", archivo(R"("C")"), "invalid type: string \"C\", expected struct Ranura"},
      {"chord quality unknown",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Mayor"}, "compases": 1, "octava": 4, "inversion": 0})"),
       "unknown variant `Mayor`, expected one of `Major`, `Minor`, `Diminished`, `Augmented`, "
       "`Major7`, `Minor7`, `Dominant7`, `Sus2`, `Sus4`, `Power5`, `Sixth`, `MinorSixth`, `Add9`, "
       "`Diminished7`, `HalfDiminished`, `Dominant9`, `Minor9`"},
      {"bars beyond the float range",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": 1e39, "octava": 4, "inversion": 0})"),
       "number out of range"},
      {"bars as null",
       archivo(
           R"({"acorde": {"root": "C", "quality": "Major"}, "compases": null, "octava": 4, "inversion": 0})"),
       "invalid type: null, expected f32"},
      {"settings key twice", archivo(kRanura, R"(, "semilla": 5)"), "duplicate field `semilla`"},
      {"settings seed negative",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, 2, true, 2, false, "Pop", -1, 0]})",
       "invalid value: integer `-1`, expected u64"},
      {"settings without swing",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": {"ranuras": []},
           "ajustes": {"bpm": 100, "beats_por_compas": 4, "patron": 2, "bajo": true,
           "octava_bajo": 2, "bateria": false, "estilo": "Pop", "semilla": 1}})",
       "missing field `swing`"},
      {"settings short",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, 2, true, 2, false, "Pop", 1]})",
       "invalid length 8, expected struct Ajustes with 9 elements"},
      {"settings seed past u64",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, 2, true, 2, false, "Pop", 18446744073709551616, 0]})",
       "invalid value: integer `18446744073709551616`, expected u64"},
      {"default pattern negative",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, -2, true, 2, false, "Pop", 1, 0]})",
       "invalid value: integer `-2`, expected usize"},
      {"style unknown",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, 2, true, 2, false, "Jazz", 1, 0]})",
       "unknown variant `Jazz`, expected one of `Pop`, `Rock`, `Folk`, `Electronica`, `Ambient`, "
       "`Cinematica`"},
      {"style as a number",
       R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]],
           "ajustes": [100, 4, 2, true, 2, false, 3, 1, 0]})",
       "invalid type: integer `3`, expected enum Style"},
      {"key kind lower case",
       R"({"nombre": "x", "paleta": ["C", "mayor", false], "progresion": [[]]})",
       "unknown variant `mayor`, expected `Mayor` or `Menor`"},
      {"tonic with a sharp sign",
       R"({"nombre": "x", "paleta": ["C#", "Mayor", false], "progresion": [[]]})",
       "unknown variant `C#`, expected one of `C`, `Cs`, `D`, `Ds`, `E`, `F`, `Fs`, `G`, `Gs`, "
       "`A`, `As`, `B`"},
      {"no settings", R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": [[]]})",
       "missing field `ajustes`"},
      {"no slots", R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": {}})",
       "missing field `ranuras`"},
      {"progression short", R"({"nombre": "x", "paleta": ["C", "Mayor", false], "progresion": []})",
       "invalid length 0, expected struct Progresion with 1 element"},
      {"palette short", R"({"nombre": "x", "paleta": ["C"]})",
       "invalid length 1, expected struct Paleta with 3 elements"},
      {"song short", R"(["x"])", "invalid length 1, expected struct Cancion with 5 elements"},
      {"song as a number", "7", "invalid type: integer `7`, expected struct Cancion"},
      {"own patterns as null", archivo(kRanura, "", "null"),
       "invalid type: null, expected a sequence"},
      {"trailing text", std::string(kPorDefecto) + " x", "trailing characters"},
      {"empty text", "", "EOF while parsing a value"},
  };
  // The label in que is printed on failure, since several cases share one message and could not be
  // told apart by it.
  for (const Caso& c : casos)
    EXPECT_EQ(error(c.texto), c.mensaje) << c.que;

  // The position follows the message; whitespace after the object is fine.
  const auto r = leer_cancion(R"({"nombre": "x",
  "paleta": {"tonica": "C", "tipo": "Mayor"}})");
  ASSERT_FALSE(r);
  // Lines and columns count from 1. Column 44 of the second line is the brace that closes the
  // palette, the first point where the reader can know that a key is missing.
  EXPECT_EQ(to_string(r.error()), "missing field `septimas` at line 2 column 44");
  EXPECT_TRUE(leer_cancion(std::string(kPorDefecto) + "\n\t \r\n"));
}

// Follows an own pattern all the way: song to bank, edit, back to the song, file, and a bank built
// anew from the file.
TEST(Cancion, OwnPatternsTravelThroughTheBankAndTheFile) {
  Cancion c = Cancion::de_arranque(Paleta{});
  Banco b = c.banco();
  EXPECT_EQ(b.patrones, banco::de_fabrica());
  // Editing factory pattern 1 leaves the original alone and gives the index of a copy. The 11
  // factory patterns fill 0 to 10, so the copy lands at 11.
  const std::size_t i = b.editar(1);
  ASSERT_EQ(i, 11u);
  b.con_mut(i, [](Patron& p) { p.rotar(1); });
  // The slot stores a bank index, not a name. It stays right after loading only because a new bank
  // again puts the own patterns behind the factory ones, in the same order.
  c.progresion.ranuras[0].patron = i;
  // Changes in the bank do not reach the song by themselves. This call must come after the edit
  // and before writing, or the slot would point at a pattern the file lacks.
  c.absorber_propios(b);
  ASSERT_EQ(c.propios.size(), 1u);
  EXPECT_EQ(c.propios[0].nombre, "Negras 2");

  const auto leida = leer_cancion(escribir_cancion(c));
  ASSERT_TRUE(leida);
  const Banco otra = leida->banco();
  ASSERT_EQ(otra.patrones.size(), 12u);
  EXPECT_EQ(otra.patrones[11], b.patrones[11]);
  EXPECT_EQ(otra.fabrica, 11u);
  // The factory patterns are never stored.
  EXPECT_EQ(escribir_cancion(*leida).find("\"Redonda\""), std::string::npos);
  // The song renders with its own pattern: "Negras" rotated by one step starts off the beat.
  EXPECT_EQ(leida->score().tracks[0].notes.front().start, 0.5f);
  // The loaded song must find its own pattern without being handed a bank, and still give the same
  // score as rendering with the edited one.
  EXPECT_EQ(leida->score(), render::render(c.progresion, b, c.ajustes));
}

// ---- The file in a projects directory ----

class ArchivoCancion : public ::testing::Test {
 protected:
  // The test's name is part of the path, which keeps tests that run side by side out of each
  // other's folder. The folder is cleared but not created: one test needs it to be missing,
  // another checks that saving creates it.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korin_acordes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void escribir(const std::string& bytes) {
    std::filesystem::create_directories(dir_);
    // Binary mode keeps line ends as given, which the byte comparisons need. The stream is a
    // temporary, so it is flushed and closed at the end of the statement, before a test loads the
    // file.
    std::ofstream(dir_ / kArchivoCancion, std::ios::binary) << bytes;
  }
  std::string contenido() {
    std::ifstream f(dir_ / kArchivoCancion, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
};

TEST_F(ArchivoCancion, SavedAndLoadedThroughATemporarySibling) {
  const Cancion c = Cancion::de_arranque(Paleta{PC::E, TipoTonalidad::Menor, false});
  ASSERT_TRUE(guardar_cancion(dir_ / "proyectos", c));  // missing folders are created
  // Moves the shared path down to the folder that was saved into, so that contenido() and the
  // later calls look there.
  dir_ /= "proyectos";
  EXPECT_EQ(contenido(), escribir_cancion(c));
  EXPECT_FALSE(std::filesystem::exists(dir_ / kTemporalCancion));
  EXPECT_EQ(kTemporalCancion, std::string(kArchivoCancion) + ".tmp");
  const auto leida = cargar_cancion(dir_);
  ASSERT_TRUE(leida);
  EXPECT_EQ(*leida, c);

  // A later save replaces it whole.
  ASSERT_TRUE(guardar_cancion(dir_, Cancion{}));
  // The default song is shorter than the starting one, so a save that wrote over the old bytes
  // without truncating would leave a tail behind.
  EXPECT_EQ(contenido(), kPorDefecto);
}

TEST_F(ArchivoCancion, FailedSaveKeepsTheOldFile) {
  escribir(kPorDefecto);
  // The temporary's name is taken by a folder: the write fails before anything is replaced.
  std::filesystem::create_directories(dir_ / kTemporalCancion);
  // The song offered here differs from the stored one, so the next check would notice even a
  // partial write.
  EXPECT_FALSE(guardar_cancion(dir_, Cancion::de_arranque(Paleta{})));
  EXPECT_EQ(contenido(), kPorDefecto);
}

// A link planted at the temporary's name is not written through: the song file becomes a plain
// file that loads back, and the link's destination keeps its content.
TEST_F(ArchivoCancion, ALinkAtTheTemporaryIsNotWrittenThrough) {
  std::filesystem::create_directories(dir_);
  const std::filesystem::path victim = dir_ / "victim";
  std::ofstream(victim) << "victim";
  // The link's destination exists, so simply opening the temporary's name for writing would follow
  // the link and overwrite that file.
  std::filesystem::create_symlink(victim, dir_ / kTemporalCancion);

  const Cancion c = Cancion::de_arranque(Paleta{PC::E, TipoTonalidad::Menor, false});
  ASSERT_TRUE(guardar_cancion(dir_, c));
  std::ifstream f(victim, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "victim");
  // symlink_status looks at the entry itself. Asking about the path directly would follow a link
  // and report a regular file even if the song had become a link.
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_ / kArchivoCancion)));
  // Again the entry itself is asked about, so a leftover link counts even if its destination is
  // gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / kTemporalCancion)));
  const auto leida = cargar_cancion(dir_);
  ASSERT_TRUE(leida);
  EXPECT_EQ(*leida, c);
}

TEST_F(ArchivoCancion, LoadFailuresSayWhy) {
  // SetUp leaves no folder behind, so this load meets a missing file and reports a reading error
  // with the system's code, not a JSON error.
  auto e = cargar_cancion(dir_);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().tipo, ErrorCancion::Tipo::Lectura);
  EXPECT_EQ(e.error().lectura, std::errc::no_such_file_or_directory);

  // The byte 0xff cannot occur in UTF-8. The text is refused as a whole, and the message therefore
  // carries no line or column.
  escribir("{\"nombre\": \"\xff\"}");
  e = cargar_cancion(dir_);
  ASSERT_FALSE(e);
  EXPECT_EQ(to_string(e.error()), "stream did not contain valid UTF-8");

  // Valid UTF-8 and valid JSON, but the wrong type for the name. Column 12 is the digit itself:
  // nine characters up to the closing quote of the key, then the colon and the space.
  escribir("{\"nombre\": 1}");
  e = cargar_cancion(dir_);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().tipo, ErrorCancion::Tipo::Json);
  EXPECT_EQ(to_string(e.error()),
            "invalid type: integer `1`, expected a string at line 1 column 12");
}

}  // namespace

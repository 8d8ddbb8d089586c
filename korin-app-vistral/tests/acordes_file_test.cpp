// The chord screen's song file in a temporary projects folder: what loads, what falls back to
// the starting song, what a save writes, and the unreadable file kept aside before it is replaced.
#include "korin_app_vistral/acordes_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korin_acordes/cancion.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace acordes = korin_app_vistral::acordes;
using korin_acordes::Cancion;

// Checks how a project folder is read into an Estado and written back, using real files in
// temporary directories. A test plants a song, a damaged text or an older backup with put, lets
// cargar turn the folder into a state, and then inspects that state or edits it, calls guardar and
// reads the disk again. The respaldar flag ties both halves together: cargar sets it when a file
// is there but does not load, and the next guardar then keeps that file's text aside before
// replacing it.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode keeps newlines and invalid bytes exactly as given. The stream is a temporary, so the
// file is flushed and closed when the statement ends, before anything reads it.
void put(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> slot_names(const Cancion& c) {
  std::vector<std::string> names;
  for (const auto& r : c.progresion.ranuras)
    names.push_back(r.nombre());
  return names;
}

// A song that differs from the starting one in name, key and pattern.
Cancion a_song() {
  Cancion c = Cancion::de_arranque(korin_acordes::Paleta{.tonica = korin_core::PitchClass::D});
  c.nombre = "Balada";
  c.ajustes.patron = 4;
  return c;
}

TEST(ChordSongFile, LoadsAValidSongAndElseStartsOver) {
  struct Row {
    const char* what;
    std::optional<std::string> text;  // none: no file
    bool loads;
  };
  const std::string valid = korin_acordes::escribir_cancion(a_song());
  // White space after the song is accepted but a second value is not, so a reader that stops at
  // the end of the first object would fail here.
  const Row rows[] = {
      {"no file", std::nullopt, false},
      {"a valid song", valid, true},
      {"a valid song and a newline", valid + "\n", true},
      {"a valid song and white space", valid + " \t\r\n", true},
      {"a second JSON value after it", valid + "\n{}", false},
      {"not JSON", "acordes", false},
      {"not UTF-8", "{\"nombre\": \"\xff\"}", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new folder for each row, so the row without a file cannot find the previous row's song.
    korin_test::TempDir dir("acordes-file");
    if (r.text) put(dir / korin_acordes::kArchivoCancion, *r.text);
    const acordes::Estado e = acordes::cargar(dir.path());
    EXPECT_EQ(e.ranura_sel, 0u);
    EXPECT_EQ(e.cualidad_libre, 0u);
    EXPECT_FALSE(e.paleta_libre);
    EXPECT_FALSE(e.ver_circulo);
    EXPECT_EQ(e.banco.patrones.size(), korin_acordes::banco::kFabrica);
    if (r.loads) {
      EXPECT_EQ(e.cancion, a_song());
      EXPECT_EQ(e.patron_sel, 4u);
      EXPECT_FALSE(e.respaldar);
    } else {
      EXPECT_EQ(e.cancion.nombre, "Sin título");
      EXPECT_EQ(e.cancion.paleta, korin_acordes::Paleta{});
      EXPECT_EQ(slot_names(e.cancion), (std::vector<std::string>{"C", "G", "Am", "F"}));
      EXPECT_EQ(e.patron_sel, e.cancion.ajustes.patron);
      EXPECT_EQ(e.respaldar, r.text.has_value()) << "only a file that is there is kept aside";
    }
  }
}

TEST(ChordSongFile, APatternPastTheBankSelectsItsLastOneAndStaysInTheSong) {
  korin_test::TempDir dir("acordes-file");
  Cancion c = a_song();
  c.ajustes.patron = 50;
  c.propios = {korin_acordes::Patron::vacio("mío", 4), korin_acordes::Patron::vacio("otro", 8)};
  put(dir / korin_acordes::kArchivoCancion, korin_acordes::escribir_cancion(c));

  const acordes::Estado e = acordes::cargar(dir.path());
  // Eleven factory patterns and the song's two own ones make 13, so index 50 is brought down to
  // 12. Only the selection is limited; the song keeps its 50.
  EXPECT_EQ(e.banco.patrones.size(), 13u);
  EXPECT_EQ(e.patron_sel, 12u);
  EXPECT_EQ(e.cancion.ajustes.patron, 50u);
}

TEST(ChordSongFile, SavingMakesTheFolderAndKeepsTheEditedPatternsAsTheSongsOwn) {
  korin_test::TempDir dir("acordes-file");
  // Two missing levels: loading must cope with a folder that does not exist, and saving must
  // create the parents as well.
  const fs::path projects = dir / "no" / "existe";
  acordes::Estado e = acordes::cargar(projects);
  // Editing a factory pattern edits a copy of it appended to the bank.
  const std::size_t copy = e.banco.editar(0);
  ASSERT_EQ(copy, korin_acordes::banco::kFabrica);
  e.banco.patrones[copy].ancho_rasgueo = 0.5f;

  ASSERT_TRUE(acordes::guardar(e, projects));
  // guardar also changes the state it is given: propios was empty and now holds the one bank entry
  // that follows the factory patterns.
  ASSERT_EQ(e.cancion.propios.size(), 1u);
  const auto read = korin_acordes::cargar_cancion(projects);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->propios.size(), 1u) << "the factory patterns are never written";
  EXPECT_EQ(read->propios[0], e.banco.patrones[copy]);
  EXPECT_EQ(read->propios[0].ancho_rasgueo, 0.5f);
  // Nothing was there to load, so there is nothing to keep aside.
  EXPECT_FALSE(fs::exists(projects / acordes::kArchivoRespaldo));
}

TEST(ChordSongFile, AnUnreadableSongIsKeptAsideBeforeTheFirstSaveOnly) {
  korin_test::TempDir dir("acordes-file");
  const fs::path song = dir / korin_acordes::kArchivoCancion;
  const fs::path bak = dir / acordes::kArchivoRespaldo;
  put(song, "{ roto");
  put(bak, "un respaldo viejo");

  acordes::Estado e = acordes::cargar(dir.path());
  EXPECT_EQ(e.cancion.nombre, "Sin título");
  e.cancion.nombre = "Nueva";
  ASSERT_TRUE(acordes::guardar(e, dir.path()));
  EXPECT_EQ(read_text(bak), "{ roto") << "the older copy is replaced";
  ASSERT_TRUE(korin_acordes::cargar_cancion(dir.path()));
  EXPECT_EQ(korin_acordes::cargar_cancion(dir.path())->nombre, "Nueva");

  // The second save replaces the song and leaves the copy alone.
  e.cancion.nombre = "Otra";
  // The first save must have cleared the flag. If it were still set, this save would copy the
  // valid "Nueva" over the only remaining text of the damaged file.
  ASSERT_TRUE(acordes::guardar(e, dir.path()));
  EXPECT_EQ(read_text(bak), "{ roto");
  EXPECT_EQ(korin_acordes::cargar_cancion(dir.path())->nombre, "Otra");
}

TEST(ChordSongFile, AFolderThatCannotBeWrittenIsAnError) {
  korin_test::TempDir dir("acordes-file");
  const fs::path projects = dir / "ocupado";
  // A regular file at the folder's path makes creating the directory fail, whatever the user's
  // permissions are.
  put(projects, "un archivo donde va la carpeta");
  acordes::Estado e = acordes::cargar(projects);
  // No song can exist below a regular file, so this counts as a missing song and not as an
  // unreadable one.
  EXPECT_FALSE(e.respaldar);
  EXPECT_FALSE(acordes::guardar(e, projects));
  EXPECT_EQ(read_text(projects), "un archivo donde va la carpeta");
}

}  // namespace

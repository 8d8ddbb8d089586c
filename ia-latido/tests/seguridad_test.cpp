// The heartbeat may live in a shared /tmp, where another local user can create the root first,
// plant links in it or make it writable to all. None of that gets a file written or read.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ia_latido/latido.hpp"
#include "ia_latido/pulso.hpp"
#include "prueba.hpp"

namespace {

namespace fs = std::filesystem;
using ia_latido::anunciar_en;
using ia_latido::Latido;
using ia_latido_prueba::contenido;
using ia_latido_prueba::escribir;
using ia_latido_prueba::kAhora_us;
using ia_latido_prueba::maquina;
using ia_latido_prueba::nombres;
using ia_latido_prueba::RelojManual;

// The root is not created here: each test first gives it the shape it wants to check. The process
// table is the real /proc, so this process's own pid counts as alive. The clock object is a
// temporary, but the function taken from it shares ownership of the time and stays valid.
class SeguridadTest : public testing::Test {
 protected:
  korin_test::TempDir dir_{"latido-seguro"};
  fs::path raiz_ = dir_ / "quarnell-ia";
  ia_latido::Plataforma maquina_ = maquina({}, RelojManual(), "/proc");

  // Announces and closes one request; true when anything at all was written.
  bool algo_escrito(const fs::path& donde) {
    Latido l = anunciar_en(raiz_, "notas", "deepseek", "deepseek-chat", maquina_);
    // Taken before `fallo`, which consumes the request. The folder to inspect is a parameter
    // because, with a linked root, stray files would land in the link's target.
    const bool uso = l.archivo_uso().has_value();
    std::move(l).fallo("credencial inválida");
    return uso || !nombres(donde).empty();
  }
};

TEST_F(SeguridadTest, ARootThatIsALinkGetsNothingWrittenOrRead) {
  const fs::path ajena = dir_ / "ajena";
  ia_latido_prueba::carpeta(ajena);
  fs::create_directory_symlink(ajena, raiz_);
  EXPECT_FALSE(algo_escrito(ajena));

  // The line is well formed and placed directly in the target, so only the link can explain an
  // empty result.
  escribir(ajena / "ultimo/notas", "notas\terr\t1\tdeepseek\tdeepseek-chat\t0\tx\n");
  EXPECT_TRUE(ia_latido::leer_en(raiz_, maquina_).ultimos.empty());
}

TEST_F(SeguridadTest, ARootWritableByOthersGetsNothingWrittenOrRead) {
  // Modes 0777 and 0770: write permission for the group alone is enough to rule the root out.
  for (const auto modo : {fs::perms::all, fs::perms::owner_all | fs::perms::group_all}) {
    ia_latido_prueba::carpeta(raiz_);
    fs::permissions(raiz_, modo);
    EXPECT_FALSE(algo_escrito(raiz_));

    escribir(raiz_ / "ultimo/notas", "notas\terr\t1\tdeepseek\tdeepseek-chat\t0\tx\n");
    fs::permissions(raiz_, modo);
    EXPECT_TRUE(ia_latido::leer_en(raiz_, maquina_).ultimos.empty());
    // The next round needs an empty root, since `algo_escrito` counts whatever name it finds there
    // as written.
    fs::remove_all(raiz_);
  }
}

TEST_F(SeguridadTest, ARootOfAnotherUserGetsNothingWritten) {
  ia_latido_prueba::carpeta(raiz_);
  // The folder keeps mode 0700, so ownership is the one thing wrong with it. A group of -1 leaves
  // the group unchanged.
  if (::chown(raiz_.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "giving a folder away needs root";
  EXPECT_FALSE(algo_escrito(raiz_));
}

TEST_F(SeguridadTest, ALinkPlantedAtTheLastResultIsReplacedNotWrittenThrough) {
  const fs::path victima = dir_ / "victima";
  std::ofstream(victima) << "intacta";
  ia_latido_prueba::carpeta(raiz_ / "ultimo");
  fs::create_symlink(victima, raiz_ / "ultimo/notas");

  ASSERT_TRUE(algo_escrito(raiz_));
  EXPECT_EQ(contenido(victima), "intacta");
  // `contenido` opens through links, so the entry itself is checked for being a plain file before
  // its text is compared.
  EXPECT_FALSE(fs::is_symlink(raiz_ / "ultimo/notas"));
  EXPECT_TRUE(contenido(raiz_ / "ultimo/notas").starts_with("notas\terr\t"));
}

// The linked line is valid, its start equals the clock and the name carries this process's living
// pid, so nothing but the link keeps it out of the result. The target must also come through with
// its text unchanged.
TEST_F(SeguridadTest, TheReaderFollowsNoLinkInsideTheRoot) {
  const std::string linea = fmt::format("notas\tdeepseek\tdeepseek-chat\t{}\n", kAhora_us);
  escribir(dir_ / "fuera", linea);
  ia_latido_prueba::carpeta(raiz_ / "uso");
  fs::create_symlink(dir_ / "fuera", raiz_ / fmt::format("uso/notas-{}-0", ::getpid()));

  EXPECT_TRUE(ia_latido::leer_en(raiz_, maquina_).usos.empty());
  EXPECT_EQ(contenido(dir_ / "fuera"), linea);
}

}  // namespace

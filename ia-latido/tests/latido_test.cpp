/*
 * Follows a guard through its whole life on a real folder: the file that an announcement creates,
 * the line that closing leaves, and what remains when the guard is dropped or moved. Expected
 * lines are spelled out byte for byte, which a clock set by hand makes possible. The last test
 * takes the root and the application name from a made-up environment and process table instead of
 * passing them in.
 */
#include "ia_latido/latido.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "prueba.hpp"

namespace {

namespace fs = std::filesystem;
using ia_latido::anunciar_en;
using ia_latido::Latido;
using ia_latido_prueba::contenido;
using ia_latido_prueba::kAhora_us;
using ia_latido_prueba::maquina;
using ia_latido_prueba::nombres;
using ia_latido_prueba::permisos;
using ia_latido_prueba::RelojManual;

// A root in a fresh folder and a clock the test moves. The umask is 0 meanwhile, so the modes
// seen are the modes asked for, whatever the runner's umask.
class LatidoTest : public testing::Test {
 protected:
  void SetUp() override { umask_ = ::umask(0); }
  void TearDown() override { ::umask(umask_); }

  // The order of these members matters: the root's path is built from `dir_` and the machine from
  // `reloj_`, so each must be declared after what it uses.
  korin_test::TempDir dir_{"latido"};
  fs::path raiz_ = dir_ / "raiz";
  RelojManual reloj_;
  // The tests go on setting `reloj_` after this point and expect the guards made from this machine
  // to see the new time.
  ia_latido::Plataforma maquina_ = maquina({}, reloj_, "/proc");

  Latido anunciar(std::string_view app = "notas") {
    return anunciar_en(raiz_, app, "deepseek", "deepseek-chat", maquina_);
  }
  // Reads through the guard's path without a check, so it is only for guards whose announcement
  // did write a file.
  std::string uso_de(const Latido& l) const { return contenido(*l.archivo_uso()); }

  mode_t umask_ = 0;
};

TEST_F(LatidoTest, AnAnnouncementWritesItsRunningRequestFileWhole) {
  // The counter is shared by the whole process and other tests may have advanced it, so the
  // expected names count from its present value, not from 0.
  const std::uint64_t seq = ia_latido::SEQ.load();
  Latido primero = anunciar();
  Latido segundo = anunciar();

  const std::string pid = std::to_string(::getpid());
  ASSERT_TRUE(primero.archivo_uso());
  EXPECT_EQ(*primero.archivo_uso(), raiz_ / "uso" / fmt::format("notas-{}-{}", pid, seq));
  EXPECT_EQ(*segundo.archivo_uso(), raiz_ / "uso" / fmt::format("notas-{}-{}", pid, seq + 1));
  EXPECT_EQ(uso_de(primero), fmt::format("notas\tdeepseek\tdeepseek-chat\t{}\n", kAhora_us));
  EXPECT_EQ(primero.inicio_us(), std::uint64_t{kAhora_us});
  EXPECT_EQ(primero.raiz(), raiz_);

  // Private folders and files, and no temporary left in the root.
  EXPECT_EQ(permisos(raiz_), 0700u);
  EXPECT_EQ(permisos(raiz_ / "uso"), 0700u);
  EXPECT_EQ(permisos(*primero.archivo_uso()), 0600u);
  // "ultimo" is absent too, because that folder is made only when a guard is closed.
  EXPECT_EQ(nombres(raiz_), std::vector<std::string>{"uso"});
}

TEST_F(LatidoTest, TheThreeTextsAreCleanedForTheNameAndTheLine) {
  // The spaces round "a/b" are trimmed and its slash becomes "-". A tab is a control character, so
  // it turns into "-" instead of being trimmed as white space, and the empty model becomes "?".
  Latido l = anunciar_en(raiz_, " a/b ", "\tx", "", maquina_);
  EXPECT_EQ(l.app(), "a-b");
  EXPECT_EQ(l.backend(), "-x");
  EXPECT_EQ(l.model(), "?");
  EXPECT_TRUE(l.archivo_uso()->filename().string().starts_with("a-b-"));
  EXPECT_EQ(uso_de(l), fmt::format("a-b\t-x\t?\t{}\n", kAhora_us));
}

TEST_F(LatidoTest, ClosingWritesTheLastResultAndWithdrawsTheRunningRequest) {
  struct Caso {
    const char* que;
    std::function<void(Latido&&)> cerrar;
    std::int64_t fin_us;
    std::string linea;
  };
  // Durations are cut to whole milliseconds: 2,345,999 microseconds give 2345 and 1,000 give 1. In
  // the second case the line ends at "\r\n", so the carriage return is dropped while the tab
  // inside the text becomes "-".
  const Caso casos[] = {
      {"success", [](Latido&& l) { std::move(l).ok(); }, kAhora_us + 2'345'999,
       fmt::format("notas\tok\t{}\tdeepseek\tdeepseek-chat\t2345\t?\n", kAhora_us + 2'345'999)},
      {"failure: the first line of the error, cleaned",
       [](Latido&& l) { std::move(l).fallo("error de red: timeout\tlento\r\nsegunda línea"); },
       kAhora_us + 1'000,
       fmt::format("notas\terr\t{}\tdeepseek\tdeepseek-chat\t1\terror de red: timeout-lento\n",
                   kAhora_us + 1'000)},
      {"failure with an empty text", [](Latido&& l) { std::move(l).fallo(""); }, kAhora_us,
       fmt::format("notas\terr\t{}\tdeepseek\tdeepseek-chat\t0\t?\n", kAhora_us)},
      {"a clock set back gives no negative duration", [](Latido&& l) { std::move(l).ok(); },
       kAhora_us - 5'000'000,
       fmt::format("notas\tok\t{}\tdeepseek\tdeepseek-chat\t0\t?\n", kAhora_us - 5'000'000)},
  };
  for (const Caso& c : casos) {
    // The previous case left the clock at its own end time, so it goes back to the common start
    // before the next announcement.
    reloj_.poner(kAhora_us);
    Latido l = anunciar();
    const fs::path uso = *l.archivo_uso();
    reloj_.poner(c.fin_us);
    // The callback takes a reference, so no new guard is made and `l` itself is closed. That is
    // why its path can still be looked at below.
    c.cerrar(std::move(l));
    EXPECT_FALSE(fs::exists(uso)) << c.que;
    EXPECT_FALSE(l.archivo_uso()) << c.que;
    // All cases close the same application, so each one must replace the line that the case before
    // it left here.
    EXPECT_EQ(contenido(raiz_ / "ultimo/notas"), c.linea) << c.que;
    EXPECT_EQ(permisos(raiz_ / "ultimo/notas"), 0600u) << c.que;
  }
  EXPECT_EQ(permisos(raiz_ / "ultimo"), 0700u);
  EXPECT_EQ(nombres(raiz_), (std::vector<std::string>{"ultimo", "uso"}));
}

// A service's error of any size leaves a heartbeat line of bounded size.
TEST_F(LatidoTest, AHugeErrorLeavesABoundedLine) {
  Latido l = anunciar();
  // The escape character becomes "-", so "HTTP 500: -[2J" takes 10 + 4 = 14 bytes. That leaves
  // 1024 - 14 = 1010 letters before the cut mark, and the second line never gets in.
  std::move(l).fallo("HTTP 500: \x1b[2J" + std::string(50'000'000, 'e') + "\nsegunda");
  const std::string linea = contenido(raiz_ / "ultimo/notas");
  EXPECT_EQ(linea, fmt::format("notas\terr\t{}\tdeepseek\tdeepseek-chat\t0\tHTTP 500: -[2J{}…\n",
                               kAhora_us, std::string(1024 - 14, 'e')));
}

TEST_F(LatidoTest, DroppingAnOpenGuardOnlyWithdrawsItsFile) {
  fs::path uso;
  {
    Latido l = anunciar();
    uso = *l.archivo_uso();
    // At the end of the block `movido` is destroyed first and removes the file; `l`, destroyed
    // after it, no longer has a path or an open flag.
    Latido movido = std::move(l);  // the moved-from guard withdraws nothing
    EXPECT_TRUE(fs::exists(uso));
  }
  EXPECT_FALSE(fs::exists(uso));
  // Dropping a guard says nothing about how the request ended, so not even the folder for results
  // may appear.
  EXPECT_FALSE(fs::exists(raiz_ / "ultimo"));
}

TEST_F(LatidoTest, AClockBeforeTheEpochReadsZero) {
  // A negative time must be raised to 0 before it becomes unsigned, or it would turn into a start
  // far in the future.
  reloj_.poner(-5);
  Latido l = anunciar();
  EXPECT_EQ(l.inicio_us(), 0u);
  EXPECT_EQ(uso_de(l), "notas\tdeepseek\tdeepseek-chat\t0\n");
}

TEST_F(LatidoTest, AnnouncingUnderTheMachinesRootAndApplication) {
  korin_test::TempDir proc("latido-proc");
  fs::create_directories(proc / "self");
  // Only the link's text is read, so its target need not exist on the machine that runs the test.
  fs::create_symlink("/usr/bin/korin", proc / "self/exe");
  const auto con_app =
      maquina({{"XDG_RUNTIME_DIR", dir_.path()}, {"QUARNELL_APP", "notas"}}, reloj_, proc.path());
  const auto sin_app = maquina({{"XDG_RUNTIME_DIR", dir_.path()}}, reloj_, proc.path());

  // A name given by the caller wins over the one in the environment. The automatic form takes the
  // environment's name when there is one, and otherwise the last part of the executable link.
  Latido a = ia_latido::anunciar("acordes", "gemini", "gemini-2.5-flash", con_app);
  Latido b = ia_latido::anunciar_auto("gemini", "gemini-2.5-flash", con_app);
  Latido c = ia_latido::anunciar_auto("gemini", "gemini-2.5-flash", sin_app);
  EXPECT_EQ(a.raiz(), dir_ / "quarnell-ia");
  EXPECT_EQ(a.app(), "acordes");
  EXPECT_EQ(b.app(), "notas");
  EXPECT_EQ(c.app(), "korin");
  EXPECT_EQ(a.archivo_uso()->parent_path(), dir_ / "quarnell-ia/uso");
}

}  // namespace

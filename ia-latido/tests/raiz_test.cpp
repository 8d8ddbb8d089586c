/*
 * Checks how the heartbeat picks its root folder, cleans a text field and names the application.
 * Each table row feeds one input to `raiz`, `limpio` or `app_por_defecto`. The environment and
 * process table come in through `maquina`, so the process's own variables do not affect the
 * results. `app_por_defecto` passes what it finds through the same cleaning that the `limpio`
 * tables pin down.
 */
#include "ia_latido/raiz.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "prueba.hpp"

namespace {

namespace fs = std::filesystem;
using ia_latido::app_por_defecto;
using ia_latido::limpio;
using ia_latido_prueba::maquina;
using ia_latido_prueba::RelojManual;

TEST(Raiz, ARuntimeFolderCountsOnlyWhenAbsoluteElseEachUserGetsATemporaryOne) {
  // The user number comes from the system, not from the environment, which is why the row that
  // sets UID to 4321 still expects this name.
  const std::string propia = "quarnell-ia-" + std::to_string(::getuid());
  struct Caso {
    const char* que;
    std::map<std::string, std::string, std::less<>> env;
    fs::path raiz;
  };
  // An absolute XDG_RUNTIME_DIR wins and its folder carries no user number. Otherwise the numbered
  // name goes under TMPDIR when that is absolute, else under /tmp. Empty, relative and non-UTF-8
  // values count as unset.
  const Caso casos[] = {
      {"absolute runtime folder",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       "/run/user/1000/quarnell-ia"},
      {"empty runtime folder", {{"XDG_RUNTIME_DIR", ""}}, "/tmp/" + propia},
      {"relative runtime folder", {{"XDG_RUNTIME_DIR", "run/user"}}, "/tmp/" + propia},
      {"no runtime folder", {}, "/tmp/" + propia},
      {"runtime folder not UTF-8", {{"XDG_RUNTIME_DIR", "/run/\xFF"}}, "/tmp/" + propia},
      {"$UID is not looked at", {{"UID", "4321"}}, "/tmp/" + propia},
      {"absolute TMPDIR", {{"TMPDIR", "/var/tmp"}}, "/var/tmp/" + propia},
      {"relative TMPDIR", {{"TMPDIR", "tmp"}}, "/tmp/" + propia},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ia_latido::raiz(maquina(c.env, RelojManual(), "/proc")), c.raiz) << c.que;
}

TEST(Limpio, LeavesNoTabLineBreakOrSlashAndNeverAnEmptyField) {
  struct Caso {
    std::string_view entrada;
    std::string_view limpio;
  };
  // Replacement comes before trimming: in "  notas\r\n" the two line-break characters become "--"
  // and survive, while the leading spaces go. The row with a NUL gives its length, 3, because a
  // plain literal would end at the NUL.
  const Caso casos[] = {
      {"deepseek-chat", "deepseek-chat"},
      {"   ", "?"},
      {"", "?"},
      {"a/b", "a-b"},
      {"a\tb", "a-b"},
      {"\tx", "-x"},  // a leading tab becomes "-" before trimming, so it stays
      {"  notas\r\n", "notas--"},
      {"\u00A0modelo\u3000", "modelo"},     // Unicode white space goes at both ends
      {"a\u00A0b", "a\u00A0b"},             // and stays inside
      {"x\u0085y\u007F\u009Fz", "x-y--z"},  // C1 controls and DEL
      {std::string_view("a\0b", 3), "a-b"},
      {"\xFF", "\uFFFD"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(limpio(c.entrada), c.limpio) << c.entrada;

  // A field keeps at most 1 KiB, however long what it comes from.
  const std::string kib(1024, 'x');
  struct Largo {
    std::string entrada;
    std::string limpio;
  };
  // The limit counts bytes, and the ellipsis comes on top of it. "ñ" takes two bytes, so after
  // 1023 it would end at 1025 and is dropped whole, not split. Outer spaces are trimmed before the
  // limit applies, so 10,000 of them do not crowd out "modelo". Inner ones count: 6 + 1018 = 1024,
  // and those left before the ellipsis stay.
  const Largo largos[] = {
      {kib, kib},
      {kib + "y", kib + "…"},
      {std::string(50'000'000, 'x'), kib + "…"},
      {std::string(1023, 'x') + "ñ", std::string(1023, 'x') + "…"},
      {std::string(5000, '/'), std::string(1024, '-') + "…"},
      {std::string(10'000, ' ') + "modelo" + std::string(10'000, ' '), "modelo"},
      {"modelo" + std::string(10'000, ' ') + "z", "modelo" + std::string(1018, ' ') + "…"},
  };
  for (const Largo& l : largos)
    EXPECT_EQ(limpio(l.entrada), l.limpio)
        << l.entrada.substr(0, 20) << " (" << l.entrada.size() << ")";
}

TEST(AppPorDefecto, TakesQuarnellAppElseTheExecutablesFileName) {
  korin_test::TempDir proc("latido-proc");
  fs::create_directories(proc / "self");
  // The name is taken from the link's own text, so its target need not exist.
  fs::create_symlink("/opt/suite/korin.bin", proc / "self/exe");
  korin_test::TempDir sin_exe("latido-proc");
  korin_test::TempDir raro("latido-proc");
  fs::create_directories(raro / "self");
  fs::create_symlink("/opt/k\xFFrin", raro / "self/exe");

  struct Caso {
    const char* que;
    std::map<std::string, std::string, std::less<>> env;
    fs::path proc;
    std::string app;
  };
  // A variable that is blank, empty or not UTF-8 falls through to the executable's name instead of
  // giving "?". That mark is left for when `self/exe` is missing as well.
  const Caso casos[] = {
      {"QUARNELL_APP, cleaned", {{"QUARNELL_APP", "  notas/a\n"}}, proc.path(), "notas-a-"},
      {"QUARNELL_APP of spaces", {{"QUARNELL_APP", " \u3000 "}}, proc.path(), "korin.bin"},
      {"QUARNELL_APP empty", {{"QUARNELL_APP", ""}}, proc.path(), "korin.bin"},
      {"QUARNELL_APP not UTF-8", {{"QUARNELL_APP", "\xFF"}}, proc.path(), "korin.bin"},
      {"no QUARNELL_APP", {}, proc.path(), "korin.bin"},
      {"an executable name that is not UTF-8", {}, raro.path(), "k\uFFFDrin"},
      {"no executable to be found", {}, sin_exe.path(), "?"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(app_por_defecto(maquina(c.env, RelojManual(), c.proc)), c.app) << c.que;
}

// Uses the real /proc, so the expected text must follow the name of the test binary.
TEST(AppPorDefecto, OnThisMachineIsTheTestExecutable) {
  EXPECT_EQ(app_por_defecto(maquina({}, RelojManual(), "/proc")), "ia_latido_tests");
}

}  // namespace

/*
 * Checks what the reader makes of the heartbeat folder, and the two queries on its result. The
 * fixture tests write raw lines under `uso` and `ultimo` in a temporary root, call `leer_en` with
 * a hand-set clock and a made-up process table, then compare both the returned Pulso and the files
 * left on disk. Reading has side effects: it deletes some running-request files, so the folder is
 * listed after the read. The last two tests build a Pulso in memory and touch no files.
 */
#include "ia_latido/pulso.hpp"

#include <gtest/gtest.h>

#include "prueba.hpp"

namespace {

namespace fs = std::filesystem;
using ia_latido::Pulso;
using ia_latido::Ultimo;
using ia_latido::Uso;
using ia_latido_prueba::escribir;
using ia_latido_prueba::kAhora_us;
using ia_latido_prueba::maquina;
using ia_latido_prueba::nombres;
using ia_latido_prueba::RelojManual;

// A root whose files the test writes by hand, and a process table where only pid 4242 lives.
class PulsoTest : public testing::Test {
 protected:
  // The root gets mode 0700 because the reader returns nothing from a root that others can write
  // to. An empty folder named 4242 is enough for that pid to count as alive.
  void SetUp() override {
    ia_latido_prueba::carpeta(raiz_);
    fs::create_directories(proc_ / "4242");
  }
  void uso(std::string_view nombre, std::string_view linea) {
    escribir(raiz_ / "uso" / nombre, linea);
  }
  void ultimo(std::string_view app, std::string_view linea) {
    escribir(raiz_ / "ultimo" / app, linea);
  }
  // Four tab-separated fields and a line feed: application, backend, model, start in microseconds.
  static std::string linea_uso(std::int64_t inicio_us, std::string_view app = "notas") {
    return fmt::format("{}\tdeepseek\tdeepseek-chat\t{}\n", app, inicio_us);
  }
  Pulso leer(fs::path proc) { return ia_latido::leer_en(raiz_, maquina({}, reloj_, proc)); }
  Pulso leer() { return leer(proc_); }

  // `raiz_` and `proc_` are initialised from `dir_`, so it must stay declared before them.
  korin_test::TempDir dir_{"pulso"};
  fs::path raiz_ = dir_ / "raiz";
  fs::path proc_ = dir_ / "proc";
  RelojManual reloj_;
};

// Each row becomes one file, and a single read handles them all. Rows about age or line format use
// the living pid 4242, so the pid cannot be what removes them.
TEST_F(PulsoTest, TheReaderDeletesStaleMalformedAndOrphanedRunningRequests) {
  struct Caso {
    const char* que;
    std::string nombre;
    std::string linea;
    bool queda;
  };
  // The age limit is inclusive: 600,000,000 µs before the clock stays, 601,000,000 µs goes. A file
  // is dropped for its pid when that reads as a number with no folder in the table, as 77 does; a
  // name that yields no usable pid keeps its file. 4294967296 is 2^32, one more than 32 bits hold.
  // The last row has the dead pid 77 too, yet stays because its text is not UTF-8.
  const Caso casos[] = {
      {"started 600 s ago", "notas-4242-0", linea_uso(kAhora_us - 600'000'000), true},
      {"started 601 s ago", "notas-4242-1", linea_uso(kAhora_us - 601'000'000), false},
      {"starts in the future", "notas-4242-2", linea_uso(kAhora_us + 999'000'000), true},
      {"three fields", "notas-4242-3", "notas\tdeepseek\tdeepseek-chat\n", false},
      {"start \"12a\"", "notas-4242-4", "notas\tdeepseek\tdeepseek-chat\t12a\n", false},
      {"empty file", "notas-4242-5", "", false},
      {"a pid missing from /proc", "notas-77-0", linea_uso(kAhora_us), false},
      {"\"+\" before the pid", "notas-+4242-6", linea_uso(kAhora_us), true},
      {"a name without a pid", "notas", linea_uso(kAhora_us), true},
      {"a name whose pid is no number", "notas-x-0", linea_uso(kAhora_us), true},
      {"a pid past 32 bits", "notas-4294967296-0", linea_uso(kAhora_us), true},
      {"dashes in the application name", "a-b-4242-7", linea_uso(kAhora_us), true},
      {"not UTF-8: left alone", "notas-77-1", "\xFF\t\t\t1\n", true},
  };
  std::vector<std::string> quedan;
  for (const Caso& c : casos) {
    uso(c.nombre, c.linea);
    if (c.queda) quedan.push_back(c.nombre);
  }
  // `nombres` returns sorted names, so the expected list needs the same order to compare equal.
  std::sort(quedan.begin(), quedan.end());

  const Pulso pulso = leer();
  EXPECT_EQ(nombres(raiz_ / "uso"), quedan);
  // Eight of the thirteen files stay and seven of them give a Uso.
  EXPECT_EQ(pulso.usos.size(), quedan.size() - 1);  // all but the one that is not UTF-8
}

// The order of the reads matters. The first, with a table folder that does not exist, must leave
// the file in place, so that the last one, with a table that lacks 77, has something to reject.
TEST_F(PulsoTest, WithoutAProcessTableThePidIsNotChecked) {
  uso("notas-77-0", linea_uso(kAhora_us));
  EXPECT_EQ(leer(dir_ / "no-proc").usos.size(), 1u);
  EXPECT_EQ(nombres(raiz_ / "uso"), std::vector<std::string>{"notas-77-0"});
  EXPECT_EQ(leer().usos.size(), 0u);
}

// The starts are 3, 1 and 2 µs before the clock for a, b and c, so the expected order b, c, a
// matches neither the file names nor their reverse.
TEST_F(PulsoTest, RunningRequestsComeNewestFirst) {
  uso("a-4242-0", linea_uso(kAhora_us - 3, "a"));
  uso("b-4242-1", linea_uso(kAhora_us - 1, "b"));
  uso("c-4242-2", linea_uso(kAhora_us - 2, "c"));
  const Pulso pulso = leer();
  // An ASSERT, since the lines below index the vector and must not run on a shorter one.
  ASSERT_EQ(pulso.usos.size(), 3u);
  EXPECT_EQ(pulso.usos[0], (Uso{"b", "deepseek", "deepseek-chat", kAhora_us - 1u}));
  EXPECT_EQ(pulso.usos[1].app, "c");
  EXPECT_EQ(pulso.usos[2].app, "a");
}

// The file holds application, ok or err, end, backend, model, duration and error; the last two may
// be missing and then read as 0 and empty. "+300" reads as 300. "12a" and the four-field line give
// no result, yet their files stay: five files, three results, ordered by end 500, 300, 100.
TEST_F(PulsoTest, LastResultsAreReadNewestFirstAndNeverDeleted) {
  ultimo("notas", "notas\tok\t+300\tdeepseek\tdeepseek-chat\t7\t?\n");
  ultimo("acordes", "acordes\terr\t500\tcohere\tcommand-a\n");  // five fields
  ultimo("viejo", "viejo\terr\t100\tcohere\tcommand-a\t0\tcredencial inválida\n");
  ultimo("roto", "roto\terr\t12a\tcohere\tcommand-a\n");
  ultimo("corto", "corto\terr\t100\tcohere\n");
  const Pulso pulso = leer();
  const std::vector<Ultimo> esperados{
      {"acordes", "cohere", "command-a", "", 500, 0, false},
      {"notas", "deepseek", "deepseek-chat", "?", 300, 7, true},
      {"viejo", "cohere", "command-a", "credencial inválida", 100, 0, false},
  };
  EXPECT_EQ(pulso.ultimos, esperados);
  EXPECT_EQ(nombres(raiz_ / "ultimo").size(), 5u);
}

TEST_F(PulsoTest, AMissingRootReadsAsNothing) {
  const Pulso pulso = ia_latido::leer_en(dir_ / "nada", maquina({}, reloj_, proc_));
  EXPECT_TRUE(pulso.usos.empty());
  EXPECT_TRUE(pulso.ultimos.empty());
  // Reading must not create the root as a side effect.
  EXPECT_FALSE(fs::exists(dir_ / "nada"));
}

TEST(Pulso, ActiveApplicationsAreSortedAndEachNamedOnce) {
  Pulso pulso;
  for (const char* app : {"b", "a", "b"})
    pulso.usos.push_back(Uso{app, "deepseek", "deepseek-chat", 0});
  EXPECT_EQ(pulso.apps_activas(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Pulso{}.apps_activas().empty());
}

// The limit is exclusive: an age of 299,999,999 µs is fresh, 300,000,000 µs is not. Times are
// unsigned, so for an end 5 µs after now a plain subtraction would wrap to a huge age; the row
// expects it to count as fresh.
TEST(Pulso, AFreshFailureIsTheNewestThatEndedLessThanFiveMinutesAgo) {
  const std::uint64_t ahora = 1'000'000'000'000;
  const auto fin = [](std::string app, bool ok, std::uint64_t fin_us) {
    return Ultimo{std::move(app), "deepseek", "deepseek-chat", ok ? "?" : "error", fin_us, 0, ok};
  };
  struct Caso {
    const char* que;
    std::vector<Ultimo> ultimos;  // newest first, as the reader gives them
    std::optional<std::string> app;
  };
  const Caso casos[] = {
      {"nothing", {}, std::nullopt},
      {"successes are ignored", {fin("a", true, ahora)}, std::nullopt},
      {"299.999999 s ago", {fin("a", false, ahora - 299'999'999)}, "a"},
      {"300 s ago is too old", {fin("a", false, ahora - 300'000'000)}, std::nullopt},
      {"an end after now counts as now", {fin("a", false, ahora + 5)}, "a"},
      {"the newest of several",
       {fin("ok", true, ahora), fin("b", false, ahora - 10), fin("c", false, ahora - 20)},
       "b"},
  };
  for (const Caso& c : casos) {
    const auto fallo = Pulso{{}, c.ultimos}.fallo_fresco(ahora);
    // The result is dereferenced only when there is one; otherwise the comparison is against an
    // empty optional.
    EXPECT_EQ(fallo ? std::optional(fallo->app) : std::nullopt, c.app) << c.que;
  }
}

}  // namespace

// The recording clock: its file, its pure operations, the cached reader, and requested times read
// under real time-zone rules.
#include "vesk_config/reloj.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "config_dir.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk_config::Estaca;
using vesk_config::RelojDeGrabacion;
using vesk_config::VeskConfig;

// Arguments stand in the order the tests need, not in that of Estaca: `desde` comes before `hora`
// and `gradiente`, and `creada` is fixed at 0. Passing `{}` for `desde` means a stake without a
// parent.
Estaca stake(std::uint32_t n, std::optional<std::uint32_t> desde, std::string archivo = "",
             double hora = 0, double gradiente = 0) {
  return Estaca{n, hora, gradiente, desde, 0, std::move(archivo)};
}

TEST(Reloj, ReadingIsAllOrNothing) {
  RelojDeGrabacion bare_stake;
  // The 0 and the empty text at the end are what the missing `creada` and `archivo` read as; `n`,
  // `hora` and `gradiente` have no such fallback, and a stake without them fails.
  bare_stake.estacas = {Estaca{3, 10, 20.5, std::nullopt, 0, ""}};
  RelojDeGrabacion positional;
  positional.grabando = true;
  positional.real_inicio = 5;
  positional.estacas = {Estaca{1, 2, 3, 0, 0, ""}};
  struct Case {
    const char* what;
    const char* text;
    RelojDeGrabacion want;
  };
  // A `want` of `{}` is the untouched clock. One bad part discards the whole text: in the row
  // without `gradiente`, `grabando` is true in the input and still comes back false. Positional
  // input may stop early, as with ten of the twelve fields, but a thirteenth value fails;
  // 4294967296 is one more than 32 bits hold.
  const Case cases[] = {
      {"empty object", "{}", {}},
      {"a stake without creada and archivo",
       R"({"estacas": [{"n": 3, "hora": 10, "gradiente": 20.5}]})", bare_stake},
      {"positional record and stake", R"([true, 5, 0, 0, 0, 0, "", 0, 0, [[1, 2, 3, 0]]])",
       positional},
      {"unknown keys",
       R"({"x": [1], "estacas": [{"n": 3, "hora": 10, "gradiente": 20.5, "y": 1}]})", bare_stake},
      {"a stake without gradiente", R"({"grabando": true, "estacas": [{"n": 3, "hora": 10}]})", {}},
      {"a stake array of two", R"({"estacas": [[3, 10]]})", {}},
      {"a key twice", R"({"arco": 1, "arco": 2})", {}},
      {"null where not optional", R"({"grabando": null})", {}},
      {"arco past 32 bits", R"({"arco": 4294967296})", {}},
      {"negative number of a stake", R"({"estacas": [{"n": -1, "hora": 0, "gradiente": 0}]})", {}},
      {"a fraction for arco", R"({"arco": 1.5})", {}},
      {"thirteen positional", R"([false, 0, 0, 0, 0, 0, "", 0, 0, [], null, null, 1])", {}},
      {"not JSON", "{", {}},
      {"trailing text", "{} x", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vesk_config::leer_reloj(c.text), c.want) << c.what;
}

TEST(Reloj, WrittenInFileOrder) {
  // Members follow the order of the record, not the sorted order of the configuration files. Whole
  // doubles keep their `.0`, and absent stake numbers are written as null instead of being left
  // out.
  EXPECT_EQ(vesk_config::escribir_reloj(RelojDeGrabacion{}), R"({
  "grabando": false,
  "real_inicio": 0.0,
  "hora_inicio": 0.0,
  "gradiente_inicio": 0.0,
  "velocidad": 0.0,
  "arco": 0,
  "hora_pedida": "",
  "hora_fin": 0.0,
  "gradiente_fin": 0.0,
  "estacas": [],
  "desde": null,
  "toma_desde": null
})");
  RelojDeGrabacion r;
  r.grabando = true;
  r.real_inicio = 1709667000.25;
  r.velocidad = 2.5;
  r.arco = 90;
  r.hora_pedida = "2024-03-05 14:30";
  // The two large numbers check both forms of a double: 1709667000 is written out with `.0`, while
  // 1e13 switches to an exponent.
  r.estacas = {Estaca{0, 1709667000, 1e13, std::nullopt, 0.5, "toma 1.mkv"}};
  // Stake 0 is a real stake, so a 0 here must be written as 0 and read back apart from null.
  r.toma_desde = 0;
  const std::string text = vesk_config::escribir_reloj(r);
  EXPECT_EQ(text, R"({
  "grabando": true,
  "real_inicio": 1709667000.25,
  "hora_inicio": 0.0,
  "gradiente_inicio": 0.0,
  "velocidad": 2.5,
  "arco": 90,
  "hora_pedida": "2024-03-05 14:30",
  "hora_fin": 0.0,
  "gradiente_fin": 0.0,
  "estacas": [
    {
      "n": 0,
      "hora": 1709667000.0,
      "gradiente": 1e+13,
      "desde": null,
      "creada": 0.5,
      "archivo": "toma 1.mkv"
    }
  ],
  "desde": null,
  "toma_desde": 0
})");
  EXPECT_EQ(vesk_config::leer_reloj(text), r);
}

TEST(Reloj, StakeNumbers) {
  RelojDeGrabacion r;
  EXPECT_EQ(r.proxima(), 0u);
  r.estacas = {stake(0, {}), stake(4, {}), stake(2, {})};
  // The next number is the highest plus one, 4 + 1 = 5, wherever that stake stands in the list.
  // The gaps at 1 and 3 are not filled.
  EXPECT_EQ(r.proxima(), 5u);
  // Stakes are found by number, not by index, and the result points into `estacas`, so it is good
  // only until that list changes.
  EXPECT_EQ(r.estaca(4), &r.estacas[1]);
  EXPECT_EQ(r.estaca(1), nullptr);
  r.toma_desde = 2;
  // `desde` decides where a take starts if it names an existing stake. Otherwise `toma_desde`
  // does: with 7 chosen and no stake 7, the answer stays 2.
  EXPECT_EQ(r.partida(), 2u);
  r.desde = 7;  // names no stake
  EXPECT_EQ(r.partida(), 2u);
  r.desde = 0;
  EXPECT_EQ(r.partida(), 0u);
}

TEST(Reloj, QuitarEstacasBacksUpTheLineage) {
  RelojDeGrabacion r;
  // Each stake names its parent: 2 came from 1 and 1 from 0. With 2 and 1 removed, the walk up
  // from 2 passes the removed 1 and stops at 0.
  r.estacas = {stake(0, {}), stake(1, 0, "t1"), stake(2, 1, "t2")};
  r.toma_desde = 2;
  const std::uint32_t two_and_one[] = {2, 1};
  auto [left, files] = vesk_config::quitar_estacas(r, two_and_one);
  EXPECT_EQ(left.estacas, std::vector{stake(0, {})});
  // No stake was chosen before the call; the removal sets `desde` too, so the next take starts at
  // the surviving ancestor.
  EXPECT_EQ(left.desde, 0u);
  EXPECT_EQ(left.toma_desde, 0u);
  // Files come in the order of the stakes, not of the numbers passed in, and stake 0 adds none
  // because its `archivo` is empty.
  EXPECT_EQ(files, (std::vector<std::string>{"t1", "t2"}));

  const std::uint32_t other[] = {1};
  r.toma_desde = 0;  // not among the removed: kept as it was
  EXPECT_EQ(vesk_config::quitar_estacas(r, other).first.toma_desde, 0u);

  const std::uint32_t all[] = {0, 1, 2};
  r.grabando = true;
  r.hora_fin = 9;
  auto [empty, all_files] = vesk_config::quitar_estacas(r, all);
  // Removing the last stake resets the whole clock, so `grabando` and `hora_fin` are gone as well.
  EXPECT_EQ(empty, RelojDeGrabacion{});
  EXPECT_EQ(all_files, (std::vector<std::string>{"t1", "t2"}));
}

TEST(Reloj, ClavarOnAnIdleClockUsesTheStoredEnd) {
  RelojDeGrabacion r;
  r.hora_fin = 100;
  r.gradiente_fin = 200;
  r.toma_desde = 4;
  r.desde = 4;
  // With no take running there is nothing to compute from the 500: it becomes `creada`, while the
  // two times come from `hora_fin` and `gradiente_fin`. The file name keeps its leading space.
  const RelojDeGrabacion c = vesk_config::clavar(r, 500, " toma.mkv");
  ASSERT_EQ(c.estacas.size(), 1u);
  EXPECT_EQ(c.estacas[0], (Estaca{0, 100, 200, 4, 500, " toma.mkv"}));
  // The new stake becomes the point to go on from, and the earlier choice in `desde` is used up.
  EXPECT_EQ(c.toma_desde, 0u);
  EXPECT_EQ(c.desde, std::nullopt);
  EXPECT_FALSE(c.grabando);
}

// Times as the machine reads them now; the requested ones need a time zone, whichever it is.
TEST(Reloj, ArranqueContinuesARepeatedRequestAndStartsANewOne) {
  VeskConfig config;
  config.recording_fake_time = " 2024-03-05 14:30 ";
  config.recording_gradient_speed = 2500;
  config.recording_gradient_span = 90;
  // At 100 the gradient runs at real speed, so the real time of 1000 below gives a gradient of
  // 1000.0 for the first stake.
  config.accent_gradient_speed = 100;
  // Read in the same process and zone as arranque reads it, so the expected values hold wherever
  // the test runs.
  const double requested = *vesk_config::leer_hora_falsa("2024-03-05 14:30");

  // Empty clock: an origin stake 0 at the requested time, the gradient at the real one.
  const RelojDeGrabacion first = vesk_config::arranque({}, config, 1000);
  EXPECT_TRUE(first.grabando);
  // The setting of 2500 is cut to 1000 and divided by 100, so the gradient runs ten times as fast
  // as real time.
  EXPECT_EQ(first.velocidad, 10.0);  // capped at 1000
  EXPECT_EQ(first.arco, 90u);
  EXPECT_EQ(first.hora_pedida, "2024-03-05 14:30");
  EXPECT_EQ(first.hora_inicio, requested);
  EXPECT_EQ(first.gradiente_inicio, 1000.0);
  EXPECT_EQ(first.estacas, (std::vector{Estaca{0, requested, 1000, std::nullopt, 1000, ""}}));
  EXPECT_EQ(first.toma_desde, 0u);

  // Ten seconds later a stake ends the take.
  const RelojDeGrabacion ended = vesk_config::clavar(first, 1010, "a.mkv");
  // Ten real seconds move the clock time by 10 and the gradient by 10 * 10, from 1000 to 1100. The
  // parent is stake 0, where the take began.
  EXPECT_EQ(ended.estacas.back(), (Estaca{1, requested + 10, 1100, 0, 1010, "a.mkv"}));

  // The same request continues where that take ended, without a new stake.
  const RelojDeGrabacion again = vesk_config::arranque(ended, config, 2000);
  EXPECT_EQ(again.hora_inicio, requested + 10);
  EXPECT_EQ(again.gradiente_inicio, 1100.0);
  EXPECT_EQ(again.estacas.size(), 2u);
  EXPECT_EQ(again.toma_desde, 1u);

  // Another request starts a new lineage at its own time.
  config.recording_fake_time = "2024-03-05";
  // The clock time jumps to the new request, but the gradient goes on from 1100 so that its
  // movement does not break. The new origin stake has no parent.
  const RelojDeGrabacion other = vesk_config::arranque(ended, config, 3000);
  EXPECT_EQ(other.hora_inicio, *vesk_config::leer_hora_falsa("2024-03-05"));
  EXPECT_EQ(other.estacas.back(), (Estaca{2, other.hora_inicio, 1100, std::nullopt, 3000, ""}));
  EXPECT_EQ(other.toma_desde, 2u);

  // No request: real time, the gradient from the last end, no stake once there are some.
  config.recording_fake_time = "";
  const RelojDeGrabacion plain = vesk_config::arranque(ended, config, 4000);
  EXPECT_EQ(plain.hora_inicio, 4000.0);
  EXPECT_EQ(plain.estacas.size(), 2u);

  // A chosen stake: its times, its number, no new stake.
  RelojDeGrabacion chosen = ended;
  // A chosen stake wins over the same request's last end: the times are those of stake 0, not
  // those of stake 1 where the take stopped.
  chosen.desde = 0;
  config.recording_fake_time = "2024-03-05 14:30";
  const RelojDeGrabacion from = vesk_config::arranque(chosen, config, 5000);
  EXPECT_EQ(from.hora_inicio, requested);
  EXPECT_EQ(from.gradiente_inicio, 1000.0);
  EXPECT_EQ(from.toma_desde, 0u);
  // The choice counts for one take only; what remains is `toma_desde`.
  EXPECT_EQ(from.desde, std::nullopt);
  EXPECT_EQ(from.estacas.size(), 2u);
  // A request that cannot be read leaves the clock at real time, here 5000, even though stake 0 is
  // still chosen in `chosen`.
  config.recording_fake_time = "not a time";
  EXPECT_EQ(vesk_config::arranque(chosen, config, 5000).hora_inicio, 5000.0);
}

// Runs the functions that read and write the clock file under a temporary state folder. Wall time
// feeds the clock values, and the monotonic clock feeds the age of the cached reading.
class RelojFiles : public vesk_config_test::ConfigDirTest {
 protected:
  void SetUp() override {
    ConfigDirTest::SetUp();
    platform_.wall_clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::milliseconds(wall_ms_.load()));
    };
    platform_.monotonic_clock = mono_.clock();
  }
  fs::path clock_file() const { return root_ / "state" / "vesk" / "reloj-de-grabacion.json"; }

  // Milliseconds since the Unix epoch. The half second is exact in a double, so the tests can
  // compare results with plain equality.
  std::atomic<std::int64_t> wall_ms_{1'709'667'000'500};
  plat::sys::ManualClock mono_{plat::sys::ManualClock::time_point(1000s)};
};

TEST_F(RelojFiles, WithoutAFileTheClocksAreReal) {
  VeskConfig config;
  EXPECT_EQ(vesk_config::reloj_ahora(platform_), 1709667000.5);
  EXPECT_EQ(vesk_config::tiempo_del_gradiente(config, platform_), 1709667000.5);
  config.accent_gradient_speed = 2500;
  // The speed is capped at 1000 here too: 1709667000.5 * 10 = 17096670005.
  EXPECT_EQ(vesk_config::tiempo_del_gradiente(config, platform_), 17096670005.0);
  EXPECT_EQ(vesk_config::arco_del_gradiente(config, platform_), 180u);
  wall_ms_ = -5000;
  // A wall clock set before the epoch gives 0 instead of a negative time.
  EXPECT_EQ(vesk_config::reloj_real(platform_), 0.0);
}

TEST_F(RelojFiles, WritersKeepTheFileAndTheCacheSeesItWithin500ms) {
  VeskConfig config;
  // Stores an `arco` of 0 with the take, which makes arco_del_gradiente fall back to the 180 of
  // the accent setting further down.
  config.recording_gradient_span = 0;
  // This read fills the cache with an idle clock, which is why the start of the take stays hidden
  // until 499 + 1 ms have passed.
  EXPECT_FALSE(vesk_config::reloj_de_grabacion(platform_).grabando);
  vesk_config::empezar_grabacion_en(std::nullopt, config, platform_);
  EXPECT_TRUE(fs::exists(clock_file()));
  EXPECT_FALSE(fs::exists(clock_file().string() + ".tmp"));
  mono_.advance(499ms);
  EXPECT_FALSE(vesk_config::reloj_de_grabacion(platform_).grabando);  // cached
  mono_.advance(1ms);
  EXPECT_TRUE(vesk_config::reloj_de_grabacion(platform_).grabando);
  // Recording: the clock time runs on from its start; an arco of 0 gives the setting's span.
  wall_ms_ += 3000;
  // The take began at 1709667000.5 with no requested time, and three seconds on the wall clock
  // bring it to 1709667003.5.
  EXPECT_EQ(vesk_config::reloj_ahora(platform_), 1709667003.5);
  EXPECT_EQ(vesk_config::arco_del_gradiente(config, platform_), 180u);

  vesk_config::clavar_estaca_en(std::nullopt, "a.mkv", platform_);
  vesk_config::elegir_estaca(0, platform_);
  // The monotonic clock has not moved since the last cached read, so this must go to the file
  // itself to see the two writes above.
  auto r = vesk_config::reloj_de_grabacion_en(std::nullopt, platform_);
  EXPECT_EQ(r.desde, 0u);
  // Choosing a number that no stake has clears the earlier choice of 0 instead of keeping it.
  vesk_config::elegir_estaca(9, platform_);  // no such stake
  r = vesk_config::reloj_de_grabacion_en(std::nullopt, platform_);
  EXPECT_EQ(r.desde, std::nullopt);
  // Starting on an empty clock made the origin stake 0, and the one with `a.mkv` is stake 1.
  // Removing stake 1 hands back that name.
  ASSERT_EQ(r.estacas.size(), 2u);
  const std::uint32_t one[] = {1};
  EXPECT_EQ(vesk_config::borrar_tomas(one, platform_), std::vector<std::string>{"a.mkv"});
  vesk_config::borrar_estacas(platform_);
  EXPECT_EQ(vesk_config::reloj_de_grabacion_en(std::nullopt, platform_), RelojDeGrabacion{});
}

TEST_F(RelojFiles, AHomeOfItsOwn) {
  const fs::path home = root_ / "home";
  // A given home decides the path alone; the platform's state_dir is used only when none is
  // passed.
  EXPECT_EQ(vesk_config::ruta_del_reloj(home, platform_),
            home / ".local/state/vesk/reloj-de-grabacion.json");
  // Ending a take where no clock file exists still writes one and creates the folders above it.
  vesk_config::terminar_grabacion_en(home, platform_);
  EXPECT_TRUE(fs::exists(home / ".local/state/vesk/reloj-de-grabacion.json"));
  const vesk_config::Platform homeless{.config_dir = {},
                                       .state_dir = [] { return std::optional<fs::path>(); }};
  EXPECT_EQ(vesk_config::ruta_del_reloj(std::nullopt, homeless), std::nullopt);
  vesk_config::borrar_estacas(homeless);  // nothing to write to, nothing happens
}

// Real zone rules; TZ is process-wide, and no other thread of the test runs here.
class FakeTime : public testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because the pointer from getenv may no longer hold after setenv. An unset
    // TZ stays nullopt, since restoring it as empty text would select UTC instead of the system's
    // zone.
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
  }
  void TearDown() override {
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps the zone it last loaded, so the change needs tzset to reach later
    // local-time conversions.
    tzset();
  }
  static void zone(const char* name) {
    setenv("TZ", name, 1);
    tzset();
  }
  std::optional<std::string> old_tz_;
};

TEST_F(FakeTime, LeerHoraFalsaUnderRealZones) {
  struct Case {
    const char* zone;
    const char* text;
    std::optional<double> seconds;
  };
  // Lima is five hours behind UTC, so 14:30 is 19:30 UTC; the date alone means 00:00, 52200 s
  // earlier. New York shares that offset in early March and gives the same number. An impossible
  // date such as 30 February is refused, not rolled into March. When the clock goes back, 01:30 in
  // New York happens twice, 3600 s apart, and the daylight-time one is taken.
  const Case cases[] = {
      {"America/Lima", "2024-03-05 14:30", 1709667000},
      {"America/Lima", "2024-03-05 14:30:00", 1709667000},
      {"America/Lima", " 2024-03-05\n", 1709614800},  // local midnight
      {"America/Lima", "  ", std::nullopt},
      {"America/Lima", "05/03/2024", std::nullopt},
      {"America/Lima", "2024-02-30", std::nullopt},
      {"America/Lima", "2024-03-05 25:00", std::nullopt},
      {"America/Lima", "2024-03-05 14:30 x", std::nullopt},
      {"America/New_York", "2024-03-05 14:30", 1709667000},
      {"America/New_York", "2024-07-01 12:00", 1719849600},
      {"America/New_York", "2024-03-10 02:30", std::nullopt},  // in the spring gap
      {"America/New_York", "2024-11-03 01:30", 1730611800},    // twice: the earlier
      {"Europe/Madrid", "2024-03-05 14:30", 1709645400},
      {"Europe/Madrid", "2024-07-01 12:00", 1719828000},
      {"Europe/Madrid", "2024-03-31 02:30", std::nullopt},
      {"Europe/Madrid", "2024-10-27 02:30", 1729989000},
      {"Europe/Madrid", "2023-02-29", std::nullopt},
      {"Europe/Madrid", "2024-02-29", 1709161200},
  };
  for (const Case& c : cases) {
    zone(c.zone);
    EXPECT_EQ(vesk_config::leer_hora_falsa(c.text), c.seconds) << c.zone << " " << c.text;
  }
}

}  // namespace

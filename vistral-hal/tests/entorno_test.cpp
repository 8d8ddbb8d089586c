// The GPU layer's switches: every variable's words, blanks, capitals, empty, unknown and invalid
// UTF-8 values, and the simulated loss period.
#include "vistral_hal/entorno.hpp"

#include <gtest/gtest.h>

#include "plat/sys/diag.hpp"

namespace vistral_hal_test {
namespace {

using namespace vistral_hal;
namespace gpu = plat::gpu;

// What a switch gave, as text, read from `vars` on a CPU adapter unless the name says otherwise.
std::string leido(std::string_view variable, const plat::sys::Env& env) {
  // The result of leido depends on the name: each branch calls the reader for its own variable and
  // turns the answer into text, with "nada" for a reader that returned no value.
  if (variable == "VISTRAL_GPU_BACKEND") {
    const auto b = backend_override(env);
    return b ? to_string(*b) : "nada";
  }
  // This reader returns a plain preference and not an optional, so unset, empty and unknown values
  // cannot be told apart here: all of them show as HighPerformance.
  if (variable == "VISTRAL_GPU_POWER")
    return power_preference_override(env) == gpu::PowerPreference::LowPower ? "LowPower"
                                                                            : "HighPerformance";
  // The " (discrete)" suffix belongs to the table, not to the variable. It picks the adapter type,
  // because the hint used when the variable decides nothing differs: MemoryUsage on a CPU adapter,
  // Performance on a discrete one.
  if (variable == "VISTRAL_GPU_MEM" || variable == "VISTRAL_GPU_MEM (discrete)") {
    const auto type =
        variable == "VISTRAL_GPU_MEM" ? gpu::DeviceType::Cpu : gpu::DeviceType::DiscreteGpu;
    return resolver_memory_hint(env, {"a", gpu::Backend::Vulkan, type}) ==
                   gpu::MemoryHints::MemoryUsage
               ? "MemoryUsage"
               : "Performance";
  }
  if (variable == "VISTRAL_COLOR") {
    const auto t = objetivo_pedido(env);
    return t ? std::string(name(*t)) : "nada";
  }
  // Any name not matched above ends here, so a row with a misspelt variable would be read as a
  // present mode.
  const auto m = present_mode_override(env);
  return m ? std::string(name(*m)) : "nada";
}

// One row of the table: a variable, its value, the text leido must give and the exact lines the
// read must write.
struct Fila {
  std::string variable;
  // Unset leaves the variable out of the environment, which is not the same as "": an empty back
  // end gets a warning, an unset one does not.
  std::optional<std::string> valor;  // none: unset
  std::string resultado;
  // Compared whole and in order, so an empty list demands silence.
  std::vector<std::string> lineas;
};

TEST(Variables, EachSwitchReadsItsWordsAndWarnsAsItsTableSays) {
  const std::string kPrimary = "Vulkan | Metal | Dx12 | BrowserWebGpu";
  // The byte 0xFF never occurs in UTF-8. The value starts with a known word, yet it must count as
  // no request and, unlike an unknown word, write no line.
  const std::string kInvalid = "vk\xff";
  // The rows also fix how a warning quotes the value. The back end's line keeps it as given,
  // blanks included (« dx12 »), while power, memory and colour quote it trimmed and in lower case:
  // " MEDIO " appears as «medio». An unknown present mode writes nothing.
  const std::vector<Fila> filas = {
      {"VISTRAL_GPU_BACKEND", std::nullopt, "nada", {}},
      {"VISTRAL_GPU_BACKEND",
       " vulkan\t",
       "Vulkan",
       {"vistral-hal: backend Vulkan pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "VK",
       "Vulkan",
       {"vistral-hal: backend Vulkan pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "\u3000gles\u3000",
       "Gl",
       {"vistral-hal: backend Gl pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "egl",
       "Gl",
       {"vistral-hal: backend Gl pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "OpenGL",
       "Gl",
       {"vistral-hal: backend Gl pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "primary",
       kPrimary,
       {"vistral-hal: backend " + kPrimary + " pedido por VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       "ALL",
       "Vulkan | Metal | Dx12 | Gl | BrowserWebGpu | Soft",
       {"vistral-hal: backend Vulkan | Metal | Dx12 | Gl | BrowserWebGpu | Soft pedido por "
        "VISTRAL_GPU_BACKEND"}},
      {"VISTRAL_GPU_BACKEND",
       " dx12 ",
       "nada",
       {"vistral-hal: backend « dx12 » (VISTRAL_GPU_BACKEND) no reconocido; uso el default "
        "(PRIMARY)"}},
      {"VISTRAL_GPU_BACKEND",
       "metal",
       "nada",
       {"vistral-hal: backend «metal» (VISTRAL_GPU_BACKEND) no reconocido; uso el default "
        "(PRIMARY)"}},
      {"VISTRAL_GPU_BACKEND",
       "",
       "nada",
       {"vistral-hal: backend «» (VISTRAL_GPU_BACKEND) no reconocido; uso el default (PRIMARY)"}},
      {"VISTRAL_GPU_BACKEND", kInvalid, "nada", {}},

      {"VISTRAL_GPU_POWER", std::nullopt, "HighPerformance", {}},
      {"VISTRAL_GPU_POWER", "", "HighPerformance", {}},
      {"VISTRAL_GPU_POWER", "  ", "HighPerformance", {}},
      {"VISTRAL_GPU_POWER", " LOW ", "LowPower", {}},
      {"VISTRAL_GPU_POWER", "ahorro", "LowPower", {}},
      {"VISTRAL_GPU_POWER", "Integrada", "LowPower", {}},
      {"VISTRAL_GPU_POWER", "high", "HighPerformance", {}},
      {"VISTRAL_GPU_POWER", "ALTO", "HighPerformance", {}},
      {"VISTRAL_GPU_POWER", "discreta", "HighPerformance", {}},
      {"VISTRAL_GPU_POWER",
       " MEDIO ",
       "HighPerformance",
       {"vistral-hal: VISTRAL_GPU_POWER=«medio» no reconocido; uso HighPerformance"}},
      {"VISTRAL_GPU_POWER", "low\xc3\x28", "HighPerformance", {}},

      {"VISTRAL_GPU_MEM", std::nullopt, "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM (discrete)", std::nullopt, "Performance", {}},
      {"VISTRAL_GPU_MEM", "", "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM", "perf", "Performance", {}},
      {"VISTRAL_GPU_MEM", "Performance", "Performance", {}},
      {"VISTRAL_GPU_MEM", "velocidad", "Performance", {}},
      {"VISTRAL_GPU_MEM (discrete)", "LOW", "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM (discrete)", "min", "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM (discrete)", " RAM ", "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM (discrete)", "memoria", "MemoryUsage", {}},
      {"VISTRAL_GPU_MEM (discrete)",
       "Mucha",
       "Performance",
       {"vistral-hal: VISTRAL_GPU_MEM=«mucha» no reconocido; autodetecto"}},
      {"VISTRAL_GPU_MEM", "\xff", "MemoryUsage", {}},

      {"VISTRAL_COLOR", std::nullopt, "nada", {}},
      {"VISTRAL_COLOR", " ", "nada", {}},
      {"VISTRAL_COLOR", "8", "srgb8", {}},
      {"VISTRAL_COLOR", "SRGB", "srgb8", {}},
      {"VISTRAL_COLOR", "srgb8", "srgb8", {}},
      {"VISTRAL_COLOR", "10", "rgb10", {}},
      {"VISTRAL_COLOR", " RGB10", "rgb10", {}},
      {"VISTRAL_COLOR", "10bit", "rgb10", {}},
      {"VISTRAL_COLOR", "f16", "float16", {}},
      {"VISTRAL_COLOR", "HDR", "float16", {}},
      {"VISTRAL_COLOR", "Float16", "float16", {}},
      {"VISTRAL_COLOR",
       "12 ",
       "srgb8",
       {"vistral-hal: VISTRAL_COLOR=«12» no reconocido; uso srgb8"}},
      {"VISTRAL_COLOR", "hdr\xff", "nada", {}},

      {"VISTRAL_PRESENT_MODE", std::nullopt, "nada", {}},
      {"VISTRAL_PRESENT_MODE", "fifo", "Fifo", {}},
      {"VISTRAL_PRESENT_MODE", "VSync", "Fifo", {}},
      {"VISTRAL_PRESENT_MODE", "fifo_relaxed", "FifoRelaxed", {}},
      {"VISTRAL_PRESENT_MODE", " FIFORELAXED ", "FifoRelaxed", {}},
      {"VISTRAL_PRESENT_MODE", "immediate", "Immediate", {}},
      {"VISTRAL_PRESENT_MODE", "novsync", "Immediate", {}},
      {"VISTRAL_PRESENT_MODE", "Mailbox", "Mailbox", {}},
      {"VISTRAL_PRESENT_MODE", "turbo", "nada", {}},
      {"VISTRAL_PRESENT_MODE", "", "nada", {}},
  };
  for (const Fila& f : filas) {
    std::map<std::string, std::string, std::less<>> vars;
    // Cuts the suffix off: "VISTRAL_GPU_MEM (discrete)" becomes "VISTRAL_GPU_MEM". Without a
    // blank, find gives npos and substr keeps the whole name.
    const std::string var = f.variable.substr(0, f.variable.find(' '));
    if (f.valor) vars.emplace(var, *f.valor);
    // Must exist before leido runs, since the lines are written during the read. A new one for
    // each row keeps one row's lines out of the next comparison.
    plat::sys::CapturedLines lines;
    EXPECT_EQ(leido(f.variable, plat::sys::Env::of(vars)), f.resultado)
        << f.variable << "=" << f.valor.value_or("(unset)");
    EXPECT_EQ(lines.texts(), f.lineas) << f.variable << "=" << f.valor.value_or("(unset)");
    for (const auto& l : lines.lines())
      EXPECT_EQ(l.stream, plat::sys::Stream::Err);
  }
}

// A value that is not a positive decimal fitting in 64 bits leaves the simulation without a
// period, and then no check ever trips.
TEST(SimulatedLoss, OnlyAPositiveDecimalPeriodTrips) {
  struct Caso {
    std::optional<std::string> valor;
    std::optional<std::uint64_t> period;
  };
  // The limits lie side by side: 2^64 − 1 is the largest period taken, and 2^64 gives none instead
  // of wrapping to 0. One leading plus is allowed, two are not, and blanks around the number are
  // dropped.
  const Caso casos[] = {
      {std::nullopt, std::nullopt},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"+", std::nullopt},
      {"tres", std::nullopt},
      {"3x", std::nullopt},
      {"++2", std::nullopt},
      {"18446744073709551616", std::nullopt},  // 2^64
      {"\xff", std::nullopt},
      {"18446744073709551615", 18446744073709551615u},
      {" 3 ", 3},
      {"+2", 2},
  };
  for (const Caso& c : casos) {
    std::map<std::string, std::string, std::less<>> vars;
    if (c.valor) vars.emplace("VISTRAL_SIMULATE_DEVICE_LOSS", *c.valor);
    DeviceLossSimulation s(plat::sys::Env::of(vars));
    EXPECT_EQ(s.period(), c.period) << c.valor.value_or("(unset)");
    if (!c.period) {
      // Four checks are enough to show a trip for a wrongly accepted period of up to 4, such as a
      // "3x" read as 3.
      for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(s.trip());
      EXPECT_EQ(s.count(), 0u);  // nothing to count without a period
    }
  }
}

TEST(SimulatedLoss, PlusTwoTripsEverySecondCheckAndReadsItsPeriodOnce) {
  std::string valor = "+2";
  // The lookup ignores the name it is asked for and returns the current text of valor, captured by
  // reference, so a second read would see the later change.
  DeviceLossSimulation s([&](std::string_view) -> std::optional<std::string> { return valor; });
  std::vector<bool> trips;
  for (int i = 0; i < 3; ++i)
    trips.push_back(s.trip());
  valor = "1";  // too late: read once
  for (int i = 0; i < 3; ++i)
    trips.push_back(s.trip());
  // With period 2, checks 2, 4 and 6 trip. Had the period been read again as 1, the last three
  // would all be true; had the count restarted, the fourth would be false.
  EXPECT_EQ(trips, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_EQ(s.count(), 6u);
}

}  // namespace
}  // namespace vistral_hal_test

/*
 * Turns environment variables into GPU choices: backend, power preference, memory hints, colour
 * target, present mode and the period of a simulated device loss. The readers fetch their variable
 * through leer, which normalizes it, then match it against a word table with buscar or, for the
 * period, parse it as a number. Unknown words are reported through aviso, except for the present
 * mode, and an unusable period is ignored silently. The period is read once per
 * DeviceLossSimulation and kept; the other variables are looked up on each call.
 */
#include "vistral_hal/entorno.hpp"

#include <fmt/format.h>

#include <utility>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "vistral_hal/aviso.hpp"

namespace vistral_hal {

using plat::gpu::Backends;

namespace {

// Matching uses normalizado; crudo is kept so that a message can quote the value exactly as the
// user typed it.
struct Valor {
  std::string crudo;        // as set
  std::string normalizado;  // trimmed, ASCII letters lower-cased
};

// None when the variable is absent or not valid UTF-8.
std::optional<Valor> leer(const plat::sys::Env& env, std::string_view variable) {
  auto crudo = env.raw(variable);
  if (!crudo || !plat::unicode::is_valid_utf8(*crudo)) return std::nullopt;
  std::string n(plat::unicode::trim_white_space(*crudo));
  // Changing only A to Z leaves UTF-8 sequences intact, since the bytes of a multibyte character
  // are all 0x80 or above. " Vulkan " becomes "vulkan".
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Valor{std::move(*crudo), std::move(n)};
}

template <class T>
struct Palabra {
  std::string_view palabra;
  T valor;
};

// The match is exact and the first entry wins. Callers pass normalized text, so a table word
// containing a capital letter would never be found.
template <class T, std::size_t N>
std::optional<T> buscar(const Palabra<T> (&tabla)[N], std::string_view v) {
  for (const auto& p : tabla)
    if (p.palabra == v) return p.valor;
  return std::nullopt;
}

// A decimal unsigned 64-bit number with at most one leading "+", greater than 0.
std::optional<std::uint64_t> periodo_de(std::string_view v) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  // Catches both an empty value and a lone "+". A second "+" fails the digit check below.
  if (v.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With n = 1844674407370955161, a next digit of 5 gives
    // exactly UINT64_MAX and is accepted, while 6 is rejected.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  // Zero must not get through, because trip uses the period as a divisor.
  if (n == 0) return std::nullopt;
  return n;
}

}  // namespace

// These words appear in the format reports, and objetivo_pedido accepts each of them as a value.
std::string_view name(ColorTarget target) {
  switch (target) {
    case ColorTarget::Srgb8:
      return "srgb8";
    case ColorTarget::Rgb10:
      return "rgb10";
    case ColorTarget::Float16:
      break;
  }
  return "float16";
}

// With a period of 3, calls 3, 6, 9 and so on return true. fetch_add returns the count before the
// increment, hence the + 1, and gives concurrent calls distinct numbers. Without a period the
// count does not advance.
bool DeviceLossSimulation::trip() {
  const auto p = period();
  if (!p) return false;
  return (count_.fetch_add(1) + 1) % *p == 0;
}

std::optional<std::uint64_t> DeviceLossSimulation::period() {
  // Concurrent first callers wait for a single read, after which period_ no longer changes and can
  // be read without a lock.
  std::call_once(read_once_, [this] {
    if (const auto v = leer(env_, "VISTRAL_SIMULATE_DEVICE_LOSS"))
      period_ = periodo_de(v->normalizado);
  });
  return period_;
}

// The static is initialized once even when threads race, so all callers share one Environment and
// therefore one device loss count.
std::shared_ptr<const Environment> process_environment() {
  static const auto environment = std::make_shared<const Environment>(Environment{
      plat::sys::Env::process(),
      [](const plat::gpu::InstanceDescriptor& d) { return plat::gpu::Instance::create(d); },
      std::make_shared<DeviceLossSimulation>(plat::sys::Env::process())});
  return environment;
}

// An empty result leaves the choice to the caller. A variable that is set but blank matches no
// word, so it is reported as unrecognized.
std::optional<Backends> backend_override(const plat::sys::Env& env) {
  static constexpr std::string_view kVar = "VISTRAL_GPU_BACKEND";
  static constexpr Palabra<Backends> kPalabras[] = {
      {"vk", Backends::Vulkan},       {"vulkan", Backends::Vulkan}, {"gl", Backends::Gl},
      {"gles", Backends::Gl},         {"egl", Backends::Gl},        {"opengl", Backends::Gl},
      {"primary", Backends::Primary}, {"all", Backends::All},
  };
  const auto v = leer(env, kVar);
  if (!v) return std::nullopt;
  if (const auto set = buscar(kPalabras, v->normalizado)) {
    aviso::escribir(fmt::format("vistral-hal: backend {} pedido por {}", to_string(*set), kVar));
    return set;
  }
  aviso::escribir(fmt::format(
      "vistral-hal: backend «{}» ({}) no reconocido; uso el default (PRIMARY)", v->crudo, kVar));
  return std::nullopt;
}

plat::gpu::PowerPreference power_preference_override(const plat::sys::Env& env) {
  using plat::gpu::PowerPreference;
  static constexpr Palabra<PowerPreference> kPalabras[] = {
      {"low", PowerPreference::LowPower},         {"ahorro", PowerPreference::LowPower},
      {"integrada", PowerPreference::LowPower},   {"high", PowerPreference::HighPerformance},
      {"alto", PowerPreference::HighPerformance}, {"discreta", PowerPreference::HighPerformance},
  };
  const auto v = leer(env, "VISTRAL_GPU_POWER");
  // Absent and blank both mean no preference and produce no message; only an unknown word does.
  if (!v || v->normalizado.empty()) return PowerPreference::HighPerformance;
  if (const auto p = buscar(kPalabras, v->normalizado)) return *p;
  aviso::escribir(fmt::format(
      "vistral-hal: VISTRAL_GPU_POWER=«{}» no reconocido; uso HighPerformance", v->normalizado));
  return PowerPreference::HighPerformance;
}

// An explicit word wins over the adapter. An absent, blank or unknown value falls through to the
// choice by device type.
plat::gpu::MemoryHints resolver_memory_hint(const plat::sys::Env& env,
                                            const plat::gpu::AdapterInfo& adapter) {
  using plat::gpu::MemoryHints;
  static constexpr Palabra<MemoryHints> kPalabras[] = {
      {"low", MemoryHints::MemoryUsage},       {"min", MemoryHints::MemoryUsage},
      {"ram", MemoryHints::MemoryUsage},       {"memoria", MemoryHints::MemoryUsage},
      {"perf", MemoryHints::Performance},      {"performance", MemoryHints::Performance},
      {"velocidad", MemoryHints::Performance},
  };
  const auto v = leer(env, "VISTRAL_GPU_MEM");
  if (v && !v->normalizado.empty()) {
    if (const auto h = buscar(kPalabras, v->normalizado)) return *h;
    aviso::escribir(fmt::format("vistral-hal: VISTRAL_GPU_MEM=«{}» no reconocido; autodetecto",
                                v->normalizado));
  }
  // A software rasterizer's memory is the machine's own.
  return adapter.device_type == plat::gpu::DeviceType::Cpu ? MemoryHints::MemoryUsage
                                                           : MemoryHints::Performance;
}

// An empty result means nothing was asked for, and formato_de_swapchain then stays quiet. An
// unknown word still counts as a request, for srgb8, so the outcome is reported.
std::optional<ColorTarget> objetivo_pedido(const plat::sys::Env& env) {
  static constexpr Palabra<ColorTarget> kPalabras[] = {
      {"8", ColorTarget::Srgb8},         {"srgb", ColorTarget::Srgb8},
      {"srgb8", ColorTarget::Srgb8},     {"10", ColorTarget::Rgb10},
      {"rgb10", ColorTarget::Rgb10},     {"10bit", ColorTarget::Rgb10},
      {"f16", ColorTarget::Float16},     {"hdr", ColorTarget::Float16},
      {"float16", ColorTarget::Float16},
  };
  const auto v = leer(env, "VISTRAL_COLOR");
  if (!v || v->normalizado.empty()) return std::nullopt;
  if (const auto t = buscar(kPalabras, v->normalizado)) return t;
  aviso::escribir(
      fmt::format("vistral-hal: VISTRAL_COLOR=«{}» no reconocido; uso srgb8", v->normalizado));
  return ColorTarget::Srgb8;
}

std::optional<plat::gpu::PresentMode> present_mode_override(const plat::sys::Env& env) {
  using plat::gpu::PresentMode;
  static constexpr Palabra<PresentMode> kPalabras[] = {
      {"fifo", PresentMode::Fifo},
      {"vsync", PresentMode::Fifo},
      {"fifo_relaxed", PresentMode::FifoRelaxed},
      {"fiforelaxed", PresentMode::FifoRelaxed},
      {"immediate", PresentMode::Immediate},
      {"novsync", PresentMode::Immediate},
      {"mailbox", PresentMode::Mailbox},
  };
  const auto v = leer(env, "VISTRAL_PRESENT_MODE");
  if (!v) return std::nullopt;
  // An unknown word gives the same empty result as an absent variable, and choose_present_mode
  // then applies its own default.
  return buscar(kPalabras, v->normalizado);
}

}  // namespace vistral_hal

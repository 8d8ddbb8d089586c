#include "vistral_theme/acento.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "canal.hpp"
#include "vistral_theme/curvas.hpp"

namespace vistral_theme {

namespace {

// The process-wide cells, zeroed (off) when the process starts. Each is read and written whole;
// a flag is stored last with release order and loaded first with acquire order, so a reader that
// sees it on also sees the values written before it.
std::array<std::atomic<std::uint32_t>, 5> ACENTO_PARADA{};  // 0xRRGGBBAA per stop
std::atomic<bool> ACENTO_ENCENDIDO{false};
std::atomic<float> TRAMO_DESDE{0.f};
std::atomic<float> TRAMO_ANCHO{0.f};
std::atomic<bool> TRAMO_ENCENDIDO{false};

std::uint32_t empaquetar(const Color& c) {
  return std::uint32_t{detail::a_byte(c.r)} << 24 | std::uint32_t{detail::a_byte(c.g)} << 16 |
         std::uint32_t{detail::a_byte(c.b)} << 8 | std::uint32_t{detail::a_byte(c.a)};
}

Color desempaquetar(std::uint32_t word) {
  constexpr float kUnBajo255 = 1.f / 255.f;  // 0.003921569
  const auto canal = [](std::uint32_t byte) {
    return static_cast<float>(byte & 0xFF) * kUnBajo255;
  };
  return {canal(word >> 24), canal(word >> 16), canal(word >> 8), canal(word)};
}

}  // namespace

void publicar_acento_gradiente(std::span<const Color> stops) {
  if (stops.size() != ACENTO_PARADA.size()) {
    ACENTO_ENCENDIDO.store(false, std::memory_order_release);
    return;
  }
  for (std::size_t i = 0; i < stops.size(); ++i)
    ACENTO_PARADA[i].store(empaquetar(stops[i]), std::memory_order_relaxed);
  ACENTO_ENCENDIDO.store(true, std::memory_order_release);
}

std::optional<AccentGradient> acento_gradiente_vigente() {
  if (!ACENTO_ENCENDIDO.load(std::memory_order_acquire)) return std::nullopt;
  AccentGradient out;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = desempaquetar(ACENTO_PARADA[i].load(std::memory_order_relaxed));
  return out;
}

std::optional<AccentGradient> relleno_activo(const Color& base) {
  std::optional<AccentGradient> stops = acento_gradiente_vigente();
  if (!stops) return std::nullopt;
  for (Color& c : *stops)
    c = {(c.r + base.r) * 0.5f, (c.g + base.g) * 0.5f, (c.b + base.b) * 0.5f, base.a};
  return stops;
}

void fijar_tramo_de_pantalla(std::optional<ScreenSpan> span) {
  if (!span || !(span->width > 0.f)) {
    TRAMO_ENCENDIDO.store(false, std::memory_order_release);
    return;
  }
  TRAMO_DESDE.store(span->position, std::memory_order_relaxed);
  TRAMO_ANCHO.store(span->width, std::memory_order_relaxed);
  TRAMO_ENCENDIDO.store(true, std::memory_order_release);
}

std::optional<SpanEnds> puntas_en_superficie() {
  if (!TRAMO_ENCENDIDO.load(std::memory_order_acquire)) return std::nullopt;
  const float position = TRAMO_DESDE.load(std::memory_order_relaxed);
  const float width = TRAMO_ANCHO.load(std::memory_order_relaxed);
  return SpanEnds{{static_cast<double>(-position), 0.0},
                  {static_cast<double>(width - position), 0.0}};
}

namespace motion {

float linear(float t) {
  return std::clamp(t, 0.f, 1.f);  // std::clamp passes a NaN through
}

}  // namespace motion

}  // namespace vistral_theme

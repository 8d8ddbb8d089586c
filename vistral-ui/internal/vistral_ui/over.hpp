// Over-layers: what must show above everything, GPU-drawn pixels included (a text input's caret,
// nodes marked as over-layers). Once per full frame, after the GPU passes, they are painted into
// a scene of their own, rasterized into a scratch texture covering only their damaged 32-px
// tiles, and blended into the frame. An unchanged scene at an unchanged size is only blended.
//
//   gpu_work |= over::pase_over(state, {.frame = ..., .encoder = encoder, ...});
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plat/gpu/device.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_ui/perf.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui::over {

inline constexpr float kTile = 32.f;

// The part of a W × H frame the scratch texture covers, in pixels.
struct Damage {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  bool operator==(const Damage&) const = default;
};

// The bounding box (x0, y0, x1, y1) snapped outwards to whole tiles and clipped to the frame;
// none when nothing is left.
std::optional<Damage> damage_of(const vistral_compositor::render::capas::OverBox& box,
                                std::uint32_t width, std::uint32_t height);

// "[over] recorte 320x96 en (64,128) — 4.0% del frame 1200x640".
std::string linea_recorte(const Damage& damage, std::uint32_t width, std::uint32_t height);

// What the pass needs of the frame.
struct PaseOver {
  plat::gpu::CommandEncoder& encoder;
  const plat::gpu::TextureView& target;  // the frame's intermediate
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const Mounted& mounted;
  const ComputedLayout& layout;
  std::optional<std::size_t> hover;
  std::optional<std::size_t> drop_target;
  const OverlayCache* overlay = nullptr;
  std::optional<std::size_t> overlay_hover;
  // Statistics on: the pass's three durations and its cache hit go here.
  perf::FrameSample* sample = nullptr;
  const plat::sys::MonotonicClock* clock = nullptr;
};

// Runs the pass; true when it recorded a blend into the encoder.
bool pase_over(RuntimeState& state, const PaseOver& pase);

}  // namespace vistral_ui::over

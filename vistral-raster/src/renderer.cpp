#include "vistral_raster/renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "vistral_hal/aviso.hpp"

namespace vistral_raster {

std::string to_string(const RasterError& error) {
  return fmt::format("{} {}: {}", kRasterizerName,
                     error.kind == RasterError::Kind::Init ? "init" : "render", error.text);
}

std::string debug(const RasterError& error) {
  std::string q;
  for (char c : error.text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return fmt::format("{}(\"{}\")", error.kind == RasterError::Kind::Init ? "Init" : "Render", q);
}

std::expected<Renderer, RasterError> Renderer::make(const vistral_hal::Hal& gpu) {
  const auto& info = gpu.adapter.info();
  // No compute path: the rasterizer is on the CPU, and the line says so.
  vistral_hal::aviso::escribir(fmt::format("vistral-raster: {} (cpu) sobre {} · {} ({})",
                                           kRasterizerName, name(info.backend), info.name,
                                           name(info.device_type)));
  if (const auto lost = gpu.device.lost())
    return std::unexpected(RasterError{RasterError::Kind::Init, lost->message});
  return Renderer();
}

std::expected<void, RasterError> Renderer::render(const vistral_hal::Hal& gpu,
                                                  const plat::vector::Scene& scene,
                                                  const vistral_hal::Frame& frame,
                                                  const plat::vector::Color& base) {
  return render_to_view(gpu, scene, frame.intermediate_view, frame.width, frame.height, base);
}

std::expected<void, RasterError> Renderer::render_to_view(const vistral_hal::Hal& gpu,
                                                          const plat::vector::Scene& scene,
                                                          const plat::gpu::TextureView& view,
                                                          std::uint32_t width, std::uint32_t height,
                                                          const plat::vector::Color& base) {
  const auto& patches = scene.encoding().resources.patches;
  if (patches.empty()) seen_images_.clear();
  for (const auto& patch : patches) {
    const auto* image = std::get_if<plat::vector::ImagePatch>(&patch);
    if (!image) continue;
    const std::uint64_t id = image->image.data.id();
    if (std::find(seen_images_.begin(), seen_images_.end(), id) != seen_images_.end()) continue;
    seen_images_.push_back(id);
    inner_.mark_changed(id);
  }
  const plat::gpu::Texture& texture = view.texture();
  const bool native = texture.format() == plat::gpu::TextureFormat::Bgra8Unorm;
  const plat::gpu::Extent size{width, height};
  damage_ = {};
  if (native && texture.size() == size && width > 0 && height > 0) {
    // The texture still holds what was drawn into it last unless another mark was taken since;
    // what others wrote meanwhile is drawn again.
    plat::vector::KeptPixels kept;
    std::size_t found = targets_.size();
    for (std::size_t i = 0; i < targets_.size() && found == targets_.size(); ++i) {
      if (const auto box = texture.writes_since(targets_[i].mark)) {
        found = i;
        kept.foreign = {box->x0, box->y0, box->x1, box->y1};
      }
    }
    if (found == targets_.size()) {
      found = targets_.size() - 1;
      targets_[found].grid.forget();
    }
    std::rotate(targets_.begin(), targets_.begin() + static_cast<std::ptrdiff_t>(found),
                targets_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    Target& target = targets_[0];
    target.mark = 0;
    kept.grid = &target.grid;
    // The rasterizer's own words are the texture's texels: drawn where they stay.
    struct Job {
      Renderer& r;
      const plat::vector::Scene& scene;
      const plat::vector::Color& base;
      plat::gpu::Extent size;
      const plat::vector::KeptPixels& kept;
      bool ran = false;
      std::expected<void, plat::vector::RasterError> done;
    } job{*this, scene, base, size, kept, false, {}};
    gpu.queue.fill_texture({texture}, size, [&job](std::span<std::byte> px, std::uint32_t row) {
      job.ran = true;
      job.done = job.r.inner_.render_native(job.scene, job.size.width, job.size.height, job.base,
                                            px, row, job.kept);
    });
    if (!job.ran || !job.done) {
      target.grid.forget();
      if (!job.done)
        return std::unexpected(RasterError{RasterError::Kind::Render, job.done.error().message});
      return {};
    }
    target.mark = texture.mark_writes();
    damage_ = inner_.last_damage();
    return {};
  }
  if (pixmaps_[0].width != width || pixmaps_[0].height != height)
    std::swap(pixmaps_[0], pixmaps_[1]);
  plat::vector::Pixmap& pixmap = pixmaps_[0];
  std::expected<void, plat::vector::RasterError> done;
  if (native) {
    // Another size: the words drawn aside, then the overlap written.
    pixmap.width = width;
    pixmap.height = height;
    pixmap.data.resize(std::size_t{width} * height * 4);
    done = inner_.render_native(scene, width, height, base,
                                std::as_writable_bytes(std::span(pixmap.data)), width * 4);
  } else {
    done = inner_.render_into(scene, width, height, base, pixmap);
  }
  if (!done) return std::unexpected(RasterError{RasterError::Kind::Render, done.error().message});
  const std::uint32_t w = std::min(width, texture.size().width);
  const std::uint32_t h = std::min(height, texture.size().height);
  if (w > 0 && h > 0)
    gpu.queue.write_texture({texture}, std::as_bytes(std::span(pixmap.data)), {0, width * 4, h},
                            {w, h});
  return {};
}

}  // namespace vistral_raster

/*
 * Draws vector scenes on the CPU and brings the pixels into a GPU texture. render passes a frame's
 * intermediate view to render_to_view, which has two ways to go. A Bgra8Unorm texture of exactly
 * the requested size is drawn in place, and a Target remembers its grid, a mark of its writes and
 * a copy of pixels others are likely to cover. Any other texture gets a pixmap drawn aside, of
 * which the overlapping part is uploaded. targets_, pixmaps_ and seen_images_ carry state from one
 * call to the next.
 */
#include "vistral_raster/renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

#include "vistral_hal/aviso.hpp"

namespace vistral_raster {

std::string to_string(const RasterError& error) {
  return fmt::format("{} {}: {}", kRasterizerName,
                     error.kind == RasterError::Kind::Init ? "init" : "render", error.text);
}

std::string debug(const RasterError& error) {
  std::string q;
  // Quotes and backslashes get a backslash in front, so the text a"b comes out as Init("a\"b").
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

void Renderer::Target::forget() {
  grid.forget();
  under_box = {};
  under.clear();
}

// True only if the whole box lies inside the saved one; a partial overlap could not be restored
// completely. With nothing saved the answer is false.
bool Renderer::Target::holds_under(const plat::gpu::TexelBox& box) const {
  return !under_box.empty() && box.x0 >= under_box.x0 && box.y0 >= under_box.y0 &&
         box.x1 <= under_box.x1 && box.y1 <= under_box.y1;
}

// Copies the box out of freshly drawn pixels, before others write over them. The box is first cut
// to the drawn size, and an empty result drops the earlier copy. The saved rows are packed at 4
// bytes a texel, while row is the distance between rows in px.
void Renderer::Target::keep_under(plat::gpu::TexelBox box, plat::gpu::Extent size,
                                  std::span<const std::byte> px, std::uint32_t row) {
  box.x1 = std::min(box.x1, size.width);
  box.y1 = std::min(box.y1, size.height);
  under_box = box.empty() ? plat::gpu::TexelBox{} : box;
  if (under_box.empty()) {
    under.clear();
    return;
  }
  const std::size_t line = std::size_t{box.x1 - box.x0} * 4;
  under.resize(line * (box.y1 - box.y0));
  for (std::uint32_t y = box.y0; y < box.y1; ++y)
    std::memcpy(under.data() + line * (y - box.y0), px.data() + std::size_t{y} * row + box.x0 * 4,
                line);
}

// Reverses keep_under with the same packed layout. It restores all of under_box, which may be more
// than the part that was overwritten.
void Renderer::Target::put_under_back(std::span<std::byte> px, std::uint32_t row) const {
  const std::size_t line = std::size_t{under_box.x1 - under_box.x0} * 4;
  for (std::uint32_t y = under_box.y0; y < under_box.y1; ++y)
    std::memcpy(px.data() + std::size_t{y} * row + under_box.x0 * 4,
                under.data() + line * (y - under_box.y0), line);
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
  // An image id is reported to the rasterizer as changed the first time it turns up. A scene
  // without patches empties the list, so an id that returns after it is reported again.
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
    // what others wrote meanwhile is drawn again, or put back from the copy taken under it.
    plat::vector::KeptPixels kept;
    std::optional<plat::gpu::TexelBox> foreign;
    std::size_t found = targets_.size();
    // Looks for the first target whose mark the texture still recognises. The box that comes back
    // covers what others wrote since, and is empty if nobody did.
    for (std::size_t i = 0; i < targets_.size() && found == targets_.size(); ++i) {
      if (const auto box = texture.writes_since(targets_[i].mark)) {
        found = i;
        foreign = *box;
      }
    }
    if (found == targets_.size()) {
      // No target fits, so the one unused for longest is given up and starts from nothing.
      found = targets_.size() - 1;
      targets_[found].forget();
    }
    // Brings the chosen target to the front and moves those before it back by one: with index 2, A
    // B C D becomes C A B D. The last place thus holds the least recently used.
    std::rotate(targets_.begin(), targets_.begin() + static_cast<std::ptrdiff_t>(found),
                targets_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    Target& target = targets_[0];
    // The mark is set again only after a successful render, so a failed one leaves no old mark
    // behind.
    target.mark = 0;
    kept.grid = &target.grid;
    // Foreign writes fully inside the saved box are undone by copying, and kept.foreign stays
    // unset. Otherwise the box goes to the rasterizer as an area whose pixels are no longer its
    // own.
    const bool put_back = foreign && !foreign->empty() && target.holds_under(*foreign);
    if (foreign && !put_back) kept.foreign = {foreign->x0, foreign->y0, foreign->x1, foreign->y1};
    // Who wrote there is likely to write there again (an over-layer, every frame).
    const plat::gpu::TexelBox save =
        foreign && !foreign->empty() ? (put_back ? target.under_box : *foreign)
                                     : plat::gpu::TexelBox{};
    // The rasterizer's own words are the texture's texels: drawn where they stay.
    struct Job {
      Renderer& r;
      Target& target;
      const plat::vector::Scene& scene;
      const plat::vector::Color& base;
      plat::gpu::Extent size;
      const plat::vector::KeptPixels& kept;
      bool put_back = false;
      plat::gpu::TexelBox save;
      bool ran = false;
      std::expected<void, plat::vector::RasterError> done;
    } job{*this, target, scene, base, size, kept, put_back, save, false, {}};
    // The order inside matters: old pixels go back before the rasterizer builds on them, and the
    // new copy is taken after it has drawn.
    gpu.queue.fill_texture({texture}, size, [&job](std::span<std::byte> px, std::uint32_t row) {
      job.ran = true;
      if (job.put_back) job.target.put_under_back(px, row);
      job.done = job.r.inner_.render_native(job.scene, job.size.width, job.size.height, job.base,
                                            px, row, job.kept);
      if (job.done) job.target.keep_under(job.save, job.size, px, row);
    });
    // Either way the texture no longer matches what the target remembers. If the callback did not
    // run, done still holds its initial success, so the call returns without an error and with
    // damage_ empty.
    if (!job.ran || !job.done) {
      target.forget();
      if (!job.done)
        return std::unexpected(RasterError{RasterError::Kind::Render, job.done.error().message});
      return {};
    }
    // Taken after the fill, so that this render's own writes do not count as foreign next time.
    target.mark = texture.mark_writes();
    damage_ = inner_.last_damage();
    return {};
  }
  // With two pixmaps, two sizes that take turns each find their own buffer again.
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
  // The view's texture may be smaller than the drawing. Only the copied extent shrinks; the source
  // rows remain width * 4 bytes apart.
  const std::uint32_t w = std::min(width, texture.size().width);
  const std::uint32_t h = std::min(height, texture.size().height);
  if (w > 0 && h > 0)
    gpu.queue.write_texture({texture}, std::as_bytes(std::span(pixmap.data)), {0, width * 4, h},
                            {w, h});
  return {};
}

}  // namespace vistral_raster

// Appending one scene to another: streams are concatenated, and every position and
// transform that the appended streams hold is moved to its new place.
#include <bit>

#include "plat/vector/scene.hpp"
#include "scene_words.hpp"

namespace plat::vector {

namespace {

using detail::u32;

// Rewrites six words in place as `t * x`, so the stored transform applies first and `t` after it.
void premultiply_words(std::uint32_t* words, const Affine& t) {
  Transform x;
  for (int i = 0; i < 6; ++i)
    x.m[i] = std::bit_cast<float>(words[i]);
  const Transform y = Transform::from(t * x.to_affine());
  for (int i = 0; i < 6; ++i)
    words[i] = std::bit_cast<std::uint32_t>(y.m[i]);
}

// Applies `t` to the transform words of the brush at `data` (tag `brush`).
void patch_brush(std::uint32_t brush, std::uint32_t* data, const Affine& t) {
  // Only these tags begin with a transform; a solid colour's words must stay as they are. The
  // range test depends on the numeric order of the tags.
  if (brush >= draw_tag::Linear && brush <= draw_tag::Image) premultiply_words(data, t);
}

}  // namespace

void Scene::append(const Scene& other, const std::optional<Affine>& transform) {
  const Encoding& o = other.enc_;
  const Affine t = transform.value_or(Affine{});
  // An identity transform counts as no move, so the stored floats are copied without a trip
  // through a matrix product.
  const bool moved = transform.has_value() && *transform != Affine{};

  // The bases are the stream lengths before anything is appended, so they must be read ahead of
  // the inserts. With 10 draw-data words already here, a brush at offset 4 in the other scene ends
  // up at 14.
  const auto dd_base = u32(enc_.draw_data.size());
  const auto stops_base = u32(enc_.resources.color_stops.size());
  const auto glyphs_base = u32(enc_.resources.glyphs.size());
  const auto runs_base = u32(enc_.resources.glyph_runs.size());
  const auto coords_base = u32(enc_.resources.normalized_coords.size());
  const StreamOffsets base{u32(enc_.path_tags.size()),  u32(enc_.path_data.size()),
                           u32(enc_.draw_tags.size()),  dd_base,
                           u32(enc_.transforms.size()), u32(enc_.styles.size())};

  enc_.path_tags.insert(enc_.path_tags.end(), o.path_tags.begin(), o.path_tags.end());
  enc_.path_data.insert(enc_.path_data.end(), o.path_data.begin(), o.path_data.end());
  enc_.draw_tags.insert(enc_.draw_tags.end(), o.draw_tags.begin(), o.draw_tags.end());
  enc_.draw_data.insert(enc_.draw_data.end(), o.draw_data.begin(), o.draw_data.end());
  for (const Transform& x : o.transforms) {
    enc_.transforms.push_back(moved ? Transform::from(t * x.to_affine()) : x);
  }
  enc_.styles.insert(enc_.styles.end(), o.styles.begin(), o.styles.end());

  // Transforms inside the draw data (brushes, blurred rectangles) and glyph-run indices.
  std::uint32_t at = dd_base;
  // Walks only the appended objects, stepping by each one's size. Within a glyph object the brush
  // follows the run index and brush tag, hence `d + 2`.
  for (std::uint32_t tag : o.draw_tags) {
    std::uint32_t* d = enc_.draw_data.data() + at;
    const std::uint32_t size = draw_data_size(tag, d);
    if (tag == draw_tag::Glyphs) {
      d[0] += runs_base;
      if (moved) patch_brush(d[1], d + 2, t);
    } else if (tag == draw_tag::BlurRect) {
      if (moved) premultiply_words(d, t);
    } else if (moved) {
      patch_brush(tag, d, t);
    }
    at += size;
  }

  Resources& r = enc_.resources;
  // Patches are copied by value, so shifting them leaves the other scene unchanged. Their order is
  // kept.
  for (Patch p : o.resources.patches) {
    if (auto* ramp = std::get_if<RampPatch>(&p)) {
      ramp->draw_data_offset += dd_base;
      ramp->stops_start += stops_base;
      ramp->stops_end += stops_base;
    } else if (auto* run = std::get_if<GlyphRunPatch>(&p)) {
      run->index += runs_base;
    } else {
      std::get<ImagePatch>(p).draw_data_offset += dd_base;
    }
    r.patches.push_back(std::move(p));
  }
  r.color_stops.insert(r.color_stops.end(), o.resources.color_stops.begin(),
                       o.resources.color_stops.end());
  r.glyphs.insert(r.glyphs.end(), o.resources.glyphs.begin(), o.resources.glyphs.end());
  for (GlyphRun run : o.resources.glyph_runs) {
    // Only the run's own transform is moved; glyph_transform is copied as it was.
    if (moved) run.transform = Transform::from(t * run.transform.to_affine());
    run.glyphs_start += glyphs_base;
    run.glyphs_end += glyphs_base;
    run.coords_start += coords_base;
    run.coords_end += coords_base;
    StreamOffsets& s = run.stream_offsets;
    s.path_tags += base.path_tags;
    s.path_data += base.path_data;
    s.draw_tags += base.draw_tags;
    s.draw_data += base.draw_data;
    s.transforms += base.transforms;
    s.styles += base.styles;
    r.glyph_runs.push_back(std::move(run));
  }
  r.normalized_coords.insert(r.normalized_coords.end(), o.resources.normalized_coords.begin(),
                             o.resources.normalized_coords.end());

  enc_.n_paths += o.n_paths;
  enc_.n_path_segments += o.n_path_segments;
  enc_.n_clips += o.n_clips;
  // Layers the other scene left open stay open here, and pop_layer on this scene can close them.
  enc_.n_open_clips += o.n_open_clips;
  enc_.flags |= o.flags;
  // The appended streams leave their own current transform and style behind.
  last_transform_.reset();
  // Forgetting both makes the next object write its transform and style again, even if they equal
  // those used before the append.
  last_style_.reset();
}

}  // namespace plat::vector

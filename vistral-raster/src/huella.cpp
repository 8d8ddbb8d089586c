/*
 * Turns a recorded vector scene into 64-bit XXH3 fingerprints. A Hasher gathers small values in
 * pending_ and hands longer runs straight to the XXH3 state, so the digest depends on the bytes
 * and their order, not on how they were grouped. huella_escena feeds the whole encoding to one
 * hasher, with a length ahead of each list, while huella_por_tramo gives six parts a hasher each,
 * to tell where two scenes differ. Fonts and images enter by the id of their data.
 */
#include "vistral_raster/huella.hpp"

#include <bit>

namespace vistral_raster::huella {

using namespace plat::vector;

Hasher::Hasher() {
  // The reset keeps the secret it finds when the state's seed already equals kSeed: a state left
  // uninitialised (a stack slot where another Hasher lived) would hash with whatever is there.
  XXH3_INITSTATE(&state_);
  XXH3_64bits_reset_withSeed(&state_, kSeed);
}

void Hasher::flush() {
  XXH3_64bits_update(&state_, pending_, used_);
  used_ = 0;
}

void Hasher::write_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;  // an empty list's data may be null
  // A run that just fits is still gathered. A longer one goes to the state directly, but only
  // after flush: the gathered bytes were written earlier and must be hashed first.
  if (bytes.size() <= sizeof pending_ - used_) return put(bytes.data(), bytes.size());
  flush();
  XXH3_64bits_update(&state_, bytes.data(), bytes.size());
}

void Hasher::write_words(std::span<const std::uint32_t> words) {
  if (words.empty()) return;
  if (words.size_bytes() <= sizeof pending_ - used_) return put(words.data(), words.size_bytes());
  flush();
  XXH3_64bits_update(&state_, words.data(), words.size_bytes());
}

// Works on a copy of the state, adding the gathered bytes there only, so the hasher can take more
// values afterwards and repeated calls agree.
std::uint64_t Hasher::finish() const {
  XXH3_state_t end;
  XXH3_copyState(&end, &state_);
  XXH3_64bits_update(&end, pending_, used_);
  return XXH3_64bits_digest(&end);
}

void hash_transform(Hasher& h, const Transform& t) {
  for (float f : t.m)
    h.write_f32(f);
}

namespace {

void hash_color(Hasher& h, const Color& c) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
}

void hash_style(Hasher& h, const GlyphStyle& style) {
  // The leading byte, 0 for a fill and 1 for a stroke, keeps the two alternatives apart although
  // different fields follow.
  if (const auto* rule = std::get_if<FillRule>(&style)) {
    h.write_u8(0);
    h.write_u8(static_cast<std::uint8_t>(*rule));
    return;
  }
  const Stroke& s = std::get<Stroke>(style);
  h.write_u8(1);
  h.write_f64(s.width);
  h.write_u8(static_cast<std::uint8_t>(s.join));
  h.write_f64(s.miter_limit);
  h.write_u8(static_cast<std::uint8_t>(s.start_cap));
  h.write_u8(static_cast<std::uint8_t>(s.end_cap));
  // The count marks where the dashes stop and dash_offset begins.
  h.write_len(s.dash_pattern.size());
  for (double d : s.dash_pattern)
    h.write_f64(d);
  h.write_f64(s.dash_offset);
}

void hash_run(Hasher& h, const GlyphRun& run) {
  h.write_u64(run.font.data.id());
  h.write_u32(run.font.index);
  hash_transform(h, run.transform);
  // A presence byte comes first, so a run without a glyph transform differs from one that has it.
  h.write_u8(run.glyph_transform ? 1 : 0);
  if (run.glyph_transform) hash_transform(h, *run.glyph_transform);
  h.write_f32(run.font_size);
  hash_style(h, run.style);
  h.write_u32(run.glyphs_start);
  h.write_u32(run.glyphs_end);
  h.write_u32(run.coords_start);
  h.write_u32(run.coords_end);
  const StreamOffsets& o = run.stream_offsets;
  for (std::uint32_t v :
       {o.path_tags, o.path_data, o.draw_tags, o.draw_data, o.transforms, o.styles})
    h.write_u32(v);
}

}  // namespace

void hash_resources(Hasher& h, const Resources& r) {
  h.write_len(r.patches.size());
  // Each patch starts with a byte for its kind (0 ramp, 1 glyph run, 2 image), so equal numbers in
  // different kinds of patch do not look alike.
  for (const Patch& p : r.patches) {
    if (const auto* ramp = std::get_if<RampPatch>(&p)) {
      h.write_u8(0);
      h.write_u32(ramp->draw_data_offset);
      h.write_u32(ramp->stops_start);
      h.write_u32(ramp->stops_end);
      h.write_u8(static_cast<std::uint8_t>(ramp->extend));
    } else if (const auto* run = std::get_if<GlyphRunPatch>(&p)) {
      h.write_u8(1);
      h.write_u32(run->index);
    } else {
      const auto& img = std::get<ImagePatch>(p);
      h.write_u8(2);
      h.write_u32(img.draw_data_offset);
      // The id alone stands for the pixels: new contents under an old id leave the hash unchanged.
      h.write_u64(img.image.data.id());
      h.write_u8(static_cast<std::uint8_t>(img.image.format));
      h.write_u8(static_cast<std::uint8_t>(img.image.alpha_type));
      h.write_u32(img.image.width);
      h.write_u32(img.image.height);
    }
  }
  h.write_len(r.color_stops.size());
  for (const ColorStop& s : r.color_stops) {
    h.write_f32(s.offset);
    hash_color(h, s.color);
  }
  h.write_len(r.glyphs.size());
  for (const Glyph& g : r.glyphs) {
    h.write_u32(g.id);
    h.write_f32(g.x);
    h.write_f32(g.y);
  }
  h.write_len(r.glyph_runs.size());
  for (const GlyphRun& run : r.glyph_runs)
    hash_run(h, run);
  // The values pass through uint16_t before widening, so -1 enters as 65535 and not as 0xFFFFFFFF.
  h.write_len(r.normalized_coords.size());
  for (std::int16_t c : r.normalized_coords)
    h.write_u32(static_cast<std::uint16_t>(c));
}

// The order of the writes is part of the value: moving, adding or dropping one changes the
// fingerprints of scenes already hashed.
std::optional<std::uint64_t> huella_escena(const Scene& scene) {
  const Encoding& e = scene.encoding();
  Hasher h;
  h.write_len(e.path_tags.size());
  h.write_bytes(e.path_tags);
  h.write_len(e.path_data.size());
  h.write_words(e.path_data);
  h.write_len(e.draw_tags.size());
  h.write_words(e.draw_tags);
  h.write_len(e.draw_data.size());
  h.write_words(e.draw_data);
  h.write_len(e.transforms.size());
  for (const Transform& t : e.transforms)
    hash_transform(h, t);
  h.write_len(e.styles.size());
  for (const Style& s : e.styles) {
    h.write_u32(s.flags_and_miter_limit);
    h.write_u32(s.line_width);
  }
  hash_resources(h, e.resources);
  for (std::uint32_t v : {e.n_paths, e.n_path_segments, e.n_clips, e.n_open_clips, e.flags})
    h.write_u32(v);
  return h.finish();
}

// The first five parts carry no length, so an empty stream gives the digest of no input at all;
// the resources part still hashes its list lengths. Callers find a part by its label.
std::array<StreamHash, 6> huella_por_tramo(const Scene& scene) {
  const Encoding& e = scene.encoding();
  Hasher tags;
  tags.write_bytes(e.path_tags);
  Hasher data;
  data.write_words(e.path_data);
  Hasher draw_tags;
  draw_tags.write_words(e.draw_tags);
  Hasher draw_data;
  draw_data.write_words(e.draw_data);
  Hasher transforms;
  for (const Transform& t : e.transforms)
    hash_transform(transforms, t);
  Hasher resources;
  hash_resources(resources, e.resources);
  return {{{"path_tags", tags.finish()},
           {"path_data", data.finish()},
           {"draw_tags", draw_tags.finish()},
           {"draw_data", draw_data.finish()},
           {"transforms", transforms.finish()},
           {"resources", resources.finish()}}};
}

std::vector<float> coords_de_paths(const Scene& scene) {
  const auto& words = scene.encoding().path_data;
  std::vector<float> out;
  out.reserve(words.size());
  for (std::uint32_t w : words)
    out.push_back(std::bit_cast<float>(w));
  return out;
}

}  // namespace vistral_raster::huella

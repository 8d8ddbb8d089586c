// Where a text lies in korin's window: the model's trees mounted and laid out as the runtime
// mounts and lays them out, with the runtime's own text engine.
#include <memory>

#include "guion.hpp"
#include "korin_app_vistral/korin.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"

namespace korin_guion {

namespace {

namespace vc = vistral_compositor;

std::optional<std::pair<float, float>> centre_in(vc::ViewCore view, std::string_view text,
                                                 float width, float height,
                                                 vistral_text::TypesetterProsa& engine) {
  vc::LayoutTree tree = vc::LayoutTree::make();
  const vc::Mounted mounted = vc::render::montaje::mount(tree, std::move(view));
  auto layout = vc::render::medicion::compute_layout(tree, mounted, width, height, engine);
  if (!layout) return std::nullopt;
  for (const vc::MountedNode& n : mounted.nodes) {
    if (!n.text || n.text->text != text) continue;
    const vistral_layout::Rect r = layout->get(n.layout_node).value_or(vistral_layout::Rect{});
    return std::pair(r.x + r.w / 2.f, r.y + r.h / 2.f);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<float, float>> locate_text(const Model& model, std::string_view text,
                                                   float width, float height) {
  static vistral_text::TypesetterProsa engine;
  using korin_app_vistral::Korin;
  if (auto over = Korin::view_overlay(model))
    if (auto at = centre_in(std::move(*over).take_core(), text, width, height, engine)) return at;
  return centre_in(Korin::view(model).take_core(), text, width, height, engine);
}

}  // namespace korin_guion

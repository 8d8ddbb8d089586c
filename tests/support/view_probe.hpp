// A view mounted and laid out at a given size, for widget and screen tests: its nodes found by
// text, accessible label or role with their rectangles, a node's handlers fired into the typed
// message, and the frame painted into a scene (and rasterized) as the compositor paints it.
// Text is measured with the embedded fonts only (support/text_engine.hpp).
//
//   ViewProbe probe(text_input::text_input_view_full<Msg>(campo, "Buscar…", true, pal, make),
//                   300.f, 34.f);
//   const std::size_t field = *probe.find_role(SemanticRole::TextInput);
//   std::optional<Msg> m = probe.click_at<Msg>(field, 40.f, 17.f);
//   std::optional<std::size_t> under = probe.hit_click(120.f, 17.f);  // what a click there reaches
//   std::vector<Msg> all = probe.press_drag_release<Msg>(field, 40.f, 17.f, {{5.f, 0.f}});
//   const std::vector<Cmd> over = commands(probe.paint_over());
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/vector/raster.hpp"
#include "plat/vector/scene.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"
#include "vistral_compositor/view.hpp"

namespace vistral_test {

class ViewProbe {
 public:
  using MountedNode = vistral_compositor::MountedNode;
  using Rect = vistral_layout::Rect;
  using SemanticRole = vistral_compositor::SemanticRole;
  using DragPhase = vistral_compositor::DragPhase;
  using MsgBox = vistral_compositor::MsgBox;

  template <class Msg>
  ViewProbe(vistral_compositor::View<Msg>&& view, float width, float height)
      : ViewProbe(std::move(view).take_core(), width, height) {}
  // Laid out and painted with `text` instead of the embedded fonts alone (one that sees the
  // machine's fonts, say, for a picture that must show colour emoji).
  template <class Msg>
  ViewProbe(vistral_compositor::View<Msg>&& view, float width, float height,
            std::unique_ptr<vistral_text::TypesetterProsa> text)
      : ViewProbe(std::move(view).take_core(), width, height, std::move(text)) {}
  ViewProbe(vistral_compositor::ViewCore&& view, float width, float height,
            std::unique_ptr<vistral_text::TypesetterProsa> text = nullptr)
      : engine_(text ? std::move(text)
                     : std::make_unique<vistral_text::TypesetterProsa>(engine())),
        tree_(vistral_compositor::LayoutTree::make()),
        mounted_(vistral_compositor::render::montaje::mount(tree_, std::move(view))),
        width_(width),
        height_(height) {
    auto laid = vistral_compositor::render::medicion::compute_layout(tree_, mounted_, width, height,
                                                                     *engine_);
    EXPECT_TRUE(laid.has_value()) << "the probe's view did not lay out";
    if (laid) layout_ = std::move(*laid);
  }

  // Nodes, in pre-order (0 is the root).
  std::size_t size() const { return mounted_.nodes.size(); }
  const MountedNode& node(std::size_t i) const { return mounted_.nodes.at(i); }
  Rect rect(std::size_t i) const { return layout_.get(node(i).layout_node).value_or(Rect{}); }
  const vistral_compositor::Mounted& mounted() const { return mounted_; }
  const vistral_compositor::ComputedLayout& layout() const { return layout_; }
  vistral_text::TypesetterProsa& text_engine() { return *engine_; }

  // The first node whose text, accessible label or role is this.
  std::optional<std::size_t> find_text(std::string_view text) const {
    return find([&](const MountedNode& n) { return n.text && n.text->text == text; });
  }
  std::optional<std::size_t> find_label(std::string_view label) const {
    return find([&](const MountedNode& n) {
      return n.semantics && n.semantics->label && *n.semantics->label == label;
    });
  }
  std::optional<std::size_t> find_role(SemanticRole role) const {
    return find([&](const MountedNode& n) { return n.semantics && n.semantics->role == role; });
  }
  // The first node whose entry animation has this key.
  std::optional<std::size_t> find_animation(std::uint64_t key) const {
    return find([&](const MountedNode& n) {
      return n.rare && n.rare->animation && n.rare->animation->key == key;
    });
  }
  // The innermost node holding `i` (itself included) with a ready click message: what a click
  // on `i` reaches.
  std::optional<std::size_t> clickable_around(std::size_t i) const {
    std::optional<std::size_t> found;
    for (std::size_t j = 0; j <= i && j < size(); ++j)
      if (node(j).subtree_end > i && node(j).on_click) found = j;
    return found;
  }
  // The first node for which `pred(node)` holds, searched inside `within`'s subtree (itself
  // excluded) when given.
  template <class F>
  std::optional<std::size_t> find_if(F&& pred, std::optional<std::size_t> within = {}) const {
    const std::size_t from = within ? *within + 1 : 0;
    const std::size_t to = within ? node(*within).subtree_end : size();
    for (std::size_t i = from; i < to; ++i)
      if (pred(node(i))) return i;
    return std::nullopt;
  }
  // The node whose children hold `i`; none for the root.
  std::optional<std::size_t> parent(std::size_t i) const {
    std::optional<std::size_t> found;
    for (std::size_t j = 0; j < i; ++j)
      if (node(j).subtree_end > i) found = j;
    return found;
  }
  // The node a click at (x, y) of the probe's area reaches, picked as the runtime picks it.
  std::optional<std::size_t> hit_click(float x, float y) const {
    return vistral_compositor::render::hit::hit_test_click(mounted_.nodes, layout_, x, y);
  }
  // A node's children, in order.
  std::vector<std::size_t> children(std::size_t i) const {
    std::vector<std::size_t> out;
    for (std::size_t j = i + 1; j < node(i).subtree_end; j = node(j).subtree_end) out.push_back(j);
    return out;
  }

  // Handlers fired as the runtime fires them; none when the node has no such handler or it
  // declined. Positions are relative to the node, except the right click on screen's.
  template <class Msg>
  std::optional<Msg> click(std::size_t i) const {
    return node(i).on_click.template copy<Msg>();
  }
  template <class Msg>
  std::optional<Msg> click_at(std::size_t i, float x, float y) const {
    const auto& h = node(i).raro().on_click_at;
    return h ? typed<Msg>(h(x, y, rect(i).w, rect(i).h)) : std::nullopt;
  }
  template <class Msg>
  std::optional<Msg> drag_at(std::size_t i, DragPhase phase, float dx, float dy, float x0,
                             float y0) const {
    const auto& h = node(i).raro().draggable_at;
    return h ? typed<Msg>(h(phase, dx, dy, x0, y0)) : std::nullopt;
  }
  template <class Msg>
  std::optional<Msg> drag(std::size_t i, DragPhase phase, float dx, float dy) const {
    const auto& h = node(i).raro().draggable;
    return h ? typed<Msg>(h(phase, dx, dy)) : std::nullopt;
  }
  template <class Msg>
  std::optional<Msg> right_click_screen(std::size_t i, float x, float y) const {
    const auto& h = node(i).raro().on_right_click_screen;
    return h ? typed<Msg>(h(x, y, 0.f, 0.f)) : std::nullopt;
  }
  template <class Msg>
  std::optional<Msg> drop(std::size_t i, std::uint64_t payload) const {
    const auto& h = node(i).raro().on_drop;
    return h ? typed<Msg>(h(payload)) : std::nullopt;
  }
  template <class Msg>
  std::optional<Msg> double_tap(std::size_t i) const {
    return node(i).raro().on_double_tap.template copy<Msg>();
  }
  template <class Msg>
  std::optional<Msg> pointer_enter(std::size_t i) const {
    return node(i).raro().on_pointer_enter.template copy<Msg>();
  }
  template <class Msg>
  std::optional<Msg> pointer_leave(std::size_t i) const {
    return node(i).raro().on_pointer_leave.template copy<Msg>();
  }

  // A press at (x0, y0), a movement per step, and the release, in the runtime's order: the
  // press's click (ready message, else the click-at handler), a drag step for every non-zero
  // movement, one end step at the release.
  template <class Msg>
  std::vector<Msg> press_drag_release(std::size_t i, float x0, float y0,
                                      const std::vector<std::pair<float, float>>& steps) const {
    std::vector<Msg> out;
    const auto keep = [&](std::optional<Msg> m) {
      if (m) out.push_back(std::move(*m));
    };
    keep(node(i).on_click ? click<Msg>(i) : click_at<Msg>(i, x0, y0));
    for (const auto& [dx, dy] : steps)
      if (dx != 0.f || dy != 0.f) keep(drag_at<Msg>(i, DragPhase::Move, dx, dy, x0, y0));
    keep(drag_at<Msg>(i, DragPhase::End, 0.f, 0.f, x0, y0));
    return out;
  }

  // The main paint pass of the whole frame, and the over-layer pass (`paint_over` painters,
  // then over-layer subtrees), each into its own scene.
  plat::vector::Scene paint() {
    plat::vector::Scene scene;
    vistral_compositor::render::rango::paint_range(scene, frame(), *engine_, 0, size());
    return scene;
  }
  // The main pass over one node's subtree alone.
  plat::vector::Scene paint_subtree(std::size_t i) {
    plat::vector::Scene scene;
    vistral_compositor::render::rango::paint_range(scene, frame(), *engine_, i,
                                                   node(i).subtree_end);
    return scene;
  }
  plat::vector::Scene paint_over() {
    namespace capas = vistral_compositor::render::capas;
    plat::vector::Scene scene;
    capas::paint_over_at(scene, mounted_.nodes, layout_, *engine_, 0.f, 0.f);
    capas::paint_over_layers_at(scene, frame(), *engine_, {});
    return scene;
  }
  // Both passes rasterized over `base` at the probe's size.
  plat::vector::Pixmap picture(plat::vector::Color base = {0.f, 0.f, 0.f, 1.f}) {
    plat::vector::Scene scene = paint();
    scene.append(paint_over());
    plat::vector::Rasterizer r;
    auto p = r.render(scene, static_cast<std::uint32_t>(width_),
                      static_cast<std::uint32_t>(height_), base);
    EXPECT_TRUE(p.has_value());
    return p ? std::move(*p) : plat::vector::Pixmap{};
  }

 private:
  template <class F>
  std::optional<std::size_t> find(F&& pred) const {
    return find_if(std::forward<F>(pred));
  }
  template <class Msg>
  static std::optional<Msg> typed(MsgBox box) {
    return box.template take<Msg>();
  }
  vistral_compositor::PaintFrame frame() const {
    return {.nodes = mounted_.nodes, .layout = layout_, .hovered = {}, .drop_target = {}};
  }

  std::unique_ptr<vistral_text::TypesetterProsa> engine_;
  vistral_compositor::LayoutTree tree_;
  vistral_compositor::Mounted mounted_;
  vistral_compositor::ComputedLayout layout_;
  float width_ = 0.f;
  float height_ = 0.f;
};

}  // namespace vistral_test

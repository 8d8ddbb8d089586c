// The window probe, compiled once rather than in every batch of tests that lays the window out.
#include "window_probe.hpp"

namespace korin_test {

// Both trees are laid out at the same w × h, so one window point can be tested against either. The
// animation key comes from this same model, and content() later finds the content's node by it.
Window::Window(const korin_app_vistral::appmodel::Model& model, float w, float h, WindowFonts fonts)
    : w_(w),
      h_(h),
      key_(korin_app_vistral::main_view::animation_key(model)),
      main_(std::make_unique<ViewProbe>(korin_app_vistral::Korin::view(model), w, h,
                                        text_engine(fonts))) {
  // With nothing floating, overlay_ stays null, and overlay(), under and picture rely on that.
  if (auto over = korin_app_vistral::Korin::view_overlay(model))
    overlay_ = std::make_unique<ViewProbe>(std::move(*over), w, h, text_engine(fonts));
}

std::optional<korin_app_vistral::msg::Msg> Window::click(float x, float y) const {
  namespace hit = vistral_compositor::render::hit;
  const ViewProbe& p = under(x, y);
  const auto i = hit::hit_test_click(p.mounted().nodes, p.layout(), x, y);
  if (!i) return std::nullopt;
  if (p.node(*i).on_click) return p.click<korin_app_vistral::msg::Msg>(*i);
  // A node without on_click is given the point relative to its own box: with the box at (100, 40),
  // a click at (130, 50) arrives as (30, 10).
  return p.click_at<korin_app_vistral::msg::Msg>(*i, x - p.rect(*i).x, y - p.rect(*i).y);
}

std::optional<korin_app_vistral::msg::Msg> Window::right_click(float x, float y) const {
  namespace hit = vistral_compositor::render::hit;
  const ViewProbe& p = under(x, y);
  const auto i = hit::hit_test_right_click(p.mounted().nodes, p.layout(), x, y);
  if (!i) return std::nullopt;
  const auto& h = p.node(*i).raro().on_right_click_at;
  // Without on_right_click_at the window point is passed on unchanged; the handler below instead
  // gets the box-relative point and the box's size.
  if (!h) return p.right_click_screen<korin_app_vistral::msg::Msg>(*i, x, y);
  const auto r = p.rect(*i);
  return h(x - r.x, y - r.y, r.w, r.h).template take<korin_app_vistral::msg::Msg>();
}

plat::vector::Pixmap Window::picture(plat::vector::Color base) {
  plat::vector::Scene scene = main_->paint();
  scene.append(main_->paint_over());
  // Appended last so that the overlay covers even what main_ paints in paint_over.
  if (overlay_) {
    scene.append(overlay_->paint());
    scene.append(overlay_->paint_over());
  }
  plat::vector::Rasterizer r;
  auto pix = r.render(scene, static_cast<std::uint32_t>(w_), static_cast<std::uint32_t>(h_),
                      base);
  // When render yields nothing, the caller gets a default Pixmap, not an error.
  return pix ? std::move(*pix) : plat::vector::Pixmap{};
}

std::unique_ptr<vistral_text::TypesetterProsa> Window::text_engine(WindowFonts fonts) {
  if (fonts == WindowFonts::Embedded) return nullptr;
  return std::make_unique<vistral_text::TypesetterProsa>();
}

const ViewProbe& Window::under(float x, float y) const {
  // A shown overlay does not claim the whole window: where none of its nodes takes the pointer,
  // the point goes to the main tree.
  if (overlay_ && vistral_compositor::render::hit::hit_test_takes_pointer(
                      overlay_->mounted().nodes, overlay_->layout(), x, y))
    return *overlay_;
  return *main_;
}

}  // namespace korin_test

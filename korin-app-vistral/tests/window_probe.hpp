// korin's two trees laid out as the runtime lays them out in a 1200 × 640 window, and the
// queries the window's tests ask of them.
//
//   Window w(model);
//   w.main().find_text("Archivo");          // the menubar title
//   w.content_rect().y;                      // where the screen's content starts
//   w.overlay() == nullptr;                  // nothing floats
//   w.click(600.f, 50.f);                    // the message a click there yields, overlay first
//   w.picture();                             // both trees painted, as a person sees them
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "plat/vector/raster.hpp"
#include "support/view_probe.hpp"
#include "vistral_compositor/render/hit.hpp"

namespace korin_test {

using vistral_test::ViewProbe;

inline constexpr float kWindowW = 1200.f;
inline constexpr float kWindowH = 640.f;

// The fonts the window's text is set in: the embedded ones alone (measurements that do not
// depend on the machine), or the machine's too (pictures that show colour emoji).
enum class WindowFonts { Embedded, System };

class Window {
 public:
  explicit Window(const korin_app_vistral::appmodel::Model& model, float w = kWindowW,
                  float h = kWindowH, WindowFonts fonts = WindowFonts::Embedded);

  ViewProbe& main() { return *main_; }
  // None when nothing floats.
  ViewProbe* overlay() { return overlay_.get(); }

  // The root column's rows: menubar, toolbar (not on home), content.
  std::vector<std::size_t> rows() const { return main_->children(0); }
  // The node that carries the content's entry animation.
  std::optional<std::size_t> content() const { return main_->find_animation(key_); }
  ViewProbe::Rect content_rect() const { return main_->rect(content().value_or(0)); }

  // The message a primary click, a secondary click or a drag step at a window point yields, found
  // by the compositor's own hit tests: the overlay first wherever one of its nodes takes the
  // pointer, as the runtime routes it.
  std::optional<korin_app_vistral::msg::Msg> click(float x, float y) const;
  std::optional<korin_app_vistral::msg::Msg> right_click(float x, float y) const;

  // Both trees painted (the overlay after the main tree) over `Theme::bg_app`.
  plat::vector::Pixmap picture(plat::vector::Color base);

 private:
  static std::unique_ptr<vistral_text::TypesetterProsa> text_engine(WindowFonts fonts);
  const ViewProbe& under(float x, float y) const;

  float w_;
  float h_;
  std::uint64_t key_;
  std::unique_ptr<ViewProbe> main_;
  std::unique_ptr<ViewProbe> overlay_;
};

}  // namespace korin_test

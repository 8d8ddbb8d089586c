// korin's two trees laid out as the runtime lays them out in a 1200 × 640 window, and the
// queries the window's tests ask of them.
//
//   Window w(model);
//   w.main().find_text("Archivo");          // the menubar title
//   w.content_rect().y;                      // where the screen's content starts
//   w.overlay() == nullptr;                  // nothing floats
#pragma once

#include <memory>
#include <optional>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "support/view_probe.hpp"

namespace korin_test {

using vistral_test::ViewProbe;

inline constexpr float kWindowW = 1200.f;
inline constexpr float kWindowH = 640.f;

class Window {
 public:
  explicit Window(const korin_app_vistral::appmodel::Model& model, float w = kWindowW,
                  float h = kWindowH)
      : key_(korin_app_vistral::main_view::animation_key(model)),
        main_(std::make_unique<ViewProbe>(korin_app_vistral::Korin::view(model), w, h)) {
    if (auto over = korin_app_vistral::Korin::view_overlay(model))
      overlay_ = std::make_unique<ViewProbe>(std::move(*over), w, h);
  }

  ViewProbe& main() { return *main_; }
  // None when nothing floats.
  ViewProbe* overlay() { return overlay_.get(); }

  // The root column's rows: menubar, toolbar (not on home), content.
  std::vector<std::size_t> rows() const { return main_->children(0); }
  // The node that carries the content's entry animation.
  std::optional<std::size_t> content() const { return main_->find_animation(key_); }
  ViewProbe::Rect content_rect() const { return main_->rect(content().value_or(0)); }

 private:
  std::uint64_t key_;
  std::unique_ptr<ViewProbe> main_;
  std::unique_ptr<ViewProbe> overlay_;
};

}  // namespace korin_test

// The toolkit's colour palettes. A `Theme` is a display name and sixteen colours, one per role,
// in the order of the suite configuration's palette slots; widgets take one and read colours by
// role. Seven built-in themes, six further palettes found only by name, a hue-turned copy that
// keeps each colour's luminance, and the shade of sunken surfaces.
//
//   const Theme t = Theme::default_();                    // "Dark"
//   std::optional<Theme> p = Theme::by_name("Print");     // exact name, no folding
//   Theme warm = t.girado(30.f);                          // hues +30°, luminance kept
//
// Themes are constants built when asked for; everything here is pure and callable from any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "plat/vector/brush.hpp"

namespace vistral_theme {

using Color = plat::vector::Color;

struct Theme {
  std::string_view name;  // static text
  Color bg_app;
  Color bg_panel;
  Color bg_panel_alt;
  Color bg_input;
  Color bg_input_focus;
  Color bg_button;
  Color bg_button_hover;
  Color bg_selected;
  Color bg_row_hover;
  Color fg_text;
  Color fg_muted;
  Color fg_placeholder;
  Color fg_destructive;  // the one red; hue turns leave it alone
  Color border;
  Color border_focus;
  Color accent;

  // The sixteen colours in slot order, slot 0 (`bg_app`) first.
  static constexpr std::array<Color Theme::*, 16> kSlots{
      &Theme::bg_app,         &Theme::bg_panel,  &Theme::bg_panel_alt,    &Theme::bg_input,
      &Theme::bg_input_focus, &Theme::bg_button, &Theme::bg_button_hover, &Theme::bg_selected,
      &Theme::bg_row_hover,   &Theme::fg_text,   &Theme::fg_muted,        &Theme::fg_placeholder,
      &Theme::fg_destructive, &Theme::border,    &Theme::border_focus,    &Theme::accent};

  // "Dark", the theme the application draws with.
  static Theme default_();
  // The seven built-in themes: "Iriset", "Iriset Light", "Ombrel", "Dark", "Light", "Aurora",
  // "Sunset".
  static std::array<Theme, 7> all();
  // The built-in theme, or else the further palette ("Print", "Classic Blue", "Silver", "Frost",
  // "Teal", "Slate"), whose name equals `name` byte for byte; none otherwise.
  static std::optional<Theme> by_name(std::string_view name);
  // The built-in theme after the named one, "Sunset" wrapping to "Iriset"; "Iriset" for any
  // other name, the further palettes included.
  static Theme next_after(std::string_view name);

  // Every colour but `fg_destructive` hue-turned by `degrees` (girar_matiz); the name is kept.
  Theme girado(float degrees) const;
  // `bg_app` darkened for sunken surfaces: halved when dark, 7 % darker when light, quantised
  // to 8 bits per channel.
  Color sunken() const;

  bool operator==(const Theme&) const = default;
};

// The colour with its hue turned by `degrees` (clockwise on the colour wheel) and, within the
// precision of two 20-step bisections, its relative luminance kept: desaturated only as much as
// that luminance needs. Greys (saturation below 0.02) and black come back unchanged, alpha always.
Color girar_matiz(const Color& color, float degrees);

}  // namespace vistral_theme

// What both sidebars' layout-options popups show and answer in the window: the rail, space, hide
// and teeth groups but no background one, a choice in the card reaching the sidebar, and a click
// anywhere else, over the rail too, closing the card.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "window_probe.hpp"

namespace korin_test {

struct LayoutPopupClicks {
  const char* choice;  // a choice's text in the card
  korin_app_vistral::msg::Msg chosen;
  std::array<float, 2> away;  // on the backdrop, clear of the card and the rail
  std::array<float, 2> rail;  // on the backdrop over the sidebar's rail
  korin_app_vistral::msg::Msg close;
};

inline void expect_layout_popup(Window& w, const LayoutPopupClicks& c) {
  ASSERT_NE(w.overlay(), nullptr);
  for (const char* group : {"Rail", "Espacio", "Ocultar", "Dientes"})
    EXPECT_TRUE(w.overlay()->find_text(group).has_value()) << group;
  EXPECT_FALSE(w.overlay()->find_text("Fondo").has_value());
  const auto choice = w.overlay()->find_text(c.choice);
  ASSERT_TRUE(choice.has_value()) << c.choice;
  const auto r = w.overlay()->rect(*choice);
  EXPECT_EQ(w.click(r.x + r.w / 2.f, r.y + r.h / 2.f), c.chosen);
  EXPECT_EQ(w.click(c.away[0], c.away[1]), c.close);
  EXPECT_EQ(w.click(c.rail[0], c.rail[1]), c.close) << "the backdrop also lies over the rail";
}

}  // namespace korin_test

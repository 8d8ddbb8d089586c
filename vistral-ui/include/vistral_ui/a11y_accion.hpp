// The actions an assistive client can request, numbered as the platform bridge numbers them.
#pragma once

#include <cstdint>

namespace vistral_ui::a11y {

enum class Accion : std::uint8_t {
  Click = 0,
  Focus = 1,
  Blur = 2,
  Collapse = 3,
  Expand = 4,
  CustomAction = 5,
  Decrement = 6,
  Increment = 7,
  HideTooltip = 8,
  ShowTooltip = 9,
  ReplaceSelectedText = 10,
  ScrollDown = 11,
  ScrollLeft = 12,
  ScrollRight = 13,
  ScrollUp = 14,
  ScrollIntoView = 15,
  ScrollToPoint = 16,
  SetScrollOffset = 17,
  SetTextSelection = 18,
  SetSequentialFocusNavigationStartingPoint = 19,
  SetValue = 20,
  ShowContextMenu = 21,
};

}  // namespace vistral_ui::a11y

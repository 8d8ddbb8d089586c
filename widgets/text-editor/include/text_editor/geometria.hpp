// geometria: the sizes an editor view lays its text out with. A monospaced grid: every character
// advances `char_width`, every row is `line_height` tall.
#pragma once

namespace text_editor {

// In px. The defaults are the fallback the state uses when it needs a layout without a view.
struct EditorMetrics {
  float font_size = 12.0f;
  float line_height = 16.8f;
  float char_width = 7.2f;
  float gutter_width = 42.0f;
  bool operator==(const EditorMetrics&) const = default;
};

}  // namespace text_editor

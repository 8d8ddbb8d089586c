// diagnostics: what an embedding application reports about a text (an error, a hint), kept by the
// editor for its view and never read by the editor itself.
#pragma once

#include <optional>
#include <string>

namespace text_editor_core {

struct Diagnostic {
  std::string message;
  std::optional<std::string> detail;  // a second, longer text
  bool operator==(const Diagnostic&) const = default;
};

}  // namespace text_editor_core

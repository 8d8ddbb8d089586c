// clipboard: how copy, cut and paste reach a clipboard. The caller passes one by reference for
// the handling of one key or event and never stores it: the application a fresh MemClipboard per
// event, key handling without one a NullClipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text_editor_core {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text; none when it holds nothing.
  virtual std::optional<std::string> get() const = 0;
  // Makes the text the clipboard's content.
  virtual void set(std::string_view text) = 0;
};

// An in-process clipboard: none until the first set; an empty text is kept as an empty text.
class MemClipboard final : public Clipboard {
 public:
  std::optional<std::string> get() const override { return text_; }
  void set(std::string_view text) override { text_ = std::string(text); }

 private:
  std::optional<std::string> text_;
};

// Holds nothing: get is always none, set does nothing.
class NullClipboard final : public Clipboard {
 public:
  std::optional<std::string> get() const override { return std::nullopt; }
  void set(std::string_view) override {}
};

}  // namespace text_editor_core

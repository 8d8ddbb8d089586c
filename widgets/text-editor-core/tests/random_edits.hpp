// Seeded random editing of a text, as a person types, deletes, undoes and redoes, each change
// returned with the record the incremental parser needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_edits.hpp"
#include "text_editor_core/highlight.hpp"

namespace random_edits {

using text_editor_core::highlight::InputEdit;

class Editor {
 public:
  // What the hand does besides undoing and redoing: anything (`pieces` are what it types: bits
  // of the language's syntax, breaks, non-ASCII letters), or only letters typed and deleted
  // inside words, which leaves valid code valid for long stretches of edits.
  enum class Typing { Anything, InsideWords };

  Editor(std::uint32_t seed, std::span<const std::string_view> pieces,
         Typing typing = Typing::Anything)
      : rng_(seed), pieces_(pieces), typing_(typing) {}

  // One change of `text` at character boundaries, now and then an undo of the last change or a
  // redo of the last undone one.
  InputEdit next(std::string& text) {
    const unsigned roll = pick(20);
    if (roll == 0 && !done_.empty()) return undo(text);
    if (roll == 1 && !undone_.empty()) return redo(text);
    // A letter typed or deleted inside a word, where one can be found: half the time, or always.
    const unsigned tries = typing_ == Typing::InsideWords ? 1000 : roll < 10 ? 1 : 0;
    for (unsigned attempt = 0; attempt < tries; ++attempt) {
      const std::size_t at = pick(text.size() + 1);
      if (at > 0 && at + 1 < text.size() && word(text[at - 1]) && word(text[at])) {
        if (pick(2) == 0) return change(text, at, 0, std::string(1, "abkxyz_0"[pick(8)]), true);
        if (word(text[at + 1])) return change(text, at, 1, "", true);
      }
    }
    std::size_t start = boundary(text, pick(text.size() + 1));
    std::size_t end = start;
    const unsigned removing = pick(4) == 0 ? pick(40) : pick(3);
    for (unsigned i = 0; i < removing && end < text.size(); ++i)
      end = boundary(text, end + 1);
    const std::string inserted(pick(3) == 0 ? std::string_view() : pieces_[pick(pieces_.size())]);
    return change(text, start, end - start, inserted, true);
  }

 private:
  struct Change {
    std::size_t start;
    std::string removed;
    std::string inserted;
  };

  static bool word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  unsigned pick(std::size_t n) {
    return static_cast<unsigned>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_));
  }
  // The character boundary at or after `at`.
  static std::size_t boundary(std::string_view text, std::size_t at) {
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
    return std::min(at, text.size());
  }
  InputEdit change(std::string& text, std::size_t start, std::size_t removed,
                   std::string_view inserted, bool fresh) {
    Change c{start, text.substr(start, removed), std::string(inserted)};
    if (fresh) undone_.clear();
    const InputEdit edit = korin_test::replace_bytes(text, start, removed, inserted);
    done_.push_back(std::move(c));
    return edit;
  }
  InputEdit undo(std::string& text) {
    Change c = std::move(done_.back());
    done_.pop_back();
    const InputEdit edit = korin_test::replace_bytes(text, c.start, c.inserted.size(), c.removed);
    undone_.push_back(std::move(c));
    return edit;
  }
  InputEdit redo(std::string& text) {
    Change c = std::move(undone_.back());
    undone_.pop_back();
    return change(text, c.start, c.removed.size(), c.inserted, false);
  }

  std::mt19937 rng_;
  std::span<const std::string_view> pieces_;
  Typing typing_;
  std::vector<Change> done_;
  std::vector<Change> undone_;
};

constexpr std::string_view kRustPieces[] = {
    "fn ", "x",        "(",        ")",  "{",         "}",   "\"",  "'",    "/*",  "*/",
    "//",  "\n",       " ",        "é",  "r#\"",      "\"#", "::",  "\r\n", "\f",  "\u2028",
    ";",   "let mut ", "impl<T> ", "'a", "#[test]\n", "=> ", "1.5", "\\n",  "Foo", "match x {\n"};
constexpr std::string_view kPythonPieces[] = {
    "def ", "x",        ":",   "\n    ", "\n",   "'''", "\"",         "'",    "#",       "f'{",
    "}",    "\\",       "\f",  "\u2028", "(",    ")",   "class C:\n", "    ", "\t",      "é",
    "@d\n", "lambda: ", "1e3", "\r\n",   "not ", "[",   "]",          "= ",   "return ", "\"\"\""};

}  // namespace random_edits

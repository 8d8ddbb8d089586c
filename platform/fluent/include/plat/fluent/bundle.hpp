// A bundle: the messages and terms of one locale, and the formatting of their patterns with
// named arguments. Once built it is only read, from any number of threads at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plat/fluent/ast.hpp"
#include "plat/fluent/langid.hpp"
#include "plat/fluent/syntax.hpp"

namespace plat::fluent {

// A number argument. It selects variants by the locale's cardinal plural rules and is written
// as plain digits: no grouping, "." before the fraction, which shows at least
// `minimum_fraction_digits` and at most max(3, that) digits, rounded half away from zero.
struct Number {
  double value = 0.0;
  int minimum_fraction_digits = 0;
  bool operator==(const Number&) const = default;
};

// A string argument matches only the variant whose key is that very word.
using Value = std::variant<std::string, Number>;

// The named arguments of one formatting, sorted by name; setting a name again replaces it.
class Args {
 public:
  void set(std::string name, Value value);
  const Value* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

// A reference that could not be resolved; the text holds its fallback form instead.
struct FormatError {
  enum class Kind {
    UnknownVariable,    // name: the variable, fallback "{$name}"
    UnknownMessage,     // name: the id, fallback "{id}"
    UnknownTerm,        // name: "-id", fallback "{-id}"
    UnknownAttribute,   // name: "id.attr" or "-id.attr", fallback "{id.attr}"
    NoValue,            // name: the id of a message with attributes only, fallback "{id}"
    UnknownFunction,    // name: the function, fallback "{NAME()}"
    CyclicReference,    // fallback "{???}"
    TooManyPlaceables,  // more than max_placeables expanded: the whole result is "{???}"
  };
  Kind kind = Kind::UnknownVariable;
  std::string name;

  std::string to_string() const;
  bool operator==(const FormatError&) const = default;
};

// Placeables expanded by one formatting (nested ones included) before it gives up, so that
// messages referring to messages cannot blow up in time or size.
inline constexpr int max_placeables = 100;

// An id that add_resource found already defined ("-id" for a term).
struct AddError {
  std::string id;
  std::string to_string() const;  // "'id' ya está definido en el bundle"
};

class Bundle {
 public:
  explicit Bundle(LanguageIdentifier locale);
  ~Bundle();
  Bundle(Bundle&&) noexcept;
  Bundle& operator=(Bundle&&) noexcept;

  const LanguageIdentifier& locale() const;

  // Isolation marks (U+2068 … U+2069) around each placeable of a pattern with more than one
  // element; on unless switched off.
  void set_use_isolating(bool on);

  // Adds the resource's messages and terms (junk is ignored). An id already present keeps its
  // earlier definition and is reported.
  std::vector<AddError> add_resource(const Resource& resource);

  // Adds them replacing earlier definitions with the same id.
  void add_resource_overriding(const Resource& resource);

  bool has_message(std::string_view id) const;
  // The message, or null. Valid until the bundle is changed.
  const Message* get_message(std::string_view id) const;

  // Formats a pattern of one of this bundle's messages. Failed references are written in their
  // fallback form and reported in `errors`; the text is returned all the same.
  std::string format_pattern(const Pattern& pattern, const Args* args,
                             std::vector<FormatError>& errors) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::fluent

/*
 * Stores one locale's messages and terms and turns their patterns into text. The Bundle methods
 * fill two maps keyed by id; format_pattern builds a fresh Resolver over them, which walks a
 * pattern's elements and recurses through references, selects and term calls. An expression
 * resolves to a string, a number or a None holding fallback text, and is flattened to text only
 * when its enclosing pattern is joined, so selectors still see numbers. The recursion shares a
 * stack of open patterns, a placeable counter and the current term's arguments. Exceeding the
 * placeable limit abandons the whole walk by exception.
 */
#include "plat/fluent/bundle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "numbers.hpp"

namespace plat::fluent {

// Inserts at the lower bound, which keeps entries_ sorted; find() relies on that order for its
// binary search.
void Args::set(std::string name, Value value) {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), name,
                       [](const auto& entry, const std::string& n) { return entry.first < n; });
  if (it != entries_.end() && it->first == name) {
    it->second = std::move(value);
  } else {
    entries_.emplace(it, std::move(name), std::move(value));
  }
}

const Value* Args::find(std::string_view name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  return it != entries_.end() && it->first == name ? &it->second : nullptr;
}

std::string FormatError::to_string() const {
  switch (kind) {
    case Kind::UnknownVariable:
      return fmt::format("variable desconocida: ${}", name);
    case Kind::UnknownMessage:
      return fmt::format("mensaje desconocido: {}", name);
    case Kind::UnknownTerm:
      return fmt::format("término desconocido: {}", name);
    case Kind::UnknownAttribute:
      return fmt::format("atributo desconocido: {}", name);
    case Kind::NoValue:
      return fmt::format("el mensaje '{}' no tiene valor", name);
    case Kind::UnknownFunction:
      return fmt::format("función desconocida: {}()", name);
    case Kind::CyclicReference:
      return "referencia cíclica";
    case Kind::TooManyPlaceables:
      return fmt::format("más de {} placeables expandidos", max_placeables);
  }
  return "error de formato";
}

std::string AddError::to_string() const {
  return fmt::format("'{}' ya está definido en el bundle", id);
}

namespace {

struct Data {
  // Must stay declared before `plurals`: members initialise in declaration order, and the
  // constructor builds the plural rules from this member after `id` has been moved into it.
  LanguageIdentifier locale;
  detail::PluralRules plurals;
  bool use_isolating = true;
  // The transparent comparator lets lookups take a string_view without building a std::string.
  std::map<std::string, Message, std::less<>> messages;
  std::map<std::string, Term, std::less<>> terms;

  explicit Data(LanguageIdentifier id) : locale(std::move(id)), plurals(locale.to_string()) {}
};

// What an expression resolves to; None carries the fallback text written in braces.
struct None {
  std::string fallback;
};
using Resolved = std::variant<std::string, Number, None>;

// Unwinds the whole recursion from count_placeable() to format(), whatever the depth.
struct TooManyPlaceables {};

constexpr std::string_view fsi = "\u2068";
constexpr std::string_view pdi = "\u2069";

class Resolver {
 public:
  Resolver(const Data& bundle, const Args* args, std::vector<FormatError>& errors)
      : b_(bundle), args_(args), errors_(errors) {}

  // On the limit the partial text is dropped, but errors reported before it stay in the list ahead
  // of the TooManyPlaceables one.
  std::string format(const Pattern& pattern) {
    try {
      return text(resolve_pattern(pattern));
    } catch (const TooManyPlaceables&) {
      errors_.push_back({FormatError::Kind::TooManyPlaceables, {}});
      return "{???}";
    }
  }

 private:
  std::string text(const Resolved& value) const {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* n = std::get_if<Number>(&value)) return detail::format_number(*n);
    return "{" + std::get<None>(value).fallback + "}";
  }

  void report(FormatError::Kind kind, std::string name) {
    errors_.push_back({kind, std::move(name)});
  }

  void count_placeable() {
    // The counter is raised first, so placeable 100 still passes and placeable 101 throws.
    if (++placeables_ > max_placeables) throw TooManyPlaceables{};
  }

  Resolved resolve_pattern(const Pattern& pattern) {
    if (std::find(dirty_.begin(), dirty_.end(), &pattern) != dirty_.end()) {
      report(FormatError::Kind::CyclicReference, {});
      return None{"???"};
    }
    dirty_.push_back(&pattern);
    // A pattern that is a single placeable gets no marks, since there is no surrounding text to
    // isolate it from.
    const bool isolate = b_.use_isolating && pattern.elements.size() > 1;
    std::string out;
    for (const PatternElement& element : pattern.elements) {
      if (const auto* t = std::get_if<TextElement>(&element)) {
        out += t->value;
        continue;
      }
      count_placeable();
      if (isolate) out += fsi;
      out += text(resolve(*std::get<Placeable>(element).expression));
      if (isolate) out += pdi;
    }
    // Pops only what this call pushed, so the same pattern may be used again later, side by side;
    // only a pattern still open counts as a cycle.
    dirty_.pop_back();
    return out;
  }

  Resolved resolve(const Expression& expression) {
    return std::visit([this](const auto& node) { return resolve_node(node); }, expression.node);
  }

  Resolved resolve_node(const StringLiteral& s) { return s.value; }
  // Keeps the written precision: 1.50 becomes value 1.5 with at least 2 fraction digits.
  Resolved resolve_node(const NumberLiteral& n) { return Number{n.value(), n.precision()}; }

  Resolved resolve_node(const VariableReference& v) {
    const Value* value = nullptr;
    // Non-null throughout a term, even one called without arguments, so the caller's variables are
    // never consulted there.
    if (params_) {
      // Inside a term only its own arguments exist, and a missing one is no error.
      value = params_->find(v.id);
      if (!value) return None{"$" + v.id};
    } else {
      value = args_ ? args_->find(v.id) : nullptr;
      if (!value) {
        report(FormatError::Kind::UnknownVariable, v.id);
        return None{"$" + v.id};
      }
    }
    if (const auto* s = std::get_if<std::string>(value)) return *s;
    return std::get<Number>(*value);
  }

  Resolved resolve_node(const MessageReference& m) {
    auto it = b_.messages.find(m.id);
    if (it == b_.messages.end()) {
      report(FormatError::Kind::UnknownMessage, m.id);
      return None{m.id};
    }
    const Message& message = it->second;
    if (m.attribute) {
      for (const Attribute& a : message.attributes) {
        if (a.id == *m.attribute) return resolve_pattern(a.value);
      }
      report(FormatError::Kind::UnknownAttribute, m.id + "." + *m.attribute);
      return None{m.id + "." + *m.attribute};
    }
    if (!message.value) {
      report(FormatError::Kind::NoValue, m.id);
      return None{m.id};
    }
    return resolve_pattern(*message.value);
  }

  Resolved resolve_node(const TermReference& t) {
    const std::string id = "-" + t.id;
    auto it = b_.terms.find(t.id);
    if (it == b_.terms.end()) {
      report(FormatError::Kind::UnknownTerm, id);
      return None{id};
    }
    const Pattern* pattern = &it->second.value;
    if (t.attribute) {
      pattern = nullptr;
      for (const Attribute& a : it->second.attributes) {
        if (a.id == *t.attribute) pattern = &a.value;
      }
      if (!pattern) {
        report(FormatError::Kind::UnknownAttribute, id + "." + *t.attribute);
        return None{id + "." + *t.attribute};
      }
    }
    // A term sees only the named arguments of its call.
    Args params;
    if (t.arguments) {
      // Positional arguments have no name to bind to; they are resolved only for their errors and
      // placeable count, and the result is discarded.
      for (const ExpressionPtr& positional : t.arguments->positional)
        resolve(*positional);
      for (const NamedArgument& named : t.arguments->named) {
        // Resolved before params_ is switched, hence in the caller's scope. A None matches neither
        // branch below and leaves the name unset.
        Resolved value = resolve(*named.value);
        if (auto* s = std::get_if<std::string>(&value)) params.set(named.name, std::move(*s));
        if (auto* n = std::get_if<Number>(&value)) params.set(named.name, *n);
      }
    }
    // The previous scope is restored afterwards because terms can call terms. A throw skips the
    // restore, but format() then resolves nothing more.
    const Args* outer = std::exchange(params_, &params);
    Resolved result = resolve_pattern(*pattern);
    params_ = outer;
    return result;
  }

  // No function is known here, so any call falls back, and its arguments are not even resolved.
  Resolved resolve_node(const FunctionReference& f) {
    report(FormatError::Kind::UnknownFunction, f.id);
    return None{f.id + "()"};
  }

  Resolved resolve_node(const Placeable& p) {
    count_placeable();
    return resolve(*p.expression);
  }

  // The first matching variant in source order wins: for 1 in a locale where that is "one", [one]
  // placed before [1] is chosen. A selector that failed to resolve skips matching and takes the
  // default.
  Resolved resolve_node(const SelectExpression& s) {
    const Resolved selector = resolve(*s.selector);
    const Variant* chosen = nullptr;
    if (!std::holds_alternative<None>(selector)) {
      for (const Variant& v : s.variants) {
        if (matches(selector, v.key)) {
          chosen = &v;
          break;
        }
      }
    }
    if (!chosen) {
      for (const Variant& v : s.variants) {
        if (v.is_default) chosen = &v;
      }
    }
    if (!chosen) return None{"???"};  // the parser never lets this happen
    return resolve_pattern(chosen->value);
  }

  // Identifier keys compare with a string's text or a number's plural category. Number keys
  // compare by value, so [1.0] matches 1, while the string "1" matches no number key.
  bool matches(const Resolved& selector, const VariantKey& key) const {
    if (key.kind == VariantKey::Kind::Identifier) {
      if (const auto* s = std::get_if<std::string>(&selector)) return *s == key.name;
      if (const auto* n = std::get_if<Number>(&selector))
        return b_.plurals.category(*n) == key.name;
      return false;
    }
    const auto* n = std::get_if<Number>(&selector);
    return n && n->value == NumberLiteral{key.name}.value();
  }

  const Data& b_;
  const Args* args_;
  // Null while outside any term; otherwise points to the `params` local of the innermost term
  // call.
  const Args* params_ = nullptr;
  std::vector<FormatError>& errors_;
  std::vector<const Pattern*> dirty_;
  int placeables_ = 0;
};

// `Entry` here is the template parameter, a Message or a Term, not the variant of the same name.
// try_emplace copies the entry only when the id is new; false means the earlier definition was
// kept.
template <class Map, class Entry>
bool add_entry(Map& map, const Entry& entry, bool overriding) {
  auto [it, inserted] = map.try_emplace(entry.id, entry);
  if (inserted) return true;
  if (!overriding) return false;
  it->second = entry;
  return true;
}

}  // namespace

// Deriving from Data lets the Resolver above work on the bundle's contents without naming Impl,
// which is private to Bundle.
struct Bundle::Impl : Data {
  using Data::Data;
};

Bundle::Bundle(LanguageIdentifier locale) : impl_(std::make_unique<Impl>(std::move(locale))) {}
// Defaulted here, not in the header, because destroying the unique_ptr needs the complete Impl.
Bundle::~Bundle() = default;
// Leaves the source with a null impl_, which the other methods dereference; a moved-from bundle
// may only be assigned to or destroyed.
Bundle::Bundle(Bundle&&) noexcept = default;
Bundle& Bundle::operator=(Bundle&&) noexcept = default;

const LanguageIdentifier& Bundle::locale() const {
  return impl_->locale;
}

void Bundle::set_use_isolating(bool on) {
  impl_->use_isolating = on;
}

// Messages and terms live in separate maps, so `brand` and `-brand` do not clash. An id repeated
// within this same resource is reported too.
std::vector<AddError> Bundle::add_resource(const Resource& resource) {
  std::vector<AddError> errors;
  for (const Entry& entry : resource.body) {
    if (const auto* m = std::get_if<Message>(&entry)) {
      if (!add_entry(impl_->messages, *m, false)) errors.push_back({m->id});
    } else if (const auto* t = std::get_if<Term>(&entry)) {
      if (!add_entry(impl_->terms, *t, false)) errors.push_back({"-" + t->id});
    }
  }
  return errors;
}

// When the resource itself repeats an id, its last definition remains.
void Bundle::add_resource_overriding(const Resource& resource) {
  for (const Entry& entry : resource.body) {
    if (const auto* m = std::get_if<Message>(&entry)) add_entry(impl_->messages, *m, true);
    if (const auto* t = std::get_if<Term>(&entry)) add_entry(impl_->terms, *t, true);
  }
}

bool Bundle::has_message(std::string_view id) const {
  return impl_->messages.contains(id);
}

const Message* Bundle::get_message(std::string_view id) const {
  auto it = impl_->messages.find(id);
  return it == impl_->messages.end() ? nullptr : &it->second;
}

std::string Bundle::format_pattern(const Pattern& pattern, const Args* args,
                                   std::vector<FormatError>& errors) const {
  // Errors are appended to what the caller's vector already holds; it is not cleared first.
  return Resolver(*impl_, args, errors).format(pattern);
}

}  // namespace plat::fluent

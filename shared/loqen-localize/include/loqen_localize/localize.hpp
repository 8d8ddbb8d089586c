// Message lookup in the current locale through Fluent bundles built from the built-in catalogs
// and from override files. One process-wide state, guarded by a read/write lock, serves the
// free functions; a Localizer is that state on its own, for tests and tools.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "loqen_localize/catalogs.hpp"
#include "loqen_localize/platform.hpp"

namespace loqen_localize {

// The starting locale, the locale of a first lookup, and the answer when negotiation fails.
inline constexpr std::string_view default_locale = "es-PE";

struct NotCatalogued {
  std::string locale;
  bool operator==(const NotCatalogued&) const = default;
};
struct CatalogParse {
  std::string locale;
  std::string errors;  // the parse errors, joined with "; "
  bool operator==(const CatalogParse&) const = default;
};
struct InvalidLocale {
  std::string tag;  // exactly as passed
  std::string error;
  bool operator==(const InvalidLocale&) const = default;
};
using LocalizeError = std::variant<NotCatalogued, CatalogParse, InvalidLocale>;

// "locale 'x' no está catalogado", "parseando catálogo de 'x': …",
// "identificador de locale inválido 'x': …".
std::string to_string(const LocalizeError& error);

// A named argument; its value always reaches the message as text.
using Arg = std::pair<std::string_view, std::string_view>;

class Localizer {
 public:
  // With the built-in catalogs, or with others (tests).
  Localizer();
  explicit Localizer(std::span<const Catalog> builtins);
  ~Localizer();
  Localizer(const Localizer&) = delete;
  Localizer& operator=(const Localizer&) = delete;

  // The text of a message in the current locale; the id itself when the current bundle has no
  // such message or it has no value. No other locale is consulted.
  std::string t(std::string_view id) const;
  // The same with named arguments, each passed as text (a repeated name keeps its last value).
  std::string t_args(std::string_view id, std::span<const Arg> args) const;
  std::string t_args(std::string_view id, std::initializer_list<Arg> args) const;
  // The same with one number argument, which selects plural variants.
  std::string t_n(std::string_view id, std::string_view name, std::int64_t n) const;
  // A lookup in the best match of `locale` (es-PE when none), leaving the current locale alone.
  std::string t_en(std::string_view locale, std::string_view id) const;
  std::string t_args_en(std::string_view locale, std::string_view id,
                        std::span<const Arg> args) const;

  // Makes `tag` current; it must be built in or have overrides under exactly that key. On
  // error nothing changes.
  std::expected<void, LocalizeError> set_locale(std::string_view tag);
  std::string current_locale() const;
  // The three built-in tags, then override keys in the order they were first registered.
  std::vector<std::string> available_locales() const;
  // A known tag: `requested` itself, else the first whose language matches; case-sensitive.
  std::optional<std::string> best_match(std::string_view requested) const;
  // best_match, or es-PE.
  std::string elegir(std::string_view requested) const;

  // Loads the user's overrides, then makes the best match of the user's locale current.
  // Failures are dropped.
  void init(const Platform& platform);
  // Registers every "<tag>.ftl" in the folder (sorted by file name; later files win) and
  // returns how many were registered; unreadable or invalid files are logged and skipped.
  int load_overrides_from_dir(const std::filesystem::path& folder);
  // load_overrides_from_dir on the user's override folder; 0 when there is none.
  int load_system_overrides(const Platform& platform);
  // Adds an FTL source whose messages replace those of the catalog its tag patches: a built-in
  // tag itself, else the first built-in of the same language, else the tag as its own locale.
  // Every cached bundle is dropped, so the next lookup starts over in es-PE.
  std::expected<void, LocalizeError> register_override(std::string_view tag, std::string_view ftl);

  // The locales whose bundle is cached now.
  std::vector<std::string> cached_locales() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The user's override folder: the "locales" folder in the configuration directory of "vesk".
std::optional<std::filesystem::path> user_locales_dir(const Platform& platform);
std::optional<std::filesystem::path> user_locales_dir();

// The process-wide localizer, created on first use.
Localizer& localizer();

// The operations of localizer(), as the suite's applications call them.
std::string t(std::string_view id);
std::string t_args(std::string_view id, std::span<const Arg> args);
std::string t_args(std::string_view id, std::initializer_list<Arg> args);
std::string t_n(std::string_view id, std::string_view name, std::int64_t n);
std::string t_en(std::string_view locale, std::string_view id);
std::string t_args_en(std::string_view locale, std::string_view id, std::span<const Arg> args);
std::expected<void, LocalizeError> set_locale(std::string_view tag);
std::string current_locale();
std::vector<std::string> available_locales();
std::optional<std::string> best_match(std::string_view requested);
std::string elegir(std::string_view requested);
void init();  // with system_platform()
int load_system_overrides();
int load_overrides_from_dir(const std::filesystem::path& folder);
std::expected<void, LocalizeError> register_override(std::string_view tag, std::string_view ftl);

}  // namespace loqen_localize

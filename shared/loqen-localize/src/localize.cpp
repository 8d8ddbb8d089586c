/*
 * Turns message ids into text, in the current locale or in a requested one. The public calls hand
 * over to State, which builds a locale's bundle from its built-in catalog and its overrides when
 * first needed, then caches it. Lookups read under the shared lock and take the exclusive one only
 * to build. Warnings gather in a local vector and are logged once the lock is released.
 * Registering an override empties the cache, after which a plain lookup starts again from es-PE.
 */
#include "loqen_localize/localize.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <mutex>

#include "plat/sys/log.hpp"
#include "state.hpp"

namespace loqen_localize {

namespace fl = plat::fluent;
using detail::language_part;
using detail::list_text;
using detail::Warning;

std::string to_string(const LocalizeError& error) {
  struct Text {
    std::string operator()(const NotCatalogued& e) const {
      return fmt::format("locale '{}' no está catalogado", e.locale);
    }
    std::string operator()(const CatalogParse& e) const {
      return fmt::format("parseando catálogo de '{}': {}", e.locale, e.errors);
    }
    std::string operator()(const InvalidLocale& e) const {
      return fmt::format("identificador de locale inválido '{}': {}", e.tag, e.error);
    }
  };
  // Text needs an overload for each alternative of the error, or this visit does not compile.
  return std::visit(Text{}, error);
}

void detail::emit(const std::vector<Warning>& warnings) {
  for (const Warning& w : warnings)
    plat::sys::warn(log_target, w.text, {{w.field, w.value}});
}

// The mutex guards all fields but builtins, which is filled in the constructor and not changed
// afterwards; register_override relies on that when it reads it without a lock.
struct Localizer::State {
  std::vector<Catalog> builtins;
  mutable std::shared_mutex mutex;
  std::string locale{default_locale};
  std::map<std::string, fl::Bundle, std::less<>> bundles;  // the cache
  // Per key, the override sources in registration order; keys in the order first registered.
  std::vector<std::pair<std::string, std::vector<std::string>>> overrides;
  // Built-in catalogs already parsed, kept across cache flushes.
  std::map<std::string, std::shared_ptr<const fl::Resource>, std::less<>> parsed_builtins;

  // Exact comparison only; null when the tag has no built-in catalog. The pointer stays valid
  // because builtins does not change after construction.
  const Catalog* builtin(std::string_view tag) const {
    for (const Catalog& c : builtins)
      if (c.tag == tag) return &c;
    return nullptr;
  }

  // Null when nothing was registered under the key. The pointer leads into a vector that
  // register_override may grow, so use it only while the lock is held.
  const std::vector<std::string>* overrides_of(std::string_view key) const {
    for (const auto& [k, sources] : overrides)
      if (k == key) return &sources;
    return nullptr;
  }

  // Under the shared lock.
  std::vector<std::string> known_locales() const {
    std::vector<std::string> known;
    for (const Catalog& c : builtins)
      known.emplace_back(c.tag);
    // Overrides of a built-in tag add nothing, and the rest follow the built-in ones. With
    // overrides for es-PE and fr-FR the result is es-PE, qu-PE, en-US, fr-FR.
    for (const auto& entry : overrides) {
      if (std::find(known.begin(), known.end(), entry.first) == known.end())
        known.push_back(entry.first);
    }
    return known;
  }

  // Under the exclusive lock: builds and caches the bundle of `tag` unless it is cached.
  std::expected<void, LocalizeError> ensure_bundle(std::string_view tag,
                                                   std::vector<Warning>& warnings) {
    // Callers test the cache under the shared lock and then take the exclusive one; another thread
    // may have built the bundle in between.
    if (bundles.contains(tag)) return {};
    const Catalog* catalog = builtin(tag);
    const std::vector<std::string>* sources = overrides_of(tag);
    // The tag must match exactly here: "qu" fails even though best_match would turn it into
    // "qu-PE".
    if (!catalog && (!sources || sources->empty())) {
      return std::unexpected(NotCatalogued{std::string(tag)});
    }
    auto id = fl::parse_language_identifier(tag);
    if (!id) return std::unexpected(InvalidLocale{std::string(tag), fl::to_string(id.error())});
    fl::Bundle bundle(std::move(*id));
    // Fluent otherwise wraps inserted values in invisible Unicode direction marks, and the text
    // would no longer equal a plain "Bienvenido, Ana.".
    bundle.set_use_isolating(false);
    if (catalog) {
      auto parsed = parsed_builtins.find(tag);
      if (parsed == parsed_builtins.end()) {
        // Stored before its errors are looked at, so a catalog that does not parse is not parsed
        // again on later tries; it reports the same errors each time.
        auto resource = std::make_shared<const fl::Resource>(fl::parse(catalog->ftl));
        parsed = parsed_builtins.emplace(std::string(tag), std::move(resource)).first;
      }
      // One parse error in a built-in catalog denies the locale its bundle, whereas an override
      // with errors is merely skipped. Nothing is cached on this path, so the next call tries
      // again.
      const std::vector<fl::ParseError> errors = parsed->second->errors();
      if (!errors.empty()) {
        std::string joined;
        for (const fl::ParseError& e : errors)
          joined += (joined.empty() ? "" : "; ") + e.to_string();
        return std::unexpected(CatalogParse{std::string(tag), std::move(joined)});
      }
      // A repeated id within the catalog is no failure: the first definition stays and the clash
      // becomes a warning.
      const std::vector<fl::AddError> clashes = bundle.add_resource(*parsed->second);
      if (!clashes.empty()) {
        warnings.push_back({fmt::format("errores al añadir recurso embebido a bundle '{}'", tag),
                            "errs", list_text(clashes)});
      }
    }
    // Runs in registration order, each source replacing messages of the same id, so the last one
    // wins. A null pointer counts as an empty list.
    for (const std::string& source : sources ? *sources : std::vector<std::string>{}) {
      const fl::Resource resource = fl::parse(source);
      const std::vector<fl::ParseError> errors = resource.errors();
      if (!errors.empty()) {
        warnings.push_back(
            {fmt::format("override de '{}' no parsea — se omite", tag), "errs", list_text(errors)});
        // Drops the source as a whole, including those of its messages that did parse.
        continue;
      }
      bundle.add_resource_overriding(resource);
    }
    bundles.emplace(std::string(tag), std::move(bundle));
    return {};
  }

  // Under the shared lock: the message formatted in the cached bundle of `tag`, or the id.
  std::string lookup(std::string_view tag, std::string_view id, const fl::Args* args,
                     std::vector<Warning>& warnings) const {
    auto it = bundles.find(tag);
    if (it == bundles.end()) return std::string(id);
    const fl::Message* message = it->second.get_message(id);
    // A message may consist of attributes alone; without a value there is nothing to format, so
    // the id stands in for it.
    if (!message || !message->value) return std::string(id);
    std::vector<fl::FormatError> errors;
    std::string text = it->second.format_pattern(*message->value, args, errors);
    // The text is still returned: a missing variable appears in it as "{$ch}", and the warning
    // tells which message and locale were affected.
    if (!errors.empty()) {
      warnings.push_back({fmt::format("errores formateando '{}' en locale '{}'", id, tag), "errors",
                          list_text(errors)});
    }
    return text;
  }

  // A lookup in the current locale. Whenever the cache is empty the es-PE bundle is built and
  // es-PE made current first.
  std::string resolve(std::string_view id, const fl::Args* args) {
    std::vector<Warning> warnings;
    bool empty = false;
    {
      std::shared_lock lock(mutex);
      empty = bundles.empty();
    }
    if (empty) {
      std::unique_lock lock(mutex);
      // Checked again, since another thread may have filled the cache, and even changed the
      // locale, while this one waited for the lock.
      if (bundles.empty()) {
        (void)ensure_bundle(default_locale, warnings);
        // Set even if the build failed; the lookup below then finds no bundle and returns the id.
        locale = default_locale;
      }
    }
    std::string text;
    {
      std::shared_lock lock(mutex);
      text = lookup(locale, id, args, warnings);
    }
    detail::emit(warnings);
    return text;
  }

  // A lookup in the best match of `requested`, building its bundle when needed.
  std::string resolve_in(std::string_view requested, std::string_view id, const fl::Args* args,
                         const Localizer& self) {
    // Must come before any lock is taken here: elegir locks the same mutex through
    // available_locales, and a shared_mutex may not be locked twice by one thread.
    const std::string target = self.elegir(requested);
    std::vector<Warning> warnings;
    bool cached = false;
    {
      std::shared_lock lock(mutex);
      cached = bundles.contains(target);
    }
    if (!cached) {
      std::unique_lock lock(mutex);
      if (!ensure_bundle(target, warnings)) {
        // Released by hand because emit must run with no lock held.
        lock.unlock();
        detail::emit(warnings);
        return std::string(id);
      }
    }
    std::string text;
    {
      std::shared_lock lock(mutex);
      text = lookup(target, id, args, warnings);
    }
    detail::emit(warnings);
    return text;
  }
};

namespace {

// Values go in as text, so "1" does not select a plural variant such as [one]; t_n passes a number
// for that. A repeated name keeps its last value.
fl::Args text_args(std::span<const Arg> args) {
  fl::Args out;
  for (const auto& [name, value] : args)
    out.set(std::string(name), std::string(value));
  return out;
}

}  // namespace

Localizer::Localizer() : Localizer(builtin_catalogs()) {}

Localizer::Localizer(std::span<const Catalog> builtins) : state_(std::make_unique<State>()) {
  state_->builtins.assign(builtins.begin(), builtins.end());
}

// Defined here, where State is complete, as unique_ptr needs in order to delete it.
Localizer::~Localizer() = default;

std::string Localizer::t(std::string_view id) const {
  return state_->resolve(id, nullptr);
}

std::string Localizer::t_args(std::string_view id, std::span<const Arg> args) const {
  const fl::Args set = text_args(args);
  return state_->resolve(id, &set);
}

std::string Localizer::t_args(std::string_view id, std::initializer_list<Arg> args) const {
  return t_args(id, std::span<const Arg>(args.begin(), args.size()));
}

std::string Localizer::t_n(std::string_view id, std::string_view name, std::int64_t n) const {
  fl::Args set;
  // Plural rules work on numbers. The double is exact up to 2^53; larger counts may be rounded.
  set.set(std::string(name), fl::Number{static_cast<double>(n)});
  return state_->resolve(id, &set);
}

std::string Localizer::t_en(std::string_view locale, std::string_view id) const {
  return state_->resolve_in(locale, id, nullptr, *this);
}

std::string Localizer::t_args_en(std::string_view locale, std::string_view id,
                                 std::span<const Arg> args) const {
  const fl::Args set = text_args(args);
  return state_->resolve_in(locale, id, &set, *this);
}

std::expected<void, LocalizeError> Localizer::set_locale(std::string_view tag) {
  std::vector<Warning> warnings;
  std::expected<void, LocalizeError> result;
  {
    std::unique_lock lock(state_->mutex);
    result = state_->ensure_bundle(tag, warnings);
    // Reached only with the bundle in the cache, so a failed call leaves the current locale as it
    // was.
    if (result) state_->locale = tag;
  }
  detail::emit(warnings);
  return result;
}

std::string Localizer::current_locale() const {
  std::shared_lock lock(state_->mutex);
  return state_->locale;
}

std::vector<std::string> Localizer::available_locales() const {
  std::shared_lock lock(state_->mutex);
  return state_->known_locales();
}

// An exact match is sought first, then the first known tag of the same language. "es_MX" matches
// nothing exactly, is cut to "es" and finds es-PE. With de-DE and de-AT registered in that order,
// "de-AT" finds itself and "de" gives de-DE. Case counts, so "EN" finds nothing.
std::optional<std::string> Localizer::best_match(std::string_view requested) const {
  const std::vector<std::string> known = available_locales();
  for (const std::string& tag : known)
    if (tag == requested) return tag;
  const std::string_view lang = language_part(requested, "_-");
  for (const std::string& tag : known)
    if (language_part(tag, "-") == lang) return tag;
  return std::nullopt;
}

std::string Localizer::elegir(std::string_view requested) const {
  return best_match(requested).value_or(std::string(default_locale));
}

void Localizer::init(const Platform& platform) {
  // Has to precede set_locale: each registration empties the cache, and the next lookup would then
  // go back to es-PE.
  load_system_overrides(platform);
  std::optional<std::string> requested;
  if (platform.user_locale) requested = platform.user_locale();
  (void)set_locale(elegir(requested.value_or(std::string(default_locale))));
}

// Checks only the tag; the source is parsed when a bundle is built, so errors in it surface there
// as warnings. An invalid tag changes nothing.
std::expected<void, LocalizeError> Localizer::register_override(std::string_view tag,
                                                                std::string_view ftl) {
  if (auto id = fl::parse_language_identifier(tag); !id) {
    return std::unexpected(InvalidLocale{std::string(tag), fl::to_string(id.error())});
  }
  std::string key(tag);
  // A tag without its own catalog joins the first built-in one of its language: "es-CL" is stored
  // under es-PE. "fr-FR" has none and keeps its own key.
  if (!state_->builtin(tag)) {
    const std::string_view lang = language_part(tag, "_-");
    for (const Catalog& c : state_->builtins) {
      if (language_part(c.tag, "-") == lang) {
        key = c.tag;
        break;
      }
    }
  }
  std::unique_lock lock(state_->mutex);
  auto it = std::find_if(state_->overrides.begin(), state_->overrides.end(),
                         [&](const auto& entry) { return entry.first == key; });
  if (it == state_->overrides.end()) {
    state_->overrides.emplace_back(key, std::vector<std::string>{});
    it = std::prev(state_->overrides.end());
  }
  it->second.emplace_back(ftl);
  // Cached bundles lack the new source. All are dropped, but parsed_builtins stays, so rebuilding
  // does not parse the catalogs again.
  state_->bundles.clear();
  return {};
}

std::vector<std::string> Localizer::cached_locales() const {
  std::shared_lock lock(state_->mutex);
  std::vector<std::string> tags;
  for (const auto& entry : state_->bundles)
    tags.push_back(entry.first);
  return tags;
}

Localizer& localizer() {
  // Lives until the process ends, so lookups from other static destructors stay safe.
  static Localizer* const instance = new Localizer();
  return *instance;
}

std::string t(std::string_view id) {
  return localizer().t(id);
}
std::string t_args(std::string_view id, std::span<const Arg> args) {
  return localizer().t_args(id, args);
}
std::string t_args(std::string_view id, std::initializer_list<Arg> args) {
  return localizer().t_args(id, args);
}
std::string t_n(std::string_view id, std::string_view name, std::int64_t n) {
  return localizer().t_n(id, name, n);
}
std::string t_en(std::string_view locale, std::string_view id) {
  return localizer().t_en(locale, id);
}
std::string t_args_en(std::string_view locale, std::string_view id, std::span<const Arg> args) {
  return localizer().t_args_en(locale, id, args);
}
std::expected<void, LocalizeError> set_locale(std::string_view tag) {
  return localizer().set_locale(tag);
}
std::string current_locale() {
  return localizer().current_locale();
}
std::vector<std::string> available_locales() {
  return localizer().available_locales();
}
std::optional<std::string> best_match(std::string_view requested) {
  return localizer().best_match(requested);
}
std::string elegir(std::string_view requested) {
  return localizer().elegir(requested);
}
void init() {
  localizer().init(system_platform());
}
int load_system_overrides() {
  return localizer().load_system_overrides(system_platform());
}
int load_overrides_from_dir(const std::filesystem::path& folder) {
  return localizer().load_overrides_from_dir(folder);
}
std::expected<void, LocalizeError> register_override(std::string_view tag, std::string_view ftl) {
  return localizer().register_override(tag, ftl);
}

}  // namespace loqen_localize

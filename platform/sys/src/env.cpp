/*
 * Builds an Env from two callables, one that looks up a name and one that lists everything. The
 * process version reads the live environment on each call, while a fixed table is shared by both
 * callables. The UTF-8 rule is applied on top, in get and entries.
 */
#include "plat/sys/env.hpp"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "plat/unicode.hpp"

namespace plat::sys {

Env Env::process() {
  auto lookup = [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
  auto list = [] {
    Entries all;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      // Splits at the first "=", so "A=b=c" gives "A" and "b=c"; an entry without a name is
      // skipped.
      const std::size_t eq = text.find('=');
      if (eq == std::string_view::npos || eq == 0) continue;
      all.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    return all;
  };
  return Env(std::move(lookup), std::move(list));
}

Env Env::of(std::map<std::string, std::string, std::less<>> vars) {
  // Shared and const, so copies of the Env use one table that cannot change.
  auto table =
      std::make_shared<const std::map<std::string, std::string, std::less<>>>(std::move(vars));
  auto lookup = [table](std::string_view name) -> std::optional<std::string> {
    const auto it = table->find(name);
    if (it == table->end()) return std::nullopt;
    return it->second;
  };
  auto list = [table] { return Entries(table->begin(), table->end()); };
  return Env(std::move(lookup), std::move(list));
}

std::optional<std::string> Env::get(std::string_view name) const {
  auto value = source_(name);
  if (value && !plat::unicode::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<Env::Entries> Env::entries() const {
  if (!list_) return std::nullopt;
  Entries all = list_();
  std::erase_if(all, [](const auto& entry) {
    return !plat::unicode::is_valid_utf8(entry.first) ||
           !plat::unicode::is_valid_utf8(entry.second);
  });
  return all;
}

}  // namespace plat::sys

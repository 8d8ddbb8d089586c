// Environment variables as a value handed to the code that reads them. Libraries never call
// getenv: the program passes Env::process(), tests a fixed table, so no test depends on the
// machine's environment or has to change it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat::sys {

class Env {
 public:
  // Raw bytes of a variable, none when it is unset.
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // Any lookup function, for tests that compute their answers. Such an environment cannot list
  // its variables.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Env> &&
           std::is_invocable_r_v<std::optional<std::string>, F&, std::string_view>) Env(F lookup)
      : source_(std::move(lookup)) {}

  // The process's own environment.
  static Env process();
  // Exactly these variables and no others.
  static Env of(std::map<std::string, std::string, std::less<>> vars);

  // The variable's value when it is set and valid UTF-8. A value that is not valid UTF-8 counts
  // as unset: every reader then sees text or nothing, never bytes it would have to repair.
  std::optional<std::string> get(std::string_view name) const;

  // The variable's bytes as set, UTF-8 or not, for readers that report a value they cannot use.
  std::optional<std::string> raw(std::string_view name) const { return source_(name); }

  // The same as get, so an Env serves wherever a lookup function is asked for.
  std::optional<std::string> operator()(std::string_view name) const { return get(name); }

  // Every variable with its value, by the same rule as get (a name or value that is not valid
  // UTF-8 is left out), for handing the environment on to a child process. None when the source
  // is a bare lookup function, which cannot list what it holds.
  std::optional<Entries> entries() const;

 private:
  Env(Lookup lookup, std::function<Entries()> list)
      : source_(std::move(lookup)), list_(std::move(list)) {}

  Lookup source_;
  std::function<Entries()> list_;  // raw, unfiltered
};

}  // namespace plat::sys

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

namespace plat::sys {

class Env {
 public:
  // Raw bytes of a variable, none when it is unset.
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

  // Any lookup function, for tests that compute their answers.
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

  // The same as get, so an Env serves wherever a lookup function is asked for.
  std::optional<std::string> operator()(std::string_view name) const { return get(name); }

 private:
  Lookup source_;
};

}  // namespace plat::sys

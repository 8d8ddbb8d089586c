/*
 * Starts programs for app entries and URLs. Launching an entry has three outcomes: an error when
 * the process could not start, an empty optional when the entry's kind has no process to start, or
 * the child. Opening a target fills it into the arguments first, while a plain spawn passes them
 * as they are and can also start wasm entries. URLs take another path, through a list of candidate
 * commands tried in order until one starts. Overloads without an environment use that of the
 * process.
 */
#include "app_bus/launch.hpp"

#include <algorithm>

#include "app_bus/desktop.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace app_bus::launch {

namespace {

// Resumes after the inserted text, so a `with` that contains `what` is not expanded again and the
// loop ends. `what` must not be empty, as an empty one would match forever.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

// A target that a program could read as an option ("-x") or a command ("+x", as vim does).
bool reads_as_option(std::string_view target) {
  return target.starts_with('-') || target.starts_with('+');
}

std::expected<Child, StartError> start(plat::process::Command command) {
  return plat::process::spawn(command);
}

// Wraps the child in an optional, whose empty state is kept for entries that start nothing.
Started started(std::expected<Child, StartError> child) {
  if (!child) return std::unexpected(std::move(child.error()));
  return std::optional<Child>(std::move(*child));
}

// Both ways of starting an Exec entry build their command here, so neither can miss the desktop
// adjustment made on the finished command.
plat::process::Command exec_command(const entry::Exec& exec, std::vector<std::string> args,
                                    const plat::sys::Env& env) {
  plat::process::Command command{.program = exec.program, .args = std::move(args), .env = env};
  desktop::asegurar_xdg_data_dirs(command);
  return command;
}

}  // namespace

// With target "a.txt", {"-n", "%f"} and {"-n"} both give {"-n", "a.txt"}: the target is appended
// only when no argument holds a placeholder. A target "-x" is placed as "./-x", which names the
// same relative file but no longer looks like an option.
std::vector<std::string> expand_target(const std::vector<std::string>& args,
                                       std::string_view target) {
  const std::string placed =
      reads_as_option(target) ? "./" + std::string(target) : std::string(target);
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  bool placeholder = false;
  for (const std::string& arg : args) {
    if (!arg.contains("%f") && !arg.contains("%u")) {
      out.push_back(arg);
      continue;
    }
    placeholder = true;
    std::string expanded = arg;
    replace_all(expanded, "%f", placed);
    replace_all(expanded, "%u", placed);
    out.push_back(std::move(expanded));
  }
  if (!placeholder) out.push_back(placed);
  return out;
}

// Only Exec can receive a target; the other kinds give the empty optional rather than an error.
Started open(const entry::AppEntry& entry, std::string_view target, const plat::sys::Env& env) {
  const auto* exec = std::get_if<entry::Exec>(&entry.launch);
  if (!exec) return std::optional<Child>();
  return started(start(exec_command(*exec, expand_target(exec->args, target), env)));
}

Started open(const entry::AppEntry& entry, std::string_view target) {
  return open(entry, target, plat::sys::Env::process());
}

Started spawn(const entry::AppEntry& entry, const plat::sys::Env& env) {
  if (const auto* exec = std::get_if<entry::Exec>(&entry.launch))
    return started(start(exec_command(*exec, exec->args, env)));
  if (const auto* wasm = std::get_if<entry::Wasm>(&entry.launch)) {
    // Module "h" with grant "g" and label "L" gives `--hash h --grant g --name L`. An absent grant
    // or an empty label leaves out the flag together with its value.
    std::vector<std::string> args{"--hash", wasm->module};
    if (wasm->grant) args.insert(args.end(), {"--grant", *wasm->grant});
    if (!entry.label.empty()) args.insert(args.end(), {"--name", entry.label});
    return started(start({.program = "vistral-wasm-open", .args = std::move(args), .env = env}));
  }
  return std::optional<Child>();
}

Started spawn(const entry::AppEntry& entry) {
  return spawn(entry, plat::sys::Env::process());
}

// False means that the entry has no process to start, which is not a failure. The child is
// released because its handle dies on return.
std::expected<bool, std::string> ProcessLauncher::launch(const entry::AppEntry& entry) {
  auto child = spawn(entry, env_);
  if (!child) return std::unexpected(child.error().code.message());
  if (!*child) return false;
  (*child)->release();
  return true;
}

// For url U, "firefox: lynx -x %s" gives {firefox, U} and {lynx, -x, U}, then the xdg-open and gio
// commands that close the list. Blank pieces are skipped, so each candidate has at least one word,
// which open_url relies on when it takes the first as the program.
std::vector<std::vector<std::string>> resolve_open_command(
    std::string_view url, std::optional<std::string_view> browser) {
  std::vector<std::vector<std::string>> candidates;
  std::string_view pieces = browser.value_or("");
  while (browser) {
    // Without a colon, substr takes the whole rest and the loop stops after that last piece.
    const std::size_t colon = pieces.find(':');
    const std::string_view piece = plat::unicode::trim_white_space(pieces.substr(0, colon));
    if (!piece.empty()) {
      std::vector<std::string> words;
      for (const std::string_view word : plat::unicode::split_white_space(piece))
        words.emplace_back(word);
      bool placeholder = false;
      for (std::string& word : words) {
        if (!word.contains("%s")) continue;
        placeholder = true;
        replace_all(word, "%s", url);
      }
      if (!placeholder) words.emplace_back(url);
      candidates.push_back(std::move(words));
    }
    if (colon == std::string_view::npos) break;
    pieces.remove_prefix(colon + 1);
  }
  candidates.push_back({"xdg-open", std::string(url)});
  candidates.push_back({"gio", "open", std::string(url)});
  return candidates;
}

// A URL that reads as an option is refused, since a "./" prefix would turn it into a path. The
// first candidate that starts ends the search, whatever its program does later; when none starts,
// the caller gets the error of the last one tried.
std::expected<Child, StartError> open_url(std::string_view url, const plat::sys::Env& env) {
  if (reads_as_option(url))
    return std::unexpected(
        StartError{StartError::Failed, std::make_error_code(std::errc::invalid_argument), {}});
  auto browser = env.get("BROWSER");
  if (browser && browser->empty()) browser.reset();
  std::optional<StartError> failure;
  for (auto& words : resolve_open_command(url, browser)) {
    // Taken before the erase, which shifts the arguments over the first word.
    const std::string program = std::move(words.front());
    words.erase(words.begin());
    auto child = start({.program = program, .args = std::move(words), .env = env});
    if (child) return child;
    failure = std::move(child.error());
  }
  if (!failure)
    failure =
        StartError{StartError::NotFound, std::make_error_code(std::errc::no_such_file_or_directory),
                   "sin abridor de URLs"};
  return std::unexpected(std::move(*failure));
}

std::expected<Child, StartError> open_url(std::string_view url) {
  return open_url(url, plat::sys::Env::process());
}

// Gives what xdg-mime prints, without its line end. A tool that cannot run, does not exit normally
// or prints only white space gives no value.
std::optional<std::string> default_browser(const plat::sys::Env& env) {
  const auto ran = plat::process::run(
      {.program = "xdg-mime", .args = {"query", "default", "x-scheme-handler/https"}, .env = env});
  if (!ran || ran->end != plat::process::End::Exited) return std::nullopt;
  const std::string text = plat::unicode::utf8_lossy(ran->out);
  const std::string_view trimmed = plat::unicode::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> default_browser() {
  return default_browser(plat::sys::Env::process());
}

// One of the three types is enough, and prefix patterns count too: "text/" matches through
// text/html.
bool es_navegador(const entry::AppEntry& entry) {
  return entry.handles_mime("x-scheme-handler/https") ||
         entry.handles_mime("x-scheme-handler/http") || entry.handles_mime("text/html");
}

std::vector<entry::AppEntry> installed_browsers(const plat::sys::Env& env) {
  auto entries = desktop::discover_desktop_entries(env);
  // Filters in place, so the entries that stay keep their discovery order.
  std::erase_if(entries, [](const entry::AppEntry& e) { return !es_navegador(e); });
  return entries;
}

std::vector<entry::AppEntry> installed_browsers() {
  return installed_browsers(plat::sys::Env::process());
}

}  // namespace app_bus::launch

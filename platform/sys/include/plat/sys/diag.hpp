// Diagnostic lines: one line each, prefixed by the component that emits it, all through one
// writer so tests can capture them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sys {

enum class Stream { Out, Err };

// How a line fared. Closed: the stream's reader is gone (a broken pipe), so no later line can
// arrive either; Failed: any other write error.
enum class WriteStatus { Written, Closed, Failed };

// Receives each line without its line feed.
using LineSink = std::function<WriteStatus(Stream, std::string_view)>;

// Writes one line (a line feed is added) to the current sink; by default standard output or
// standard error. Safe from any thread. A broken pipe only reports Closed where SIGPIPE is
// ignored; otherwise the signal ends the process first.
WriteStatus write_line(Stream stream, std::string_view line);

// Replaces the sink and returns the previous one; an empty sink restores the default.
LineSink set_line_sink(LineSink sink);

// Collects every line written while it lives, then puts the previous sink back.
class CapturedLines {
 public:
  struct Line {
    Stream stream;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  CapturedLines();
  ~CapturedLines();
  CapturedLines(const CapturedLines&) = delete;
  CapturedLines& operator=(const CapturedLines&) = delete;

  std::vector<Line> lines() const;
  // Only the texts, in order.
  std::vector<std::string> texts() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  LineSink previous_;
};

}  // namespace plat::sys

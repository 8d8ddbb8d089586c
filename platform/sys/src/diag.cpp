/*
 * Passes each line, under one mutex, to the installed sink or else to stdout or stderr.
 * CapturedLines installs a collecting sink and puts the previous one back when destroyed, so
 * nested captures must end in the reverse order of their start.
 */
#include "plat/sys/diag.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace plat::sys {

namespace {

WriteStatus default_sink(Stream stream, std::string_view line) {
  std::FILE* f = stream == Stream::Out ? stdout : stderr;
  // Cleared so that an EPIPE left by an earlier call is not taken for this line's failure.
  errno = 0;
  const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() &&
                  std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  if (ok) return WriteStatus::Written;
  const int err = errno;
  std::clearerr(f);  // the next line gets its own verdict
  return err == EPIPE ? WriteStatus::Closed : WriteStatus::Failed;
}

std::mutex line_mutex;
LineSink line_sink;  // empty: the default

}  // namespace

WriteStatus write_line(Stream stream, std::string_view line) {
  // The sink runs with the mutex held, so it must not call write_line or set_line_sink.
  std::lock_guard lock(line_mutex);
  return line_sink ? line_sink(stream, line) : default_sink(stream, line);
}

LineSink set_line_sink(LineSink sink) {
  std::lock_guard lock(line_mutex);
  // An empty result means the default was in use; passing it back restores that.
  return std::exchange(line_sink, std::move(sink));
}

struct CapturedLines::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

CapturedLines::CapturedLines() : state_(std::make_shared<State>()) {
  // The sink shares ownership of the state, so the state lives as long as the sink does.
  previous_ = set_line_sink([state = state_](Stream stream, std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.push_back({stream, std::string(line)});
    return WriteStatus::Written;
  });
}

CapturedLines::~CapturedLines() {
  set_line_sink(std::move(previous_));
}

std::vector<CapturedLines::Line> CapturedLines::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> CapturedLines::texts() const {
  std::vector<std::string> out;
  for (const Line& l : lines())
    out.push_back(l.text);
  return out;
}

}  // namespace plat::sys

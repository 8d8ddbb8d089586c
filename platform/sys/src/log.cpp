/*
 * Passes log events to one replaceable sink shared by the process; with no sink they are dropped.
 * A mutex guards both swapping and calling the sink. A capture installs a sink of its own and puts
 * the earlier one back when destroyed.
 */
#include "plat/sys/log.hpp"

#include <mutex>
#include <utility>

namespace plat::sys {

namespace {

std::mutex log_mutex;
LogSink log_sink;  // empty: discard

}  // namespace

void log(Level level, std::string_view target, std::string_view text, std::vector<Field> fields) {
  std::lock_guard lock(log_mutex);
  if (!log_sink) return;
  // Runs with log_mutex held, so a sink must not log or replace the sink itself: the mutex is not
  // recursive.
  log_sink(Event{level, std::string(target), std::string(text), std::move(fields)});
}

void warn(std::string_view target, std::string_view text, std::vector<Field> fields) {
  log(Level::Warn, target, text, std::move(fields));
}

LogSink set_log_sink(LogSink sink) {
  std::lock_guard lock(log_mutex);
  return std::exchange(log_sink, std::move(sink));
}

struct CapturedEvents::State {
  mutable std::mutex mutex;
  std::vector<Event> events;
};

CapturedEvents::CapturedEvents() : state_(std::make_shared<State>()) {
  // The sink shares ownership of the state and does not refer to this object.
  previous_ = set_log_sink([state = state_](const Event& event) {
    std::lock_guard lock(state->mutex);
    state->events.push_back(event);
  });
}

CapturedEvents::~CapturedEvents() {
  // Nested captures must end in reverse order, or an ended one's sink is reinstalled.
  set_log_sink(std::move(previous_));
}

std::vector<Event> CapturedEvents::events() const {
  std::lock_guard lock(state_->mutex);
  return state_->events;
}

}  // namespace plat::sys

// Structured logging: events with a level, a target (the emitting component), a text and named
// fields. The system installs no subscriber, so by default every event is discarded; tests
// install a capturing sink.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sys {

enum class Level { Error, Warn, Info, Debug, Trace };

struct Field {
  std::string name;
  std::string value;
  bool operator==(const Field&) const = default;
};

struct Event {
  Level level = Level::Info;
  std::string target;
  std::string text;
  std::vector<Field> fields;
  bool operator==(const Event&) const = default;
};

using LogSink = std::function<void(const Event&)>;

// Hands one event to the current sink. Safe from any thread; the sink is called under a lock, so
// it must not log itself.
void log(Level level, std::string_view target, std::string_view text,
         std::vector<Field> fields = {});

// Shorthand for log(Level::Warn, ...).
void warn(std::string_view target, std::string_view text, std::vector<Field> fields = {});

// Replaces the sink and returns the previous one; an empty sink restores the default, which
// discards every event.
LogSink set_log_sink(LogSink sink);

// Collects every event logged while it lives, then puts the previous sink back.
class CapturedEvents {
 public:
  CapturedEvents();
  ~CapturedEvents();
  CapturedEvents(const CapturedEvents&) = delete;
  CapturedEvents& operator=(const CapturedEvents&) = delete;

  std::vector<Event> events() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  LogSink previous_;
};

}  // namespace plat::sys

// The rate-limited reporter of stream errors shared by the output and the input stream: the
// first error is printed at once, the rest of that minute only counted, and the first one after
// a quiet minute is printed with the count of those it stands for.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plat/audio_io.hpp"

namespace korin_playback::errores {

using Clock = std::chrono::steady_clock;
// Read once per reported error.
using Reloj = std::function<Clock::time_point()>;

struct Aviso {
  bool reportar = false;
  std::uint64_t suprimidos = 0;  // errors counted since the last report
  bool operator==(const Aviso&) const = default;
};

// Shared between its owner and the stream's error callback; safe from any thread.
class Errores {
 public:
  // Counts one error; reports it unless the last report is fewer than 60 whole seconds old.
  Aviso uno_mas(Clock::time_point now);
  // Whether any error was ever counted.
  bool roto() const { return averia_.load(); }

 private:
  std::atomic<std::uint64_t> suprimidos_ = 0;
  std::mutex mutex_;
  std::optional<Clock::time_point> ultimo_;
  std::atomic<bool> averia_ = false;
};

// The error callback for one stream: each error goes through uno_mas, and the reported ones
// become one line on standard error, "korin-playback · {label}: {error}" plus
// " (y {n} más iguales en el último minuto)" when n > 0 were suppressed.
plat::audio_io::ErrorCallback avisador(std::shared_ptr<Errores> errores, std::string label,
                                       Reloj reloj = &Clock::now);

}  // namespace korin_playback::errores

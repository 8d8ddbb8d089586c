// FluidSynth behind the Synth interface. The SoundFont is parsed from the shared bytes through
// a loader of our own, so the file is read once however many synthesizers are made. FluidSynth
// logs process-wide: creating a synthesizer and loading run under one lock, and whatever the
// loading thread logs meanwhile is collected instead of printed.
#include <fluidsynth.h>
#include <fmt/core.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "korin_synth/soundfont.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/read_file.hpp"

namespace korin_synth::soundfont {

namespace {

using Bytes = std::shared_ptr<const std::vector<std::byte>>;

// ---- Log routing -------------------------------------------------------------------------

struct LoadLog {
  std::thread::id owner;
  std::vector<std::string> errors;
};

std::mutex log_mutex;
LoadLog* active_log = nullptr;  // guarded by log_mutex

void on_fluid_log(int level, const char* message, void* /*data*/) {
  const std::string_view text = message ? message : "";
  std::lock_guard lock(log_mutex);
  if (active_log && active_log->owner == std::this_thread::get_id()) {
    if (level == FLUID_PANIC || level == FLUID_ERR) active_log->errors.emplace_back(text);
    return;
  }
  // Outside a load only real failures are worth a line; warnings (voice stealing, missing
  // presets) would flood the stream.
  if (level == FLUID_PANIC || level == FLUID_ERR) {
    plat::sys::write_line(plat::sys::Stream::Err,
                          fmt::format("korin-playback · FluidSynth: {}", text));
  }
}

void install_log_function() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, on_fluid_log, nullptr);
  });
}

// Collects what this thread logs while it lives.
class LogCapture {
 public:
  LogCapture() {
    log_.owner = std::this_thread::get_id();
    std::lock_guard lock(log_mutex);
    active_log = &log_;
  }
  ~LogCapture() {
    std::lock_guard lock(log_mutex);
    active_log = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string first_error() const {
    std::lock_guard lock(log_mutex);
    return log_.errors.empty() ? std::string("formato no reconocido") : log_.errors.front();
  }

 private:
  LoadLog log_;
};

// ---- Loading from the shared bytes -------------------------------------------------------

// Serializes synthesizer creation and SoundFont loading (the log function is process-wide).
std::mutex load_mutex;
// The bytes being loaded; set and read only by the thread holding load_mutex.
const Bytes* loading_bytes = nullptr;

struct Cursor {
  Bytes bytes;
  fluid_long_long_t pos = 0;
  fluid_long_long_t size() const { return static_cast<fluid_long_long_t>(bytes->size()); }
};

void* cursor_open(const char* /*name*/) {
  if (!loading_bytes) return nullptr;
  return new Cursor{*loading_bytes, 0};
}

int cursor_read(void* buf, fluid_long_long_t count, void* handle) {
  auto* c = static_cast<Cursor*>(handle);
  if (count < 0 || count > c->size() - c->pos) {
    // FluidSynth's own file reader says this; its parser adds nothing when a read fails.
    fluid_log(FLUID_ERR, "EOF while attempting to read %lld bytes", static_cast<long long>(count));
    return FLUID_FAILED;
  }
  std::memcpy(buf, c->bytes->data() + c->pos, static_cast<std::size_t>(count));
  c->pos += count;
  return FLUID_OK;
}

int cursor_seek(void* handle, fluid_long_long_t offset, int origin) {
  auto* c = static_cast<Cursor*>(handle);
  fluid_long_long_t base = 0;
  switch (origin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = c->pos;
      break;
    case SEEK_END:
      base = c->size();
      break;
    default:
      return FLUID_FAILED;
  }
  if ((offset < 0 && -offset > base) || (offset > 0 && offset > c->size() - base)) {
    fluid_log(FLUID_ERR, "File seek failed with offset = %lld and origin %d",
              static_cast<long long>(offset), origin);
    return FLUID_FAILED;
  }
  c->pos = base + offset;
  return FLUID_OK;
}

fluid_long_long_t cursor_tell(void* handle) {
  return static_cast<Cursor*>(handle)->pos;
}

int cursor_close(void* handle) {
  delete static_cast<Cursor*>(handle);
  return FLUID_OK;
}

// ---- The synthesizer ---------------------------------------------------------------------

class FluidSynth final : public Synth {
 public:
  FluidSynth(fluid_settings_t* settings, fluid_synth_t* synth)
      : settings_(settings), synth_(synth) {}
  ~FluidSynth() override {
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  FluidSynth(const FluidSynth&) = delete;
  FluidSynth& operator=(const FluidSynth&) = delete;

  fluid_synth_t* get() const { return synth_; }
  void attach(fluid_synth_t* synth) { synth_ = synth; }

  // FluidSynth refuses keys, velocities and values above 127 itself; nothing sounds then.
  void program_change(std::uint8_t channel, std::uint8_t program) override {
    fluid_synth_program_change(synth_, channel, program);
  }
  void control_change(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) override {
    fluid_synth_cc(synth_, channel, controller, value);
  }
  void note_on(std::uint8_t channel, std::uint8_t key, std::uint8_t velocity) override {
    fluid_synth_noteon(synth_, channel, key, velocity);
  }
  void note_off(std::uint8_t channel, std::uint8_t key) override {
    fluid_synth_noteoff(synth_, channel, key);
  }
  void render(std::span<float> stereo) override {
    constexpr std::size_t kChunk = 1 << 16;  // frames per call; FluidSynth counts in int
    std::size_t frames = stereo.size() / 2;
    float* out = stereo.data();
    while (frames > 0) {
      const std::size_t n = std::min(frames, kChunk);
      fluid_synth_write_float(synth_, static_cast<int>(n), out, 0, 2, out, 1, 2);
      out += 2 * n;
      frames -= n;
    }
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_ = nullptr;
};

struct Failure {
  SynthError kind;
  std::string first_error;
};

// Creation and loading, with load_mutex held and the log captured.
std::expected<std::unique_ptr<FluidSynth>, SynthError> create_locked(const Bytes& bytes,
                                                                     std::uint32_t sample_rate) {
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return std::unexpected(SynthError::Failed);
  auto synth = std::make_unique<FluidSynth>(settings, nullptr);

  // A refused rate is not an error at creation (FluidSynth keeps 44100): check it here.
  if (fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(sample_rate)) !=
      FLUID_OK) {
    return std::unexpected(SynthError::RateOutOfRange);
  }
  const std::pair<const char*, int> ints[] = {
      {"synth.polyphony", 64},
      {"synth.min-note-length", 0},
      {"synth.reverb.active", 1},
      {"synth.chorus.active", 1},
      // Pinning samples in RAM is for live playback; offline renders need not pay for it.
      {"synth.lock-memory", 0},
  };
  for (const auto& [name, value] : ints) {
    if (fluid_settings_setint(settings, name, value) != FLUID_OK) {
      return std::unexpected(SynthError::Failed);
    }
  }
  fluid_synth_t* raw = new_fluid_synth(settings);
  if (!raw) return std::unexpected(SynthError::Failed);
  synth->attach(raw);

  fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
  if (!loader) return std::unexpected(SynthError::Failed);
  fluid_sfloader_set_callbacks(loader, cursor_open, cursor_read, cursor_seek, cursor_tell,
                               cursor_close);
  fluid_synth_add_sfloader(raw, loader);  // tried first; the synth owns it now

  // FluidSynth's sample cache is keyed by this name: one per set of bytes, and never a file
  // on disk, so the built-in loaders tried after a refusal find nothing to read.
  const std::string name = fmt::format("korin-sf2:{}", fmt::ptr(bytes.get()));
  loading_bytes = &bytes;
  const int id = fluid_synth_sfload(raw, name.c_str(), 1);
  loading_bytes = nullptr;
  if (id == FLUID_FAILED) return std::unexpected(SynthError::Failed);
  return synth;
}

std::expected<std::unique_ptr<FluidSynth>, Failure> create(const Bytes& bytes,
                                                           std::uint32_t sample_rate) {
  install_log_function();
  std::lock_guard lock(load_mutex);
  LogCapture capture;
  auto synth = create_locked(bytes, sample_rate);
  if (!synth) return std::unexpected(Failure{synth.error(), capture.first_error()});
  return std::move(*synth);
}

}  // namespace

std::string to_string(const LoadError& error) {
  if (const auto* io = std::get_if<LoadError::Io>(&error.kind)) {
    return "no se pudo abrir el SoundFont: " + io->code.message();
  }
  return "SoundFont inválido: " + std::get<LoadError::Invalid>(error.kind).message;
}

std::expected<SoundFont, LoadError> SoundFont::from_path(const std::filesystem::path& path) {
  const auto file = plat::sys::read_file(path);
  if (!file) return std::unexpected(LoadError{LoadError::Io{file.error()}});
  const auto bytes = std::as_bytes(std::span(*file));
  auto shared = std::make_shared<const std::vector<std::byte>>(bytes.begin(), bytes.end());
  // The synthesizer's own reading decides whether the bytes are a SoundFont.
  auto probe = create(shared, 44100);
  if (!probe) return std::unexpected(LoadError{LoadError::Invalid{probe.error().first_error}});
  return SoundFont(std::move(shared));
}

std::expected<std::unique_ptr<Synth>, SynthError> make_fluid_synth(const SoundFont& soundfont,
                                                                   std::uint32_t sample_rate) {
  auto synth = create(soundfont.shared_bytes(), sample_rate);
  if (!synth) return std::unexpected(synth.error().kind);
  return std::unique_ptr<Synth>(std::move(*synth));
}

}  // namespace korin_synth::soundfont

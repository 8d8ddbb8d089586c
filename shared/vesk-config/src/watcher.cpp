#include "vesk_config/watcher.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "plat/sys/log.hpp"
#include "vesk_config/deriva.hpp"

namespace vesk_config {

namespace fs = std::filesystem;

namespace {

// Empty wake-up messages from the notifiers' threads to the debounce thread. It closes when the
// last sender is gone or its owner closes it.
class Channel {
 public:
  enum class Wake { Message, Timeout, Closed };

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }
  void drop_sender() {
    std::lock_guard lock(mutex_);
    if (--senders_ == 0) ready_.notify_all();
  }
  void send() {
    std::lock_guard lock(mutex_);
    ++pending_;
    ready_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  // Takes one message; waits at most `limit` when one is given.
  Wake wait(std::optional<std::chrono::duration<double>> limit) {
    std::unique_lock lock(mutex_);
    const auto done = [&] { return closed_ || pending_ > 0 || senders_ == 0; };
    if (limit) {
      if (!ready_.wait_for(lock, *limit, done)) return Wake::Timeout;
    } else {
      ready_.wait(lock, done);
    }
    if (closed_) return Wake::Closed;
    if (pending_ > 0) {
      --pending_;
      return Wake::Message;
    }
    return Wake::Closed;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t pending_ = 0;
  std::size_t senders_ = 0;
  bool closed_ = false;
};

// One notifier's hold on the channel; the channel closes when the last one goes.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {
    channel_->add_sender();
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { channel_->drop_sender(); }
  void send() const { channel_->send(); }

 private:
  std::shared_ptr<Channel> channel_;
};

// A creation, change or removal of the watched file itself; opens and reads are not, or the
// reload's own reading of config.json would wake it again.
void handle_event(const plat::fswatch::Result& result, const Sender& sender, const fs::path& name) {
  using plat::fswatch::EventKind;
  if (!result) {
    plat::sys::warn("vesk_config", "vesk-config: watcher error",
                    {{"error", result.error().text + ": " + result.error().code.message()}});
    return;
  }
  const EventKind kind = result->kind;
  if (kind != EventKind::Create && kind != EventKind::Modify && kind != EventKind::Remove) return;
  const bool ours =
      name.empty() || std::any_of(result->paths.begin(), result->paths.end(),
                                  [&](const fs::path& p) { return p.filename() == name; });
  if (ours) sender.send();
}

std::expected<plat::fswatch::DirWatcher, ConfigError> spawn_layer_watcher(
    const fs::path& path, const std::shared_ptr<Channel>& channel, const Platform& platform) {
  const fs::path dir = path.parent_path();
  if (dir.empty())
    return std::unexpected(ConfigError{ConfigError::Kind::Io,
                                       std::make_error_code(std::errc::io_error),
                                       "config path sin parent"});
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ConfigError::io(ec, dir));
  auto sender = std::make_shared<Sender>(channel);
  auto watcher = plat::fswatch::DirWatcher::start(
      dir,
      [sender, name = path.filename()](const plat::fswatch::Result& r) {
        handle_event(r, *sender, name);
      },
      platform.watch);
  if (!watcher)
    return std::unexpected(
        ConfigError::watcher(watcher.error(), dir.string() + ": " + watcher.error().message()));
  return std::move(*watcher);
}

void debounce_loop(const std::shared_ptr<Channel>& channel, const ConfigWatcher::Callback& callback,
                   const Platform& platform) {
  using Wake = Channel::Wake;
  VeskConfig current = VeskConfig::load(platform);
  std::optional<std::uint32_t> last_step = paso_de_deriva_ahora(current, platform);
  for (;;) {
    Wake wake;
    if (current.theme_drift) {
      wake = channel->wait(drift_timeout(current, reloj_de_grabacion(platform)));
      if (wake == Wake::Timeout) {
        // The timer only follows the drift step; nothing is reloaded.
        const auto step = paso_de_deriva_ahora(current, platform);
        if (step && step != last_step) callback(current);
        last_step = step;
        continue;
      }
    } else {
      wake = channel->wait(std::nullopt);
    }
    if (wake == Wake::Closed) return;
    // A burst of events (a write, a rename, a change of mode) settles into one reload.
    while ((wake = channel->wait(std::chrono::milliseconds(200))) == Wake::Message) {
    }
    if (wake == Wake::Closed) return;
    current = VeskConfig::load(platform);
    last_step = paso_de_deriva_ahora(current, platform);
    callback(current);
  }
}

}  // namespace

struct ConfigWatcher::State {
  std::shared_ptr<Channel> channel = std::make_shared<Channel>();
  std::vector<plat::fswatch::DirWatcher> notifiers;
  std::thread thread;

  ~State() {
    notifiers.clear();  // joins their threads; their senders go with them
    channel->close();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // dropped by its own callback: it ends once that returns
    } else {
      thread.join();
    }
  }
};

ConfigWatcher::ConfigWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
ConfigWatcher::ConfigWatcher(ConfigWatcher&&) noexcept = default;
ConfigWatcher& ConfigWatcher::operator=(ConfigWatcher&&) noexcept = default;
ConfigWatcher::~ConfigWatcher() = default;

std::expected<ConfigWatcher, ConfigError> ConfigWatcher::spawn(Callback callback,
                                                               const Platform& platform) {
  const auto user = user_config_path(platform);
  if (!user) return std::unexpected(ConfigError::no_config_dir());
  auto state = std::make_unique<State>();
  auto first = spawn_layer_watcher(*user, state->channel, platform);
  if (!first) return std::unexpected(first.error());
  state->notifiers.push_back(std::move(*first));
  if (const auto context = context_config_path(platform)) {
    auto second = spawn_layer_watcher(*context, state->channel, platform);
    if (!second) return std::unexpected(second.error());  // the first stops with `state`
    state->notifiers.push_back(std::move(*second));
  }
  try {
    state->thread = std::thread([channel = state->channel, callback = std::move(callback),
                                 platform] { debounce_loop(channel, callback, platform); });
    // Named from here, so the name is there when spawn returns.
    ::pthread_setname_np(state->thread.native_handle(), "vesk-config-deb");
  } catch (const std::system_error& e) {
    // A watcher that never calls back would pass for a working one.
    return std::unexpected(ConfigError::io(e.code()));
  }
  return ConfigWatcher(std::move(state));
}

std::chrono::duration<double> drift_timeout(const VeskConfig& config,
                                            const RelojDeGrabacion& reloj) {
  if (sigue_al_gradiente(config)) {
    double factor = velocidad_del_escritorio(config);
    if (reloj.grabando && !std::isnan(reloj.velocidad)) factor = std::max(factor, reloj.velocidad);
    return std::chrono::duration<double>(std::max(1.5 / std::max(factor, 1.0), 0.25));
  }
  const std::uint64_t hours = std::max(config.theme_drift_hours, 1u);
  return std::chrono::seconds(hours * 5 / 2);
}

}  // namespace vesk_config

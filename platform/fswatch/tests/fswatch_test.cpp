// The kernel's real notifications, and the poller, on a temporary directory.
#include "plat/fswatch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::fswatch::DirWatcher;
using plat::fswatch::Event;
using plat::fswatch::EventKind;

// Collects what a watcher reports, and waits for an event to turn up.
class Seen {
 public:
  // The handler runs on the watcher's thread and keeps a pointer to this object, so a Seen must
  // outlive its watcher. The tests declare it first, which makes it the last to be destroyed.
  plat::fswatch::Handler handler() {
    return [this](const plat::fswatch::Result& r) {
      std::lock_guard lock(mutex_);
      if (r)
        events_.push_back(*r);
      else
        errors_++;
      changed_.notify_all();
    };
  }
  // Whether an event of `kind` on `path` arrives within two seconds.
  bool wait_for(EventKind kind, const fs::path& path) {
    // The predicate goes through the events stored so far, so one that came before the call still
    // counts. Events are not used up: a later wait can match the same one again.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 2s, [&] {
      for (const Event& e : events_)
        if (e.kind == kind && e.paths == std::vector{path}) return true;
      return false;
    });
  }
  std::vector<Event> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }
  int errors() {
    std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  // Guards events_ and errors_, which the watcher's thread writes while the test reads.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  int errors_ = 0;
};

class DirWatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/fswatch_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A save as the configuration makes it: a temporary written, then renamed over the target.
  void save(const std::string& name, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the rename.
    std::ofstream(dir_ / (name + ".tmp")) << text;
    fs::rename(dir_ / (name + ".tmp"), dir_ / name);
  }

  fs::path dir_;
};

TEST_F(DirWatcherTest, InotifyReportsWritesRenamesRemovalsAndReads) {
  Seen seen;
  auto w = DirWatcher::start(dir_, seen.handler());
  ASSERT_TRUE(w) << w.error().message();
  EXPECT_EQ(w->backend(), plat::fswatch::Backend::Inotify);

  save("a.json", "{}");
  EXPECT_TRUE(seen.wait_for(EventKind::Create, dir_ / "a.json.tmp"));
  EXPECT_TRUE(seen.wait_for(EventKind::Modify, dir_ / "a.json.tmp"));  // data, then moved away
  EXPECT_TRUE(seen.wait_for(EventKind::Modify, dir_ / "a.json"));      // moved into place

  // Opening and reading the file is what raises the Access event awaited below.
  std::ifstream in(dir_ / "a.json");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "{}");
  EXPECT_TRUE(seen.wait_for(EventKind::Access, dir_ / "a.json"));

  fs::remove(dir_ / "a.json");
  EXPECT_TRUE(seen.wait_for(EventKind::Remove, dir_ / "a.json"));
  EXPECT_EQ(seen.errors(), 0);
}

TEST_F(DirWatcherTest, TwoWatchersOfOneDirectoryEachGetEveryEvent) {
  Seen first, second;
  auto a = DirWatcher::start(dir_, first.handler());
  auto b = DirWatcher::start(dir_, second.handler());
  ASSERT_TRUE(a && b);
  save("x", "1");
  EXPECT_TRUE(first.wait_for(EventKind::Modify, dir_ / "x"));
  EXPECT_TRUE(second.wait_for(EventKind::Modify, dir_ / "x"));
  // The assignment destroys the first watcher's state and joins its thread. The second thread is
  // untouched, as only ownership of its state moves, so `second` must still see the removal below.
  a = std::move(b);  // the first is stopped; the second keeps watching from its new owner
  fs::remove(dir_ / "x");
  EXPECT_TRUE(second.wait_for(EventKind::Remove, dir_ / "x"));
}

TEST_F(DirWatcherTest, ThePollerNoticesRenamesCreationsAndRemovals) {
  // Made before the watcher starts, so it is in the poller's first look; only an entry seen
  // earlier can be reported as removed.
  std::ofstream(dir_ / "old") << "1";
  Seen seen;
  // At 20 ms, many looks fit into the two seconds that wait_for allows.
  auto w = DirWatcher::start(dir_, seen.handler(), {.poll_interval = 20ms, .force_poll = true});
  ASSERT_TRUE(w) << w.error().message();
  EXPECT_EQ(w->backend(), plat::fswatch::Backend::Poll);
  std::ofstream(dir_ / "a.json") << "{}";
  // This wait must come before the save: the poller needs a stamp of the first a.json, or it would
  // report the replaced file as Create and not as Modify.
  EXPECT_TRUE(seen.wait_for(EventKind::Create, dir_ / "a.json"));
  save("a.json", "{}");  // same size and maybe the same time: a new inode
  EXPECT_TRUE(seen.wait_for(EventKind::Modify, dir_ / "a.json"));
  fs::remove(dir_ / "old");
  EXPECT_TRUE(seen.wait_for(EventKind::Remove, dir_ / "old"));
}

TEST_F(DirWatcherTest, AMissingDirectoryIsAnError) {
  // The two back ends find the missing directory in different ways, inotify when adding the watch
  // and the poller in its directory check, but must return the same error.
  for (const bool poll : {false, true}) {
    Seen seen;
    auto w = DirWatcher::start(dir_ / "missing", seen.handler(), {.force_poll = poll});
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), std::errc::no_such_file_or_directory);
  }
}

TEST_F(DirWatcherTest, DroppingStopsPromptlyEvenWhilePollingSlowly) {
  Seen seen;
  // With a 60 s interval the thread is almost surely asleep in poll when the watcher is dropped,
  // so ending within a second shows that the wake-up works and not that the interval ran out.
  auto w = DirWatcher::start(dir_, seen.handler(), {.poll_interval = 60s, .force_poll = true});
  ASSERT_TRUE(w);
  // Moving the watcher into an inner scope destroys it at the closing brace, so the measured time
  // includes stopping and joining the thread.
  const auto start = std::chrono::steady_clock::now();
  { auto gone = std::move(*w); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace

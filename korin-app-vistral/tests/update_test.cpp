// The update frame on a callback handle with a quit flag: toasts and their expiry, ToastExpire,
// Quit, and the messages that only make a redraw.
#include "korin_app_vistral/update.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "test_platform.hpp"

namespace {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::update::actualizar;
using korin_app_vistral::update::push_toast;
using toast::ToastKind;

// What reached the handle's callback, with the platform clock's reading at that moment.
struct Received {
  // Guards `messages`: the callback can run on a toast's timer thread while the test reads.
  std::mutex mutex;
  std::vector<std::pair<Msg, plat::sys::MonotonicClock::time_point>> messages;

  // Takes the lock itself. Calling it with `mutex` already held would lock a non-recursive mutex
  // twice.
  std::size_t size() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
};

struct Frame {
  using Clock = plat::sys::ManualClock;
  korin_test::TestPlatform platform;
  // Shared with the callback, which keeps its own reference, so a message that arrives late still
  // has a live object to go to.
  std::shared_ptr<Received> received = std::make_shared<Received>();
  std::shared_ptr<std::atomic<bool>> quit_flag = std::make_shared<std::atomic<bool>>(false);
  // Captures copies and not `this`, so the callback does not depend on the Frame's lifetime.
  // Messages are only recorded here, never applied to `model`; a test applies those it wants
  // through `actualizar`.
  Handle handle = Handle::Callback([r = received, clock = platform.clock](Msg m) {
                    std::lock_guard lock(r->mutex);
                    r->messages.emplace_back(std::move(m), clock.now());
                  }).with_quit_flag(quit_flag);
  Model model = platform.start();

  // Waits (bounded) until `n` messages arrived.
  bool wait_for(std::size_t n) {
    // At most 2000 sleeps of 5 ms, about ten seconds of real time, whatever the manual clock says.
    // A timeout shows only in the result, so the caller has to check it.
    for (int i = 0; i < 2000 && received->size() < n; ++i)
      std::this_thread::sleep_for(5ms);
    return received->size() >= n;
  }
};

// Keeps the order of `toasts`, so comparing the result checks the order as well as the members.
std::vector<std::uint64_t> ids(const Model& m) {
  std::vector<std::uint64_t> out;
  for (const toast::Toast& t : m.toasts)
    out.push_back(t.id);
  return out;
}

TEST(Toasts, TwoRaisedTogetherGetConsecutiveIdsAndEachExpiresFourSecondsAfterItsCreation) {
  Frame f;
  // The first toast's timer moves the test clock on by its four seconds as soon as it runs,
  // which may be before the second is raised: each creation is bracketed by the clock's reads.
  std::vector<std::pair<Frame::Clock::time_point, Frame::Clock::time_point>> created;
  for (const auto& [text, kind] : {std::pair{"Guardado · a.json", ToastKind::Success},
                                   std::pair{"No se pudo guardar: disco lleno", ToastKind::Error}}) {
    // The creation time lies somewhere between this read and the one after the push, so the expiry
    // must lie between the two reads plus 4 s. An exact value cannot be expected while a timer may
    // be moving the clock.
    const auto before = f.platform.clock.now();
    push_toast(f.model, f.handle, text, kind);
    created.emplace_back(before, f.platform.clock.now());
  }

  EXPECT_EQ(ids(f.model), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(f.model.next_toast_id, 2u);
  ASSERT_EQ(f.model.toasts.size(), 2u);
  EXPECT_EQ(f.model.toasts[0].kind, ToastKind::Success);
  EXPECT_EQ(f.model.toasts[1].kind, ToastKind::Error);
  EXPECT_EQ(f.model.toasts[1].message, "No se pudo guardar: disco lleno");
  for (std::size_t i = 0; i < f.model.toasts.size(); ++i) {
    const toast::Toast& t = f.model.toasts[i];
    EXPECT_TRUE(t.title.empty());
    EXPECT_TRUE(t.actions.empty());
    EXPECT_GE(t.expires, created[i].first + 4s) << i;
    EXPECT_LE(t.expires, created[i].second + 4s) << i;
  }

  // Waits before taking the lock below, because `wait_for` locks the same mutex through `size()`.
  ASSERT_TRUE(f.wait_for(2));
  std::lock_guard lock(f.received->mutex);
  std::vector<std::uint64_t> expired;
  for (const auto& [m, at] : f.received->messages) {
    const auto* e = m.get_if<Msg::ToastExpire>();
    ASSERT_NE(e, nullptr) << korin_app_vistral::msg::variant_name(m.index());
    expired.push_back(e->id);
    // The id serves as an index only because the ids are 0 and 1 and no toast has been removed:
    // the recorded messages never reached the model.
    EXPECT_GE(at, f.model.toasts[e->id].expires) << "not before its expiry, toast " << e->id;
  }
  // The two timers may deliver in either order, so the ids are sorted before they are compared.
  std::sort(expired.begin(), expired.end());
  EXPECT_EQ(expired, (std::vector<std::uint64_t>{0, 1}));
}

TEST(Toasts, ToastExpireRemovesOnlyItsOwnToastAndNeverTouchesTheStatus) {
  Frame f;
  for (const char* text : {"a", "b", "c"})
    push_toast(f.model, f.handle, text, ToastKind::Success);
  f.model.status = "saved → x.json";

  struct Row {
    std::uint64_t id;
    std::vector<std::uint64_t> left;
  };
  // The rows build on each other. An unknown id, 7, removes nothing, and neither does the second
  // expiry of 1. The last row empties the list.
  const Row rows[] = {{7, {0, 1, 2}}, {1, {0, 2}}, {1, {0, 2}}, {0, {2}}, {2, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // The timers' own messages stop at the recording callback, so each removal seen here comes
    // from this call.
    f.model = actualizar(std::move(f.model), Msg::ToastExpire{.id = r.id}, f.handle);
    EXPECT_EQ(ids(f.model), r.left);
    EXPECT_EQ(f.model.status, "saved → x.json");
  }
}

TEST(Quit, SetsTheQuitFlagAndLeavesTheModelAsItWas) {
  Frame f;
  push_toast(f.model, f.handle, "a", ToastKind::Success);
  f.model.screen = 2;
  f.model.status = "stopped";
  f.model = actualizar(std::move(f.model), Msg::Quit{}, f.handle);
  EXPECT_TRUE(f.quit_flag->load());
  EXPECT_EQ(f.model.screen, 2);
  EXPECT_EQ(f.model.status, "stopped");
  EXPECT_EQ(ids(f.model), (std::vector<std::uint64_t>{0}));
  // Quitting leaves the single open project in place, its `trabajo` still equal to the score in
  // the editor.
  ASSERT_EQ(f.model.proyectos.size(), 1u);
  EXPECT_EQ(f.model.proyectos[0].trabajo, f.model.editor.score);
}

TEST(Update, RedrawOnlyMessagesChangeNothing) {
  Frame f;
  push_toast(f.model, f.handle, "a", ToastKind::Error);
  // Each field is given a value other than its starting one where possible, so a handler that
  // resets it would be noticed.
  f.model.status = "playing · 4.0s";
  f.model.menu_open = 1;
  f.model.menu_highlight = 2;
  for (const Msg& m : {Msg(Msg::MenuFrame{}), Msg(Msg::EstiloBackdrop{}), Msg(Msg::EscuchaBackdrop{})}) {
    SCOPED_TRACE(korin_app_vistral::msg::variant_name(m.index()));
    // Copied before the model is moved into the update, to compare with the score that comes back.
    const korin_core::Score score = f.model.editor.score;
    f.model = actualizar(std::move(f.model), m, f.handle);
    EXPECT_EQ(f.model.status, "playing · 4.0s");
    EXPECT_EQ(ids(f.model), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(f.model.next_toast_id, 1u);
    EXPECT_EQ(f.model.menu_open, std::optional<std::size_t>(1));
    EXPECT_EQ(f.model.menu_highlight, 2);
    EXPECT_EQ(f.model.screen, 0);
    EXPECT_EQ(f.model.editor.score, score);
    EXPECT_FALSE(f.quit_flag->load());
  }
}

}  // namespace

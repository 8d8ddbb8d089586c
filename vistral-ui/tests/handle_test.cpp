/*
 * Exercises the three kinds of message handle, proxy, detached and callback, through direct sends,
 * quit, one-off threads and periodic threads. A proxy handle posts into a fake mailbox that
 * records what it accepts, and a callback handle appends to a list along with the id of the thread
 * it ran on. Both recorders are locked, because background threads write them while the test
 * thread reads copies. Asynchronous results are awaited by polling those copies, and the timing
 * tests use a manual clock, so recorded times do not depend on real delays.
 */
#include "vistral_ui/handle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_ui/user_event.hpp"

namespace vistral_ui {
namespace {

using namespace std::chrono_literals;

struct Msg {
  int n = 0;
  bool operator==(const Msg&) const = default;
};

// The loop's channel as a test sees it: every post in order with the clock's time, and a switch
// that ends the loop (later posts fail) after a number of posts.
class FakeMailbox : public Mailbox {
 public:
  // Filled with designated initialisers in post(), so msg stays empty and quit false unless the
  // event sets them.
  struct Post {
    std::optional<Msg> msg;  // none for a Quit
    bool quit = false;
    plat::sys::ManualClock::time_point at;
  };
  FakeMailbox() = default;
  // The mailbox keeps its own clock object, yet the stamps have to follow the time seen by the
  // handle under test; pass the same ManualClock whose clock() goes to the handle.
  explicit FakeMailbox(plat::sys::ManualClock clock, std::size_t abierto_para = SIZE_MAX)
      : clock_(clock), abierto_para_(abierto_para) {}

  bool post(UserEvent e) override {
    std::lock_guard lock(m_);
    // Counted before the limit check, so refused posts show up here too: with abierto_para 3, a
    // fourth post leaves intentos at 4 and aceptados at 3.
    ++intentos_;
    if (aceptados_.size() >= abierto_para_) return false;
    Post p{.at = clock_.now()};
    if (auto* m = std::get_if<UserEvent::Msg>(&e.value)) p.msg = m->message.take<Msg>();
    p.quit = std::holds_alternative<UserEvent::Quit>(e.value);
    aceptados_.push_back(p);
    return true;
  }
  // Accepted posts are never removed, so lowering the limit to their present number refuses every
  // later one; on an unused mailbox the limit becomes 0.
  void cerrar() {
    std::lock_guard lock(m_);
    abierto_para_ = aceptados_.size();
  }
  std::vector<Post> aceptados() const {
    std::lock_guard lock(m_);
    return aceptados_;
  }
  std::size_t intentos() const {
    std::lock_guard lock(m_);
    return intentos_;
  }

 private:
  plat::sys::ManualClock clock_;
  mutable std::mutex m_;
  std::size_t abierto_para_ = SIZE_MAX;
  std::size_t intentos_ = 0;
  std::vector<Post> aceptados_;
};

// What a callback handle saw: each message with the thread it arrived on.
struct Recibidos {
  std::mutex m;
  std::vector<std::pair<Msg, std::thread::id>> todos;
  // Returns a copy made under the lock, so the caller can inspect it while another thread goes on
  // appending.
  auto copia() {
    std::lock_guard lock(m);
    return todos;
  }
};

// One handle of each kind over shared observers.
struct Banco {
  std::shared_ptr<FakeMailbox> buzon = std::make_shared<FakeMailbox>();
  std::shared_ptr<Recibidos> recibidos = std::make_shared<Recibidos>();
  Handle<Msg> handle(HandleCore::Kind kind) const {
    switch (kind) {
      case HandleCore::Kind::Proxy:
        return Handle<Msg>(HandleCore::proxy(buzon));
      case HandleCore::Kind::Detached:
        return Handle<Msg>::Detached();
      case HandleCore::Kind::Callback:
        // The callable holds its own share of the list, which therefore lives as long as the
        // handle even if the Banco goes first.
        return Handle<Msg>::Callback([r = recibidos](Msg m) {
          std::lock_guard lock(r->m);
          r->todos.emplace_back(m, std::this_thread::get_id());
        });
    }
    return Handle<Msg>::Detached();
  }
};

// Polls every 5 ms, up to 2000 times, so it gives up after roughly 10 s. The predicate runs on the
// calling thread and once more for the result, so it must be repeatable.
template <class Pred>
bool esperar(Pred listo) {
  for (int i = 0; i < 2000 && !listo(); ++i)
    std::this_thread::sleep_for(5ms);
  return listo();
}

// Linux lists one entry per live thread in this directory, the calling thread included.
std::size_t hilos_del_proceso() {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

using Kind = HandleCore::Kind;

TEST(Handle, DispatchAndDespacharByKind) {
  struct Caso {
    Kind kind;
    bool via_despachar;
    std::size_t posts, llamadas;
  };
  const Caso casos[] = {
      {Kind::Proxy, false, 1, 0},   {Kind::Proxy, true, 1, 0},     {Kind::Detached, false, 0, 0},
      {Kind::Detached, true, 0, 0}, {Kind::Callback, false, 0, 1}, {Kind::Callback, true, 0, 1},
  };
  for (const Caso& c : casos) {
    Banco b;
    Handle<Msg> h = b.handle(c.kind);
    if (c.via_despachar) {
      // Sends through the base reference, as code that knows only the dispatcher interface would,
      // and must have the same effect as dispatch.
      vistral_despacho::Despachador<Msg>& d = h;
      d.despachar(Msg{7});
    } else {
      h.dispatch(Msg{7});
    }
    auto posts = b.buzon->aceptados();
    auto llamadas = b.recibidos->copia();
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " despachar " << c.via_despachar);
    ASSERT_EQ(posts.size(), c.posts);
    ASSERT_EQ(llamadas.size(), c.llamadas);
    if (c.posts) {
      EXPECT_EQ(posts[0].msg, Msg{7});
    }
    if (c.llamadas) {
      EXPECT_EQ(llamadas[0].first, Msg{7});
      EXPECT_EQ(llamadas[0].second, std::this_thread::get_id());  // on the sending thread
    }
  }
}

TEST(Handle, QuitSetsTheSharedFlagAndOnlyAProxyPosts) {
  struct Caso {
    Kind kind;
    bool with_flag;
    std::size_t quits;
  };
  const Caso casos[] = {
      {Kind::Proxy, true, 1},     {Kind::Proxy, false, 1},   {Kind::Detached, true, 0},
      {Kind::Detached, false, 0}, {Kind::Callback, true, 0}, {Kind::Callback, false, 0},
  };
  for (const Caso& c : casos) {
    Banco b;
    auto bandera = std::make_shared<std::atomic<bool>>(false);
    Handle<Msg> h = b.handle(c.kind);
    // Without this step bandera is never attached and must stay false, which is why the check
    // below compares it with with_flag.
    if (c.with_flag) h = h.with_quit_flag(bandera);
    Handle<Msg> clon = h.clone();
    clon.quit();  // through a clone: the flag is shared, not copied
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " flag " << c.with_flag);
    EXPECT_EQ(bandera->load(), c.with_flag);
    auto posts = b.buzon->aceptados();
    ASSERT_EQ(posts.size(), c.quits);
    if (c.quits) {
      EXPECT_TRUE(posts[0].quit);
    }
    EXPECT_TRUE(b.recibidos->copia().empty());  // the callable is never called by quit
  }
}

TEST(Handle, SpawnRunsOnItsOwnThreadAndDeliversByKind) {
  for (Kind kind : {Kind::Proxy, Kind::Detached, Kind::Callback}) {
    SCOPED_TRACE(int(kind));
    Banco b;
    // A promise cannot be copied; the shared pointer keeps the closure copyable and the promise
    // alive for the spawned thread.
    auto hilo = std::make_shared<std::promise<std::thread::id>>();
    auto corrio = hilo->get_future();
    b.handle(kind).spawn([hilo] {
      hilo->set_value(std::this_thread::get_id());
      return Msg{3};
    });
    ASSERT_EQ(corrio.wait_for(10s), std::future_status::ready);  // runs, also when detached
    const std::thread::id donde = corrio.get();
    EXPECT_NE(donde, std::this_thread::get_id());
    // The future becomes ready before the closure returns its message, so delivery may still be
    // pending and has to be polled for.
    if (kind == Kind::Proxy) {
      ASSERT_TRUE(esperar([&] { return b.buzon->aceptados().size() == 1; }));
      EXPECT_EQ(b.buzon->aceptados()[0].msg, Msg{3});
    }
    if (kind == Kind::Callback) {
      ASSERT_TRUE(esperar([&] { return b.recibidos->copia().size() == 1; }));
      EXPECT_EQ(b.recibidos->copia()[0].second, donde);  // delivered on the spawned thread
    }
  }
}

TEST(Handle, DetachedSpawnPeriodicStartsNoThread) {
  // A thread of an earlier test may still be ending: count once the number holds still.
  std::size_t antes = hilos_del_proceso();
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(5ms);
    const std::size_t ahora = hilos_del_proceso();
    if (ahora == antes) break;
    antes = ahora;
  }
  bool llamado = false;
  // Capturing a local by reference is sound only because no thread may be started here.
  Handle<Msg>::Detached().spawn_periodic(1ms, [&] {
    llamado = true;
    return Msg{};
  });
  EXPECT_EQ(hilos_del_proceso(), antes);
  EXPECT_FALSE(llamado);
}

TEST(Handle, PeriodicProxyWaitsOnePeriodAndEndsAtItsFirstPostAfterTheLoop) {
  plat::sys::ManualClock reloj;
  auto buzon = std::make_shared<FakeMailbox>(reloj, /*abierto_para=*/3);
  std::weak_ptr<FakeMailbox> vigilado = buzon;
  std::atomic<int> n = 0;  // the channel's release is no synchronisation the test can lean on
  Handle<Msg>(HandleCore::proxy(buzon, reloj.clock())).spawn_periodic(50ms, [&n] {
    return Msg{++n};
  });
  // Were this reference kept, the weak pointer below would never expire and the wait would time
  // out.
  buzon.reset();  // only the thread holds the channel now

  // The thread lets go of the channel once a post failed, and posts nothing after that.
  ASSERT_TRUE(esperar([&] { return vigilado.expired(); }));
  EXPECT_EQ(n, 4);  // three accepted posts and the refused fourth
}

TEST(Handle, PeriodicProxyPostsNoSoonerThanOnePeriod) {
  plat::sys::ManualClock reloj;
  const auto inicio = reloj.now();
  auto buzon = std::make_shared<FakeMailbox>(reloj, 3);
  Handle<Msg>(HandleCore::proxy(buzon, reloj.clock())).spawn_periodic(50ms, [] { return Msg{1}; });
  // The fourth attempt is the refused one, so the three accepted posts are already recorded by
  // then.
  ASSERT_TRUE(esperar([&] { return buzon->intentos() == 4; }));
  auto posts = buzon->aceptados();
  ASSERT_EQ(posts.size(), 3u);
  for (std::size_t i = 0; i < posts.size(); ++i)
    EXPECT_GE(posts[i].at - inicio, 50ms * static_cast<int>(i + 1)) << "post " << i;
  // The first post is exact, while the loop above gives only lower bounds: 50, 100 and 150 ms
  // after the start.
  EXPECT_EQ(posts[0].at - inicio, 50ms);
}

TEST(Handle, DispatchIntoAnEndedLoopIsDroppedSilently) {
  plat::sys::CapturedLines lineas;
  auto buzon = std::make_shared<FakeMailbox>();
  buzon->cerrar();
  Handle<Msg> h(HandleCore::proxy(buzon));
  h.dispatch(Msg{1});
  h.quit();
  EXPECT_TRUE(buzon->aceptados().empty());
  // Both sends reached the mailbox and were refused there; the handle did not skip them.
  EXPECT_EQ(buzon->intentos(), 2u);
  EXPECT_TRUE(lineas.texts().empty());
}

TEST(Handle, PeriodicCallbackDeliversOnItsThread) {
  plat::sys::ManualClock reloj;
  auto recibidos = std::make_shared<Recibidos>();
  // Built from the core so that the manual clock can be passed in; the sink therefore receives a
  // boxed message and unpacks it itself.
  auto h = Handle<Msg>(HandleCore::callback(
      [recibidos](MsgBox box) {
        std::lock_guard lock(recibidos->m);
        recibidos->todos.emplace_back(*box.take<Msg>(), std::this_thread::get_id());
      },
      reloj.clock()));
  h.spawn_periodic(10ms, [] { return Msg{5}; });
  // The thread may deliver more before the copy is taken, so the count is a minimum.
  ASSERT_TRUE(esperar([&] { return recibidos->copia().size() >= 3; }));
  auto todos = recibidos->copia();
  EXPECT_EQ(todos[0].first, Msg{5});
  EXPECT_NE(todos[0].second, std::this_thread::get_id());
  EXPECT_EQ(todos[1].second, todos[0].second);
}

}  // namespace
}  // namespace vistral_ui

// korin started with the test's environment choosing the mock language model, on a handle that
// collects what the workers post, and a bounded wait for their results.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace korin_test {

// The test's environment chooses the mock back end for the automatic choice.
struct MockPlatform : TestPlatform {
  MockPlatform() { vars["SCRIV_LLM_BACKEND"] = "mock"; }
};

struct WorkerApp {
  using Msg = korin_app_vistral::msg::Msg;

  // What the workers post, in arrival order.
  struct Inbox {
    std::mutex mutex;
    std::vector<Msg> messages;
  };

  MockPlatform platform;
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
  korin_app_vistral::appmodel::Handle handle =
      korin_app_vistral::appmodel::Handle::Callback([box = inbox](Msg m) {
        // Toast expiries come from the toast threads, not the workers.
        if (m.get_if<Msg::ToastExpire>()) return;
        std::lock_guard lock(box->mutex);
        box->messages.push_back(std::move(m));
      });
  korin_app_vistral::appmodel::Model model = platform.start();

  void send(Msg m) {
    model = korin_app_vistral::update::actualizar(std::move(model), std::move(m), handle);
  }

  // Waits (bounded) until `done` holds of what was posted; then takes everything posted.
  std::vector<Msg> take_when(const std::function<bool(const std::vector<Msg>&)>& done) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(inbox->mutex);
        if (done(inbox->messages)) {
          std::vector<Msg> out = std::move(inbox->messages);
          inbox->messages.clear();
          return out;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no result from the worker";
    return {};
  }
};

}  // namespace korin_test

// The answer channel of `UserEvent::PickFile`: the chosen file, or none when nothing was chosen.
//
//   auto reply = std::make_shared<FileReply>();
//   std::future<std::optional<std::filesystem::path>> chosen = reply->promise.get_future();
//   handle.post(UserEvent{UserEvent::PickFile{reply}});
#pragma once

#include <filesystem>
#include <future>
#include <optional>

namespace vistral_ui {

struct FileReply {
  std::promise<std::optional<std::filesystem::path>> promise;
};

}  // namespace vistral_ui

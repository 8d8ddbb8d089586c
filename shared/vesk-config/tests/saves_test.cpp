// Saves that meet other saves, readers, failures and links: each save's temporaries are its own,
// a lock keeps two processes' saves apart, a save that cannot finish puts back what it changed,
// and a linked layer file stays a link.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "config_dir.hpp"
#include "plat/json.hpp"
#include "plat/sys/read_file.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk_config::ConfigError;
using vesk_config::ConfigLayer;
using vesk_config::VeskConfig;
using Clock = std::chrono::steady_clock;

class Saves : public vesk_config_test::ConfigDirTest {
 protected:
  static VeskConfig with(std::string lang, std::string key) {
    VeskConfig c;
    c.lang = std::move(lang);
    c.ai.llm.api_key = std::move(key);
    return c;
  }
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir_))
      all[e.path().filename()] = fs::is_symlink(e.symlink_status())
                                     ? "-> " + fs::read_symlink(e.path()).string()
                                     : get(e.path().filename());
    return all;
  }
};

// Each process saves its own sequence of records, each with a key: the credentials file always
// exists once the first save is done. Under the sanitizers every save costs several times more,
// so those runs save fewer times; the interleaving they test is the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSavesEach = 150;
#else
constexpr int kSavesEach = 400;
#endif

std::string key_of(char who, int n) {
  return fmt::format("sk-{}-{:04}-0123456789", who, n);
}

TEST_F(Saves, TwoProcessesSavingAtOnceNeverLoseASaveNorShowAHalfWrittenFile) {
  ASSERT_TRUE(VeskConfig::save(with("X-0", key_of('X', 0)), platform_));
  std::vector<pid_t> savers;
  for (const char who : {'A', 'B'}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int failed = 0;
      for (int n = 0; n < kSavesEach; ++n)
        if (!VeskConfig::save(with(fmt::format("{}-{}", who, n), key_of(who, n)), platform_))
          ++failed;
      ::_exit(failed > 100 ? 100 : failed);
    }
    ASSERT_GT(pid, 0);
    savers.push_back(pid);
  }
  // A reader beside them: whatever it finds is a whole file of one save.
  int readings = 0, torn = 0;
  std::vector<std::string> bad;
  std::map<pid_t, int> failed;
  while (failed.size() < savers.size()) {
    for (const char* name : {"config.json", "credenciales.json"}) {
      const auto text = plat::sys::read_file(dir_ / name);
      ++readings;
      if (!text || text->empty() || !plat::json::parse(*text)) {
        ++torn;
        if (bad.size() < 3) bad.push_back(std::string(name) + ": " + text.value_or("<missing>"));
      }
    }
    for (const pid_t pid : savers) {
      int status = 0;
      if (!failed.contains(pid) && ::waitpid(pid, &status, WNOHANG) == pid)
        failed[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  EXPECT_EQ(torn, 0) << "of " << readings << " readings: " << ::testing::PrintToString(bad);
  // Every save reported success: none waited past the lock's patience or met another's files.
  for (const auto& [pid, count] : failed)
    EXPECT_EQ(count, 0) << "saves that failed in process " << pid;

  // Whatever finished last is what both files hold, from the same save.
  const VeskConfig last = VeskConfig::load(platform_);
  const std::string final_lang = last.lang;
  ASSERT_EQ(final_lang.size() > 2 ? final_lang.substr(1) : "", "-" + std::to_string(kSavesEach - 1))
      << final_lang;
  EXPECT_EQ(last.ai.llm.api_key, key_of(final_lang[0], kSavesEach - 1));
  EXPECT_EQ(files().size(), 2u) << ::testing::PrintToString(files());  // no lock, no temporary
}

// A publish that fails for config.json leaves both files as they were, whatever the save did to
// the credentials first.
TEST_F(Saves, AFailedSecondRenameLeavesBothFilesAsBefore) {
  struct Case {
    const char* what;
    std::optional<std::string> credentials;  // none: no file before
    VeskConfig record;
  };
  const Case cases[] = {
      {"the key changes", R"({"ai":{"llm":{"api_key":"sk-viejo-0123456789"}}})",
       with("en-US", "sk-nuevo-0123456789")},
      {"the key was not there", std::nullopt, with("en-US", "sk-nuevo-0123456789")},
      {"the key goes", R"({"ai":{"llm":{"api_key":"sk-viejo-0123456789"}}})", with("en-US", "")},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    put("config.json", R"({"lang": "qu-PE"})");
    if (c.credentials) put("credenciales.json", *c.credentials);
    const auto before = files();
    vesk_config::Platform failing = platform_;
    failing.publish = [](plat::sys::AtomicFile& file) -> std::expected<void, std::error_code> {
      if (file.target().filename() == "config.json")
        return std::unexpected(std::make_error_code(std::errc::io_error));
      return file.publish();
    };
    const auto saved = VeskConfig::save(c.record, failing);
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error().kind, ConfigError::Kind::Io) << c.what;
    // The message names the temporary that could not be renamed.
    EXPECT_TRUE(std::regex_search(to_string(saved.error()),
                                  std::regex(R"(^io: .*/config\.[A-Za-z0-9]{6}\.json\.tmp: )")))
        << c.what << ": " << to_string(saved.error());
    EXPECT_EQ(files(), before) << c.what;
  }
}

TEST_F(Saves, ALinkedLayerFileIsWrittenThroughAndStaysALink) {
  const fs::path dotfiles = root_ / "dotfiles" / "vesk";
  fs::create_directories(dotfiles);
  fs::create_directories(dir_);
  std::ofstream(dotfiles / "config.json") << "{}";
  fs::create_symlink("../dotfiles/vesk/config.json", dir_ / "config.json");
  fs::create_symlink(dotfiles / "credenciales.json", dir_ / "credenciales.json");  // dangling

  ASSERT_TRUE(VeskConfig::save(with("en-US", "sk-0123456789"), platform_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "config.json"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "credenciales.json"));
  EXPECT_EQ(plat::sys::read_file(dotfiles / "config.json"), "{\n  \"lang\": \"en-US\"\n}");
  EXPECT_EQ(VeskConfig::load(platform_), with("en-US", "sk-0123456789"));
  // Nothing left beside either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 2);
  EXPECT_EQ(files().size(), 2u);
}

// A save that cannot have the lock within its patience fails, naming the lock, and writes nothing.
TEST_F(Saves, ALockHeldByAnotherProcessFailsTheSaveAfterFiveSeconds) {
  put("config.json", "{}");
  const fs::path lock = dir_ / "config.json.lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const auto started = Clock::now();
  const auto saved = VeskConfig::save(with("en-US", ""), platform_);
  const auto waited = Clock::now() - started;
  ::close(fd);
  ASSERT_FALSE(saved);
  EXPECT_EQ(to_string(saved.error()),
            "io: " + lock.string() + ": el bloqueo sigue tomado por otro proceso");
  EXPECT_GE(waited, 4900ms);
  EXPECT_EQ(get("config.json"), "{}");
  // With the lock free again the save goes through and takes its lock file away.
  fs::remove(lock);
  EXPECT_TRUE(VeskConfig::save(with("en-US", ""), platform_));
  EXPECT_FALSE(fs::exists(lock));
}

}  // namespace

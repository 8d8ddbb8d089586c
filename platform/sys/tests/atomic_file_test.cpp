#include "plat/sys/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using plat::sys::AtomicFile;
using plat::sys::write_atomic;

class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/atomic_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporary) {
  const fs::path target = dir_ / "score.json";
  const fs::path temp = dir_ / "score.json.tmp";
  std::ofstream(target) << "old";
  ASSERT_TRUE(write_atomic(target, temp, std::string_view("new content")));
  EXPECT_EQ(read(target), "new content");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AtomicFileTest, TruncatesAStaleTemporary) {
  const fs::path target = dir_ / "a";
  const fs::path temp = dir_ / "a.tmp";
  std::ofstream(temp) << "a much longer stale temporary from a crash";
  ASSERT_TRUE(write_atomic(target, temp, std::string_view("short")));
  EXPECT_EQ(read(target), "short");
}

// Whatever stands at the temporary's name is removed, never written through: what a link or a
// second name points at keeps its content, and the target becomes a plain file of its own.
TEST_F(AtomicFileTest, WhatStandsAtTheTemporaryIsReplacedNotWrittenThrough) {
  using Plant = void (*)(const fs::path& temp, const fs::path& victim);
  const Plant link = [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); };
  struct Case {
    const char* name;
    bool victim_exists;
    Plant plant;
  };
  const Case cases[] = {
      {"link to a victim", true, link},
      {"dangling link (must not create its destination)", false, link},
      {"stale temporary that is also the victim's name", true,
       [](const fs::path& t, const fs::path& v) { fs::create_hard_link(v, t); }},
      {"fifo (opening it would wait for a reader)", false,
       [](const fs::path& t, const fs::path&) { ASSERT_EQ(mkfifo(t.c_str(), 0666), 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / std::to_string(n++);
    fs::create_directory(folder);
    const fs::path target = folder / "x.korinproj";
    const fs::path temp = folder / "x.korinproj.tmp";
    const fs::path victim = folder / "victim";
    std::ofstream(target) << "old";
    if (c.victim_exists) std::ofstream(victim) << "victim";
    c.plant(temp, victim);

    const auto r = write_atomic(target, temp, std::string_view("new content"));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(read(target), "new content");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    if (c.victim_exists) {
      EXPECT_EQ(read(victim), "victim");
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    }
  }
}

// A folder at the temporary's name is not ours to remove, empty or not.
TEST_F(AtomicFileTest, AFolderAtTheTemporaryIsAnErrorAndStays) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty folder" : "folder with a file");
    const fs::path target = dir_ / "song.json";
    const fs::path temp = dir_ / "song.json.tmp";
    std::ofstream(target) << "old";
    fs::create_directory(temp);
    if (!empty) std::ofstream(temp / "inside") << "kept";

    const auto r = write_atomic(target, temp, std::string_view("new"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::errc::is_a_directory);
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(fs::is_directory(temp));
    if (!empty) {
      EXPECT_EQ(read(temp / "inside"), "kept");
    }
    fs::remove_all(temp);
  }
}

// A stale temporary of a wider mode is replaced, not reopened: opening it with truncation would
// keep its old mode, and a secret would be readable by others once renamed into place.
TEST_F(AtomicFileTest, AnOwnerOnlyFileNeverTakesAStaleTemporarysMode) {
  const fs::path target = dir_ / "secret.json";
  const fs::path temp = dir_ / "secret.json.tmp";
  std::ofstream(target) << "old";
  std::ofstream(temp) << "stale";
  fs::permissions(target, fs::perms(0644));
  fs::permissions(temp, fs::perms(0666));
  const mode_t old_mask = umask(022);
  const auto r = write_atomic(target, temp, std::string_view("new"), plat::sys::owner_only);
  umask(old_mask);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
}

TEST_F(AtomicFileTest, AbandonedWriteKeepsTheOldFile) {
  const fs::path target = dir_ / "p.korinproj";
  const fs::path temp = dir_ / "p.korinproj.tmp";
  std::ofstream(target) << "old";
  {
    auto file = AtomicFile::open(target, temp);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string_view("half")));
  }  // dropped without commit
  EXPECT_EQ(read(target), "old");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  // A folder in the target's place cannot be replaced by a file.
  const fs::path target = dir_ / "busy";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "kept";
  const fs::path temp = dir_ / "busy.tmp";
  const auto r = write_atomic(target, temp, std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(read(target / "inside"), "kept");
}

// Leaving out the fsyncs, or swapping the temporary in, changes nothing a reader of the folder
// sees: the target is replaced, never written through, and a folder there is an error.
TEST_F(AtomicFileTest, AWriteWithoutSyncsReplacesAndFailsAsADurableOne) {
  struct Mode {
    const char* name;
    plat::sys::AtomicWriteOptions options;
  };
  const Mode modes[] = {
      {"durable", {.mode = plat::sys::owner_only}},
      {"without syncs", {.mode = plat::sys::owner_only, .durable = false}},
      {"swapped in", {.mode = plat::sys::owner_only, .durable = false, .swap_in = true}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    const fs::path target = dir_ / "anchos.conf";
    const fs::path temp = dir_ / "anchos.conf.tmp";
    const fs::path second_name = dir_ / "second-name";
    const fs::path linked = dir_ / "linked";
    ASSERT_TRUE(write_atomic(target, temp, "izq=300\n", m.options));  // no target yet
    EXPECT_EQ(read(target), "izq=300\n");
    fs::create_hard_link(target, second_name);
    ASSERT_TRUE(write_atomic(target, temp, "izq=310\n", m.options));
    EXPECT_EQ(read(target), "izq=310\n");
    EXPECT_EQ(read(second_name), "izq=300\n");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, plat::sys::owner_only);
    // A link at the target is replaced by the file; what it points at keeps its content.
    std::ofstream(linked) << "linked";
    fs::remove(target);
    fs::create_symlink(linked, target);
    ASSERT_TRUE(write_atomic(target, temp, "izq=320\n", m.options));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(read(target), "izq=320\n");
    EXPECT_EQ(read(linked), "linked");
    const fs::path busy = dir_ / "busy";
    fs::create_directory(busy);
    plat::sys::AtomicWriteOptions to_busy = m.options;
    to_busy.mode = plat::sys::kFileMode;
    EXPECT_FALSE(write_atomic(busy, dir_ / "busy.tmp", "x", to_busy));
    EXPECT_TRUE(fs::is_directory(busy));
    EXPECT_FALSE(fs::exists(dir_ / "busy.tmp"));
    for (const fs::path& p : {target, second_name, linked, busy}) fs::remove_all(p);
  }
}

// Asked to skip an unchanged file, only a regular file holding the very same bytes is kept (its
// inode stays); any difference, a link, a folder or no file at all is written as before.
TEST_F(AtomicFileTest, AnUnchangedFileIsKeptOnlyWhenEveryByteMatches) {
  const std::string big(3 << 20, 'k');  // over one read stretch
  std::string big_tail = big;
  big_tail.back() = 'x';
  const auto regular = [](const fs::path& target, const fs::path&, const std::string& old) {
    std::ofstream(target, std::ios::binary) << old;
  };
  const auto via_link = [](const fs::path& target, const fs::path& dir, const std::string& old) {
    std::ofstream(dir / "elsewhere", std::ios::binary) << old;
    fs::create_symlink(dir / "elsewhere", target);
  };
  const auto nothing = [](const fs::path&, const fs::path&, const std::string&) {};
  using Place = void (*)(const fs::path&, const fs::path&, const std::string&);
  struct Case {
    const char* name;
    Place place;
    std::string old;
    std::string now;
    bool skip = true;  // the option
    bool kept;
  };
  const Case cases[] = {
      {"same bytes", regular, "proyecto", "proyecto", true, true},
      {"both empty", regular, "", "", true, true},
      {"same large file", regular, big, big, true, true},
      {"last byte of a large file", regular, big, big_tail, true, false},
      {"same size", regular, "proyecto", "proyectO", true, false},
      {"file shorter", regular, "proy", "proyecto", true, false},
      {"file longer", regular, "proyecto!", "proyecto", true, false},
      {"without the option", regular, "proyecto", "proyecto", false, false},
      {"a link to the same bytes", via_link, "proyecto", "proyecto", true, false},
      {"no file", nothing, "", "proyecto", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "p.korinproj";
    const fs::path temp = dir_ / "p.korinproj.tmp";
    c.place(target, dir_, c.old);
    struct stat before{};
    const bool existed = ::lstat(target.c_str(), &before) == 0;
    ASSERT_TRUE(write_atomic(target, temp, std::as_bytes(std::span(c.now.data(), c.now.size())),
                             {.skip_if_same = c.skip}));
    EXPECT_EQ(read(target), c.now);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_FALSE(fs::exists(temp));
    struct stat after{};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(existed && after.st_ino == before.st_ino, c.kept);
    if (c.place == +via_link) {
      EXPECT_EQ(read(dir_ / "elsewhere"), c.old);
    }
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
  // A folder at the target stays an error.
  fs::create_directory(dir_ / "busy");
  EXPECT_FALSE(write_atomic(dir_ / "busy", dir_ / "busy.tmp", std::as_bytes(std::span("x", 1)),
                            {.skip_if_same = true}));
}

TEST_F(AtomicFileTest, UnwritableFolderIsAnError) {
  const fs::path target = dir_ / "missing" / "f";
  const auto r = write_atomic(target, dir_ / "missing" / "f.tmp", std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

// Saves that may run at once each get a temporary of their own, so none can publish another's
// half-written file.
TEST_F(AtomicFileTest, AUniqueTemporaryIsEverySavesOwn) {
  const mode_t old_mask = umask(0);
  auto a = AtomicFile::open_unique(dir_ / "config.json", plat::sys::owner_only);
  auto b = AtomicFile::open_unique(dir_ / "config.json");
  auto c = AtomicFile::open_unique(dir_ / "notas");
  umask(old_mask);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a->temp(), b->temp());
  for (const auto* file : {&*a, &*b})
    EXPECT_TRUE(std::regex_match(file->temp().filename().string(),
                                 std::regex(R"(config\.[A-Za-z0-9]{6}\.json\.tmp)")))
        << file->temp();
  EXPECT_TRUE(
      std::regex_match(c->temp().filename().string(), std::regex(R"(notas\.[A-Za-z0-9]{6}\.tmp)")));
  EXPECT_EQ(a->temp().parent_path(), dir_);
  EXPECT_EQ(fs::status(a->temp()).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(b->temp()).permissions(), fs::perms(0666));

  // Written whole and flushed under its own name first; the target changes only on publish.
  std::ofstream(dir_ / "config.json") << "old";
  ASSERT_TRUE(a->write(std::string_view("de a")));
  ASSERT_TRUE(b->write(std::string_view("de b")));
  ASSERT_TRUE(a->finish());
  ASSERT_TRUE(b->finish());
  EXPECT_EQ(read(a->temp()), "de a");
  EXPECT_EQ(read(dir_ / "config.json"), "old");
  ASSERT_TRUE(b->publish());
  EXPECT_EQ(read(dir_ / "config.json"), "de b");
  EXPECT_FALSE(fs::exists(b->temp()));
  const fs::path dropped = a->temp();
  { const AtomicFile never_published = std::move(*a); }  // its temporary goes with it
  EXPECT_FALSE(fs::exists(dropped));
  { const AtomicFile unused = std::move(*c); }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFailedPublishLeavesTheTemporaryItNames) {
  const fs::path target = dir_ / "busy.json";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "kept";
  fs::path temp;
  {
    auto file = AtomicFile::open_unique(target);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string_view("nuevo")));
    ASSERT_TRUE(file->finish());
    const auto published = file->publish();
    ASSERT_FALSE(published);
    temp = file->temp();
  }
  EXPECT_EQ(read(temp), "nuevo");
  EXPECT_EQ(read(target / "inside"), "kept");
}

}  // namespace

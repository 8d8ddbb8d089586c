/*
 * Runs a real helper program as the child of run(), and asks find_program() where names lead, then
 * compares the results with fixed expectations. Most tests turn a list of actions into a Command
 * with child() and pass it to run_ok() or lines_of(), which hand back the Finished or the lines
 * delivered. Where a process further down the tree matters, the helper writes its id to a file in
 * a temporary directory, pid_in() reads it, and running() looks for it in /proc. Tests that change
 * the working directory, which all threads share, put it back before any assertion that could
 * leave the test early.
 */
#include "plat/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "plat/sys/read_file.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using plat::process::Command;
using plat::process::End;
using plat::process::ExitStatus;
using plat::process::Finished;
using plat::process::RunOptions;
using plat::process::StartError;
using plat::sys::Env;
using Clock = std::chrono::steady_clock;

// Set by the build as a macro. It needs a directory part, because one test splits it into parent
// path and file name.
const std::string kChild = KORIN_PROCESS_CHILD;

Command child(std::vector<std::string> actions) {
  return Command{.program = kChild, .args = std::move(actions)};
}

// A failed start is recorded as a test failure but does not leave the calling test: the caller
// gets an empty Finished to compare, never an expected without a value.
Finished run_ok(const Command& command, const RunOptions& options = {}) {
  auto finished = plat::process::run(command, options);
  EXPECT_TRUE(finished) << (finished ? "" : to_string(finished.error()));
  return finished ? std::move(*finished) : Finished{};
}

// Takes the options by value because it puts its own on_line in place of whatever the caller set;
// deadline and stop pass through. Each view is copied into a string, so the lines outlive the
// callback.
std::vector<std::string> lines_of(const Command& command, RunOptions options = {}) {
  std::vector<std::string> lines;
  options.on_line = [&](std::string_view line) { lines.emplace_back(line); };
  const Finished finished = run_ok(command, options);
  // With on_line set, standard output goes to the callback alone, so nothing may be left in `out`.
  EXPECT_EQ(finished.out, "");
  return lines;
}

// Still running a moment later, not even a zombie: what must never be true of a descendant after
// run(). A killed process dies when the kernel next schedules it, so this waits a little.
bool running(pid_t pid) {
  // 200 looks 10 ms apart: a process that stays alive costs about two seconds before the answer is
  // true, a dead one returns at the first look that misses it.
  for (int tries = 0; tries < 200; ++tries) {
    const auto stat = plat::sys::read_file(fmt::format("/proc/{}/stat", pid));
    if (!stat) return false;
    // The second field is the program's name in parentheses, and the name may hold spaces or ')'
    // itself, so only the last ')' ends it. In "41 (a) b) Z 1" the state letter is two places
    // after that one, here Z: dead but not yet reaped, which counts as not running.
    const std::size_t paren = stat->rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat->size() || (*stat)[paren + 2] == 'Z')
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Gives 0 when the file is missing or holds no number, so callers can poll for a positive id or
// assert one.
pid_t pid_in(const std::filesystem::path& file) {
  pid_t pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// The temporary stream closes at the end of its statement, so the text is written before the mode
// is replaced; a file without write permission can be made this way.
void make_file(const std::filesystem::path& path, std::filesystem::perms perms) {
  std::ofstream(path) << "#!/bin/sh\n";
  std::filesystem::permissions(path, perms);
}

TEST(Run, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  // "argv" is the only action here. The other strings match no verb, so the helper prints them and
  // does nothing else with them. The last one holds a line feed, which is why the output is
  // compared whole and not by lines.
  const std::vector<std::string> args = {
      "argv", "dos palabras", "$HOME", "'comillas\"", "; rm -rf x", "", "*", "-p", "línea\nnueva"};
  const Finished finished = run_ok(child(args));
  std::string want = "[" + kChild + "]\n";
  for (const std::string& arg : args)
    want += "[" + arg + "]\n";
  EXPECT_EQ(finished.out, want);
  EXPECT_EQ(finished.end, End::Exited);
  EXPECT_EQ(finished.status, (ExitStatus{.code = 0}));
}

TEST(Run, TheChildGetsTheEnvironmentHandedInPlusTheExtraPairs) {
  const korin_test::TempDir dir("korin-process");
  std::filesystem::copy_file(kChild, dir / "hijo");
  // "hijo" exists only in the second PATH entry of the environment handed in, so finding it shows
  // that this PATH is searched and not the test's own.
  Command command{
      .program = "hijo",
      .args = {"env:A", "env:B", "env:C", "env:HOME", "cwd", "stdin"},
      .env = Env::of({{"PATH", "/nowhere:" + dir.path().string()}, {"A", "1"}, {"B", "2"}}),
      .extra_env = {{"B", "3"}, {"C", "4"}, {"C", "5"}},
      .cwd = dir.path(),
  };
  // A comes from env, B=3 replaces the 2 in env, and of the two C pairs the later one wins. HOME
  // is unset because env replaces the inherited environment, and standard input is at its end at
  // once, hence 0 bytes.
  EXPECT_EQ(lines_of(command),
            (std::vector<std::string>{"1", "3", "5", "<unset>", dir.path().string(), "0"}));

  // The extra pairs also give the PATH searched, as they give the child's.
  command.env = Env::of({{"PATH", "/nowhere"}});
  command.extra_env = {{"PATH", dir.path().string()}};
  command.args = {"out:encontrado"};
  EXPECT_EQ(lines_of(command), std::vector<std::string>{"encontrado"});
}

TEST(Run, ARelativeProgramPathIsTakenFromKorinsDirectoryNotTheChilds) {
  const korin_test::TempDir dir("korin-process");
  const auto here = std::filesystem::current_path();
  // korin's directory is now the helper's, while the child's is the temporary one, which has no
  // such file. The run can only succeed if "./" is resolved against the former.
  std::filesystem::current_path(std::filesystem::path(kChild).parent_path());
  const Command command{.program = "./" + std::filesystem::path(kChild).filename().string(),
                        .args = {"out:bien"},
                        .cwd = dir.path()};
  const auto finished = plat::process::run(command);
  // Restored before the assertion below, which returns from the test when it fails and would leave
  // later tests in the wrong directory.
  std::filesystem::current_path(here);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->out, "bien\n");
}

TEST(FindProgram, SearchesEachDirectoryForAnExecutableFile) {
  const korin_test::TempDir dir("korin-process");
  // "c/tool" is a directory with the searched name; it has execute permission too, so the
  // permission alone would not rule it out.
  for (const char* sub : {"a", "b", "c", "c/tool"})
    std::filesystem::create_directory(dir / sub);
  make_file(dir / "a/tool", std::filesystem::perms::owner_read);  // not executable
  make_file(dir / "b/tool", std::filesystem::perms::owner_all);
  make_file(dir / "a/only-here", std::filesystem::perms::owner_read);
  const std::string a = (dir / "a").string(), b = (dir / "b").string(), c = (dir / "c").string();
  struct Case {
    const char* what;
    std::string name;
    std::optional<std::string> path;
    std::expected<std::filesystem::path, StartError::Kind> want;
  };
  // A match that may not run is passed over while another entry can still supply one; if none
  // does, the answer is Failed and not NotFound. A name with a slash comes back unchanged even
  // when nothing is there, which leaves the error to the start itself.
  const Case cases[] = {
      {"skips a file that may not run", "tool", a + ":" + b, dir / "b/tool"},
      {"skips a directory of that name", "tool", c + ":" + b, dir / "b/tool"},
      {"stops at the first match", "tool", b + ":" + a, dir / "b/tool"},
      {"only a file that may not run", "only-here", a, std::unexpected(StartError::Failed)},
      {"nowhere", "tool", c, std::unexpected(StartError::NotFound)},
      {"an empty list", "tool", "", std::unexpected(StartError::NotFound)},
      {"no list: /bin and /usr/bin", "sh", std::nullopt, "/bin/sh"},
      {"an empty name", "", a, std::unexpected(StartError::NotFound)},
      {"a name with a slash is a path", "b/tool", "/nowhere", "b/tool"},
      {"a path is not looked at", "/no/such", a, "/no/such"},
  };
  for (const Case& c : cases) {
    const auto got = plat::process::find_program(c.name, c.path);
    if (c.want) {
      EXPECT_EQ(got, *c.want) << c.what;
    } else {
      // Stops here if a path came back, since error() may not be called on an expected that holds
      // a value.
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error().kind, c.want.error()) << c.what;
    }
  }
  // An empty entry is the working directory.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir / "b");
  // "/nowhere::" ends in empty entries. The first of them matches and gives "./tool", with the
  // slash that marks it as a path.
  EXPECT_EQ(plat::process::find_program("tool", "/nowhere::"), "./tool");
  std::filesystem::current_path(here);
}

TEST(Run, StartFailuresSayWhatWentWrong) {
  const korin_test::TempDir dir("korin-process");
  make_file(dir / "plain", std::filesystem::perms::owner_read);
  // Built from a lookup function alone: it can answer for one name but cannot list its variables,
  // and a child's environment needs the list.
  const Env bare([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  struct Case {
    const char* what;
    Command command;
    StartError::Kind kind;
    std::string text;
  };
  // The kind depends on what was missing, not on the error code alone: the absent working
  // directory has the same system text as the absent program, yet it is Failed. The explicit
  // length 3 keeps the NUL inside the argument; without it the string would end after "a".
  const Case cases[] = {
      {"a name on no PATH entry",
       {.program = "korin-no-such-program", .env = Env::of({{"PATH", "/bin"}})},
       StartError::NotFound,
       "No such file or directory"},
      {"a missing path",
       {.program = (dir / "missing").string()},
       StartError::NotFound,
       "No such file or directory"},
      {"a file that may not run",
       {.program = (dir / "plain").string()},
       StartError::Failed,
       "Permission denied"},
      {"a missing working directory",
       {.program = kChild, .cwd = dir / "gone"},
       StartError::Failed,
       "directorio de trabajo «" + (dir / "gone").string() + "»: No such file or directory"},
      {"an environment that cannot list itself",
       {.program = kChild, .env = bare},
       StartError::Failed,
       "el entorno no enumera sus variables: Invalid argument"},
      {"a NUL inside an argument",
       {.program = kChild, .args = {std::string("a\0b", 3)}},
       StartError::Failed,
       "argumento o variable con un byte NUL o un nombre inválido: Invalid argument"},
      {"a variable name with =",
       {.program = kChild, .extra_env = {{"A=B", "c"}}},
       StartError::Failed,
       "argumento o variable con un byte NUL o un nombre inválido: Invalid argument"},
  };
  for (const Case& c : cases) {
    const auto got = plat::process::run(c.command);
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error().kind, c.kind) << c.what;
    EXPECT_EQ(to_string(got.error()), c.text) << c.what;
  }
}

TEST(Run, ReportsHowTheChildEnded) {
  struct Case {
    std::vector<std::string> actions;
    ExitStatus want;
  };
  const Case cases[] = {
      {{"exit:0"}, {.code = 0}},
      {{"exit:3"}, {.code = 3}},
      {{"signal:9"}, {.signal = 9}},
      {{"signal:15"}, {.signal = 15}},
  };
  for (const Case& c : cases) {
    const Finished finished = run_ok(child(c.actions));
    EXPECT_EQ(finished.status, c.want) << c.actions[0];
    // Only "exit:0" names code 0, so it alone must count as success; a death by signal must not.
    EXPECT_EQ(finished.status && finished.status->success(), c.want.code == 0) << c.actions[0];
  }
}

TEST(Run, OutputComesWholeOrByLines) {
  // "cua" and "tro" are written separately, so the reader must join them into one line, and must
  // deliver "cuatro" although no line feed follows. Only the line feed is taken off: "tres\r"
  // keeps its carriage return, and the empty line is delivered as well.
  const Command command = child({"out:uno", "raw:dos\ntres\r\n\ncua", "raw:tro"});
  EXPECT_EQ(run_ok(command).out, "uno\ndos\ntres\r\n\ncuatro");
  EXPECT_EQ(lines_of(command), (std::vector<std::string>{"uno", "dos", "tres\r", "", "cuatro"}));
  // No output means no lines, not one empty line.
  EXPECT_EQ(lines_of(child({"exit:0"})), std::vector<std::string>{});
}

TEST(Run, StandardErrorKeepsItsLastPartWhileBothPipesFlow) {
  // 10 MiB of standard error before any output: the pipe must be drained for the child to go on.
  const Command command = child({"flood:10485760", "err:FIN", "out:hecho"});
  // Both ways of taking standard output are tried, as standard error has to be drained alongside
  // either.
  for (const bool by_lines : {false, true}) {
    std::vector<std::string> lines;
    RunOptions options;
    if (by_lines) options.on_line = [&](std::string_view line) { lines.emplace_back(line); };
    const Finished finished = run_ok(command, options);
    // Far more than kErrorTail was written, so exactly that many bytes remain, and they must be
    // the newest: the end of the flood followed by "FIN".
    EXPECT_EQ(finished.err.size(), plat::process::kErrorTail);
    EXPECT_TRUE(finished.err.ends_with("eeeeFIN\n"));
    // at() throws if no line arrived, which fails the test instead of reading past the end.
    EXPECT_EQ(by_lines ? lines.at(0) + "\n" : finished.out, "hecho\n");
  }
  EXPECT_EQ(run_ok(child({"err:corto"})).err, "corto\n");
}

TEST(Run, ADescendantHoldingThePipesDoesNotHoldTheRun) {
  const korin_test::TempDir dir("korin-process");
  const auto started = Clock::now();
  const Finished finished = run_ok(child({"grandchild:" + (dir / "pid").string(), "out:listo"}));
  // The grandchild holds the write ends for a minute, so a run that waited for end of file on the
  // pipes would miss this bound.
  EXPECT_LT(Clock::now() - started, 10s);
  EXPECT_EQ(finished.end, End::Exited);
  EXPECT_EQ(finished.out, "listo\n");
  const pid_t grandchild = pid_in(dir / "pid");
  // Without a real id the next check would prove nothing: there is no /proc/0, so running(0) is
  // false.
  ASSERT_GT(grandchild, 0);
  EXPECT_FALSE(running(grandchild));
}

TEST(Run, TheDeadlineOrAStopEndsTheRunAndKillsTheGroup) {
  const korin_test::TempDir dir("korin-process");
  // The order matters: by the time "antes" is written the grandchild exists and its id is on file.
  // The final sleep outlasts the 10 s bound, so the child cannot end the run in time by itself.
  const Command command =
      child({"grandchild:" + (dir / "pid").string(), "out:antes", "sleep:30000"});
  for (const End want : {End::DeadlineReached, End::Stopped}) {
    std::stop_source stop;
    RunOptions options;
    if (want == End::DeadlineReached) {
      options.deadline = Clock::now() + 2s;
    } else {
      // Once the child has said its line it is asleep, with its grandchild started.
      options.stop = stop.get_token();
      options.on_line = [&](std::string_view) { stop.request_stop(); };
    }
    const auto started = Clock::now();
    const Finished finished = run_ok(command, options);
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_EQ(finished.end, want);
    // In the stop case on_line took the line, so `out` stays empty; in the deadline case what was
    // read before the end is kept.
    EXPECT_EQ(finished.out, want == End::DeadlineReached ? "antes\n" : "");
    const pid_t grandchild = pid_in(dir / "pid");
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(running(grandchild));
    // Otherwise the second pass could read the first pass's id and check a process long gone.
    std::filesystem::remove(dir / "pid");
  }

  std::stop_source already;
  // The request comes before run() is called. A run that noticed only later requests would sleep
  // out its 30 seconds and end as Exited.
  already.request_stop();
  EXPECT_EQ(run_ok(child({"sleep:30000"}), {.stop = already.get_token()}).end, End::Stopped);
}

TEST(Run, TheChildHoldsOnlyItsThreeStandardDescriptors) {
  // One korin opened without close-on-exec, as other code might.
  const int leaky = ::open("/dev/null", O_RDONLY);
  // Below 3 it would take a standard stream's place and could not show up as an extra descriptor.
  ASSERT_GE(leaky, 3);
  // The helper leaves out the descriptor it reads the list with and puts a space after each
  // number, hence the one before the line feed.
  EXPECT_EQ(run_ok(child({"fds"})).out, "0 1 2 \n");
  ::close(leaky);
}

TEST(Run, TheParentDeathSignalIsAnOption) {
  // 0 means that no signal is set, the default; with the option it is 9, SIGKILL.
  EXPECT_EQ(lines_of(child({"pdeathsig"})), std::vector<std::string>{"0"});
  Command command = child({"pdeathsig"});
  command.die_with_parent = true;
  EXPECT_EQ(lines_of(command), std::vector<std::string>{"9"});
}

TEST(Run, RunsOnSeveralThreadsKeepTheirOwnPipes) {
  // One element per thread and no resizing while they run, so the threads need no lock.
  std::vector<std::string> outs(8);
  {
    // The jthreads join at the end of this block, so the strings are complete before they are
    // compared.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < outs.size(); ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 4; ++i)
          outs[t] += run_ok(child({fmt::format("raw:{}", t), "sleep:5"})).out;
      });
  }
  // Thread 3 must have gathered "3333"; a digit from another thread means that pipes were crossed.
  // One digit per thread limits this to ten threads.
  for (std::size_t t = 0; t < outs.size(); ++t)
    EXPECT_EQ(outs[t], std::string(4, static_cast<char>('0' + t)));
}

// A child that writes without pause never keeps the run past its deadline: the deadline is
// looked at on every pass, not only when the pipes fall quiet.
TEST(Run, TheDeadlineHoldsWhileOutputFlows) {
  // A reader slower than the writer, so output is always waiting, yet too slow to reach the
  // output limit before the deadline.
  std::size_t lines = 0;
  RunOptions options;
  options.deadline = Clock::now() + 2s;
  // "gota" and its line feed are 5 bytes, and a pause of at least 1 ms per 1000 lines allows 5 MB
  // a second at most, some 10 MB by the deadline. That has to stay under kMaxOutput, or the run
  // would end as OutputTooLarge.
  options.on_line = [&](std::string_view) {
    if (++lines % 1000 == 0) std::this_thread::sleep_for(1ms);
  };
  const auto started = Clock::now();
  const Finished finished = run_ok(child({"repeat:gota"}), options);
  EXPECT_LT(Clock::now() - started, 3s);
  EXPECT_EQ(finished.end, End::DeadlineReached);
  EXPECT_GT(lines, 0u);
}

// Standard output is bounded whole and by lines: past the limit the run ends, with what was read
// up to it, well before any deadline.
TEST(Run, OutputPastItsLimitEndsTheRun) {
  struct Case {
    const char* what;
    const char* action;
    bool by_lines;
  };
  const Case cases[] = {
      {"a whole output without end", "spew", false},
      {"a whole output of lines without end", "repeat:gota", false},
      {"one line without end", "spew", true},
      {"lines without end", "repeat:gota", true},
  };
  for (const Case& c : cases) {
    // `delivered` adds 1 per line for the line feed taken off, so "gota" counts 5 bytes, as it did
    // in the pipe.
    std::size_t delivered = 0, longest = 0;
    RunOptions options{.deadline = Clock::now() + 60s};
    if (c.by_lines)
      options.on_line = [&](std::string_view line) {
        delivered += line.size() + 1;
        longest = std::max(longest, line.size());
      };
    const auto started = Clock::now();
    const Finished finished = run_ok(child({c.action}), options);
    // Half the deadline, so passing shows that the limit ended the run and not the clock.
    EXPECT_LT(Clock::now() - started, 30s) << c.what;
    EXPECT_EQ(finished.end, End::OutputTooLarge) << c.what;
    EXPECT_LE(finished.out.size(), plat::process::kMaxOutput) << c.what;
    EXPECT_LE(delivered, plat::process::kMaxOutput) << c.what;
    EXPECT_LE(longest, plat::process::kMaxLine) << c.what;
    if (!c.by_lines) {
      // Taken whole, the output is cut exactly at the limit. By lines the total may fall short of
      // it, so only the upper bounds above apply there.
      EXPECT_EQ(finished.out.size(), plat::process::kMaxOutput) << c.what;
    }
  }
}

// A descendant that left the child's process group and session (setsid) is still the run's:
// nothing the child started outlives run(), whichever way the run ends.
TEST(Run, ADescendantThatLeftTheSessionEndsWithTheRun) {
  const korin_test::TempDir dir("korin-process");
  for (const bool child_exits : {true, false}) {
    // A file for each pass: the helper waits until its file exists, and one left from the first
    // pass would let it go on before the new escapee has left the session.
    const std::string file = (dir / (child_exits ? "exits" : "sleeps")).string();
    std::vector<std::string> actions = {"escapee:" + file, "out:listo"};
    if (!child_exits) actions.push_back("sleep:30000");
    // When the child exits by itself, 30 s is only a backstop; when it sleeps, the deadline of 1 s
    // is what ends the run.
    const Finished finished =
        run_ok(child(actions), {.deadline = Clock::now() + (child_exits ? 30s : 1s)});
    EXPECT_EQ(finished.end, child_exits ? End::Exited : End::DeadlineReached);
    EXPECT_EQ(finished.out, "listo\n");
    const pid_t escapee = pid_in(file);
    ASSERT_GT(escapee, 0);
    EXPECT_FALSE(running(escapee)) << (child_exits ? "after the child exited" : "at the deadline");
    // Clears up after a failed check, as the escapee would sleep on for a minute. The assertion
    // above keeps the id positive; kill() with 0 would signal the test's own process group.
    if (running(escapee)) ::kill(escapee, SIGKILL);
  }
}

// korin killed in the middle of a run that dies with it: its whole tree goes too.
TEST(Run, ARunThatDiesWithKorinTakesItsWholeTreeAlong) {
  const korin_test::TempDir dir("korin-process");
  const std::string file = (dir / "escapee").string();
  // No deadline is set, so within its 30 s only korin's death can end this run early.
  Command command = child({"escapee:" + file, "sleep:30000"});
  command.die_with_parent = true;
  const pid_t korin = ::fork();
  // A copy of the test process plays korin, so that it can be killed without ending the tests.
  // Should run() return, _exit leaves without destructors, and the copy does not remove the
  // directory the test still uses.
  if (korin == 0) {
    plat::process::run(command);
    ::_exit(0);
  }
  // The helper renames the file into place once it is written, so a positive id is a whole one,
  // and the escapee has already left the session.
  while (pid_in(file) <= 0)
    std::this_thread::sleep_for(1ms);
  ::kill(korin, SIGKILL);
  ::waitpid(korin, nullptr, 0);
  const pid_t escapee = pid_in(file);
  // The tree is ended by other processes after korin is gone, so it may take a moment; the retries
  // in running() allow for that.
  EXPECT_FALSE(running(escapee));
  if (running(escapee)) ::kill(escapee, SIGKILL);
}

}  // namespace

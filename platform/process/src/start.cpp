// Starting a child: everything the child needs (path, argument and environment arrays) is built
// before fork, because between fork and execve a threaded process may only make
// async-signal-safe calls. The child reports a failed step through a close-on-exec pipe, which
// a successful execve closes. A piped child is started by its keeper (keeper.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "started.hpp"

namespace plat::process {

namespace {

using detail::Fd;

std::unexpected<StartError> failed(int error, std::string what = {}) {
  return std::unexpected(StartError{
      StartError::Failed, std::error_code(error, std::system_category()), std::move(what)});
}

bool has_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// The child's environment: `env`'s variables, then the extra pairs, each replacing its name.
std::optional<std::vector<std::string>> environment_of(const Command& command) {
  auto entries = command.env.entries();
  if (!entries) return std::nullopt;
  for (const auto& [name, value] : command.extra_env) {
    std::erase_if(*entries, [&](const auto& entry) { return entry.first == name; });
    entries->emplace_back(name, value);
  }
  std::vector<std::string> lines;
  lines.reserve(entries->size());
  for (const auto& [name, value] : *entries)
    lines.push_back(name + "=" + value);
  return lines;
}

std::optional<std::string_view> path_variable(const std::vector<std::string>& environment) {
  for (const std::string& line : environment)
    if (line.starts_with("PATH=")) return std::string_view(line).substr(5);
  return std::nullopt;
}

// Keeps a descriptor off 0, 1 and 2, which the child's dup2 calls overwrite: a parent that
// started with one of them closed would otherwise hand the child a pipe end in the wrong place.
bool above_stdio(Fd& fd) {
  if (fd.get() > 2) return true;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

bool make_pipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  return above_stdio(read_end) && above_stdio(write_end);
}

}  // namespace

namespace detail {

void write_report(int fd, Step step, int error) {
  const Report report{step, error};
  // Nothing to do if the parent cannot hear it: the exit status still says the start failed.
  [[maybe_unused]] const ssize_t n = ::write(fd, &report, sizeof report);
}

// Runs in the child, between fork and execve: async-signal-safe calls only, no allocation.
void become_program(const Program& program, pid_t parent) {
  const bool piped = program.null_in >= 0;
  if (piped) ::setpgid(0, 0);
  if (program.die_with_parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone between fork and prctl; then nobody would send the signal.
    if (::getppid() != parent) ::_exit(127);
  }
  // Dispositions korin set (an ignored SIGPIPE) and its blocked signals are not the program's.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    ::sigaction(sig, &default_action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (piped && (::dup2(program.null_in, 0) < 0 || ::dup2(program.out, 1) < 0 ||
                ::dup2(program.err, 2) < 0)) {
    write_report(program.report, Step::Exec, errno);
    ::_exit(127);
  }
  if (program.cwd && ::chdir(program.cwd) != 0) {
    write_report(program.report, Step::Directory, errno);
    ::_exit(127);
  }
  // Descriptors that other code opened without close-on-exec stay out of the program too.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(program.path, program.argv, program.envp);
  write_report(program.report, Step::Exec, errno);
  ::_exit(127);
}

}  // namespace detail

std::string to_string(const StartError& error) {
  std::string text = error.code.message();
  return error.what.empty() ? text : error.what + ": " + text;
}

std::expected<std::filesystem::path, StartError> find_program(
    std::string_view name, std::optional<std::string_view> path_list) {
  if (name.empty())
    return std::unexpected(StartError{StartError::NotFound,
                                      std::make_error_code(std::errc::no_such_file_or_directory)});
  if (name.find('/') != std::string_view::npos) return std::filesystem::path(name);
  std::string_view dirs = path_list.value_or("/bin:/usr/bin");
  bool denied = false;
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : dir) / std::filesystem::path(name);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (::faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0) return candidate;
      denied = true;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  if (denied) return failed(EACCES);
  return std::unexpected(
      StartError{StartError::NotFound, std::make_error_code(std::errc::no_such_file_or_directory)});
}

namespace detail {

std::expected<Started, StartError> start(const Command& command, Wiring wiring) {
  const bool piped = wiring == Wiring::Piped;
  const auto environment = environment_of(command);
  if (!environment) return failed(EINVAL, "el entorno no enumera sus variables");
  bool nul = has_nul(command.program) || has_nul(command.cwd.native());
  for (const std::string& arg : command.args)
    nul = nul || has_nul(arg);
  for (const std::string& line : *environment)
    nul = nul || has_nul(line);
  for (const auto& [name, value] : command.extra_env)
    nul = nul || name.empty() || name.find('=') != std::string::npos;
  if (nul) return failed(EINVAL, "argumento o variable con un byte NUL o un nombre inválido");

  auto found = find_program(command.program, path_variable(*environment));
  if (!found) return std::unexpected(found.error());
  // Absolute before the child changes its working directory.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(*found, ec);
  if (ec) return failed(ec.value());

  std::vector<std::string> arg_text;
  arg_text.reserve(command.args.size() + 1);
  arg_text.push_back(command.program);
  arg_text.insert(arg_text.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (std::string& arg : arg_text)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = *environment;
  std::vector<char*> envp;
  for (std::string& line : env_text)
    envp.push_back(line.data());
  envp.push_back(nullptr);
  Started started;
  Fd null_in, out_write, err_write, report_read, report_write, talk;
  if (piped) {
    null_in.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!null_in || !above_stdio(null_in)) return failed(errno);
    if (!make_pipe(started.out, out_write) || !make_pipe(started.err, err_write))
      return failed(errno);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return failed(errno);
    started.keeper.reset(ends[0]);
    talk.reset(ends[1]);
    if (!above_stdio(started.keeper) || !above_stdio(talk)) return failed(errno);
  }
  if (!make_pipe(report_read, report_write)) return failed(errno);

  const Program program{
      .path = path.c_str(),
      .argv = argv.data(),
      .envp = envp.data(),
      .cwd = command.cwd.empty() ? nullptr : command.cwd.c_str(),
      .null_in = null_in.get(),
      .out = out_write.get(),
      .err = err_write.get(),
      .report = report_write.get(),
      .die_with_parent = command.die_with_parent,
  };
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return failed(errno);
  if (pid == 0) {
    if (piped) keep(program, talk.get());
    become_program(program, parent);
  }

  out_write.reset();
  err_write.reset();
  report_write.reset();
  null_in.reset();
  talk.reset();

  Report report{};
  ssize_t got;
  do {
    got = ::read(report_read.get(), &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    ::waitpid(pid, nullptr, 0);
    if (report.step == Step::Directory)
      return failed(report.error, "directorio de trabajo «" + command.cwd.string() + "»");
    const auto kind = report.error == ENOENT ? StartError::NotFound : StartError::Failed;
    return std::unexpected(
        StartError{kind, std::error_code(report.error, std::system_category()), {}});
  }

  started.pid = pid;
  // By number: glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
  started.pidfd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!started.pidfd) {
    const int error = errno;
    if (piped) {
      end_run(started);
    } else {
      ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
    return failed(error);
  }
  for (const Fd* fd : {&started.out, &started.err})
    if (*fd) ::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK);
  return started;
}

}  // namespace detail

}  // namespace plat::process

// The program the process tests start. Each argument is one action, done in order:
//   out:TEXT     TEXT and a line feed on standard output     raw:TEXT  TEXT alone
//   err:TEXT     TEXT and a line feed on standard error      flood:N   N bytes on standard error
//   argv         every argument, one per line, between [ ]   cwd       the working directory
//   env:NAME     the variable's value, or <unset>            stdin     bytes read from input
//   fds          the open descriptors, one line              pdeathsig the parent-death signal
//   sleep:MS     wait                                        exit:N    exit with that code
//   signal:N     raise that signal
//   grandchild:FILE  start a process that keeps both pipes open and sleeps a minute; its id goes
//                to FILE
//   escapee:FILE     the same, but it leaves the process group and session first (setsid)
//   spew         standard output without end and without a line feed
//   repeat:TEXT  TEXT and a line feed on standard output, again and again without end
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

void put(FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

void list_fds() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  std::string line;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || std::atoi(entry->d_name) == ::dirfd(dir)) continue;
    line += std::string(name) + " ";
  }
  ::closedir(dir);
  put(stdout, line + "\n");
}

void write_pid(const std::string& path, pid_t pid) {
  if (FILE* file = std::fopen(path.c_str(), "w")) {
    std::fprintf(file, "%d\n", pid);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view action = argv[i];
    const std::size_t colon = action.find(':');
    const std::string_view verb = action.substr(0, colon);
    const std::string value(colon == std::string_view::npos ? "" : action.substr(colon + 1));
    if (verb == "out") {
      put(stdout, value + "\n");
    } else if (verb == "raw") {
      put(stdout, value);
    } else if (verb == "err") {
      put(stderr, value + "\n");
    } else if (verb == "flood") {
      put(stderr, std::string(std::stoul(value), 'e'));
    } else if (verb == "argv") {
      for (int j = 0; j < argc; ++j)
        put(stdout, "[" + std::string(argv[j]) + "]\n");
    } else if (verb == "cwd") {
      char here[4096];
      if (::getcwd(here, sizeof here)) put(stdout, std::string(here) + "\n");
    } else if (verb == "env") {
      const char* v = std::getenv(value.c_str());
      put(stdout, (v ? std::string(v) : "<unset>") + "\n");
    } else if (verb == "stdin") {
      char buffer[256];
      std::size_t total = 0;
      for (ssize_t n; (n = ::read(0, buffer, sizeof buffer)) > 0;)
        total += static_cast<std::size_t>(n);
      put(stdout, std::to_string(total) + "\n");
    } else if (verb == "fds") {
      list_fds();
    } else if (verb == "pdeathsig") {
      int sig = -1;
      ::prctl(PR_GET_PDEATHSIG, &sig);
      put(stdout, std::to_string(sig) + "\n");
    } else if (verb == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(value)));
    } else if (verb == "exit") {
      return std::stoi(value);
    } else if (verb == "signal") {
      ::raise(std::stoi(value));
    } else if (verb == "spew") {
      const std::string chunk(64 * 1024, 'x');
      while (std::fwrite(chunk.data(), 1, chunk.size(), stdout) == chunk.size()) {
      }
      return 1;
    } else if (verb == "repeat") {
      const std::string line = value + "\n";
      while (std::fwrite(line.data(), 1, line.size(), stdout) == line.size()) {
      }
      return 1;
    } else if (verb == "grandchild") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::sleep(60);
        ::_exit(0);
      }
      write_pid(value, pid);
    } else if (verb == "escapee") {
      // The file appears once the grandchild has left: the run cannot end before that.
      const std::string partial = value + ".part";
      if (::fork() == 0) {
        ::setsid();
        write_pid(partial, ::getpid());
        std::rename(partial.c_str(), value.c_str());
        ::sleep(60);
        ::_exit(0);
      }
      while (::access(value.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return 0;
}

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
    } else if (verb == "grandchild") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::sleep(60);
        ::_exit(0);
      }
      if (FILE* file = std::fopen(value.c_str(), "w")) {
        std::fprintf(file, "%d\n", pid);
        std::fclose(file);
      }
    }
  }
  return 0;
}

/*
 * Hashes bytes with the external b3sum command by way of a temporary file; without the command the
 * result is empty, so comparisons fail.
 */
#include "muestras.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace format_test {

std::string b3sum(std::span<const std::uint8_t> bytes) {
  char path[] = "/tmp/format_test_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "mkstemp failed";
  close(fd);
  // The unnamed stream closes at the semicolon, so the data is flushed before b3sum opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string cmd = std::string("b3sum --no-names ") + path;
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[128];
    while (fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  std::remove(path);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

}  // namespace format_test

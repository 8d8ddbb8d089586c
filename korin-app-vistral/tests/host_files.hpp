// What the tests take from the machine: a shell command's output and the spoken word alsa-utils
// installs (scripts/deps brings the package).
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace korin_test {

// Where Debian puts the spoken word; the guion scripts that drop it name this path too.
inline constexpr const char* kFrontCenterWav = "/usr/share/sounds/alsa/Front_Center.wav";

// The standard output of a shell command; empty when it cannot start.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
      out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The path of the spoken word as alsa-utils' package lists it; empty when it is not installed.
inline std::string listed_front_center() {
  std::istringstream lines(command_output("dpkg -L alsa-utils"));
  for (std::string line; std::getline(lines, line);)
    if (line.ends_with("/Front_Center.wav")) return line;
  return {};
}

}  // namespace korin_test

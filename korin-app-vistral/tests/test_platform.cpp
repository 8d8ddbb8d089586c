// The test platform, compiled once rather than in every batch of tests that starts the application.
#include "test_platform.hpp"

namespace korin_test {

// `dir` is a member with its own initializer, so the temporary folder is there by the time the
// body creates folders in it.
TestPlatform::TestPlatform(plat::audio_io::FakeHostSetup audio)
    : host(std::make_shared<plat::audio_io::FakeHost>(std::move(audio))) {
  for (const char* sub : {"home", "config", "data", "state", "cache", "tmp"})
    std::filesystem::create_directories(dir / sub);
  // This assignment replaces the whole map. A test adds its own variables, such as KORIN_SF2,
  // after construction.
  vars = {{"HOME", (dir / "home").string()},
          {"XDG_CONFIG_HOME", (dir / "config").string()},
          {"XDG_DATA_HOME", (dir / "data").string()},
          {"XDG_STATE_HOME", (dir / "state").string()},
          {"XDG_CACHE_HOME", (dir / "cache").string()},
          {"TMPDIR", (dir / "tmp").string()}};
}

// Built from `vars` on each call, so a variable takes effect only if it is set before the call
// that starts the application.
plat::sys::Env TestPlatform::env() const { return plat::sys::Env::of(vars); }

// The host is shared, not copied: the test pulls buffers from the same fake host the model plays
// on. The wall clock always answers 1700000000 seconds after the epoch, so nothing derived from it
// varies between runs.
korin_app_vistral::appmodel::Plataforma TestPlatform::plataforma() const {
  return {.env = env(),
          .clock = clock.clock(),
          .wall_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); },
          .audio_host = host};
}

korin_app_vistral::appmodel::Model TestPlatform::start() const {
  return korin_app_vistral::appmodel::iniciar(korin_app_vistral::appmodel::Handle::Detached(),
                                              plataforma());
}

// Taken by value so that each name can be moved into its track.
korin_core::Score named_tracks(std::vector<std::string> names) {
  korin_core::Score s;
  for (std::string& n : names)
    s.add_track(korin_core::Track{.name = std::move(n)});
  return s;
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The iterator throws if `root` does not exist. An empty folder gives an empty set.
std::set<std::string> tree(const std::filesystem::path& root) {
  std::set<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    found.insert(std::filesystem::relative(e.path(), root).string());
  return found;
}

}  // namespace korin_test

// The registry with defaults over a temporary tree of 500 desktop files (some in subfolders) and
// 40 application files. Goal: under 30 ms with a warm cache.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_bus/registry.hpp"

namespace {

namespace fs = std::filesystem;

// Writes a throwaway tree of program descriptions under /tmp and times how long a registry takes
// to be built from it. The constructor fills the tree and then points three XDG variables at it;
// `env` hands these to the registry, and the destructor deletes the tree. One tree serves the
// whole benchmark, so writing the files stays outside the timed loop, while each iteration builds
// a new registry.
class Tree {
 public:
  Tree() {
    // `mkdtemp` overwrites the six X's in place, so the pattern must be a writable string and not
    // a literal.
    std::string pattern = "/tmp/korin-bench-apps-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    const fs::path apps = root_ / "config/quarnell/apps";
    const fs::path desktop = root_ / "data/applications";
    fs::create_directories(apps);
    for (int i = 0; i < 500; ++i) {
      // Every fifth file goes to one of seven subfolders, 100 in all: i = 10 lands in grupo3, i =
      // 11 stays at the top.
      const fs::path dir = i % 5 == 0 ? desktop / fmt::format("grupo{}", i % 7) : desktop;
      fs::create_directories(dir);
      std::ofstream(dir / fmt::format("app{}.desktop", i))
          << "# A program of the desktop\n[Desktop Entry]\nType=Application\n"
          << fmt::format("Name=Programa {}\nName[es]=Programa {}\nComment=Hace cosas\n", i, i)
          << fmt::format("Exec=programa{} --abrir %F\nIcon=programa{}\n", i, i)
          << "Categories=Utility;TextEditor;\nMimeType=text/plain;image/png;application/pdf;\n"
          << "\n[Desktop Action nueva]\nName=Nueva ventana\nExec=programa --nueva\n";
    }
    for (int i = 0; i < 40; ++i)
      std::ofstream(apps / fmt::format("app{}.toml", i))
          << fmt::format("id = \"app{}\"\nlabel = \"Aplicación {}\"\nicon = \"◇\"\n", i, i)
          << "category = \"estudio\"\nhandles = [\"text/\", \"audio/midi\"]\n\n"
          << fmt::format("[launch]\nexec = \"app{}\"\nargs = [\"--abrir\"]\n", i);
    // The "none" folder is not created: naming it replaces the system's default data folders,
    // whose programs would change the count.
    env_ = plat::sys::Env::of({{"XDG_CONFIG_HOME", (root_ / "config").string()},
                               {"XDG_DATA_HOME", (root_ / "data").string()},
                               {"XDG_DATA_DIRS", (root_ / "none").string()}});
  }
  ~Tree() { fs::remove_all(root_); }
  const plat::sys::Env& env() const { return env_; }

 private:
  fs::path root_;
  plat::sys::Env env_ = plat::sys::Env::of({});
};

void BM_WithDefaults(benchmark::State& state) {
  const Tree tree;
  std::size_t count = 0;
  for (auto _ : state) {
    const auto registry = app_bus::registry::AppRegistry::with_defaults(tree.env());
    count = registry.entries().size();
    benchmark::DoNotOptimize(count);
  }
  state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(BM_WithDefaults)->Unit(benchmark::kMillisecond);

}  // namespace

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "ia_latido/latido.hpp"
#include "ia_latido/pulso.hpp"
#include "prueba.hpp"

namespace {

namespace fs = std::filesystem;

// How names arrived in a folder: created there, or renamed into it.
class Llegadas {
 public:
  explicit Llegadas(const fs::path& carpeta) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, carpeta.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~Llegadas() { ::close(fd_); }

  // Counts the events so far: {created, renamed in}.
  std::pair<int, int> contar() {
    alignas(inotify_event) char buf[1 << 16];
    std::pair<int, int> n{0, 0};
    for (ssize_t len; (len = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + len;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        n.first += (e->mask & IN_CREATE) != 0;
        n.second += (e->mask & IN_MOVED_TO) != 0;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  int fd_;
};

// Files appear in "uso" only whole: a reader that met one half-written would take it for
// malformed and delete it while its guard is still open.
TEST(Concurrencia, ThreadsGetDistinctFilesThatAReaderBesideThemNeverDeletes) {
  constexpr int kHilos = 8;
  constexpr int kAnuncios = 50;
  korin_test::TempDir dir("latido-hilos");
  const fs::path raiz = dir / "raiz";
  const auto maquina = ia_latido_prueba::maquina({}, ia_latido_prueba::RelojManual(), "/proc");
  ia_latido::anunciar_en(raiz, "notas", "deepseek", "deepseek-chat", maquina);  // makes "uso"
  Llegadas llegadas(raiz / "uso");

  std::vector<std::vector<ia_latido::Latido>> guardas(kHilos);
  std::atomic<bool> escribiendo = true;
  std::thread lector([&] {
    while (escribiendo.load())
      ia_latido::leer_en(raiz, maquina);
  });
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      for (int i = 0; i < kAnuncios; ++i)
        guardas[h].push_back(
            ia_latido::anunciar_en(raiz, "notas", "deepseek", "deepseek-chat", maquina));
    });
  }
  for (std::thread& t : hilos)
    t.join();
  escribiendo = false;
  lector.join();

  std::set<fs::path> archivos;
  for (const auto& de_un_hilo : guardas) {
    for (const ia_latido::Latido& l : de_un_hilo) {
      ASSERT_TRUE(l.archivo_uso());
      EXPECT_TRUE(fs::exists(*l.archivo_uso())) << *l.archivo_uso();
      archivos.insert(*l.archivo_uso());
    }
  }
  EXPECT_EQ(archivos.size(), std::size_t{kHilos * kAnuncios});
  EXPECT_EQ(ia_latido::leer_en(raiz, maquina).usos.size(), std::size_t{kHilos * kAnuncios});
  // A reader that happens to miss the moment a file is half-written proves little; that no file
  // was ever created in "uso", only renamed into it, shows the moment never comes.
  EXPECT_EQ(llegadas.contar(), std::make_pair(0, kHilos * kAnuncios));
}

}  // namespace

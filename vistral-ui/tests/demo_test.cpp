// vistral-demo on the real runtime under SDL's dummy driver, which saves every presented frame as
// a BMP in the working directory: the program ends by itself with 0, its counter bar grows from
// frame to frame, and its overlay appears and goes again.
#ifdef VISTRAL_DEMO
#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the demo in dir; standard output goes to salida.txt, standard error to errores.txt;
// `simular_perdida` sets VISTRAL_SIMULATE_DEVICE_LOSS; `entrada` keeps it running.
pid_t lanzar_demo_en(const fs::path& dir, const char* simular_perdida = nullptr,
                     bool entrada = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(120);
    if (!std::freopen("salida.txt", "w", stdout)) std::_Exit(122);
    if (!std::freopen("errores.txt", "w", stderr)) std::_Exit(123);
    if (simular_perdida) ::setenv("VISTRAL_SIMULATE_DEVICE_LOSS", simular_perdida, 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "velmaro", 1);
    if (entrada)
      ::execl(VISTRAL_DEMO, VISTRAL_DEMO, "--entrada", static_cast<char*>(nullptr));
    else
      ::execl(VISTRAL_DEMO, VISTRAL_DEMO, static_cast<char*>(nullptr));
    std::_Exit(121);
  }
  return pid;
}

// Runs the demo to its end; its exit status, -1 when it did not exit.
int correr_demo_en(const fs::path& dir, const char* simular_perdida = nullptr) {
  const pid_t pid = lanzar_demo_en(dir, simular_perdida);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What one saved frame shows: the bar's length in pixels and whether the overlay is there.
struct Cuadro {
  int barra = 0;
  bool overlay = false;
};

Cuadro leer(const fs::path& bmp_path) {
  SDL_Surface* bmp = SDL_LoadBMP(bmp_path.c_str());
  if (!bmp) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(bmp);
  auto px = [&](int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  };
  Cuadro c;
  while (c.barra < s->w && px(c.barra, 10)[0] > 200 && px(c.barra, 10)[2] < 60)
    ++c.barra;
  const Uint8* o = px(620, 380);
  c.overlay = o[1] > 150 && o[0] < 60;
  SDL_FreeSurface(s);
  return c;
}

std::string leer_texto(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream t;
  t << f.rdbuf();
  return t.str();
}

// The frames SDL saved in dir, in the order it saved them.
std::vector<Cuadro> cuadros_guardados(const fs::path& dir) {
  std::vector<fs::path> frames;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("SDL_window")) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  std::vector<Cuadro> cuadros;
  for (const fs::path& f : frames)
    cuadros.push_back(leer(f));
  return cuadros;
}

TEST(Demo, RunsUntilItsCounterReachesTenWithTheOverlayOpenedAndClosed) {
  const fs::path dir = fs::temp_directory_path() / ("vistral-demo-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(correr_demo_en(dir), 0);

  const std::string texto = leer_texto(dir / "salida.txt");
  EXPECT_TRUE(texto.starts_with("tick 1\ntick 2\ntick 3\nabrir\n")) << texto;
  EXPECT_TRUE(texto.contains("tick 8\ncerrar\ntick 9\ntick 10\n")) << texto;

  const std::vector<Cuadro> cuadros = cuadros_guardados(dir);
  fs::remove_all(dir);
  ASSERT_GE(cuadros.size(), 3u);

  EXPECT_LT(cuadros.front().barra, cuadros.back().barra) << "the counter changed";
  EXPECT_FALSE(cuadros.front().overlay);
  EXPECT_TRUE(std::any_of(cuadros.begin(), cuadros.end(), [](const Cuadro& c) {
    return c.overlay;
  })) << "the overlay was shown";
  EXPECT_FALSE(cuadros.back().overlay) << "and closed again";
}

TEST(Demo, KeepsTickingWhileEveryThirdAcquisitionLosesTheDevice) {
  const fs::path dir =
      fs::temp_directory_path() / ("vistral-demo-perdida-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(correr_demo_en(dir, "3"), 0);

  const std::string salida = leer_texto(dir / "salida.txt");
  EXPECT_TRUE(salida.contains("tick 9\ntick 10\n")) << salida;
  const std::string errores = leer_texto(dir / "errores.txt");
  std::size_t rehechos = 0;
  for (std::size_t i = 0; (i = errores.find("stack GPU reconstruido", i)) != std::string::npos; ++i)
    ++rehechos;

  const std::vector<Cuadro> cuadros = cuadros_guardados(dir);
  fs::remove_all(dir);
  ASSERT_GE(cuadros.size(), 3u);

  // Every acquisition either presents a frame or trips the loss and rebuilds once.
  const std::size_t adquisiciones = cuadros.size() + rehechos;
  EXPECT_GE(rehechos, 2u) << errores;
  EXPECT_EQ(rehechos, adquisiciones / 3) << errores;
  EXPECT_LT(cuadros.front().barra, cuadros.back().barra) << "the frames kept changing";
}

// SIGTERM and SIGINT (kill, a terminal's Ctrl+C, a session ending) close the main window as its
// close button does: the program ends by itself with 0, promptly.
TEST(Demo, EndsWithZeroSoonAfterSigtermOrSigint) {
  for (const int senal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(senal);
    const fs::path dir =
        fs::temp_directory_path() / fmt::format("vistral-demo-senal-{}-{}", senal, ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const pid_t pid = lanzar_demo_en(dir, nullptr, true);
    ASSERT_GT(pid, 0);
    // Running, its first frames drawn: the first tick waits for the first paint.
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!leer_texto(dir / "salida.txt").contains("tick 2\n") &&
           std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::kill(pid, senal), 0);
    const auto enviada = std::chrono::steady_clock::now();
    int status = 0;
    pid_t fin = 0;
    while ((fin = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - enviada < 5s)
      std::this_thread::sleep_for(5ms);
    const auto tardo = std::chrono::steady_clock::now() - enviada;
    if (fin == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    ASSERT_EQ(fin, pid) << "still running 5 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << leer_texto(dir / "errores.txt");
    EXPECT_LT(tardo, 1s);
    fs::remove_all(dir);
  }
}

}  // namespace
#endif

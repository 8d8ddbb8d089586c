// hal-probe under SDL's dummy driver, which saves every presented frame as a BMP in the working
// directory: the four quadrants must arrive with their colours and rows where they belong, and
// the renderer's scene over the middle.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

int run_probe_in(const fs::path& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(120);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    ::execl(HAL_PROBE, HAL_PROBE, static_cast<char*>(nullptr));
    std::_Exit(121);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(HalProbe, PresentsFourQuadrantsTheRightWayRound) {
  const fs::path dir = fs::temp_directory_path() / ("hal-probe-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(run_probe_in(dir), 0);
  std::vector<fs::path> frames;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("SDL_window")) frames.push_back(e.path());
  ASSERT_EQ(frames.size(), 1u);

  SDL_Surface* bmp = SDL_LoadBMP(frames[0].c_str());
  ASSERT_NE(bmp, nullptr) << SDL_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(bmp);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 640);
  EXPECT_EQ(rgba->h, 400);
  struct Quadrant {
    const char* where;
    int x, y;
    std::array<Uint8, 3> rgb;
  };
  const Quadrant quadrants[] = {{"top left", 40, 30, {255, 0, 0}},
                                {"top right", 600, 30, {0, 255, 0}},
                                {"bottom left", 40, 370, {0, 0, 255}},
                                {"bottom right", 600, 370, {255, 255, 0}}};
  for (const Quadrant& q : quadrants) {
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + q.y * rgba->pitch + q.x * 4;
    EXPECT_EQ((std::array<Uint8, 3>{p[0], p[1], p[2]}), q.rgb) << q.where;
  }
  // The renderer's scene lies over the middle, where the quadrants meet.
  const auto* centre = static_cast<const Uint8*>(rgba->pixels) + 200 * rgba->pitch + 320 * 4;
  for (const Quadrant& q : quadrants)
    EXPECT_NE((std::array<Uint8, 3>{centre[0], centre[1], centre[2]}), q.rgb) << "centre";
  SDL_FreeSurface(rgba);
  fs::remove_all(dir);
}

}  // namespace

// The creation dialogs end to end, under SDL's disk audio driver: a piece generated from a
// sentence and exported as the composer alone would write it, its re-dress exported again, and a
// microphone take read from a capture file. The kept frames stay for a person to look at.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host_files.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_genesis/arrange.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_midi/smf.hpp"
#include "plat/vector/png.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSentence = "una balada melancólica en la menor";

// One second of a 440 Hz sine at −6 dBFS as the capture opens it: 32-bit float mono, 48 kHz.
std::string dialogs_capture() {
  constexpr int kRate = 48000;
  std::string bytes(kRate * sizeof(float), '\0');
  for (int i = 0; i < kRate; ++i) {
    const float s = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate));
    std::memcpy(bytes.data() + i * sizeof(float), &s, sizeof(float));
  }
  return bytes;
}

std::vector<std::uint8_t> dialogs_bytes(const fs::path& file) {
  const std::string text = korin_test::read_file(file);
  return {text.begin(), text.end()};
}

void dialogs_expect_colour(const korin_test::KeptFrame& f, int x, int y, std::array<int, 3> want) {
  const auto px = f.at(x, y);
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(int(px[c]), want[c], 2) << "channel " << c;
}

void dialogs_keep_frame(const korin_test::KeptFrame& f, const char* name) {
  plat::vector::Pixmap image{.width = static_cast<std::uint32_t>(f.width),
                             .height = static_cast<std::uint32_t>(f.height)};
  for (const auto& p : f.pixels)
    image.data.insert(image.data.end(), {p[0], p[1], p[2], 255});
  fs::create_directories(KORIN_TEST_OUTPUT_DIR);
  EXPECT_TRUE(plat::vector::write_png(fs::path(KORIN_TEST_OUTPUT_DIR) / name, image));
}

TEST(DialogsGuion, GenerateRedressAndRecordUnderTheDiskDriver) {
  const korin_test::GuionRun r =
      korin_test::run_guion({.script = "dialogos",
                             .env = {{"LANG", "es_PE.UTF-8"},
                                     {"SDL_AUDIODRIVER", "disk"},
                                     {"SDL_DISKAUDIOFILEIN", "../captura.raw"},
                                     {"SDL_DISKAUDIOFILE", "../salida.raw"}},
                             .projects = "proyectos",
                             .files = {{"captura.raw", dialogs_capture()}}});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // Two exports, each named on the standard error; the first is the composer's own piece.
  std::vector<fs::path> exported;
  const std::regex line("korin · midi → (.*\\.mid)");
  for (auto it = std::sregex_iterator(r.err.begin(), r.err.end(), line);
       it != std::sregex_iterator(); ++it)
    exported.emplace_back((*it)[1].str());
  ASSERT_EQ(exported.size(), 2u) << r.err;
  const std::vector<std::uint8_t> composed =
      korin_midi::to_smf(korin_genesis::compose(korin_genesis::Brief::from_prompt(kSentence, 1)));
  const fs::path generated = r.work() / "generada.mid";
  EXPECT_EQ(dialogs_bytes(generated), composed);
  const std::string csv = r.dir->path() / "generada.csv";
  ASSERT_EQ(std::system(("midicsv '" + generated.string() + "' '" + csv + "'").c_str()), 0);
  EXPECT_TRUE(korin_test::read_file(csv).contains("Header"));
  EXPECT_EQ(dialogs_bytes(r.work() / "revestida.mid"), dialogs_bytes(exported[1]));
  EXPECT_NE(dialogs_bytes(exported[1]), composed) << "the re-dressed piece";

  // The take became a track of the active project, written at the quit.
  const std::size_t active = r.out.find("activo ");
  ASSERT_NE(active, std::string::npos) << r.out;
  const std::string nombre = r.out.substr(active + 7, r.out.find('\n', active) - active - 7);
  EXPECT_TRUE(
      fs::exists(korin_app_vistral::update::proyecto_path(r.dir->path() / "proyectos", nombre)))
      << nombre;

  // Frames: generation, style, the voice bar. The primary buttons in the accent, the
  // recording dot red.
  ASSERT_EQ(r.frames.size(), 3u);
  const auto boxes = korin_test::reported_boxes(r.out);
  ASSERT_EQ(boxes.size(), 3u) << r.out;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto [x, y, w, h] = boxes[i];
    dialogs_expect_colour(r.frames[i], int(x + 4.f), int(y + h / 2.f), {0x6E, 0x8C, 0xDC});
  }
  const auto [dx, dy, dw, dh] = boxes[2];
  dialogs_expect_colour(r.frames[2], int(dx + dw / 2.f), int(dy + dh / 2.f), {230, 70, 70});
  dialogs_keep_frame(r.frames[0], "guion-genesis.png");
  dialogs_keep_frame(r.frames[1], "guion-estilo.png");
  dialogs_keep_frame(r.frames[2], "guion-voz.png");
}

TEST(DialogsGuion, ImportingAWavAddsALaneNamedAfterIt) {
  const std::string wav = korin_test::listed_front_center();
  ASSERT_FALSE(wav.empty()) << "alsa-utils is not installed";
  const korin_test::GuionRun r =
      korin_test::run_guion({.script = "dialogos-wav",
                             .env = {{"LANG", "es_PE.UTF-8"}, {"KORIN_GUION_WAV", wav}},
                             .projects = "proyectos"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_EQ(r.frames.size(), 1u);
  const auto boxes = korin_test::reported_boxes(r.out);
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  const auto [x, y, w, h] = boxes[0];
  dialogs_expect_colour(r.frames[0], int(x + 4.f), int(y + h / 2.f), {0x6E, 0x8C, 0xDC});
  dialogs_keep_frame(r.frames[0], "guion-wavimport.png");
}

}  // namespace

#endif

// The track editor's two bodies end to end: a dropped WAV silenced over a dragged selection,
// exported and undone, its envelope probed in the kept frames and its export read by sox; and a
// keyboard take whose held key lights in the kept frame.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host_files.hpp"
#include "vistral_theme/theme.hpp"

namespace {

namespace fs = std::filesystem;

// sox's "Maximum amplitude" of the file between two times in seconds; -1 when unread.
double waveedit_guion_max(const fs::path& wav, double from, double to) {
  const std::string out =
      korin_test::command_output("sox '" + wav.string() + "' -n trim " + std::to_string(from) +
                                 " =" + std::to_string(to) + " stat 2>&1");
  const std::string key = "Maximum amplitude:";
  const std::size_t at = out.find(key);
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + key.size()));
}

using Pixel = std::array<std::uint8_t, 3>;

void waveedit_guion_near(const Pixel& got, const std::array<float, 3>& want, float within,
                         const char* what) {
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(got[c], want[c], within) << what << ", channel " << c;
}

bool waveedit_guion_close(const Pixel& got, const std::array<float, 3>& want, float within) {
  for (std::size_t c = 0; c < 3; ++c)
    if (std::abs(static_cast<float>(got[c]) - want[c]) > within) return false;
  return true;
}

TEST(WaveformEditorGuion, ADroppedClipSilencedExportedAndUndone) {
  if (!fs::exists(korin_test::kFrontCenterWav)) GTEST_SKIP() << "alsa-utils is not installed";
  const korin_test::GuionRun run = korin_test::run_guion({.script = "editor-onda"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  korin_test::keep_frames(run, "waveedit_guion_");
  const auto boxes = korin_test::reported_boxes(run.out);
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  const auto [x, y, w, h] = boxes[0];
  ASSERT_EQ(x, 0.f);
  ASSERT_EQ(w, 1200.f) << "the script's drag assumes 150 px a beat";
  ASSERT_EQ(run.frames.size(), 3u);

  // On the centre line: at beat 1.6 "Center" is spoken, past the clip's 2.856 beats only the
  // line shows. (The peaks spread the render, the clip and its 0.15 s release tail, over the
  // clip's span: the word drawn from beat 1.43 starts at 0.78 s, beat 1.56.)
  const int row = static_cast<int>(y + h / 2.f);
  const auto at_beat = [&](const korin_test::KeptFrame& f, float beat) {
    return f.at(static_cast<int>(x + beat * w / 8.f), row);
  };
  const float a = 175.f / 255.f;
  const auto envelope_over = [&](const Pixel& line) {
    return std::array<float, 3>{130.f * a + line[0] * (1.f - a), 220.f * a + line[1] * (1.f - a),
                                150.f * a + line[2] * (1.f - a)};
  };
  const auto as_float = [](const Pixel& p) {
    return std::array<float, 3>{float(p[0]), float(p[1]), float(p[2])};
  };
  const auto bg = vistral_theme::Theme::default_().bg_panel;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Pixel line = at_beat(run.frames[i], 3.2f);
    // The line's grey alone: as at beat 6.5, and not the canvas's own background.
    waveedit_guion_near(line, as_float(at_beat(run.frames[i], 6.5f)), 1.f, "line");
    EXPECT_FALSE(waveedit_guion_close(line, {bg.r * 255.f, bg.g * 255.f, bg.b * 255.f}, 1.f));
    const Pixel probe = at_beat(run.frames[i], 1.6f);
    if (i == 1) {
      waveedit_guion_near(probe, as_float(line), 3.f, "silenced: the line alone");
    } else {
      waveedit_guion_near(probe, envelope_over(line), 3.f, "the envelope over the line");
    }
  }

  // The export: 44.1 kHz, silent over the selection's seconds, the word heard from the start.
  const std::string text = run.out + run.err;
  const std::size_t from = text.find("wav → ");
  ASSERT_NE(from, std::string::npos) << text;
  const std::size_t start = from + std::string("wav → ").size();
  const fs::path wav = text.substr(start, text.find(" (", start) - start);
  ASSERT_TRUE(fs::exists(wav)) << wav;
  EXPECT_EQ(korin_test::command_output("sox --i -r '" + wav.string() + "'"), "44100\n");
  EXPECT_EQ(waveedit_guion_max(wav, 0.952 * 0.5 + 0.01, 1.904 * 0.5 - 0.01), 0.0);
  EXPECT_GT(waveedit_guion_max(wav, 0.0, 0.4), 0.0);
}

TEST(RecordPanelGuion, AKeyboardTakeLightsItsKeysAndUndoesWhole) {
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json",
                   std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), {}};
  const korin_test::GuionRun run =
      korin_test::run_guion({.script = "teclado-graba", .score_json = {{"pieza.json", json}}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  korin_test::keep_frames(run, "record_guion_");
  const auto boxes = korin_test::reported_boxes(run.out);
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  ASSERT_EQ(run.frames.size(), 1u);
  const auto [x, y, w, h] = boxes[0];
  const float key_w = (w - 24.f) / 15.f;
  const float probe_y = y + 12.f + 0.8f * (h - 24.f);  // below the black keys, above the labels
  const auto theme = vistral_theme::Theme::default_();
  const float a = 235.f / 255.f;
  const auto byte = [](float c) { return static_cast<float>(static_cast<int>(c * 255.f)); };
  const std::array<float, 3> held{
      byte(theme.accent.r) * a + theme.bg_panel.r * 255.f * (1.f - a),
      byte(theme.accent.g) * a + theme.bg_panel.g * 255.f * (1.f - a),
      byte(theme.accent.b) * a + theme.bg_panel.b * 255.f * (1.f - a)};
  const auto& f = run.frames[0];
  waveedit_guion_near(f.at(static_cast<int>(x + 12.f + key_w / 2.f), static_cast<int>(probe_y)),
                      held, 3.f, "z held: the first white key lit");
  waveedit_guion_near(
      f.at(static_cast<int>(x + 12.f + 1.5f * key_w), static_cast<int>(probe_y)),
      {228.f, 228.f, 234.f}, 3.f, "x up: the second white key at rest");
}

}  // namespace

#endif

// The waveform peaks the update keeps for the tracks shown as waveforms.
#include <gtest/gtest.h>

#include <vector>

#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace update_peaks_test {

using korin_app_vistral::appmodel::Model;
using korin_core::TrackView;

std::vector<std::size_t> keys(const Model& m) {
  std::vector<std::size_t> out;
  for (const auto& [index, peaks] : m.onda_peaks)
    out.push_back(index);
  return out;
}

korin_core::Track track_with(float pitch_offset, TrackView view) {
  korin_core::Track track;
  track.view = view;
  track.add(korin_core::ScoreNote::make(
      korin_core::Pitch{static_cast<std::uint8_t>(60 + pitch_offset)}, pitch_offset, 1.f, 90));
  return track;
}

TEST(RefreshOndaPeaks, KeepsExactlyTheWaveformTracks) {
  korin_test::TestPlatform p;
  Model m(p.plataforma());
  korin_core::Score score;
  for (int i = 0; i < 4; ++i)
    score.add_track(track_with(static_cast<float>(i), i % 2 ? TrackView::Onda : TrackView::Midi));
  m.editor = korin_editor_core::EditorState::with_score(score);
  m.onda_peaks[0] = std::vector<float>(1600, 0.5f);  // stale: track 0 shows notes
  m.onda_peaks[7] = std::vector<float>(1600, 0.5f);  // stale: no such track

  korin_app_vistral::update::refresh_onda_peaks(m);
  EXPECT_EQ(keys(m), (std::vector<std::size_t>{1, 3}));
  for (std::size_t i : {1u, 3u})
    EXPECT_EQ(m.onda_peaks[i], korin_app_vistral::overview::compute_onda_peaks(score, i));

  // Deleting track 1 moves the former track 3 to index 2.
  m.editor.score.remove_track(1);
  korin_app_vistral::update::refresh_onda_peaks(m);
  EXPECT_EQ(keys(m), (std::vector<std::size_t>{2}));
  EXPECT_EQ(m.onda_peaks[2], korin_app_vistral::overview::compute_onda_peaks(m.editor.score, 2));

  // No waveform track left: the map empties.
  m.editor.score.tracks[2].view = TrackView::Midi;
  korin_app_vistral::update::refresh_onda_peaks(m);
  EXPECT_TRUE(m.onda_peaks.empty());
}

}  // namespace update_peaks_test

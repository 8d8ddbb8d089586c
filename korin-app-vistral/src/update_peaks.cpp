// The waveform peaks kept for the tracks shown as waveforms.
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"

namespace korin_app_vistral::update {

// Rebuilds the peak cache from the editor's score: entries whose track is gone or no longer shown
// as a waveform are dropped, then each waveform track is recomputed, even one already cached.
void refresh_onda_peaks(Model& model) {
  const korin_core::Score& score = model.editor.score;
  std::erase_if(model.onda_peaks, [&](const auto& entry) {
    return entry.first >= score.tracks.size() ||
           score.tracks[entry.first].view != korin_core::TrackView::Onda;
  });
  for (std::size_t i = 0; i < score.tracks.size(); ++i)
    if (score.tracks[i].view == korin_core::TrackView::Onda)
      model.onda_peaks[i] = overview::compute_onda_peaks(score, i);
}

}  // namespace korin_app_vistral::update

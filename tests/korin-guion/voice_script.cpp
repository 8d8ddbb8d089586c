// Voice takes through the real loop: a pitch step on a sung take whose waveform peaks come back
// from a worker thread, then a take from the microphone of SDL's dummy driver.
#include <cmath>
#include <numbers>
#include <vector>

#include "guion.hpp"
#include "korin_app_vistral/overview.hpp"

namespace korin_guion {

namespace {

// Two seconds of a sung-like 220 Hz tone at 16 kHz, as the active track, with no peaks yet.
void add_sung_track(Model& m) {
  constexpr std::uint32_t kRate = 16000;
  std::vector<float> samples(2 * kRate);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double phase = 2 * std::numbers::pi * 220.0 * static_cast<double>(i) / kRate;
    samples[i] = static_cast<float>(0.3 * (std::sin(phase) + 0.5 * std::sin(2 * phase)));
  }
  korin_core::Track take{
      .name = "voz",
      .view = korin_core::TrackView::Onda,
      .audio = korin_core::AudioClip{.sample_rate = kRate, .samples = std::move(samples)}};
  m.editor.active_track = m.editor.score.add_track(std::move(take));
  m.onda_peaks.erase(m.editor.active_track);
}

}  // namespace

Guion voz() {
  return {prepare("a sung take as the active track", add_sung_track),
          post(Msg::VoicePitch{.delta = 2.f}),
          wait_until("the shifted take's peaks", 40,
                     [](const Model& m) {
                       const std::size_t i = m.editor.active_track;
                       return m.status == "voz +2 semitonos" && m.onda_peaks.contains(i) &&
                              m.onda_peaks.at(i) == korin_app_vistral::overview::compute_onda_peaks(
                                                        m.editor.score, i);
                     }),
          post(Msg::VoiceRecordToggle{}),
          wait_until(
              "a take running", 20,
              [](const Model& m) { return m.voz && m.status.starts_with("grabando voz… (mic "); }),
          wait_ticks(4),
          post(Msg::VoiceRecordToggle{}),
          wait_until("the take added as track 4", 20,
                     [](const Model& m) {
                       const auto& tracks = m.editor.score.tracks;
                       return !m.voz && m.status.starts_with("Voz grabada · ") &&
                              tracks.size() == 4 && tracks[3].name == "voz 4" &&
                              m.editor.active_track == 3 && m.onda_peaks.contains(3);
                     }),
          end()};
}

}  // namespace korin_guion

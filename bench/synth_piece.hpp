// A generated multi-track piece for the render benchmarks: melody, chords, bass and pad over
// a fixed progression, with instruments, automation and master effects. Deterministic.
#pragma once

#include <cstdint>

#include "korin_core/score.hpp"
#include "sung_take.hpp"

namespace bench_piece {

inline korin_core::ScoreNote note(int pitch, float start, float duration, int velocity) {
  return korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(pitch)}, start,
                                     duration, static_cast<std::uint8_t>(velocity));
}

// `bars` bars of 4 beats at 120 BPM; `tracks` tracks cycling through the four parts.
inline korin_core::Score make(int tracks, int bars) {
  using korin_core::Patch;
  using korin_core::Wave;
  static constexpr int kRoots[] = {57, 53, 48, 55};  // Am F C G
  static constexpr int kScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
  std::uint32_t seed = 12345;
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };

  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.master_delay = korin_core::DelayParams{.time_beats = 0.75f, .feedback = 0.35f, .mix = 0.2f};
  score.master_reverb = korin_core::ReverbParams{.room_size = 0.6f, .damping = 0.4f, .mix = 0.25f};
  for (int t = 0; t < tracks; ++t) {
    korin_core::Track track;
    const int part = t % 4;
    track.pan = static_cast<float>(t % 3 - 1) * 0.5f;
    for (int bar = 0; bar < bars; ++bar) {
      const int root = kRoots[bar % 4];
      const float b0 = static_cast<float>(bar * 4);
      switch (part) {
        case 0:  // melody, eighth notes
          for (int i = 0; i < 8; ++i)
            track.add(note(root + 12 + kScale[next(8)], b0 + 0.5f * static_cast<float>(i), 0.45f,
                           70 + next(40)));
          break;
        case 1:  // chords, half notes
          for (int h = 0; h < 2; ++h)
            for (int iv : {0, 3, 7})
              track.add(note(root + iv, b0 + 2.f * static_cast<float>(h), 1.9f, 80));
          break;
        case 2:  // bass, quarter notes
          for (int q = 0; q < 4; ++q)
            track.add(note(root - 24, b0 + static_cast<float>(q), 0.9f, 100));
          break;
        default:  // pad, whole notes
          track.add(note(root + 7, b0, 4.f, 60));
          break;
      }
    }
    switch (part) {
      case 0:
        track.instrument = Patch{.name = "Lead",
                                 .wave = Wave::Square,
                                 .cutoff_hz = 3000.f,
                                 .detune_cents = 12.f,
                                 .gain = 0.6f};
        break;
      case 1:
        track.instrument =
            Patch{.name = "Keys", .wave = Wave::Saw, .cutoff_hz = 1800.f, .gain = 0.5f};
        break;
      case 2:
        track.instrument = Patch{.name = "Bass", .wave = Wave::Triangle, .release = 0.1f};
        break;
      default:
        track.volume_automation =
            korin_core::AutomationLane{{{0.f, 0.2f},
                                        {static_cast<float>(bars * 2), 0.8f},
                                        {static_cast<float>(bars * 4), 0.3f}}};
        track.pan_automation =
            korin_core::AutomationLane{{{0.f, -0.8f}, {static_cast<float>(bars * 4), 0.8f}}};
        break;
    }
    score.add_track(std::move(track));
  }
  return score;
}

// `make(5, bars)` and a 3-minute voice take at 48 kHz as the sixth track, shown as a waveform.
inline korin_core::Score with_take(int bars, float pitch_semitones = 0.f) {
  constexpr std::uint32_t kTakeRate = 48000;
  korin_core::Score score = make(5, bars);
  korin_core::Track take;
  take.name = "voz 6";
  take.view = korin_core::TrackView::Onda;
  take.audio = korin_core::AudioClip{.sample_rate = kTakeRate,
                                     .pitch_semitones = pitch_semitones,
                                     .samples = bench_take::sung_take(kTakeRate, 180.0)};
  score.add_track(std::move(take));
  return score;
}

}  // namespace bench_piece

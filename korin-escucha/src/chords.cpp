#include "korin_escucha/chords.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <string>
#include <string_view>

#include "bounds.hpp"
#include "korin_genesis/harmony.hpp"
#include "plat/num.hpp"
#include "plat/par.hpp"

namespace korin_escucha {

namespace {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::ScoreNote;
using korin_core::Track;

constexpr std::array<ChordQuality, 7> kCandidateQualities = {
    ChordQuality::Major,     ChordQuality::Minor,     ChordQuality::Diminished,
    ChordQuality::Augmented, ChordQuality::Dominant7, ChordQuality::Minor7,
    ChordQuality::Major7,
};

float window_or_default(float beats_por_acorde) {
  return beats_por_acorde <= 0.f ? 4.f : beats_por_acorde;
}

// Windows [k × b, k × b + b) for every k with k × b < end − 0.001. Starts are k × b, never a
// running sum, so they stay on the grid however many windows there are.
struct Windows {
  float b = 4.f;
  std::size_t count = 0;

  Windows(float b_, float end) : b(b_) {
    while (start(count) < end - 0.001f)
      ++count;
  }
  float start(std::size_t k) const { return static_cast<float>(k) * b; }
  float end(std::size_t k) const { return start(k) + b; }
};

// Per window, overlap in beats × max(velocity ÷ 127, 0.05) added to the note's pitch class, note
// by note in list order. Each note visits only the windows it can overlap: the windows before
// them end at or before its start and those after begin at or after its end, and both give an
// overlap ≤ 0, so the sums are those of a walk over every note for every window.
std::vector<Chroma> histograms(std::span<const std::span<const ScoreNote>> lists,
                               const Windows& w) {
  std::vector<Chroma> bins(w.count, Chroma{});
  const auto ks = std::views::iota(std::size_t{0}, w.count);
  for (std::span<const ScoreNote> notes : lists) {
    for (const ScoreNote& n : notes) {
      const float start = n.start;
      const float end = n.start + n.duration;
      if (!(end > start)) continue;  // overlaps nothing (NaN included)
      const auto first =
          *std::ranges::partition_point(ks, [&](std::size_t k) { return w.end(k) <= start; });
      const auto last =
          *std::ranges::partition_point(ks, [&](std::size_t k) { return w.start(k) < end; });
      const float weight = std::max(static_cast<float>(n.velocity) / 127.f, 0.05f);
      for (std::size_t k = first; k < last; ++k) {
        const float overlap = std::min(end, w.end(k)) - std::max(start, w.start(k));
        if (overlap > 0.f) bins[k][n.pitch.number % 12] += overlap * weight;
      }
    }
  }
  return bins;
}

}  // namespace

std::optional<Chord> acorde_de_chroma(const Chroma& chroma) {
  float sum = 0.f;
  for (float v : chroma)
    sum += v;
  if (sum < 1e-9f) return std::nullopt;

  std::optional<Chord> best;
  float best_score = 0.f;
  for (int root = 0; root < 12; ++root) {
    for (ChordQuality q : kCandidateQualities) {
      std::array<bool, 12> marked{};
      const auto intervals = korin_core::intervals(q);
      for (std::uint8_t i : intervals)
        marked[static_cast<std::size_t>((root + i) % 12)] = true;
      float inside = 0.f;
      float outside = 0.f;
      for (std::size_t pc = 0; pc < 12; ++pc)
        (marked[pc] ? inside : outside) += chroma[pc];
      const float n = static_cast<float>(intervals.size());
      const float score = inside / n - 0.45f * outside / (12.f - n);
      if (!best || score > best_score) {
        best = Chord{korin_core::pitch_class_of(root), q};
        best_score = score;
      }
    }
  }
  return best;
}

std::vector<AcordeEnTiempo> deducir_acordes_audio(const korin_core::AudioClip& clip, float bpm,
                                                  float beats_por_acorde) {
  const float b = window_or_default(beats_por_acorde);
  const std::span<const float> x = clip.samples.view();
  if (clip.sample_rate == 0 || !(bpm > 0.f) || x.empty()) return {};
  const std::size_t w = plat::num::saturating_cast<std::size_t>(
      static_cast<float>(clip.sample_rate) * (60.f / bpm * b));
  if (w == 0 || w > x.size()) return {};

  // Windows are named apart from each other, each on whichever core is free, then collected in
  // order.
  const std::size_t windows = x.size() / w;
  std::vector<std::optional<Chord>> named(windows);
  plat::par::for_each_index(windows, [&](std::size_t k) {
    named[k] = acorde_de_chroma(chroma_audio(x.subspan(k * w, w), clip.sample_rate));
  });
  std::vector<AcordeEnTiempo> out;
  for (std::size_t k = 0; k < windows; ++k)
    if (named[k]) out.push_back({static_cast<float>(k) * b, *named[k]});
  return out;
}

std::vector<AcordeEnTiempo> deducir_acordes_score(const korin_core::Score& score,
                                                  float beats_por_acorde) {
  const float b = window_or_default(beats_por_acorde);
  std::vector<std::span<const ScoreNote>> kept;
  float total = 0.f;
  for (const Track& t : score.tracks) {
    if (es_percusion(t)) continue;
    kept.emplace_back(t.notes);
    total = std::max(total, t.duration());
  }
  if (kept.empty()) return {};

  const Windows windows(b, std::min(total, detail::max_beats(score.tempo_bpm)));
  const std::vector<Chroma> bins = histograms(kept, windows);
  std::vector<AcordeEnTiempo> out;
  for (std::size_t k = 0; k < windows.count; ++k)
    if (const auto chord = acorde_de_chroma(bins[k])) out.push_back({windows.start(k), *chord});
  return out;
}

bool es_percusion(const Track& track) {
  // ASCII lower-casing finds the same ASCII keywords as full Unicode lower-casing would: the
  // only non-ASCII capitals that lower to ASCII letters are the Kelvin sign (k) and the dotted
  // İ (i plus a combining dot, which breaks "ritmo" either way).
  std::string name = track.name;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view key : {"bat", "drum", "perc", "ritmo"})
    if (name.contains(key)) return true;

  if (track.notes.size() < 4) return false;
  const auto in_kit_range = std::ranges::count_if(
      track.notes, [](const ScoreNote& n) { return n.pitch.number >= 35 && n.pitch.number <= 59; });
  return static_cast<float>(in_kit_range) / static_cast<float>(track.notes.size()) > 0.7f;
}

std::vector<AcordeEnTiempo> armonizar_diatonico(std::span<const ScoreNote> notes,
                                                const korin_core::Scale& scale,
                                                float beats_por_acorde, float total_beats) {
  const float b = window_or_default(beats_por_acorde);
  if (total_beats - 0.001f <= 0.f || !std::isfinite(total_beats)) return {};

  std::array<Chord, 7> candidates;
  for (std::size_t d = 0; d < candidates.size(); ++d)
    candidates[d] = korin_genesis::diatonic_chord(scale, d, false);

  const Windows windows(b, total_beats);
  std::vector<AcordeEnTiempo> out;
  out.reserve(windows.count);
  if (notes.empty()) {
    for (std::size_t k = 0; k < windows.count; ++k)
      out.push_back({windows.start(k), candidates[0]});
    return out;
  }

  const std::span<const ScoreNote> lists[] = {notes};
  const std::vector<Chroma> bins = histograms(lists, windows);
  Chord chosen = candidates[0];
  for (std::size_t k = 0; k < windows.count; ++k) {
    const Chroma& h = bins[k];
    float sum = 0.f;
    for (float v : h)
      sum += v;
    if (sum > 0.f) {
      chosen = candidates[0];
      float best = -3.4028235e38f;
      for (const Chord& c : candidates) {
        const int root = korin_core::number(c.root);
        const auto intervals = korin_core::intervals(c.quality);
        float score = 1.5f * h[static_cast<std::size_t>(root)];
        for (std::uint8_t i : intervals.subspan(1))
          score += h[static_cast<std::size_t>((root + i) % 12)];
        if (score - best > 1e-6f) {
          best = score;
          chosen = c;
        }
      }
    }
    out.push_back({windows.start(k), chosen});
  }
  return out;
}

Track acordes_a_track(std::span<const AcordeEnTiempo> chords, std::int32_t octave,
                      float beats_por_acorde) {
  const float b = window_or_default(beats_por_acorde);
  Track track{.name = "Acordes"};
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const float start = chords[i].tiempo;
    const float end = i + 1 < chords.size() ? chords[i + 1].tiempo : start + b;
    // fmax: a NaN gap still gives a playable 0.1-beat chord.
    const float duration = std::fmax(end - start, 0.1f);
    for (korin_core::Pitch p : chords[i].acorde.voicing(octave))
      track.add(korin_core::ScoreNote::make(p, start, duration, 80));
  }
  return track;
}

}  // namespace korin_escucha

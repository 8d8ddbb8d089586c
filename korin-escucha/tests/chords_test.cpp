#include "korin_escucha/chords.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "notes.hpp"
#include "signals.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::Scale;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

using korin_test::kNaN;

using escucha_test::classes;
using escucha_test::note;
using escucha_test::track;

// "0.00:C 4.00:Am …"
std::string timed_names(const std::vector<AcordeEnTiempo>& chords) {
  std::string out;
  for (const AcordeEnTiempo& c : chords) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", static_cast<double>(c.tiempo));
    out += (out.empty() ? "" : " ") + std::string(time) + ":" + c.acorde.name();
  }
  return out;
}

TEST(AcordeDeChroma, TemplatesAndTies) {
  struct Case {
    const char* what;
    Chroma chroma;
    std::optional<Chord> chord;
  };
  const Case cases[] = {
      {"silence", Chroma{}, std::nullopt},
      {"C E G", classes({0, 4, 7}), Chord{PitchClass::C, ChordQuality::Major}},
      {"C E G B", classes({0, 4, 7, 11}), Chord{PitchClass::C, ChordQuality::Major7}},
      {"C E G Bb", classes({0, 4, 7, 10}), Chord{PitchClass::C, ChordQuality::Dominant7}},
      {"C E G A: sixths are not candidates", classes({0, 4, 7, 9}),
       Chord{PitchClass::A, ChordQuality::Minor7}},
      {"C alone: C minor ties and comes later", classes({0}),
       Chord{PitchClass::C, ChordQuality::Major}},
      {"C and G", classes({0, 7}), Chord{PitchClass::C, ChordQuality::Major}},
      {"A C E", classes({9, 0, 4}), Chord{PitchClass::A, ChordQuality::Minor}},
      {"B D F", classes({11, 2, 5}), Chord{PitchClass::B, ChordQuality::Diminished}},
      {"C E G#", classes({0, 4, 8}), Chord{PitchClass::C, ChordQuality::Augmented}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(acorde_de_chroma(c.chroma), c.chord) << c.what;
}

// Triads of sines at 8000 Hz: 120 BPM and 4-beat windows make windows of 16000 samples.
std::vector<float> triad_clip(const std::vector<std::vector<int>>& windows) {
  std::vector<float> out;
  for (const auto& notes : windows) {
    std::vector<float> w(16000, 0.f);
    for (int m : notes) {
      const std::vector<float> s = escucha_test::sine(escucha_test::hz(m), 0.2f, 8000, 16000);
      for (std::size_t i = 0; i < w.size(); ++i)
        w[i] += s[i];
    }
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

TEST(AcordesAudio, WholeWindowsOnTheGrid) {
  // C major, silence, G major, then half a window of F that is not analysed.
  std::vector<float> x = triad_clip({{60, 64, 67}, {}, {55, 59, 62}});
  const std::vector<float> f = triad_clip({{53, 57, 60}});
  x.insert(x.end(), f.begin(), f.begin() + 8000);
  const auto chords = deducir_acordes_audio(escucha_test::clip(x, 8000), 120.f, 4.f);
  EXPECT_EQ(timed_names(chords), "0.00:C 8.00:G");
  // A window length ≤ 0 is read as 4 beats.
  EXPECT_EQ(deducir_acordes_audio(escucha_test::clip(x, 8000), 120.f, 0.f), chords);
  // Two-beat windows at 240 BPM: 4000 samples each, timed every 2 beats.
  EXPECT_EQ(deducir_acordes_audio(escucha_test::clip(x, 8000), 240.f, 2.f).size(), 10u);
}

TEST(AcordesAudio, NothingToAnalyse) {
  const std::vector<float> x = triad_clip({{60, 64, 67}});
  struct Case {
    const char* what;
    korin_core::AudioClip clip;
    float bpm;
  };
  const Case cases[] = {
      {"rate 0", escucha_test::clip(x, 0), 120.f},
      {"tempo 0", escucha_test::clip(x, 8000), 0.f},
      {"tempo NaN", escucha_test::clip(x, 8000), kNaN},
      {"no samples", escucha_test::clip({}, 8000), 120.f},
      {"shorter than a window",
       escucha_test::clip(std::vector<float>(x.begin(), x.end() - 1), 8000), 120.f},
      {"window below one sample", escucha_test::clip(x, 8000), 1e9f},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(deducir_acordes_audio(c.clip, c.bpm, 4.f).empty()) << c.what;
}

TEST(AcordesScore, WindowsOverTheNonDrumTracks) {
  Score s;
  s.add_track(track("Piano", {note(60, 0, 4), note(64, 0, 4), note(67, 0, 4),     // C
                              note(57, 4, 4), note(60, 4, 4), note(64, 4, 4)}));  // Am, ends at 8
  Track muted = track("Bajo", {note(41, 8, 3.5f), note(45, 8, 3.5f), note(48, 8, 3.5f)});  // F
  muted.mute = true;
  s.add_track(muted);
  // Named as drums: its notes would otherwise make every window a D chord.
  s.add_track(track("Drums", {note(62, 0, 12), note(66, 0, 12), note(69, 0, 12)}));
  EXPECT_EQ(timed_names(deducir_acordes_score(s, 4.f)), "0.00:C 4.00:Am 8.00:F");

  // Notes ending exactly at 8.0: windows at 0 and 4 only (8 is not below 7.999).
  s.tracks.erase(s.tracks.begin() + 1);
  EXPECT_EQ(timed_names(deducir_acordes_score(s, 4.f)), "0.00:C 4.00:Am");
  EXPECT_EQ(timed_names(deducir_acordes_score(s, -1.f)), "0.00:C 4.00:Am");
}

TEST(AcordesScore, OverlapWeightedByVelocityWithAFloor) {
  // Window 0: a loud E over 1 beat against soft C and G over 4 beats.
  Score s;
  s.add_track(track(
      "Piano", {note(60, 0, 4, 20), note(67, 0, 4, 20), note(64, 3, 1, 127), note(63, 3, 1, 0)}));
  // C: 4 × 20/127 = 0.63, G: 0.63, E: 1 × 1.0, E flat: 1 × 0.05 (the floor).
  EXPECT_EQ(timed_names(deducir_acordes_score(s, 4.f)), "0.00:C");
  s.tracks[0].notes[3].velocity = 127;  // E flat as loud as E: both thirds, and C minor comes later
  EXPECT_EQ(timed_names(deducir_acordes_score(s, 4.f)), "0.00:C");
}

TEST(AcordesScore, EveryTrackPercussionOrNoTrack) {
  Score s;
  EXPECT_TRUE(deducir_acordes_score(s, 4.f).empty());
  s.add_track(track("Batería", {note(60, 0, 4), note(64, 0, 4), note(67, 0, 4)}));
  s.add_track(track("Drums 2", {note(60, 0, 4)}));
  EXPECT_TRUE(deducir_acordes_score(s, 4.f).empty());
}

// The per-window walk over every note, as written out in full.
std::vector<Chroma> direct_histograms(const std::vector<ScoreNote>& notes, float b, float total) {
  std::vector<Chroma> out;
  for (std::size_t k = 0; static_cast<float>(k) * b < total - 0.001f; ++k) {
    const float s0 = static_cast<float>(k) * b;
    const float s1 = s0 + b;
    Chroma h{};
    for (const ScoreNote& n : notes) {
      const float overlap = std::min(n.start + n.duration, s1) - std::max(n.start, s0);
      if (overlap > 0.f)
        h[n.pitch.number % 12] += overlap * std::max(static_cast<float>(n.velocity) / 127.f, 0.05f);
    }
    out.push_back(h);
  }
  return out;
}

TEST(AcordesScore, SameChordsAsTheFullWalkOverEveryNote) {
  // Notes touching, straddling and spanning window edges, with odd window lengths.
  Track t{.name = "Mezcla"};
  std::uint32_t state = 7;
  for (int i = 0; i < 300; ++i) {
    state = state * 1664525u + 1013904223u;
    const float start = static_cast<float>(state >> 20) / 64.f;  // 0..64 beats on a 1/64 grid
    const float duration = static_cast<float>((state >> 8) % 97) / 16.f;
    t.add(note(40 + static_cast<int>(state % 40), start, duration, static_cast<int>(state % 128)));
  }
  t.add(note(60, 10.f, std::numeric_limits<float>::infinity()));
  t.add(note(61, kNaN, 2.f));
  for (float b : {4.f, 0.3f, 1.f / 3.f, 7.25f}) {
    Score s;
    s.add_track(t);
    std::vector<AcordeEnTiempo> want;
    const std::vector<Chroma> h = direct_histograms(t.notes, b, 120.f * 120.f);
    for (std::size_t k = 0; k < h.size(); ++k)
      if (const auto c = acorde_de_chroma(h[k])) want.push_back({static_cast<float>(k) * b, *c});
    EXPECT_EQ(deducir_acordes_score(s, b), want) << b;
  }
}

TEST(AcordesScore, ANoteAtBeatOneBillionReadsTwoHoursAtMost) {
  Score s;
  s.tempo_bpm = 120.f;  // two hours = 14400 beats = 3600 windows of 4
  s.add_track(track("Piano", {note(60, 0, 4), note(64, 0, 4), note(67, 0, 4), note(62, 1e9f, 1)}));
  const auto chords = deducir_acordes_score(s, 4.f);
  ASSERT_EQ(chords.size(), 1u);        // the windows after the first are silent
  s.tracks[0].add(note(65, 0, 1e9f));  // one note sounding through every window
  const auto held = deducir_acordes_score(s, 4.f);
  ASSERT_EQ(held.size(), 3600u);
  EXPECT_EQ(held.back().tiempo, 14396.f);  // 3599 × 4, on the grid

  for (float tempo : {0.f, -5.f, kNaN}) {  // read as 1 BPM for the bound: 120 beats
    s.tempo_bpm = tempo;
    EXPECT_EQ(deducir_acordes_score(s, 4.f).size(), 30u) << tempo;
  }
  s.tempo_bpm = 1e9f;  // read as 1000 BPM: 120000 beats
  EXPECT_EQ(deducir_acordes_score(s, 4.f).size(), 30000u);
}

TEST(EsPercusion, NameOrShareOfKitNotes) {
  auto notes_in_range = [](std::size_t in, std::size_t total) {
    Track t;
    for (std::size_t i = 0; i < total; ++i)
      t.add(note(i < in ? 36 : 72, static_cast<float>(i), 1));
    return t.notes;
  };
  struct Case {
    std::string name;
    std::vector<ScoreNote> notes;
    bool drums;
  };
  const Case cases[] = {
      {"Percusión 2", {}, true},
      {"BATERÍA", {}, true},
      {"Drum kit", {}, true},
      {"Ritmo", {}, true},
      {"Combate", {}, true},                   // "bat" anywhere
      {"Bajo", notes_in_range(3, 3), false},   // fewer than 4 notes
      {"Bajo", notes_in_range(8, 10), true},   // 0.8 > 0.7
      {"Bajo", notes_in_range(7, 10), false},  // 0.7 is not above 0.7
      {"Piano", notes_in_range(0, 10), false},
  };
  for (const Case& c : cases) {
    Track t{.name = c.name, .notes = c.notes};
    EXPECT_EQ(es_percusion(t), c.drums) << c.name << " " << c.notes.size();
  }
}

TEST(ArmonizarDiatonico, TriadsOfTheScale) {
  const Scale c_major = Scale::major(PitchClass::C);
  EXPECT_EQ(timed_names(armonizar_diatonico({}, c_major, 4.f, 10.f)), "0.00:C 4.00:C 8.00:C");
  EXPECT_TRUE(armonizar_diatonico({}, c_major, 4.f, 0.f).empty());
  EXPECT_TRUE(armonizar_diatonico({}, c_major, 4.f, 0.001f).empty());
  EXPECT_TRUE(armonizar_diatonico({}, c_major, 4.f, kNaN).empty());
  EXPECT_TRUE(
      armonizar_diatonico({}, c_major, 4.f, std::numeric_limits<float>::infinity()).empty());

  // G B D, then nothing (repeats G), then A C E, then D F A.
  const std::vector<ScoreNote> melody = {note(67, 0, 1),  note(71, 1, 1),  note(74, 2, 2),
                                         note(69, 8, 2),  note(72, 10, 1), note(76, 11, 1),
                                         note(62, 12, 1), note(65, 13, 1), note(69, 14, 2)};
  EXPECT_EQ(timed_names(armonizar_diatonico(melody, c_major, 4.f, 16.f)),
            "0.00:G 4.00:G 8.00:Am 12.00:Dm");
  // A silent first window takes the tonic triad.
  const std::vector<ScoreNote> late = {note(69, 4, 4), note(72, 4, 4), note(76, 4, 4)};
  EXPECT_EQ(timed_names(armonizar_diatonico(late, Scale::natural_minor(PitchClass::A), 4.f, 8.f)),
            "0.00:Am 4.00:Am");
  // A lone E in C major: E minor (1.5 on its root) beats C and A minor (1 each).
  const std::vector<ScoreNote> lone_e = {note(64, 0, 4)};
  EXPECT_EQ(timed_names(armonizar_diatonico(lone_e, c_major, 0.f, 4.f)), "0.00:Em");
}

TEST(AcordesATrack, BlockChordsUntilTheNext) {
  const std::vector<AcordeEnTiempo> chords = {{0.f, {PitchClass::C, ChordQuality::Major}},
                                              {4.f, {PitchClass::G, ChordQuality::Major}}};
  const Track t = acordes_a_track(chords, 4, 4.f);
  EXPECT_EQ(t.name, "Acordes");
  const std::vector<ScoreNote> want = {note(60, 0, 4, 80), note(64, 0, 4, 80), note(67, 0, 4, 80),
                                       note(67, 4, 4, 80), note(71, 4, 4, 80), note(74, 4, 4, 80)};
  EXPECT_EQ(t.notes, want);
  EXPECT_EQ(t, (Track{.name = "Acordes", .notes = want}));  // the new-track settings otherwise

  const std::vector<AcordeEnTiempo> close = {{0.f, {PitchClass::C, ChordQuality::Major}},
                                             {0.05f, {PitchClass::D, ChordQuality::Minor}}};
  const Track c = acordes_a_track(close, 4, 0.f);
  ASSERT_EQ(c.notes.size(), 6u);
  EXPECT_FLOAT_EQ(c.notes[0].duration, 0.1f);  // at least 0.1 beats
  EXPECT_FLOAT_EQ(c.notes[5].duration, 4.f);   // b = 0 read as 4

  EXPECT_TRUE(acordes_a_track({}, 4, 4.f).notes.empty());
  // Tones above 127 are dropped.
  const std::vector<AcordeEnTiempo> high = {{0.f, {PitchClass::G, ChordQuality::Major}}};
  EXPECT_EQ(acordes_a_track(high, 9, 4.f).notes.size(), 1u);  // G9 = 127; B9 and D10 dropped
}

}  // namespace

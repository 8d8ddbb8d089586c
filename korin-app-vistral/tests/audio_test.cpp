/*
 * Checks the path from a score to playable sound: mixing tracks with their clips and gain edits,
 * preparing a playback with count-in, loop and start frame, the status text that goes with it, and
 * the choice of SoundFont from the environment. Small builders make scores of plain notes and
 * sawtooth clips, which are rendered and compared, mostly sample for sample, with a simpler render
 * or with a slow reference mix written out here. At 120 BPM a beat lasts half a second, so it is
 * 8000 frames at the usual 16 kHz test rate, and the frame numbers below follow from that. Buffers
 * are interleaved stereo: frame f has its left sample at 2f and its right one at 2f + 1. The
 * SoundFont tests need the TimGM6mb file installed.
 */
#include "korin_app_vistral/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "korin_synth/effects.hpp"
#include "korin_synth/soundfont_multi.hpp"
#include "plat/par.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/env.hpp"

namespace audio_test {

namespace audio = korin_app_vistral::audio;
using korin_core::AudioClip;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;
using korin_core::WaveLayer;
using korin_core::WaveOp;
using korin_editor_core::EditorState;
using korin_editor_core::LoopRegion;
using korin_synth::audio::AudioBuffer;
using korin_synth::soundfont_multi::MultiProgramRenderer;

constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::uint32_t kRate = 16000;

// One-beat notes of the same pitch, starting at each beat in [from, to). From 0 to 4 gives notes
// at 0, 1, 2 and 3, the last ending at beat 4; equal bounds give a track without notes.
Track note_track(std::string name, float from, float to) {
  Track track;
  track.name = std::move(name);
  for (float beat = from; beat < to; beat += 1.f)
    track.add(ScoreNote::make(korin_core::Pitch{60}, beat, 1.f, 100));
  return track;
}

// A clip of `seconds` of a slow sawtooth in ±0.5, at the test rate.
AudioClip saw_clip(float start_beat, float seconds, std::uint32_t rate = kRate) {
  // The length is cut down to whole samples: 0.25 s at 22050 Hz is 5512 samples, not 5512.5. Tests
  // that need the clip's end should use the size of the samples rather than work it out again.
  std::vector<float> samples(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
  // The wave repeats every 200 samples, running from -0.5 to 0.495 and crossing zero at the 100th,
  // so a sample that must be non-zero should not be picked there.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(i % 200) / 200.f - 0.5f;
  return AudioClip{.sample_rate = rate, .start_beat = start_beat, .samples = std::move(samples)};
}

// A track with a clip and no notes, so what it adds to a mix comes from the clip alone.
Track clip_track(std::string name, AudioClip clip) {
  Track track;
  track.name = std::move(name);
  track.view = korin_core::TrackView::Onda;
  track.audio = std::move(clip);
  return track;
}

Score score_of(std::vector<Track> tracks, float tempo = 120.f) {
  Score score;
  score.tempo_bpm = tempo;
  for (Track& t : tracks)
    score.add_track(std::move(t));
  return score;
}

// Loaded once, on first use, and shared by the tests. It is const, so a test that needs another
// rate or program works on a copy or on the renderer that with_track_program returns.
const MultiProgramRenderer& timgm6mb() {
  static const MultiProgramRenderer renderer = [] {
    auto loaded = MultiProgramRenderer::from_path(kTimGM6mb);
    if (!loaded) std::abort();  // scripts/deps installs timgm6mb-soundfont
    return *loaded;
  }();
  return renderer;
}

// The comparison is exact, with master effects on, so a score with neither clips nor edits has to
// give the very samples of the plain render.
TEST(RenderWithWave, NoteTracksWithoutEditsRenderAsTheWholeScore) {
  Score score = score_of({note_track("lead", 0, 4), note_track("pad", 1, 3)});
  score.tracks[1].wave = WaveLayer{};  // a layer without edits does not count
  score.master_delay = korin_core::DelayParams{.time_beats = 0.5f, .feedback = 0.3f, .mix = 0.2f};
  score.master_reverb = korin_core::ReverbParams{.room_size = 0.5f, .damping = 0.5f, .mix = 0.3f};
  EXPECT_EQ(audio::render_with_wave(score, std::nullopt, kRate),
            audio::render_score(score, std::nullopt, kRate));
}

TEST(RenderWithWave, OnlyAudibleTracksAreMixed) {
  // Muted: the clip track adds nothing, the note track sounds as if alone.
  Score muted = score_of({note_track("lead", 0, 2), clip_track("voz", saw_clip(0, 1.5f))});
  // The clip lasts 1.5 s and the notes 1 s, so the equality also shows that a muted clip does not
  // lengthen the buffer.
  muted.tracks[1].mute = true;
  EXPECT_EQ(audio::render_with_wave(muted, std::nullopt, kRate),
            audio::render_score(score_of({note_track("lead", 0, 2)}), std::nullopt, kRate));

  // Solo: only the solo-ed clip track sounds.
  Score solo = score_of({note_track("lead", 0, 2), clip_track("voz", saw_clip(0, 1.5f)),
                         clip_track("otra", saw_clip(1, 0.5f))});
  solo.tracks[1].solo = true;
  // The copied track is still solo-ed, which changes nothing when it is the only one. Both other
  // tracks, one of notes and one with a clip, must drop out of the first render.
  Score alone = score_of({solo.tracks[1]});
  EXPECT_EQ(audio::render_with_wave(solo, std::nullopt, kRate),
            audio::render_with_wave(alone, std::nullopt, kRate));
}

TEST(RenderWithWave, ClipIsPlacedAtItsStartWithVolumeAndPan) {
  struct Case {
    const char* name;
    float start_beat;
    std::size_t first_frame;  // at 120 BPM, 16 kHz: 8000 frames a beat
  };
  // A clip that starts before beat 0 is moved to frame 0 and played whole, not cut: the case at
  // beat -2 expects clip sample 0 at frame 0.
  const Case cases[] = {{"negative start", -2.f, 0}, {"at 0", 0.f, 0}, {"at beat 3", 3.f, 24000}};
  for (const Case& c : cases) {
    Track track = clip_track("voz", saw_clip(c.start_beat, 0.5f));
    track.volume = 0.5f;
    track.pan = 0.4f;
    const auto [left, right] = track.pan_gains();
    const std::vector<float> clip = track.audio->samples.to_vector();
    const AudioBuffer out = audio::render_with_wave(score_of({track}), std::nullopt, kRate);
    ASSERT_EQ(out.channels, 2) << c.name;
    // An assertion, not an expectation, since the loops below index the buffer up to this length.
    ASSERT_GE(out.frames(), c.first_frame + clip.size()) << c.name;
    for (std::size_t f = 0; f < c.first_frame; ++f)
      ASSERT_EQ(out.samples[2 * f], 0.f) << c.name;
    // The step shares no factor with the 200-sample period of the saw, so the 217 samples compared
    // out of 8000 meet every phase of the wave.
    for (std::size_t k = 0; k < clip.size(); k += 37) {
      const std::size_t frame = c.first_frame + k;
      EXPECT_FLOAT_EQ(out.samples[2 * frame], left * clip[k] * 0.5f) << c.name << " " << k;
      EXPECT_FLOAT_EQ(out.samples[2 * frame + 1], right * clip[k] * 0.5f) << c.name << " " << k;
    }
  }
}

TEST(RenderWithWave, ClipEndingAfterTheNotesExtendsTheBuffer) {
  // The SoundFont render only spans the notes and its tail: the clip's end lies beyond it.
  Track track = note_track("voz", 0, 1);
  track.audio = saw_clip(12.f, 0.25f, 22050);  // 6 s in, the notes end at 0.5 s + 2 s of tail
  const AudioBuffer out = audio::render_with_wave(score_of({track}), timgm6mb(), 22050);
  const std::size_t end = 6 * 22050 + track.audio->samples.size();
  // The clip starts at 6 × 22050 = 132300 and has 5512 samples, so the buffer must end at frame
  // 137812 exactly, with no tail added after the clip.
  ASSERT_EQ(out.frames(), end);
  EXPECT_NE(out.samples[2 * (end - 2)], 0.f);  // the clip's last samples are there

  // The oscillators' render already spans the clip: its last sample lands inside.
  const AudioBuffer osc = audio::render_with_wave(score_of({track}), std::nullopt, 22050);
  EXPECT_GE(osc.frames(), end);
}

TEST(RenderWithWave, EditGains) {
  // A gain of exactly 1 leaves every frame as it was.
  Track unity = note_track("lead", 0, 4);
  // The edit covers all four notes, so the gain of 1 really is looked up over the whole sound and
  // not passed over for lying outside it.
  unity.wave = WaveLayer{{WaveOp{WaveOp::Gain{.from = 0.f, .to = 4.f, .factor = 1.f}}}};
  Score plain = score_of({note_track("lead", 0, 4)});
  EXPECT_EQ(audio::render_with_wave(score_of({unity}), std::nullopt, kRate),
            audio::render_score(plain, std::nullopt, kRate));

  // A silence over beats [1, 2) zeroes the notes and the clip alike there, nothing elsewhere.
  Track silenced = note_track("voz", 0, 4);
  silenced.audio = saw_clip(0, 2.f);
  // The bounds are given backwards on purpose: an edit from 2 to 1 must act on the same range as
  // one from 1 to 2.
  silenced.wave = WaveLayer{{WaveOp{WaveOp::Silence{.from = 2.f, .to = 1.f}}}};
  const AudioBuffer out = audio::render_with_wave(score_of({silenced}), std::nullopt, kRate);
  // The highest absolute sample of both channels over frames [from, to). Beat 1 to beat 2 is
  // frames 8000 to 16000, where the result must be exactly 0 and not merely quiet.
  const auto loudest = [&](std::size_t from, std::size_t to) {
    float m = 0.f;
    for (std::size_t i = 2 * from; i < 2 * to; ++i)
      m = std::max(m, std::fabs(out.samples[i]));
    return m;
  };
  EXPECT_EQ(loudest(8000, 16000), 0.f);
  EXPECT_GT(loudest(0, 8000), 0.1f);
  EXPECT_GT(loudest(16000, 24000), 0.1f);
}

// The mix by its definition: every audible track rendered alone into a buffer of its own, its
// gain edits and clip applied there, the buffers summed in track order, then the master effects.
AudioBuffer mix_by_definition(const Score& score, std::uint32_t rate) {
  // Tempos below 1 BPM count as 1, which keeps the division away from zero. At 120 BPM this is 0.5
  // s a beat.
  const float spb = 60.f / std::fmax(score.tempo_bpm, 1.f);
  const double frames_per_beat = static_cast<double>(spb) * rate;
  const auto beat_of = [&](std::size_t frame) {
    return static_cast<float>(static_cast<double>(frame) / frames_per_beat);
  };
  // Starts empty and takes over the first audible track's buffer. The score must have at least one
  // audible track, because the master effects at the end use the sum without checking it.
  std::optional<AudioBuffer> sum;
  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    if (!score.track_is_audible(i)) continue;
    const Track& track = score.tracks[i];
    // The track goes into a score of its own, so any scaling against clipping in that render
    // depends on this track alone. Rendering all tracks together could scale them differently and
    // would not be the same mix.
    AudioBuffer b = audio::render_score(score_of({track}, score.tempo_bpm), std::nullopt, rate);
    // An empty layer counts as no layer, so such a track skips the gain lookups altogether.
    const bool edits = track.wave && !track.wave->ops.empty();
    for (std::size_t f = 0; edits && f < b.frames(); ++f) {
      const float g = track.wave_gain_at(beat_of(f));
      // Neighbouring floats around 1 are about 0.00000006 apart, so this limit lets through every
      // gain except exactly 1.
      if (std::fabs(g - 1.f) > 0.000000001f) {
        b.samples[2 * f] *= g;
        b.samples[2 * f + 1] *= g;
      }
    }
    if (track.audio) {
      // The clip is brought to the output rate first, so its length and position below are both
      // counted in output frames. A clip of 12000 samples at 8 kHz covers about 24000 frames at 16
      // kHz.
      const std::vector<float> clip = track.audio->resampled(rate);
      // A negative start becomes frame 0 before the cast, as a negative double cannot be converted
      // to an unsigned size. The fraction is dropped.
      const auto p = static_cast<std::size_t>(
          std::max(0.0, static_cast<double>(track.audio->start_beat) * frames_per_beat));
      // Padding with silence lets a clip outlast the notes; a clip that ends earlier leaves the
      // length alone.
      if (b.frames() < p + clip.size()) b.samples.resize(2 * (p + clip.size()), 0.f);
      const float gain = std::fmax(track.volume, 0.f);
      const auto [left, right] = track.pan_gains();
      for (std::size_t k = 0; k < clip.size(); ++k) {
        // The gain is looked up at the song's beat, p + k, and not at the clip's own time, so an
        // edit hits notes and clip at the same moment. The notes were scaled above, before the
        // clip is added, so neither gets the gain twice.
        const float w = edits ? track.wave_gain_at(beat_of(p + k)) : 1.f;
        b.samples[2 * (p + k)] += left * clip[k] * gain * w;
        b.samples[2 * (p + k) + 1] += right * clip[k] * gain * w;
      }
    }
    if (!sum) {
      sum = std::move(b);
      continue;
    }
    // Only ever grows: a first track shorter than the rest must not cut them off, and a shorter
    // later track just adds to the beginning.
    if (sum->samples.size() < b.samples.size()) sum->samples.resize(b.samples.size(), 0.f);
    for (std::size_t s = 0; s < b.samples.size(); ++s)
      sum->samples[s] += b.samples[s];
  }
  // Delay comes before reverb, so the echoes are reverberated too, and the scaling comes last
  // because both effects can raise the peak. Another order would give other samples.
  if (score.master_delay) korin_synth::effects::apply_master_delay(*sum, spb, *score.master_delay);
  if (score.master_reverb) korin_synth::effects::apply_master_reverb(*sum, *score.master_reverb);
  sum->normalize_if_clipping();
  return *sum;
}

// Equality is exact, and float sums depend on their order, so the mixer has to add tracks in score
// order whatever way it splits the work.
TEST(RenderWithWave, OscillatorMixIsEachTrackRenderedAloneThenSummed) {
  // At 16 kHz and 120 BPM a beat is 8000 frames; the renders work on 65536 frames at a time.
  Track chord = note_track("acordes", 0, 0);
  for (int pitch : {60, 64, 67, 72})  // clips alone, so it is scaled down alone
    chord.add(ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(pitch)}, 9.f, 2.f, 127));
  // The clip runs from beat 10 for 1.5 s, frames 80000 to 104000, while the notes stop at beat 11,
  // frame 88000. The gain edit from 9.5 to 11.5 begins within the notes and ends within the clip,
  // so both of its edges are heard.
  chord.audio = saw_clip(10.f, 1.5f, 8000);  // at half the rate, past the notes' end
  chord.wave = WaveLayer{{WaveOp{WaveOp::Gain{.from = 9.5f, .to = 11.5f, .factor = 0.5f}}}};
  Track lead = note_track("lead", 0, 3);
  lead.instrument = korin_core::Patch{.wave = korin_core::Wave::Saw, .cutoff_hz = 600.f};
  lead.pan = -0.6f;
  lead.wave = WaveLayer{{WaveOp{WaveOp::Silence{.from = 1.f, .to = 1.5f}}}};
  // From beat 2.5 for 3 s, this clip covers frames 20000 to 68000 and so crosses the 65536-frame
  // boundary.
  Track voice = clip_track("voz", saw_clip(2.5f, 3.f));
  voice.volume = 0.7f;
  voice.pan = 0.5f;
  struct Case {
    const char* name;
    std::vector<Track> tracks;
  };
  const Case cases[] = {
      {"the first track the shortest, a clip past every note",
       {lead, voice, note_track("bajo", 0, 12)}},
      {"a track that clips alone, with edits and a clip at another rate", {voice, chord, lead}},
      {"a lone clip", {voice}},
  };
  for (const Case& c : cases) {
    Score score = score_of(c.tracks);
    score.master_delay =
        korin_core::DelayParams{.time_beats = 0.75f, .feedback = 0.35f, .mix = 0.2f};
    score.master_reverb =
        korin_core::ReverbParams{.room_size = 0.6f, .damping = 0.4f, .mix = 0.25f};
    EXPECT_EQ(audio::render_with_wave(score, std::nullopt, kRate), mix_by_definition(score, kRate))
        << c.name;
  }
}

TEST(RenderWithWave, ClipFarBeyondTheRenderBoundIsLeftOut) {
  // A score file's clip at beat 1e12 must not ask for hours of audio; it cannot sound anyway.
  Score far = score_of({note_track("lead", 0, 2), clip_track("voz", saw_clip(1e12f, 0.5f))});
  Score muted = far;
  muted.tracks[1].mute = true;
  // The notes end at 1 s, so a buffer under 2 s leaves room for their tail and none for the
  // distant clip. Dropping the clip has to give the same samples as muting its track.
  const AudioBuffer out = audio::render_with_wave(far, std::nullopt, kRate);
  EXPECT_LT(out.frames(), 2u * kRate);
  EXPECT_EQ(out, audio::render_with_wave(muted, std::nullopt, kRate));
}

TEST(RenderWithWave, MixDoesNotDependOnTheThreadCount) {
  std::vector<Track> tracks;
  for (int t = 0; t < 5; ++t) {
    Track track = note_track("t", static_cast<float>(t), 6);
    // Pans run from -0.6 to 0.6 and every second track has a clip at another rate, so a track
    // added out of turn or in the wrong place would alter the sum.
    track.pan = 0.3f * static_cast<float>(t - 2);
    if (t % 2 == 0) track.audio = saw_clip(static_cast<float>(t), 0.5f, 8000);
    tracks.push_back(std::move(track));
  }
  Score score = score_of(std::move(tracks));
  score.master_reverb = korin_core::ReverbParams{.room_size = 0.5f, .damping = 0.5f, .mix = 0.3f};
  const AudioBuffer all = audio::render_with_wave(score, std::nullopt, kRate);
  // Declared after the first render, so that one runs with the usual threads and only the second
  // is held to one.
  const plat::par::ThreadLimit one(1);
  EXPECT_EQ(audio::render_with_wave(score, std::nullopt, kRate), all);
}

TEST(RenderWithWave, SoundFontTrackKeepsTheProgramOfItsIndex) {
  // Track 1 holds a clip (of silence), so it is rendered alone as track 0 of its own score.
  Track second = note_track("flauta", 0, 2);
  second.solo = true;
  second.audio = AudioClip{.sample_rate = 22050, .samples = {0.f}};
  const Score score = score_of({note_track("piano", 0, 2), second});
  // The two tracks get different programs, so using the program of the wrong index changes the
  // sound. Track 1 is the only one heard, being solo-ed, and must sound with 73.
  const MultiProgramRenderer sf2 = timgm6mb().with_track_program(0, 0).with_track_program(1, 73);
  const AudioBuffer out = audio::render_with_wave(score, sf2, 22050);

  Track bare = second;
  bare.audio.reset();
  const Score alone = score_of({bare});
  // The rate is set on a copy to match the render above; the exact comparison would mean nothing
  // between two rates.
  MultiProgramRenderer at_rate = timgm6mb();
  at_rate.sample_rate = 22050;
  EXPECT_EQ(out, at_rate.with_track_program(0, 73).render(alone));
  // The contrast shows that the programs do differ in sound, without which the equality above
  // would prove little.
  EXPECT_NE(out, at_rate.with_track_program(0, 0).render(alone));
}

// Power of one frequency over a run of samples (Goertzel).
double tone_power(const std::vector<float>& mono, double hz, double rate) {
  // The recurrence keeps only the last two values and yields the power without computing a phase,
  // which suits a test that asks about just two frequencies.
  const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
  double s1 = 0.0, s2 = 0.0;
  for (float x : mono) {
    const double s0 = static_cast<double>(x) + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The left channel of frames [from, to).
std::vector<float> left_of(const AudioBuffer& buffer, std::size_t from, std::size_t to) {
  std::vector<float> out;
  for (std::size_t f = from; f < to; ++f)
    out.push_back(buffer.samples[f * buffer.channels]);
  return out;
}

// Clicks in frames [0, to): each a sound after at least 0.1 s of silence.
int clicks_in(const AudioBuffer& buffer, std::size_t to, std::uint32_t rate) {
  int clicks = 0;
  // Starts as a full second of silence, so a click at frame 0 is counted.
  std::size_t quiet = rate;
  for (std::size_t f = 0; f < to; ++f) {
    if (std::fabs(buffer.samples[f * buffer.channels]) > 0.01f) {
      // A tone passes near zero many times while it sounds, but those gaps are far shorter than a
      // tenth of a second (1600 frames at 16 kHz), so one click is not counted several times.
      if (quiet >= rate / 10) ++clicks;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return clicks;
}

TEST(BuildPlay, CountInClicksABar) {
  struct Case {
    const char* name;
    std::optional<std::uint8_t> metronome;
    int clicks;
  };
  const Case cases[] = {{"metronome off", std::nullopt, 4}, {"metronome on at 3/4", 3, 3}};
  for (const Case& c : cases) {
    // The track has no notes, so whatever sounds in the first bar is a click.
    EditorState editor = EditorState::with_score(score_of({Track{.name = "silencio"}}));
    editor.metronome = c.metronome;
    const auto play = audio::build_play(editor, std::nullopt,
                                        {.sample_rate = kRate, .from_beat = 2.f, .count_in = true});
    // Four clicks make a bar of 32000 frames and three make 24000. Counting stops there, because
    // an enabled metronome may go on clicking after the count-in.
    const std::size_t bar = static_cast<std::size_t>(c.clicks) * kRate / 2;  // 0.5 s a beat
    EXPECT_EQ(clicks_in(play.buffer, bar, kRate), c.clicks) << c.name;
    // Playback begins at frame 0 although from_beat is 2, as starting further in would skip the
    // count-in.
    EXPECT_EQ(play.options.start, 0u) << c.name;

    // The first click has the bar-start pitch, the second the ordinary beat's.
    const auto first = left_of(play.buffer, 0, kRate / 20);
    const auto second = left_of(play.buffer, kRate / 2, kRate / 2 + kRate / 20);
    EXPECT_GT(tone_power(first, 2000, kRate), 10 * tone_power(first, 1500, kRate)) << c.name;
    EXPECT_GT(tone_power(second, 1500, kRate), 10 * tone_power(second, 2000, kRate)) << c.name;
  }
}

TEST(BuildPlay, LoopRegionAndStartFrame) {
  constexpr std::uint32_t rate = 48000;
  struct Case {
    const char* name;
    std::optional<LoopRegion> loop;
    bool count_in;
    float from_beat;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> frames;
    std::uint64_t start;
  };
  // At 48 kHz a beat is 24000 frames, so beats 4 to 8 are frames 96000 to 192000, and a four-beat
  // count-in moves both ends by 96000. The float nearest 1000.3 lies slightly below it and gives
  // 24007199.7 frames, cut to 24007199; floats of that size are 2 apart, so float arithmetic would
  // give 24007200. Negative and not-a-number starts must become 0 before any conversion to an
  // unsigned frame.
  const Case cases[] = {
      {"loop after the count-in", LoopRegion{4, 8}, true, 3.f, {{192000, 288000}}, 0},
      {"loop without count-in", LoopRegion{4, 8}, false, 0.f, {{96000, 192000}}, 0},
      {"loop past the end is dropped", LoopRegion{4, 100}, false, 0.f, std::nullopt, 0},
      {"start in frames, formed in double", std::nullopt, false, 1000.3f, std::nullopt, 24007199},
      {"negative start", std::nullopt, false, -1.f, std::nullopt, 0},
      {"not-a-number start", std::nullopt, false, std::nanf(""), std::nullopt, 0},
  };
  EditorState editor = EditorState::with_score(score_of({note_track("lead", 0, 8)}));
  for (const Case& c : cases) {
    // The editor is shared by the cases, so the loop is set every time, also to empty, or one
    // case's loop would reach the next.
    editor.loop_region = c.loop;
    const auto play =
        audio::build_play(editor, std::nullopt,
                          {.sample_rate = rate, .from_beat = c.from_beat, .count_in = c.count_in});
    EXPECT_EQ(play.options.loop_region, c.frames) << c.name;
    EXPECT_EQ(play.options.start, c.start) << c.name;
  }
}

TEST(PlayStatusExtras, LoopThenClick) {
  EditorState editor = EditorState::with_score(score_of({note_track("lead", 0, 8)}));
  EXPECT_EQ(audio::play_status_extras(editor), "");
  editor.toggle_metronome();
  EXPECT_EQ(audio::play_status_extras(editor), " · click 4/4");
  editor.set_loop_region(LoopRegion{4, 8});
  // The loop is named first although the metronome was switched on before it, so the order is
  // fixed and does not follow the edits.
  EXPECT_EQ(audio::play_status_extras(editor), " · loop [4, 8) · click 4/4");
  editor.toggle_metronome();
  // Bounds are shown as the nearest whole beats, 0.4 as 0 and 7.6 as 8; the region itself is not
  // what the text reports exactly.
  editor.set_loop_region(LoopRegion{0.4f, 7.6f});
  EXPECT_EQ(audio::play_status_extras(editor), " · loop [0, 8)");
}

TEST(LoadSf2, FromTheEnvironment) {
  // The tracks have the same notes and differ only in name and position, yet the programs expected
  // at the end are 0 and 32.
  const Score demo = score_of({note_track("melodía", 0, 4), note_track("bajo", 0, 4)});
  struct Case {
    const char* name;
    plat::sys::Env env;
    bool renderer;
    std::string engine;
    std::vector<std::string> lines;
  };
  const std::string missing = "/nonexistent/korin/none.sf2";
  const std::string why = "no se pudo abrir el SoundFont: No such file or directory";
  // An unset variable and one that is not UTF-8 both fall back to the oscillators without printing
  // anything. Only a path that was read but failed to load is reported, with the same reason in
  // the engine text and in the printed line.
  const Case cases[] = {
      {"unset", plat::sys::Env::of({}), false, "engine osc", {}},
      {"not UTF-8", plat::sys::Env::of({{"KORIN_SF2", "/tmp/\xff.sf2"}}), false, "engine osc", {}},
      {"TimGM6mb",
       plat::sys::Env::of({{"KORIN_SF2", kTimGM6mb}}),
       true,
       "engine sf2 TimGM6mb.sf2",
       {}},
      {"missing file",
       plat::sys::Env::of({{"KORIN_SF2", missing}}),
       false,
       "engine osc (SF2 error: " + why + ")",
       {"korin · SF2 " + missing + " no cargó (" + why + ") — cayendo a osc"}},
  };
  for (const Case& c : cases) {
    // Created anew for each case, before the load, so the lines compared belong to this case only.
    const plat::sys::CapturedLines lines;
    const audio::SoundFontChoice choice = audio::load_sf2(demo, 48000, c.env);
    EXPECT_EQ(choice.renderer.has_value(), c.renderer) << c.name;
    EXPECT_EQ(choice.engine, c.engine) << c.name;
    EXPECT_EQ(lines.texts(), c.lines) << c.name;
    for (const auto& line : lines.lines())
      EXPECT_EQ(line.stream, plat::sys::Stream::Err);
    // Cases without a renderer stop here, as there is nothing to look into. A loaded one must
    // already carry the requested rate and one program for each track of the score.
    if (choice.renderer) {
      EXPECT_EQ(choice.renderer->sample_rate, 48000u);
      EXPECT_EQ(choice.renderer->track_programs, (std::vector<std::uint8_t>{0, 32}));
    }
  }
}

}  // namespace audio_test

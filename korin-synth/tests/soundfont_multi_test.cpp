/*
 * Checks how a score with many tracks becomes calls on one synthesizer, and how the synthesizer's
 * sound becomes the final buffer. Most tests pass a RecordingSynth to render_with, then compare
 * its log of program, controller and note calls, frame by frame, with a list worked out by hand.
 * The order is part of what is compared: channel setup comes first, then controllers ahead of the
 * notes they affect, then a tail with no events. The MultiProgramFluid tests go through render
 * with a real SoundFont instead, so they can only check lengths and loudness.
 */
#include "korin_synth/soundfont_multi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "fake_synth.hpp"
#include "plat/sys/diag.hpp"
#include "support.hpp"

namespace {

using korin_core::AutomationLane;
using korin_core::Score;
using korin_core::Track;
using korin_synth::audio::AudioBuffer;
using korin_synth::soundfont_multi::MultiProgramRenderer;
using namespace korin_synth::test_support;

// 1000 Hz at 120 BPM: 500 frames per beat.
MultiProgramRenderer fake_ready(std::vector<std::uint8_t> programs = {}) {
  // The half-second tail adds 500 frames to a render at this rate. The SoundFont is a real one
  // because some tests raise only the sample rate and then call render, which builds its own
  // synthesizer.
  return MultiProgramRenderer{.track_programs = std::move(programs),
                              .soundfont = timgm6mb(),
                              .sample_rate = 1000,
                              .tail_seconds = 0.5f};
}

// Program calls are dropped whatever their frame, so tests about controllers and notes need not
// list them. The order of the remaining calls is kept.
std::vector<Call> calls_from(const std::vector<Call>& all, std::uint64_t frame) {
  std::vector<Call> out;
  std::ranges::copy_if(all, std::back_inserter(out),
                       [&](const Call& c) { return c.frame >= frame && c.kind != Call::Program; });
  return out;
}

TEST(MultiProgram, ChannelsSkipThePercussionChannel) {
  // Skipping channel 9 leaves fifteen channels. Track 9 therefore plays on channel 10, track 14 on
  // channel 15, and track 15 wraps round to share channel 0 with track 0.
  const std::uint8_t want[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0, 1, 2};
  for (std::size_t i = 0; i < std::size(want); ++i)
    EXPECT_EQ(MultiProgramRenderer::channel_of(i), want[i]) << "track " << i;
}

TEST(MultiProgram, EveryTrackGetsProgramVolumeAndPanBeforeRendering) {
  Score s;
  for (int i = 0; i < 4; ++i)
    s.add_track(track_of({}));
  s.tracks[0].volume = 1.f;  // 100
  // The controller value is volume times 100, so 1.5 gives 150 and is held at 127, the largest
  // value a MIDI controller can carry.
  s.tracks[1].volume = 1.5f;
  s.tracks[1].pan = -1.f;
  // Muting forces controller 7 to 0 but leaves the pan alone, so controller 10 is still sent with
  // the track's own value, here 127 for hard right.
  s.tracks[2].mute = true;
  s.tracks[2].pan = 1.f;
  s.tracks[3].volume = 0.505f;  // 50.5 rounds away from zero
  s.tracks[3].pan = 0.3f;       // (1.3 · 0.5 · 127) = 82.55
  RecordingSynth synth;
  // Two programs are given for four tracks. Tracks 2 and 3 have no entry and fall back to
  // default_program, which is 0.
  fake_ready({40, 41}).render_with(synth, s);
  const std::vector<Call> want = {
      {0, Call::Program, 0, 40}, {0, Call::Control, 0, 7, 100}, {0, Call::Control, 0, 10, 64},
      {0, Call::Program, 1, 41}, {0, Call::Control, 1, 7, 127}, {0, Call::Control, 1, 10, 0},
      {0, Call::Program, 2, 0},  {0, Call::Control, 2, 7, 0},   {0, Call::Control, 2, 10, 127},
      {0, Call::Program, 3, 0},  {0, Call::Control, 3, 7, 51},  {0, Call::Control, 3, 10, 83},
  };
  EXPECT_EQ(synth.calls, want);
  // Setup calls take no time, so the length is just 0.5 s at 1000 Hz.
  EXPECT_EQ(synth.frame, 500u) << "only the tail: no events";
}

TEST(MultiProgram, ControllerValuesClampAndRound) {
  struct Case {
    float volume, pan;
    std::uint8_t cc7, cc10;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Pan maps to (pan + 1) · 63.5, so the centre gives 63.5 and rounds up to 64, while 0.999 gives
  // 126.9 and rounds to 127. A volume of 0.994 gives 99.4 and rounds down to 99. NaN must come out
  // as 0, since converting it straight to an integer is undefined in C++.
  const Case cases[] = {
      {0.f, 0.f, 0, 64},     {-2.f, -5.f, 0, 0}, {2.f, 5.f, 127, 127},
      {0.994f, 0.f, 99, 64}, {nan, nan, 0, 0},   {1e30f, 0.999f, 127, 127},
  };
  for (const Case& c : cases) {
    Score s;
    s.add_track(track_of({}));
    s.tracks[0].volume = c.volume;
    s.tracks[0].pan = c.pan;
    RecordingSynth synth;
    fake_ready().render_with(synth, s);
    // A track without notes produces exactly a program, a volume and a pan call, in that order.
    // The indices 1 and 2 below rely on it, so a wrong count has to stop the test here.
    ASSERT_EQ(synth.calls.size(), 3u);
    EXPECT_EQ(synth.calls[1].b, c.cc7) << c.volume;
    EXPECT_EQ(synth.calls[2].b, c.cc10) << c.pan;
  }
}

TEST(MultiProgram, MutedAndSoloRules) {
  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f)}));
  s.add_track(track_of({note(62, 0.f, 1.f)}));
  s.add_track(track_of({note(64, 0.f, 1.f)}));
  s.tracks[0].mute = true;
  // Track 1 is silent for another reason: it is not soloed while track 2 is. Both silent tracks
  // still get their setup calls with volume 0, but their notes are never sent.
  s.tracks[0].solo = true;  // muted wins
  s.tracks[2].solo = true;
  RecordingSynth synth;
  fake_ready().render_with(synth, s);
  EXPECT_EQ(calls_from(synth.calls, 0), (std::vector<Call>{{0, Call::Control, 0, 7, 0},
                                                           {0, Call::Control, 0, 10, 64},
                                                           {0, Call::Control, 1, 7, 0},
                                                           {0, Call::Control, 1, 10, 64},
                                                           {0, Call::Control, 2, 7, 100},
                                                           {0, Call::Control, 2, 10, 64},
                                                           {0, Call::On, 2, 64, 100},
                                                           {500, Call::Off, 2, 64}}));
}

TEST(MultiProgram, AMutedTrackSharingAChannelSilencesIt) {
  Score s;
  // Sixteen tracks are the fewest that make two of them share a channel.
  for (int i = 0; i < 16; ++i)
    s.add_track(track_of({note(static_cast<std::uint8_t>(40 + i), 0.f, 1.f)}));
  s.tracks[15].mute = true;  // shares channel 0 with track 0
  RecordingSynth synth;
  fake_ready().render_with(synth, s);
  std::vector<Call> channel0;
  std::ranges::copy_if(synth.calls, std::back_inserter(channel0),
                       [](const Call& c) { return c.channel == 0; });
  // Setup runs in track order, so the calls for track 15 come after those for track 0 on the same
  // channel and its volume of 0 is the one that stays. Track 0 is not muted, so its note 40 is
  // still sent, but into a silenced channel. Note 55 of the muted track does not appear.
  EXPECT_EQ(channel0, (std::vector<Call>{{0, Call::Program, 0, 0},
                                         {0, Call::Control, 0, 7, 100},
                                         {0, Call::Control, 0, 10, 64},
                                         {0, Call::Program, 0, 0},
                                         {0, Call::Control, 0, 7, 0},
                                         {0, Call::Control, 0, 10, 64},
                                         {0, Call::On, 0, 40, 100},
                                         {500, Call::Off, 0, 40}}));
  EXPECT_TRUE(std::ranges::none_of(synth.calls, [](const Call& c) { return c.channel == 9; }));
}

TEST(MultiProgram, AutomationArrivesOneFrameBeforeEachNote) {
  Score s;
  Track t = track_of({note(60, 0.f, 0.5f), note(62, 1.f, 0.f), note(64, 2.f, 1.f, 90)});
  // Values between points are interpolated: halfway from 0.2 to 1.2 the volume is 0.7, which gives
  // the 70 sent ahead of the note at beat 1.
  t.volume_automation = AutomationLane{{{0.f, 0.2f}, {2.f, 1.2f}}};
  // A lane with a single point holds its value on both sides, so the pan is already 0 for the note
  // at beat 0.
  t.pan_automation = AutomationLane{{{1.f, -1.f}}};
  s.add_track(t);
  Track plain = track_of({note(50, 1.f, 1.f)});
  plain.volume_automation = AutomationLane{};  // a lane without points sends nothing
  s.add_track(plain);
  RecordingSynth synth;
  const AudioBuffer b = fake_ready().render_with(synth, s);
  // The setup calls carry the fixed track values, 100 and 64, and automation overrides them
  // afterwards. Calls that fall on the same frame follow track order, so at frame 1000 the note on
  // of track 0 comes before the note off of track 1.
  EXPECT_EQ(calls_from(synth.calls, 0),
            (std::vector<Call>{
                {0, Call::Control, 0, 7, 100},
                {0, Call::Control, 0, 10, 64},
                {0, Call::Control, 1, 7, 100},
                {0, Call::Control, 1, 10, 64},
                // A note at frame 0 gets its controllers at frame 0, before it.
                {0, Call::Control, 0, 7, 20},
                {0, Call::Control, 0, 10, 0},
                {0, Call::On, 0, 60, 100},
                {250, Call::Off, 0, 60},
                {499, Call::Control, 0, 7, 70},
                {499, Call::Control, 0, 10, 0},
                // A zero-length note still ends one frame after it starts.
                {500, Call::On, 0, 62, 100},
                {500, Call::On, 1, 50, 100},
                {501, Call::Off, 0, 62},
                {999, Call::Control, 0, 7, 120},
                {999, Call::Control, 0, 10, 0},
                {1000, Call::On, 0, 64, 90},
                {1000, Call::Off, 1, 50},
                {1500, Call::Off, 0, 64},
            }));
  // The synthesizer renders in runs between event frames, then the tail.
  EXPECT_EQ(synth.runs, (std::vector<std::size_t>{250, 249, 1, 1, 498, 1, 500, 500}));
  // The last note ends at frame 1500, and the tail adds 500.
  EXPECT_EQ(b.frames(), 2000u);
}

TEST(MultiProgram, ScheduleMatchesWhatTheSynthHears) {
  Score s;
  s.add_track(track_of({note(72, 0.25f, 0.5f, 64)}));
  const MultiProgramRenderer r = fake_ready();
  using M = MultiProgramRenderer;
  // At 500 frames per beat, beat 0.25 is frame 125, and a length of half a beat puts the note off
  // 250 frames later.
  const M::Schedule want = {{125, M::NoteOn{0, 72, 64}}, {375, M::NoteOff{0, 72}}};
  EXPECT_EQ(r.schedule(s), want);
}

TEST(MultiProgram, OutputIsTheSynthesizersThroughTheMasterEffects) {
  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f)}));
  RecordingSynth loud;
  // A constant level of 3 is beyond full scale, so the whole buffer has to be scaled down until
  // its peak is exactly 1.
  loud.level = 3.f;
  const AudioBuffer normalised = fake_ready().render_with(loud, s);
  EXPECT_EQ(normalised.frames(), 1000u);
  EXPECT_TRUE(std::ranges::all_of(normalised.samples, [](float v) { return v == 1.f; }));

  // One beat of delay is 500 frames. The fake's default level is 0.25, so up to frame 499 only the
  // dry half is heard, 0.125. From frame 500 the echo adds another 0.125. The result stays at
  // 0.25, so quiet sound is not raised to full scale.
  s.master_delay = korin_core::DelayParams{.time_beats = 1.f, .feedback = 0.f, .mix = 0.5f};
  RecordingSynth quiet;
  const AudioBuffer delayed = fake_ready().render_with(quiet, s);
  // Samples are interleaved stereo, so twice the frame number is the left channel.
  EXPECT_EQ(delayed.samples[2 * 499], 0.125f);
  EXPECT_EQ(delayed.samples[2 * 500], 0.25f);
}

TEST(MultiProgram, WithTrackProgramGrowsWithTheDefault) {
  MultiProgramRenderer r = fake_ready();
  EXPECT_EQ(r.with_track_program(3, 40).track_programs, (std::vector<std::uint8_t>{0, 0, 0, 40}));
  // The gap before the new entry is filled with default_program as it stands at the time of the
  // call, so tracks 0 and 1 become 5. Setting a track that already has an entry replaces it and
  // keeps the length.
  r.default_program = 5;
  const MultiProgramRenderer grown = r.with_track_program(2, 40);
  EXPECT_EQ(grown.track_programs, (std::vector<std::uint8_t>{5, 5, 40}));
  EXPECT_EQ(grown.with_track_program(0, 1).track_programs, (std::vector<std::uint8_t>{1, 5, 40}));
  EXPECT_TRUE(r.track_programs.empty()) << "the original is untouched";
}

TEST(MultiProgram, WildPositionsAndTemposAreBoundedToTwoHours) {
  struct Case {
    const char* what;
    float tempo;
    float start;
    bool capped;
  };
  // At 120 BPM, beat 1e7 lies 5,000,000 s in, and at 0.001 BPM a single beat lasts 60,000 s, so
  // both pass the limit of 7200 s. At 6e7 BPM a beat lasts a microsecond and the whole note falls
  // within frame 0.
  const Case cases[] = {
      {"a note at beat 1e7", 120.f, 1e7f, true},
      {"a tempo of 0.001 BPM", 0.001f, 1.f, true},
      {"a tempo of 6e7 BPM", 6e7f, 1.f, false},
  };
  for (const Case& c : cases) {
    Score s;
    s.tempo_bpm = c.tempo;
    s.add_track(track_of({note(60, c.start, 1.f)}));
    // The delay time is given in beats, so an extreme tempo stretches it as well. The length limit
    // has to hold with the effect switched on.
    s.master_delay = korin_core::DelayParams{.time_beats = 1.f, .feedback = 0.5f, .mix = 0.5f};
    plat::sys::CapturedLines lines;
    RecordingSynth synth;
    MultiProgramRenderer r = fake_ready();
    // A rate this low keeps the two-hour buffer at 72,000 frames. It works because render_with
    // does not apply the range check that render does.
    r.sample_rate = 10;
    const AudioBuffer b = r.render_with(synth, s);
    if (c.capped) {
      EXPECT_EQ(b.frames(), 72000u) << c.what;
      EXPECT_EQ(lines.texts(), std::vector<std::string>{"korin-playback · render recortado a 2 h"})
          << c.what;
    } else {
      // The note still lasts one frame, as a zero-length note does, and the tail is 0.5 s at 10
      // Hz, or 5 frames.
      EXPECT_EQ(b.frames(), 1u + 5u) << c.what;
      EXPECT_TRUE(lines.texts().empty()) << c.what;
    }
  }
}

TEST(MultiProgram, RefusedRateGivesSilenceOfTheRightLength) {
  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f)}));
  // One rate lies below the accepted range and one above it.
  for (std::uint32_t rate : {4000u, 200000u}) {
    MultiProgramRenderer r = fake_ready();
    r.sample_rate = rate;
    r.tail_seconds = 2.f;
    plat::sys::CapturedLines lines;
    const AudioBuffer b = r.render(s);
    EXPECT_EQ(b.sample_rate, rate);
    // The silent buffer is as long as the music would have been: one beat of half a second plus
    // the 2 s tail. At 4000 Hz that is 2000 + 8000 frames.
    EXPECT_EQ(b.frames(), rate / 2 + 2 * rate);
    EXPECT_EQ(b.peak(), 0.f);
    EXPECT_EQ(lines.texts(),
              std::vector<std::string>{"korin-playback · SoundFont: " + std::to_string(rate) +
                                       " Hz fuera de rango (8000–96000)"});
  }
}

// The real synthesizer with the Debian General MIDI SoundFont.
TEST(MultiProgramFluid, OneNoteRendersWithSound) {
  const auto loaded = MultiProgramRenderer::from_path(kTimGM6mb);
  ASSERT_TRUE(loaded);
  // These are the defaults that the lengths below depend on: at 44100 Hz a beat takes 22050 frames
  // and the 2 s tail takes 88200.
  EXPECT_TRUE(loaded->track_programs.empty());
  EXPECT_EQ(loaded->sample_rate, 44100u);
  EXPECT_EQ(loaded->tail_seconds, 2.f);
  EXPECT_EQ(loaded->default_program, 0);

  Score s;
  s.add_track(track_of({note(60, 0.f, 1.f)}));
  const AudioBuffer b = loaded->render(s);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.sample_rate, 44100u);
  EXPECT_EQ(b.frames(), 22050u + 88200u);
  EXPECT_GT(b.peak(), 0.005f);

  // An empty score is still rendered, as a tail alone.
  EXPECT_EQ(loaded->render(Score{}).frames(), 88200u);
}

TEST(MultiProgramFluid, NotesStartWithinOneSynthBlock) {
  // A copy renders at another rate, sharing the SoundFont.
  MultiProgramRenderer r = fake_ready().with_track_program(0, 80);  // square lead
  // The rate has to be raised from 1000 Hz, because render accepts only 8000 to 96000.
  r.sample_rate = 48000;
  Score s;
  // Beat 1 at 120 BPM is half a second in, which is frame 24000 at this rate.
  s.add_track(track_of({note(69, 1.f, 1.f, 127)}));
  const AudioBuffer b = r.render(s);
  EXPECT_EQ(b.frames(), 48000u + 24000u);
  // Peak of the left channel over the frames [from, to).
  const auto loudest = [&](std::size_t from, std::size_t to) {
    float best = 0.f;
    for (std::size_t f = from; f < to; ++f)
      best = std::max(best, std::fabs(b.samples[2 * f]));
    return best;
  };
  // FluidSynth applies events at its 64-frame block edges.
  EXPECT_LT(loudest(0, 24000), 1e-5f);
  // The window allows one block for the note to take effect and 32 more frames for the sound to
  // build up.
  EXPECT_GT(loudest(24000, 24000 + 64 + 32), 1e-3f);
}

TEST(MultiProgramFluid, SilentNotesStaySilent) {
  struct Case {
    const char* what;
    korin_core::ScoreNote n;
    bool mute;
  };
  // In MIDI, a note on with velocity 0 counts as a note off. Keys run from 0 to 127, so 200 cannot
  // sound.
  const Case cases[] = {
      {"velocity 0", note(60, 0.f, 1.f, 0), false},
      {"a key above 127 is refused by the synthesizer", note(200, 0.f, 1.f), false},
      {"a muted track", note(60, 0.f, 1.f), true},
  };
  for (const Case& c : cases) {
    Score s;
    s.add_track(track_of({c.n}));
    s.tracks[0].mute = c.mute;
    MultiProgramRenderer r = fake_ready();
    r.sample_rate = 22050;
    EXPECT_LT(r.render(s).peak(), 1e-5f) << c.what;
  }
}

TEST(MultiProgram, DebugFormLeavesTheSoundFontOut) {
  std::ostringstream out;
  // The two dots at the end of the text stand for the SoundFont, whose bytes would swamp a test
  // failure message.
  out << fake_ready({0, 40});
  EXPECT_EQ(
      out.str(),
      "MultiProgramRenderer { sample_rate: 1000, track_programs: [0, 40], default_program: 0, "
      "tail_seconds: 0.5, .. }");
}

}  // namespace

// Voice takes through the update, on the fake audio host: the test pushes the microphone's
// blocks itself. The handle keeps what workers post, so a test decides when (and in which order)
// their waveform peaks come back. Statuses come from the es-PE catalog.
#include "korin_synth/voice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"

namespace voice_test {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::VozRec;
using korin_app_vistral::msg::Msg;
using korin_core::AudioClip;
using korin_core::Track;
using korin_core::TrackView;
using korin_test::TestPlatform;
namespace overview = korin_app_vistral::overview;
namespace update = korin_app_vistral::update;
namespace voice = korin_synth::voice;

// What workers posted, in arrival order.
struct Posted {
  // Guards messages: the handle's callback takes it on whichever thread posts, and take_peaks
  // takes it while it copies and erases.
  std::mutex mutex;
  std::vector<Msg> messages;
};

// korin started on the fake host (the demo's two note tracks), its handle keeping what it gets.
struct Rig {
  TestPlatform platform;
  // Shared with the callback below, which holds its own reference, so a worker that posts late
  // still finds a live mutex and list after the Rig has gone.
  std::shared_ptr<Posted> posted = std::make_shared<Posted>();
  // Posting only stores the message. Nothing reaches the update until a test passes it to send,
  // which is what lets a test deliver results late or out of order.
  Handle handle = Handle::Callback([p = posted](Msg m) {
    std::lock_guard lock(p->mutex);
    p->messages.push_back(std::move(m));
  });
  // Declared after platform because members are initialised in that order and start() needs the
  // platform built.
  Model model = platform.start();

  // The host setup goes into platform before model's initialiser runs, so the model already starts
  // on the devices the test asked for.
  explicit Rig(plat::audio_io::FakeHostSetup audio = {}) : platform(std::move(audio)) {}

  // The model is moved through the update and assigned back, so take references into it, such as a
  // clip or a track, after the last send that matters and not before.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }

  // Waits (bounded) for `n` peak results and takes them, in arrival order; toast expiries stay.
  std::vector<Msg> take_peaks(std::size_t n) {
    // 6000 rounds of 10 ms make about a minute, long enough for slow workers while a lost result
    // still ends the test.
    for (int i = 0; i < 6000; ++i) {
      {
        // The inner block releases the lock before the sleep; held across it, the lock would keep
        // the workers from posting what this loop waits for.
        std::lock_guard lock(posted->mutex);
        std::vector<Msg> peaks;
        for (const Msg& m : posted->messages)
          if (m.get_if<Msg::VoicePeaksReady>()) peaks.push_back(m);
        // At least n: if more have arrived they are all returned and removed, so a test that needs
        // an exact number checks the size itself.
        if (peaks.size() >= n) {
          // Done under the same lock as the copy above, so a result cannot arrive between the two
          // and be erased without being returned.
          std::erase_if(posted->messages,
                        [](const Msg& m) { return m.get_if<Msg::VoicePeaksReady>() != nullptr; });
          return peaks;
        }
      }
      std::this_thread::sleep_for(10ms);
    }
    // The failure is not fatal and the list comes back empty. A loop over it then does nothing,
    // but a caller that indexes it must assert the size first.
    ADD_FAILURE() << "fewer than " << n << " peak results";
    return {};
  }

  // Adds `track` and makes it the active one; its index.
  std::size_t add_active(Track track) {
    // Written straight into the score and not sent as a message, so the new track has no entry in
    // onda_peaks until a test sets one or an edit produces it.
    model.editor.active_track = model.editor.score.add_track(std::move(track));
    return model.editor.active_track;
  }

  // Needs an input stream to exist, so call it once a take has started. It also serves after the
  // take has ended, to check that the stream was closed.
  plat::audio_io::FakeStream mic() const { return *platform.host->input_stream(); }
};

// A voice-like tone: five harmonics of `hz` at `rate`, a little vibrato.
std::vector<float> sung(float hz, std::uint32_t rate, float seconds) {
  const auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  std::vector<float> x(n);
  // The phase is accumulated sample by sample because the frequency wobbles: each step adds the
  // current frequency's share, which keeps the wave continuous. The vibrato is 0.5 % at 5 Hz, so
  // 220 Hz moves by 1.1 Hz either way.
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * std::numbers::pi * static_cast<double>(hz) *
             (1.0 + 0.005 * std::sin(2 * std::numbers::pi * 5 * t)) / rate;
    double v = 0.0;
    // Harmonic h weighs 1/h, so the sum stays within 1 + 1/2 + 1/3 + 1/4 + 1/5 ≈ 2.28; times 0.3
    // that is under 0.69, inside the ±1 range of a sample.
    for (int h = 1; h <= 5; ++h)
      v += std::sin(h * phase) / h;
    x[i] = static_cast<float>(0.3 * v);
  }
  return x;
}

// The recorded voice the listening fixtures keep: espeak-ng at 220 Hz then 165 Hz, 16 kHz.
std::vector<float> recorded_voice() {
  std::ifstream in(std::filesystem::path(KORIN_FIXTURES_DIR) / "korin-escucha" / "voz.f32",
                   std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The file is bare floats with no header. The division drops a trailing partial sample, and the
  // copy below is sized from the samples so it never reads beyond the bytes.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  // More than one second at 16 kHz. A fixture that is absent or cut short is reported here instead
  // of showing up later as a puzzling tuning result.
  EXPECT_GT(samples.size(), 16000u);
  return samples;
}

// Both shifts, the start beat and the original stay at their defaults, which the tests that
// compare whole clips depend on.
Track voice_track(std::vector<float> samples, std::uint32_t rate) {
  return Track{.name = "voz",
               .view = TrackView::Onda,
               .audio = AudioClip{.sample_rate = rate, .samples = std::move(samples)}};
}

// Pushes `samples` into the running take in device-sized blocks.
void speak(plat::audio_io::FakeStream mic, const std::vector<float>& samples) {
  // 480 samples are 10 ms at 48 kHz. The last block is whatever remains, so 72000 samples go in as
  // 150 full blocks and other lengths end on a shorter one.
  for (std::size_t at = 0; at < samples.size(); at += 480) {
    const std::size_t n = std::min<std::size_t>(480, samples.size() - at);
    // A failed assertion leaves speak but not the test that called it, which goes on to its own
    // checks.
    ASSERT_TRUE(mic.push<float>(std::span(samples).subspan(at, n)));
  }
}

// Dereferences the optional clip, so the active track must exist and have audio. The reference
// points into the model: ask again after a send.
const AudioClip& active_clip(const Model& m) {
  return *m.editor.score.tracks[m.editor.active_track].audio;
}

TEST(VoiceTake, StartOpensTheMicrophoneOrReportsWhyItCannot) {
  using plat::audio_io::FakeDeviceSetup;
  using plat::audio_io::StreamConfig;
  struct Case {
    const char* name;
    plat::audio_io::FakeHostSetup audio;
    const char* status;  // also the error toast's text when no take starts
    bool started;
  };
  const Case cases[] = {
      {"mono 48000 Hz", {}, "grabando voz… (mic 48000 Hz)", true},
      {"stereo 44100 Hz",
       {.input =
            FakeDeviceSetup{.config = StreamConfig{2, 44100, plat::audio_io::SampleFormat::I16}}},
       "grabando voz… (mic 44100 Hz)",
       true},
      {"no input device",
       {.input = std::nullopt},
       "sin micrófono: no hay dispositivo de captura (micrófono)",
       false},
      {"device that fails to open",
       {.input = FakeDeviceSetup{.build_error = plat::audio_io::Error{"ocupado"}}},
       "sin micrófono: backend de captura: ocupado",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.audio);
    // Starting a take must leave the score alone whether or not the microphone opens; the track is
    // added when the take finishes.
    const korin_core::Score before = r.model.editor.score;
    r.send(Msg::VoiceRecordToggle{});
    EXPECT_EQ(r.model.status, c.status);
    EXPECT_EQ(r.model.voz.has_value(), c.started);
    EXPECT_EQ(r.model.editor.score, before);
    // A started take reports through the status alone, with no toast. A failed one puts the same
    // text in both the status and an error toast.
    if (c.started) {
      EXPECT_EQ(r.model.voz->level, 0.f);
      EXPECT_EQ(r.model.voz->seconds, 0.f);
      EXPECT_TRUE(r.model.toasts.empty());
      EXPECT_TRUE(r.mic().started());
    } else {
      ASSERT_EQ(r.model.toasts.size(), 1u);
      EXPECT_EQ(r.model.toasts[0].message, c.status);
      EXPECT_EQ(r.model.toasts[0].kind, toast::ToastKind::Error);
    }
  }
}

// The finishing toggle must work from model.voz alone. One round starts with the toggle, the other
// puts a running recorder there directly, and both must end in the same track, status and toast.
TEST(VoiceTake, FinishingAddsTheTakeAsTheActiveWaveformTrackWhicheverMessageStartedIt) {
  for (const bool by_toggle : {true, false}) {
    SCOPED_TRACE(by_toggle ? "started by the toggle" : "started as the hum step does");
    Rig r;
    // A third track after the demo's two, so the take lands at index 3 and its name counts from
    // one: "voz 4".
    r.model.editor.score.add_track(Track{.name = "pads"});
    ASSERT_EQ(r.model.editor.score.tracks.size(), 3u);
    if (by_toggle) {
      r.send(Msg::VoiceRecordToggle{});
    } else {
      // Starts the recorder on the same fake host without going through the update, so mic() still
      // finds its stream.
      auto rec = korin_playback::recorder::Recorder::start(*r.platform.host);
      ASSERT_TRUE(rec.has_value());
      r.model.voz.emplace(VozRec{.recorder = std::move(*rec)});
    }
    ASSERT_TRUE(r.model.voz.has_value());
    // 1.5 s × 48000 = 72000 samples, which is also where the "1.5s" in the status and the toast
    // comes from.
    const std::vector<float> take = sung(220.f, 48000, 1.5f);
    ASSERT_EQ(take.size(), 72000u);
    speak(r.mic(), take);

    r.send(Msg::VoiceRecordToggle{});
    EXPECT_FALSE(r.model.voz.has_value());
    EXPECT_TRUE(r.mic().closed());
    ASSERT_EQ(r.model.editor.score.tracks.size(), 4u);
    const Track& added = r.model.editor.score.tracks[3];
    EXPECT_EQ(added.name, "voz 4");
    EXPECT_EQ(added.view, TrackView::Onda);
    EXPECT_EQ(r.model.editor.active_track, 3u);
    ASSERT_TRUE(added.audio.has_value());
    // Compares the whole clip, so the samples must arrive unchanged and in order across the 150
    // blocks, and the remaining fields must be at their defaults.
    EXPECT_EQ(*added.audio, (AudioClip{.sample_rate = 48000, .samples = take}));
    // No worker result has been delivered, so these peaks must have been computed while the toggle
    // was handled.
    EXPECT_EQ(r.model.onda_peaks.at(3), overview::compute_onda_peaks(r.model.editor.score, 3));
    EXPECT_EQ(r.model.screen, 1);
    EXPECT_EQ(r.model.status, "Voz grabada · 1.5s");
    ASSERT_EQ(r.model.toasts.size(), 1u);
    EXPECT_EQ(r.model.toasts[0].message, "Voz grabada · 1.5s");
    EXPECT_EQ(r.model.toasts[0].kind, toast::ToastKind::Success);
  }
}

TEST(VoiceTake, FinishingWithNothingCapturedAddsNoTrack) {
  Rig r;
  r.send(Msg::VoiceRecordToggle{});
  const korin_core::Score before = r.model.editor.score;
  // Remembered because a successful take switches the screen; with nothing captured the user must
  // stay where they were.
  const std::uint8_t screen = r.model.screen;
  r.send(Msg::VoiceRecordToggle{});
  EXPECT_EQ(r.model.status, "voz: no se capturó audio");
  EXPECT_FALSE(r.model.voz.has_value());
  EXPECT_EQ(r.model.editor.score, before);
  EXPECT_TRUE(r.model.toasts.empty());
  EXPECT_TRUE(r.model.onda_peaks.empty());
  EXPECT_EQ(r.model.screen, screen);
}

TEST(VoiceTake, RefreshHoldsThePeakFallingByEighteenPercentAndFollowsTheSeconds) {
  Rig r;
  r.send(Msg::VoiceRecordToggle{});
  // The reference stays good because this test sends nothing more: it calls refresh on the take
  // directly, without a Tick.
  VozRec& take = *r.model.voz;
  // 2400 samples at the microphone's 48000 Hz are 0.05 s, so each push adds that much to seconds.
  const std::vector<float> loud(2400, 1.f), quiet(2400, 0.f);
  ASSERT_TRUE(r.mic().push<float>(loud));
  take.refresh();
  EXPECT_EQ(take.level, 1.f);
  EXPECT_FLOAT_EQ(take.seconds, 0.05f);

  ASSERT_TRUE(r.mic().push<float>(quiet));
  // The fall is per refresh, not per sample: one quiet block is pushed but three refreshes each
  // multiply by 0.82, giving 0.82, 0.6724 and 0.551368. The last is within 5e-5 of the rounded
  // 0.5514.
  for (const float held : {0.82f, 0.6724f, 0.5514f}) {
    take.refresh();
    EXPECT_NEAR(take.level, held, 5e-5f);
  }
  EXPECT_FLOAT_EQ(take.seconds, 0.1f);

  // A held level that is no number gives way to the current one.
  ASSERT_TRUE(r.mic().push<float>(std::vector<float>(2400, 0.25f)));
  // Without this line the held level would fall to about 0.452 and still beat the new 0.25.
  // Comparisons with NaN are false, so a careless maximum could keep it for good.
  take.level = std::numeric_limits<float>::quiet_NaN();
  take.refresh();
  EXPECT_EQ(take.level, 0.25f);
  EXPECT_FLOAT_EQ(take.seconds, 0.15f);
}

// A Tick with no take must not create one. With a take running it updates level and seconds but
// leaves the status text from the start in place.
TEST(VoiceTake, TheTickRefreshesARunningTakeAndOtherwiseLeavesItAlone) {
  Rig r;
  r.send(Msg::Tick{});
  EXPECT_FALSE(r.model.voz.has_value());

  r.send(Msg::VoiceRecordToggle{});
  const std::string status = r.model.status;
  // Negative samples show that the level is a magnitude: -0.5 reads as 0.5. 4800 samples at 48000
  // Hz are 0.1 s.
  ASSERT_TRUE(r.mic().push<float>(std::vector<float>(4800, -0.5f)));
  r.send(Msg::Tick{});
  ASSERT_TRUE(r.model.voz.has_value());
  EXPECT_EQ(r.model.voz->level, 0.5f);
  EXPECT_FLOAT_EQ(r.model.voz->seconds, 0.1f);
  EXPECT_EQ(r.model.status, status);
}

// Pitch stops at ±24 semitones and formants at ±12. From 10, two steps of 12 give 22 and then 34,
// held at 24; the status must show the held value, not the sum.
TEST(VoiceEdits, ShiftsAreClampedShownAtOnceAndRefreshOnlyTheActiveTracksPeaks) {
  struct Case {
    const char* name;
    bool formant;
    float from;
    std::vector<float> deltas;
    // One entry for each delta, since the loop below reads both lists with the same index.
    std::vector<const char*> statuses;  // after each message
    float to;
  };
  const Case cases[] = {
      {"pitch up to the top",
       false,
       10.f,
       {12.f, 12.f},
       {"voz +22 semitonos", "voz +24 semitonos"},
       24.f},
      {"pitch down past the bottom", false, 0.f, {-30.f}, {"voz -24 semitonos"}, -24.f},
      {"pitch back to zero", false, 1.f, {-1.f}, {"voz +0 semitonos"}, 0.f},
      {"formant below the bottom", true, -12.f, {-1.f}, {"formantes -12 semitonos"}, -12.f},
      {"formant up",
       true,
       0.f,
       {1.f, 13.f},
       {"formantes +1 semitonos", "formantes +12 semitonos"},
       12.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // Another waveform track whose peaks must stay as they are.
    r.model.editor.score.add_track(voice_track(sung(330.f, 16000, 0.5f), 16000));
    // A value no real computation is expected to give, set at index 2, the first after the demo's
    // tracks. If an edit recomputed this track too, the mark would be lost.
    r.model.onda_peaks[2] = {0.5f};
    Track track = voice_track(sung(220.f, 16000, 1.f), 16000);
    (c.formant ? track.audio->formant_semitones : track.audio->pitch_semitones) = c.from;
    const std::size_t i = r.add_active(std::move(track));

    for (std::size_t k = 0; k < c.deltas.size(); ++k) {
      if (c.formant)
        r.send(Msg::VoiceFormant{.delta = c.deltas[k]});
      else
        r.send(Msg::VoicePitch{.delta = c.deltas[k]});
      EXPECT_EQ(r.model.status, c.statuses[k]);
    }
    const AudioClip& clip = active_clip(r.model);
    EXPECT_EQ(c.formant ? clip.formant_semitones : clip.pitch_semitones, c.to);
    // The shift that was not edited must stay at zero, so the two messages cannot be writing to
    // the same field.
    EXPECT_EQ(c.formant ? clip.pitch_semitones : clip.formant_semitones, 0.f);

    // One result is awaited for each message, even where clamping left the shift as it was, as
    // with the formant already at -12.
    for (Msg& m : r.take_peaks(c.deltas.size()))
      r.send(std::move(m));
    EXPECT_EQ(r.model.onda_peaks.at(i), overview::compute_onda_peaks(r.model.editor.score, i));
    EXPECT_EQ(r.model.onda_peaks.at(2), std::vector<float>{0.5f});
    EXPECT_EQ(r.model.onda_peaks.size(), 2u);
  }
}

// The recorded voice, off the notes of C# major, on the active track of a score in that key.
struct TuneRig {
  Rig r;
  // Kept apart from the clip, which gets a copy, so the expected tuning can still be worked out
  // from untouched samples after the clip has changed.
  std::vector<float> recording = recorded_voice();
  std::size_t track = 0;

  TuneRig() {
    // The key has to be in the score before any tuning message, and tuned() reads it from there,
    // so both sides of the comparison use the same scale.
    r.model.editor.score.key = korin_core::Scale::major(korin_core::PitchClass::Cs);
    track = r.add_active(voice_track(recording, 16000));
  }

  std::vector<float> tuned(float strength, float retune_ms) const {
    return voice::autotune(recording, 16000, r.model.editor.score.key, strength, retune_ms);
  }
};

// Only the last press counts: hard then soft must equal soft alone, which holds because each
// tuning reads the kept original and not the samples tuned before.
TEST(VoiceEdits, TuningStartsFromTheRecordingEveryTimeAndKeepsTheShifts) {
  struct Case {
    const char* name;
    std::vector<bool> presses;  // hard?
    float strength;
    float retune_ms;
    const char* status;
  };
  const Case cases[] = {
      {"hard", {true}, 1.f, 0.f, "voz afinada · duro (snap instantáneo)"},
      {"soft", {false}, 0.8f, 140.f, "voz afinada · suave (glissa natural)"},
      {"hard then soft", {true, false}, 0.8f, 140.f, "voz afinada · suave (glissa natural)"},
      {"soft twice", {false, false}, 0.8f, 140.f, "voz afinada · suave (glissa natural)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TuneRig t;
    // Shifts are made before the tuning so the test can see that they survive it, and so that two
    // older peak results are pending when it happens.
    t.r.send(Msg::VoicePitch{.delta = 3.f});
    t.r.send(Msg::VoiceFormant{.delta = -2.f});
    for (const bool hard : c.presses)
      t.r.send(Msg::VoiceTune{.hard = hard});

    const AudioClip& clip = active_clip(t.r.model);
    const std::vector<float> expected = t.tuned(c.strength, c.retune_ms);
    // If tuning changed nothing, the sample comparison below would pass whatever the code did.
    ASSERT_NE(expected, t.recording) << "the recording is off the key's notes";
    EXPECT_EQ(clip.samples.to_vector(), expected);
    ASSERT_TRUE(clip.original.has_value());
    EXPECT_EQ(clip.original->to_vector(), t.recording);
    EXPECT_EQ(clip.pitch_semitones, 3.f);
    EXPECT_EQ(clip.formant_semitones, -2.f);
    EXPECT_EQ(t.r.model.status, c.status);
    // At once, and not overwritten by the shifts' results arriving late.
    const std::vector<float> peaks = overview::compute_onda_peaks(t.r.model.editor.score, t.track);
    EXPECT_EQ(t.r.model.onda_peaks.at(t.track), peaks);
    // The two results belong to the pitch and formant edits, which are older than the tuning, so
    // delivering them must leave the peaks as they are.
    for (Msg& m : t.r.take_peaks(2))
      t.r.send(std::move(m));
    EXPECT_EQ(t.r.model.onda_peaks.at(t.track), peaks);
  }
}

TEST(VoiceEdits, RestoreGivesBackTheRecordingWithoutShifts) {
  struct Case {
    const char* name;
    bool tuned;
  };
  for (const Case& c : {Case{"after tuning", true}, Case{"never tuned", false}}) {
    SCOPED_TRACE(c.name);
    TuneRig t;
    // The untuned case covers a clip with no tuning to go back from: restoring must still clear
    // the shifts and keep the samples.
    if (c.tuned) t.r.send(Msg::VoiceTune{.hard = true});
    t.r.send(Msg::VoicePitch{.delta = 5.f});
    t.r.send(Msg::VoiceFormant{.delta = -3.f});
    t.r.send(Msg::VoiceRestoreOriginal{});

    const AudioClip& clip = active_clip(t.r.model);
    // Equality with a freshly built clip asks for more than the samples: the shifts must be back
    // at zero and no kept original may remain.
    EXPECT_EQ(clip, (AudioClip{.sample_rate = 16000, .samples = t.recording}));
    EXPECT_EQ(t.r.model.status, "voz en tono original");
    const std::vector<float> peaks = overview::compute_onda_peaks(t.r.model.editor.score, t.track);
    EXPECT_EQ(t.r.model.onda_peaks.at(t.track), peaks);
    for (Msg& m : t.r.take_peaks(2))
      t.r.send(std::move(m));
    EXPECT_EQ(t.r.model.onda_peaks.at(t.track), peaks);
  }
}

TEST(VoiceEdits, OnATrackWithoutAClipReportItOrForRestoreDoNothing) {
  struct Case {
    Msg message;
    const char* status;
  };
  const Case cases[] = {
      {Msg::VoicePitch{.delta = 1.f}, "la pista activa no tiene voz"},
      {Msg::VoiceFormant{.delta = -1.f}, "la pista activa no tiene voz"},
      {Msg::VoiceTune{.hard = true}, "la pista activa no tiene voz"},
      {Msg::VoiceTune{.hard = false}, "la pista activa no tiene voz"},
      {Msg::VoiceRestoreOriginal{}, "antes"},
  };
  // The demo has two tracks, so 1 is a real track without a clip and 7 is beyond the end. Both
  // must be turned away before any clip is read.
  for (const std::size_t active : {std::size_t{1}, std::size_t{7}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << korin_app_vistral::msg::variant_name(c.message.index())
                                      << " on track " << active);
      Rig r;
      r.model.editor.active_track = active;  // a note track, or past the tracks
      // A marker text: restoring says nothing on such a track, so the marker must still be there,
      // while the other messages replace it.
      r.model.status = "antes";
      const korin_core::Score before = r.model.editor.score;
      r.send(c.message);
      EXPECT_EQ(r.model.status, c.status);
      EXPECT_EQ(r.model.editor.score, before);
      EXPECT_TRUE(r.model.onda_peaks.empty());
      // A refused edit must not leave an undo step that would undo nothing.
      EXPECT_TRUE(r.model.editor.undo_stack.empty());
    }
  }
}

TEST(VoicePeaks, TenQuickShiftsOnALongTakeEndWithThePeaksOfTheLastScore) {
  Rig r;
  // 30 s at 48 kHz is 1,440,000 samples, enough for peak work to be noticeable if it ran inside
  // send.
  const std::size_t i = r.add_active(voice_track(sung(200.f, 48000, 30.f), 48000));
  for (int k = 0; k < 10; ++k)
    r.send(Msg::VoicePitch{.delta = 1.f});
  EXPECT_EQ(active_clip(r.model).pitch_semitones, 10.f);
  EXPECT_EQ(r.model.status, "voz +10 semitonos");
  // The status and the shift are already up to date here, yet the track has no peaks, because the
  // results sit in the handle until the test delivers them.
  EXPECT_FALSE(r.model.onda_peaks.contains(i)) << "nothing computed on the UI thread";

  std::vector<Msg> results = r.take_peaks(10);
  // Each of the ten edits posts its own result; none is merged with another or skipped.
  ASSERT_EQ(results.size(), 10u);
  // The last edit's result first, the older ones after it: those are dropped.
  std::sort(results.begin(), results.end(), [](const Msg& a, const Msg& b) {
    // Descending by edit number. Sorting makes the order certain, since the workers may finish in
    // another one.
    return a.get_if<Msg::VoicePeaksReady>()->edit > b.get_if<Msg::VoicePeaksReady>()->edit;
  });
  const std::vector<float> final_peaks = overview::compute_onda_peaks(r.model.editor.score, i);
  // The first delivery sets the final peaks and the nine after it must change nothing, so the same
  // comparison holds after each send.
  for (Msg& m : results) {
    r.send(std::move(m));
    EXPECT_EQ(r.model.onda_peaks.at(i), final_peaks);
  }
}

TEST(VoicePeaks, AResultIsKeptOnlyWhileItIsStillTheTracksLatest) {
  struct Case {
    const char* name;
    // What happens between the edit and its result's arrival.
    void (*meanwhile)(Rig&, std::size_t track);
    // True when the arriving peaks replace the old ones, false when the old ones stay.
    bool kept;
  };
  const Case cases[] = {
      {"nothing", [](Rig&, std::size_t) {}, true},
      {"a newer voice edit, even one that changes nothing",
       [](Rig& r, std::size_t) { r.send(Msg::VoicePitch{.delta = 0.f}); }, false},
      {"another track's edit",
       [](Rig& r, std::size_t) { r.model.editor.score.tracks[0].name = "otra"; }, true},
      {"the clip replaced (another project, a version restored)",
       [](Rig& r, std::size_t t) {
         r.model.editor.score.tracks[t].audio->samples = {0.1f, 0.2f};
       },
       false},
      {"the clip moved to another beat",
       [](Rig& r, std::size_t t) { r.model.editor.score.tracks[t].audio->start_beat = 2.f; },
       false},
      {"the track removed", [](Rig& r, std::size_t) { r.model.editor.score.tracks.pop_back(); },
       false},
      {"the tempo changed", [](Rig& r, std::size_t) { r.model.editor.score.tempo_bpm = 60.f; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    const std::size_t i = r.add_active(voice_track(sung(220.f, 16000, 1.f), 16000));
    // Stands for the peaks shown before the edit; finding it again at the end means that the
    // result was dropped.
    r.model.onda_peaks[i] = {0.25f};
    r.send(Msg::VoicePitch{.delta = 2.f});
    std::vector<Msg> results = r.take_peaks(1);
    ASSERT_EQ(results.size(), 1u);
    // Copied now because the message is moved into the update below.
    const std::vector<float> computed = results[0].get_if<Msg::VoicePeaksReady>()->peaks;
    // Runs when the result has been computed but not delivered, so it changes the model that the
    // result will be checked against on arrival.
    c.meanwhile(r, i);
    r.send(std::move(results[0]));
    // The entry is there even when the track was removed, because the case pops the track from the
    // score and leaves onda_peaks alone.
    EXPECT_EQ(r.model.onda_peaks.at(i), c.kept ? computed : std::vector<float>{0.25f});
  }
}

}  // namespace voice_test

// The listening panel: its form's cases, the local paths that continue or decipher the active
// track (their material, tracks, statuses and toasts), the hint of what it listens to, and the
// panel's rows in the overlay.
#include "korin_app_vistral/escucha.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "korin_app_vistral/overlay.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_escucha/continuar.hpp"
#include "korin_escucha/deducir.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace escucha_test {
namespace {

using korin_app_vistral::appmodel::EscuchaForm;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::update::actualizar;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;
namespace update = korin_app_vistral::update;
namespace ke = korin_escucha;

// Lays the notes end to end: note i starts at i * step and lasts one step, so 4 notes with a step
// of 2 fill beats 0 to 8. The pitches climb a C major scale from 60 to 72 and start over after
// eight notes. Zero notes gives a named but empty track.
Track note_track(std::string name, std::size_t notes, float step = 1.f) {
  Track t;
  t.name = std::move(name);
  const std::uint8_t scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (std::size_t i = 0; i < notes; ++i)
    t.add(ScoreNote{
        .pitch = scale[i % 8], .start = float(i) * step, .duration = step, .velocity = 90});
  return t;
}

// A sung-like clip: a 440 Hz tone then a 523 Hz tone, one second each, at 16 kHz.
korin_core::AudioClip hum_clip() {
  constexpr std::uint32_t rate = 16000;
  // Two seconds of samples, 32000 in all; the hint test relies on this length to read 2.0s.
  std::vector<float> samples(2 * rate);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The pitch changes at sample 16000, exactly one second in.
    const double f = i < rate ? 440.0 : 523.25;
    samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * f * double(i) / rate));
  }
  korin_core::AudioClip clip;
  clip.sample_rate = rate;
  clip.samples = korin_core::Samples(std::move(samples));
  return clip;
}

// Holds a started model for one test. The platform is declared before the model because members
// are initialised in declaration order and the model's initialiser calls it.
struct Panel {
  korin_test::TestPlatform platform;
  Model model = platform.start();

  // The active index is stored unchecked, so a test can point it past the last track on purpose.
  explicit Panel(Score score = {}, std::size_t active = 0) {
    model.editor = korin_editor_core::EditorState::with_score(std::move(score));
    model.editor.active_track = active;
  }
  // Moves the model through the update and stores what comes back, so a reference taken into the
  // model before a send must not be used after it. The tests read the results straight after,
  // which means the local runs have to finish inside this call.
  void send(Msg m) { model = actualizar(std::move(model), std::move(m), Handle::Detached()); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Track& t : model.editor.score.tracks)
      out.push_back(t.name);
    return out;
  }
};

// Keeps the order given, so the first track listed is index 0, the one that is active by default.
Score score_of(std::vector<Track> tracks) {
  Score s;
  for (Track& t : tracks)
    s.add_track(std::move(t));
  return s;
}

// ---- the form --------------------------------------------------------------------------------

TEST(EscuchaForm, StepsClampAndCycle) {
  Panel p(score_of({note_track("a", 4)}));
  p.send(Msg::EscuchaOpen{});
  // A new form starts at 4 bars, so this step would reach -1. It has to stop at 1 rather than wrap
  // round as an unsigned count.
  p.send(Msg::EscuchaBars{.delta = -5});
  EXPECT_EQ(p.model.escucha->bars, 1u);
  // From 1 this would give 101, and the upper limit holds it at 32.
  p.send(Msg::EscuchaBars{.delta = 100});
  EXPECT_EQ(p.model.escucha->bars, 32u);
  p.send(Msg::EscuchaSetMode{.mode = 1});
  EXPECT_EQ(p.model.escucha->mode, 1);
  // The modes in use are 0 and 1, so asking for 2 lands back on 0.
  p.send(Msg::EscuchaSetMode{.mode = 2});
  EXPECT_EQ(p.model.escucha->mode, 0);

  p.send(Msg::EscuchaReseed{});
  // Each reseed multiplies the seed by this constant and adds 1. The form starts with seed 1, so
  // the first result is the constant plus 1.
  const std::uint64_t once = 6364136223846793005ULL + 1;
  EXPECT_EQ(p.model.escucha->seed, once);
  p.send(Msg::EscuchaReseed{});
  EXPECT_EQ(p.model.escucha->seed, once * 6364136223846793005ULL + 1);  // wraps mod 2^64

  p.send(Msg::EscuchaToggleLlm{});
  EXPECT_TRUE(p.model.escucha->use_llm);
  // Reopening builds a fresh form.
  p.send(Msg::EscuchaOpen{});
  // Comparing the whole form shows that bars, seed and the language model switch all went back to
  // their defaults. Only the hint is spelled out, since it is derived from the active track.
  EXPECT_EQ(*p.model.escucha, (EscuchaForm{.hint = "pista «a» (4 notas)"}));
}

TEST(EscuchaForm, ClosedPanelIgnoresEverythingButOpeningAndResults) {
  // Each of these is sent while the form is absent, so its handler must check for a form before
  // touching one.
  const Msg ignored[] = {Msg::EscuchaClose{}, Msg::EscuchaBackdrop{}, Msg::EscuchaSetMode{1},
                         Msg::EscuchaBars{3}, Msg::EscuchaReseed{},   Msg::EscuchaToggleLlm{},
                         Msg::EscuchaRun{}};
  for (const Msg& m : ignored) {
    SCOPED_TRACE(korin_app_vistral::msg::variant_name(m.index()));
    // A new panel for each message keeps one handler's effects from hiding another's.
    Panel p(score_of({note_track("a", 4)}));
    const Score before = p.model.editor.score;
    const std::string status = p.model.status;
    p.send(m);
    EXPECT_FALSE(p.model.escucha);
    EXPECT_EQ(p.model.editor.score, before);
    EXPECT_EQ(p.model.status, status);
    EXPECT_TRUE(p.model.toasts.empty());
  }
  // A result needs no open panel.
  Panel p(score_of({note_track("a", 4)}));
  // One note and no chords add a single melody track, taking the count from 1 to 2.
  p.send(Msg::EscuchaContinued{.result = {.notas = {ScoreNote{.pitch = 60}}}, .project = 0});
  EXPECT_EQ(p.model.editor.score.tracks.size(), 2u);
  // Even an empty deduction adds one track, the drums, so the count goes from 2 to 3.
  p.send(Msg::EscuchaDeduced{.result = {}, .project = 0});
  EXPECT_EQ(p.model.editor.score.tracks.size(), 3u);
}

TEST(EscuchaForm, BackdropAndCloseCloseNothingButClose) {
  Panel p(score_of({note_track("a", 4)}));
  p.send(Msg::EscuchaOpen{});
  // A copy, because the send below replaces the model that holds the form.
  const EscuchaForm form = *p.model.escucha;
  p.send(Msg::EscuchaBackdrop{});
  ASSERT_TRUE(p.model.escucha);
  EXPECT_EQ(*p.model.escucha, form);
  p.send(Msg::EscuchaClose{});
  EXPECT_FALSE(p.model.escucha);
}

TEST(EscuchaHint, NamesWhatThePanelListensTo) {
  Track hum;
  hum.name = "voz";
  hum.audio = hum_clip();
  Track zero_rate = hum;
  // With a rate of 0 the length cannot be found by dividing the 32000 samples by the rate; the
  // hint must still come out, as 0.0s.
  zero_rate.audio->sample_rate = 0;
  struct Row {
    const char* what;
    Score score;
    std::size_t active;
    std::string hint;
  };
  // The cases cover the choice of wording: no track at the index, then a clip measured in seconds,
  // then a note count, and last a track with neither.
  const Row rows[] = {
      {"index past the tracks", score_of({note_track("a", 3)}), 1, "sin pista activa"},
      {"a hum", score_of({hum}), 0, "pista «voz» (tarareo, 2.0s)"},
      {"a hum of rate 0", score_of({zero_rate}), 0, "pista «voz» (tarareo, 0.0s)"},
      {"notes", score_of({note_track("Melodía", 12)}), 0, "pista «Melodía» (12 notas)"},
      {"empty", score_of({note_track("bajo", 0)}), 0, "pista «bajo» (vacía)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Panel p(r.score, r.active);
    EXPECT_EQ(update::fuente_activa(p.model), r.hint);
  }
}

// ---- running locally -------------------------------------------------------------------------

TEST(EscuchaLocal, ContinuingAddsAnActiveMelodyTrackAndShowsTheOverview) {
  Panel p(score_of({note_track("Melodía", 16)}));
  // Worked out before the run, while track 0 is still the only one. The 4 and 1 are the form's
  // default bars and seed, so this matches the run only if the same material and seed always give
  // the same continuation.
  const ke::Continuacion expected =
      ke::continuar(ke::Semilla{ke::Semilla::Pista{p.model.editor.score.tracks[0]}}, 4, 1);
  // Without notes here the comparison below would pass on two empty lists.
  ASSERT_FALSE(expected.notas.empty());
  p.send(Msg::EscuchaOpen{});
  p.send(Msg::EscuchaRun{});
  EXPECT_FALSE(p.model.escucha);
  // At least two rather than exactly two, because a chord track may follow the melody when the
  // continuation carries chords.
  ASSERT_GE(p.model.editor.score.tracks.size(), 2u);
  EXPECT_EQ(p.model.editor.score.tracks[1].name, "Melodía (IA)");
  EXPECT_EQ(p.model.editor.score.tracks[1].notes, expected.notas);
  EXPECT_EQ(p.model.editor.active_track, 1u);
  EXPECT_EQ(p.model.screen, 1);
  EXPECT_EQ(p.model.status,
            "continuación · " + std::to_string(expected.notas.size()) + " notas nuevas");
  ASSERT_EQ(p.model.toasts.size(), 1u);
  EXPECT_EQ(p.model.toasts[0].kind, toast::ToastKind::Success);
}

TEST(EscuchaLocal, ContinuationWithAndWithoutChords) {
  const ke::AcordeEnTiempo c{.tiempo = 8.f, .acorde = {}};
  struct Row {
    bool chords;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {false, {"a", "Melodía (IA)"}},
      {true, {"a", "Melodía (IA)", "Acordes (IA)"}},
  };
  for (const Row& r : rows) {
    Panel p(score_of({note_track("a", 4)}));
    // Filled beforehand so that the check below proves that applying a result clears it.
    p.model.llm_hud = "streamed";
    ke::Continuacion cont;
    // Deliberately out of time order, with starts at 9, 8 and 10. The note at beat 8, pitch 64,
    // must end up first in the track.
    cont.notas = {ScoreNote{.pitch = 67, .start = 9.f, .duration = 1.f},
                  ScoreNote{.pitch = 64, .start = 8.f, .duration = 1.f},
                  ScoreNote{.pitch = 65, .start = 10.f, .duration = 1.f}};
    if (r.chords) cont.acordes = {c};
    update::aplicar_continuacion(p.model, Handle::Detached(), cont);
    EXPECT_EQ(p.names(), r.names);
    EXPECT_EQ(p.model.llm_hud, std::nullopt);
    // The melody stays active even when a chord track is added after it.
    EXPECT_EQ(p.model.editor.active_track, 1u);
    // Added in order through the track's own insertion.
    EXPECT_EQ(p.model.editor.score.tracks[1].notes[0].pitch, korin_core::Pitch{64});
    EXPECT_EQ(p.model.status, "continuación · 3 notas nuevas");
  }
}

TEST(EscuchaLocal, NothingToContinueIsAStatusAndAnErrorToast) {
  struct Row {
    const char* what;
    Score score;
    std::size_t active;
  };
  Track silent_clip = note_track("clip", 0);
  // A clip that has a rate but no samples does not count as a hum, and with no notes either the
  // track offers nothing to continue.
  silent_clip.audio = korin_core::AudioClip{.sample_rate = 16000};
  const Row rows[] = {
      {"no active track", score_of({note_track("a", 3)}), 5},
      {"an empty track", score_of({note_track("a", 0)}), 0},
      {"a clip without samples and no notes", score_of({silent_clip}), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Panel p(r.score, r.active);
    p.send(Msg::EscuchaOpen{});
    p.send(Msg::EscuchaRun{});
    EXPECT_EQ(p.model.status, "la pista activa no tiene melodía ni tarareo");
    ASSERT_EQ(p.model.toasts.size(), 1u);
    EXPECT_EQ(p.model.toasts[0].message, "Nada que continuar en la pista activa");
    EXPECT_EQ(p.model.toasts[0].kind, toast::ToastKind::Error);
    // A run that finds no material leaves the score untouched but still closes the panel.
    EXPECT_EQ(p.model.editor.score, r.score);
    EXPECT_FALSE(p.model.escucha);
  }
}

TEST(EscuchaLocal, TheMaterialIsTheClipWhenItHasSamplesElseTheNotesOrTheScore) {
  Track both = note_track("voz", 8);
  both.audio = hum_clip();
  Track zero = note_track("voz", 8);
  zero.audio = korin_core::AudioClip{.sample_rate = 16000};
  struct Row {
    const char* what;
    Track track;
    bool from_audio;
  };
  // When the clip has no samples the two modes fall back differently: continuing reads the active
  // track's notes, while deciphering reads the whole score.
  const Row rows[] = {{"samples and notes", both, true}, {"zero samples with notes", zero, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Score score = score_of({r.track});
    const ke::Semilla seed = r.from_audio ? ke::Semilla{ke::Semilla::Audio{*r.track.audio}}
                                          : ke::Semilla{ke::Semilla::Pista{r.track}};
    const ke::Pieza piece = r.from_audio ? ke::Pieza{ke::Pieza::Audio{*r.track.audio}}
                                         : ke::Pieza{ke::Pieza::Partitura{score}};

    Panel cont(score);
    cont.send(Msg::EscuchaOpen{});
    cont.send(Msg::EscuchaRun{});
    ASSERT_GE(cont.model.editor.score.tracks.size(), 2u);
    EXPECT_EQ(cont.model.editor.score.tracks[1].notes, ke::continuar(seed, 4, 1).notas);

    // A second panel, because the continuation above has already added tracks to the first one's
    // score.
    Panel dec(score);
    dec.send(Msg::EscuchaOpen{});
    // Sent after opening, since a closed panel ignores a mode change and the run would then
    // continue instead of decipher.
    dec.send(Msg::EscuchaSetMode{.mode = 1});
    dec.send(Msg::EscuchaRun{});
    // Serves as the reference: the deduction is computed and applied by hand, then score and
    // status are compared, so the test needs no fixed guess at which chords or tempo are found.
    Panel direct(score);
    update::aplicar_deduccion(direct.model, Handle::Detached(), ke::deducir(piece));
    EXPECT_EQ(dec.model.editor.score, direct.model.editor.score);
    EXPECT_EQ(dec.model.status, direct.model.status);
  }
}

// Builds a loop of 16 steps per bar with the three drum lanes at equal length. It needs at least
// one bar, because the kick is written to step 0 of its lane.
ke::Deduccion groove(std::size_t bars, float bpm) {
  ke::Deduccion d;
  d.bpm = bpm;
  d.ritmo.pasos = 16;
  d.ritmo.compases = bars;
  d.ritmo.bombo.assign(16 * bars, false);
  d.ritmo.caja.assign(16 * bars, false);
  d.ritmo.hihat.assign(16 * bars, false);
  d.ritmo.bombo[0] = true;  // one kick per loop: the drum track's notes count the repeats
  return d;
}

TEST(EscuchaLocal, DeductionWithoutChordsAddsOnlyTheDrumsAndRoundsTheTempo) {
  Panel p(score_of({note_track("a", 8)}));
  p.model.llm_hud = "";
  // 97.6 is rounded to the nearest whole tempo, so both the status and the toast say 98.
  update::aplicar_deduccion(p.model, Handle::Detached(), groove(1, 97.6f));
  EXPECT_EQ(p.model.editor.score.tracks.size(), 2u);
  EXPECT_EQ(p.model.status, "descifrado · 98 BPM");
  ASSERT_EQ(p.model.toasts.size(), 1u);
  EXPECT_EQ(p.model.toasts[0].message, "Descifrado · 98 BPM");
  EXPECT_EQ(p.model.llm_hud, std::nullopt);
  EXPECT_EQ(p.model.screen, 1);
}

TEST(EscuchaLocal, DrumRepeatsCoverTheScoreAfterTheChords) {
  const auto chord = [](float at, korin_core::PitchClass root) {
    return ke::AcordeEnTiempo{.tiempo = at, .acorde = korin_core::Chord{.root = root}};
  };
  struct Row {
    const char* what;
    Score score;
    std::vector<ke::AcordeEnTiempo> chords;
    std::size_t bars;
    std::size_t kicks;
    std::string status;
  };
  // A 2-bar loop is 8 beats long. The other two rows are the edges: an empty score still gets one
  // loop, and 4 notes of 2 beats end exactly at beat 8, where 8 / 8 = 1 must not round up to a
  // second loop.
  const Row rows[] = {
      // Chords at 0 and 6, the last lasting 4 beats: 10 beats, ceil(10 / 8) = 2.
      {"10 beats, 2-bar loop",
       {},
       {chord(0.f, korin_core::PitchClass::C), chord(6.f, korin_core::PitchClass::G)},
       2,
       2,
       "descifrado · C G · 120 BPM"},
      {"0 beats", {}, {}, 2, 1, "descifrado · 120 BPM"},
      {"exactly one loop", score_of({note_track("a", 4, 2.f)}), {}, 2, 1, "descifrado · 120 BPM"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Panel p(r.score);
    const std::size_t before = p.model.editor.score.tracks.size();
    ke::Deduccion d = groove(r.bars, 120.f);
    d.acordes = r.chords;
    // In the first row the score starts empty and its 10 beats come from the chords alone, so the
    // chord track has to be in place before the drum repeats are counted.
    update::aplicar_deduccion(p.model, Handle::Detached(), d);
    const auto& tracks = p.model.editor.score.tracks;
    ASSERT_EQ(tracks.size(), before + (r.chords.empty() ? 1 : 2));
    // The drums are added last, and with one kick per loop their note count equals the number of
    // loops.
    EXPECT_EQ(tracks.back().notes.size(), r.kicks);
    EXPECT_EQ(p.model.status, r.status);
  }
}

TEST(EscuchaLocal, AFarNoteStillGivesABoundedDrumTrackPromptly) {
  Track far;
  far.name = "lejos";
  // Filling up to this beat with a 4-beat loop would take 250 million repeats, so the number has
  // to be limited before any notes are made.
  far.add(ScoreNote{.pitch = 60, .start = 1e9f, .duration = 1.f});
  Panel p(score_of({far}));
  update::aplicar_deduccion(p.model, Handle::Detached(), groove(1, 120.f));
  ASSERT_EQ(p.model.editor.score.tracks.size(), 2u);
  // Capped at two hours of the loop: 7200 s at 120 BPM is 14400 beats, 3600 one-bar loops.
  EXPECT_LE(p.model.editor.score.tracks[1].notes.size(), 3600u);
  // The limit must shorten the drums, not leave them out.
  EXPECT_GT(p.model.editor.score.tracks[1].notes.size(), 0u);
}

// ---- the panel's rows ------------------------------------------------------------------------

TEST(EscuchaPanel, RowsFollowTheModeAndTheLanguageModelChoice) {
  struct Row {
    const char* what;
    std::uint8_t mode;
    bool llm;
    std::uint8_t backend;
    std::optional<std::string> model;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The backend row depends on the switch alone and shows in both modes, as the mock case in mode
  // 1 checks. The model row also needs a backend that takes a model: 0 and 4 show it, while 5, 6
  // and 7 do not. An unset model reads as default.
  const Row rows[] = {
      {"continue",
       0,
       false,
       7,
       {},
       {"Compases", "4", "Semilla", "1", "Otra variante", "IA real (LLM) · off"},
       {"Backend", "Modelo"}},
      {"decipher",
       1,
       false,
       7,
       {},
       {"Deduce acordes + loop de ritmo de la pieza y agrega",
        "pistas «Acordes» (pads) y «Batería» con el loop."},
       {"Compases", "Semilla", "Otra variante", "Backend"}},
      {"llm, automatic",
       0,
       true,
       7,
       {},
       {"IA real (LLM) · on", "Backend", "auto (env)"},
       {"Modelo"}},
      {"llm, claude-cli", 0, true, 5, {}, {"claude-cli"}, {"Modelo"}},
      {"llm, mock", 1, true, 6, {}, {"mock"}, {"Modelo"}},
      {"llm, anthropic default", 0, true, 0, {}, {"anthropic", "Modelo", "default"}, {}},
      {"llm, ollama", 0, true, 4, "mistral", {"ollama", "Modelo", "mistral"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Panel p(score_of({note_track("a", 4)}));
    // The form is set directly rather than through messages, so each row starts from exactly the
    // mode and switch it names.
    p.model.escucha = EscuchaForm{.hint = "pista «a» (4 notas)", .mode = r.mode, .use_llm = r.llm};
    p.model.llm_backend = r.backend;
    p.model.llm_model = r.model;
    const auto layers = korin_app_vistral::overlay::layers(p.model);
    // Only the layer at index 10 may be present; a second one would mean that another dialog is
    // open over or under this panel.
    for (std::size_t i = 0; i < layers.size(); ++i)
      EXPECT_EQ(layers[i].has_value(), i == 10) << i;
    korin_test::Window w(p.model);
    ASSERT_TRUE(w.overlay());
    auto& over = *w.overlay();
    EXPECT_TRUE(over.find_text("Escuchar — dos escuchas IA"));
    EXPECT_TRUE(over.find_text("Fuente: pista «a» (4 notas)"));
    EXPECT_TRUE(over.find_text("Seguir el hilo"));
    EXPECT_TRUE(over.find_text("Descifrar"));
    for (const std::string& t : r.present)
      EXPECT_TRUE(over.find_text(t)) << t;
    for (const std::string& t : r.absent)
      EXPECT_FALSE(over.find_text(t)) << t;
  }
}

TEST(EscuchaPanel, ControlsYieldTheirMessagesAndTheBackdropChangesNothing) {
  Panel p(score_of({note_track("a", 4)}));
  p.send(Msg::EscuchaOpen{});
  // Switched on with backend 0 so that the backend and model rows are drawn and can be clicked
  // below.
  p.model.escucha->use_llm = true;
  p.model.llm_backend = 0;
  korin_test::Window w(p.model);
  auto& over = *w.overlay();
  // Finds the text, then the clickable element around it, and returns the message that a click
  // yields. Nothing is applied to the model, so every click meets the same layout. A missing text
  // or element throws and fails the test.
  const auto clicked = [&](std::string_view text) {
    return over.click<Msg>(over.clickable_around(over.find_text(text).value()).value());
  };
  EXPECT_EQ(clicked("Descifrar"), Msg(Msg::EscuchaSetMode{.mode = 1}));
  EXPECT_EQ(clicked("Escuchar"), Msg(Msg::EscuchaRun{}));
  EXPECT_EQ(clicked("Cancelar"), Msg(Msg::EscuchaClose{}));
  EXPECT_EQ(clicked("Otra variante"), Msg(Msg::EscuchaReseed{}));
  EXPECT_EQ(clicked("IA real (LLM) · on"), Msg(Msg::EscuchaToggleLlm{}));
  EXPECT_EQ(clicked("anthropic"), Msg(Msg::LlmNextBackend{}));
  EXPECT_EQ(clicked("default"), Msg(Msg::LlmNextModel{}));

  // A point near the window's corner, outside the panel, so the click falls on the backdrop. It
  // yields a message of its own, which is then sent to show that it changes nothing.
  const std::optional<Msg> backdrop = w.click(5.f, 5.f);
  ASSERT_EQ(backdrop, Msg(Msg::EscuchaBackdrop{}));
  const EscuchaForm form = *p.model.escucha;
  const Score score = p.model.editor.score;
  const std::string status = p.model.status;
  p.send(*backdrop);
  // The form is optional here, so this also fails if the backdrop closed the panel.
  EXPECT_EQ(p.model.escucha, form);
  EXPECT_EQ(p.model.editor.score, score);
  EXPECT_EQ(p.model.status, status);
}

}  // namespace
}  // namespace escucha_test

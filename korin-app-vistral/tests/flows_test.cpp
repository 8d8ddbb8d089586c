// The generation, instrument and style dialogs and the right dock's presets through the update:
// their settings' clamps and cycles, the prompt's re-derivation, the local flows and the
// language-model ones on the mock back end chosen through the test's own environment.
#include "korin_app_vistral/flows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_app/demo.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_escucha/revestir.hpp"
#include "korin_genesis/arrange.hpp"
#include "korin_genesis/instrument.hpp"
#include "worker_app.hpp"

namespace flows_test {
namespace {

using korin_app_vistral::appmodel::EstiloForm;
using korin_app_vistral::appmodel::GenesisForm;
using korin_app_vistral::appmodel::InstrForm;
using korin_app_vistral::msg::Msg;
using korin_core::Patch;
using korin_core::Score;
using korin_core::Track;
using korin_genesis::Brief;
using vistral_entrada::Key;
using vistral_entrada::KeyEvent;
using vistral_entrada::NamedKey;
namespace gen = korin_genesis;

// Multiplier of the reseed step: the next seed is the old one times this plus one. The product is
// meant to overflow; unsigned arithmetic wraps modulo 2^64, so the expected values below are
// computed in std::uint64_t just as the form's seed is.
constexpr std::uint64_t kLcg = 6364136223846793005ULL;

struct App : korin_test::WorkerApp {
  // Waits (bounded) for a worker's result; then takes everything posted.
  std::vector<Msg> take_result() {
    // A streamed answer may post chunks ahead of its result, so a batch counts as complete once
    // its last message is something other than a chunk. That is why the tests look for the result
    // at posted.back(). Nothing taken here has reached the model yet; the test must send it on
    // itself.
    return take_when([](const std::vector<Msg>& posted) {
      return !posted.empty() && !posted.back().get_if<Msg::LlmChunk>();
    });
  }

  // Sends one key per byte, which is one key per character only for ASCII text such as the prompts
  // passed here. Each key goes through the update separately, so the settings are derived again at
  // each letter and the last key sees the whole text.
  void type(std::string_view text) {
    for (char c : text)
      send(Msg::GenesisKey{
          .key = {.key = Key::character(std::string(1, c)), .text = std::string(1, c)}});
  }
};

// ---- settings --------------------------------------------------------------------------------

TEST(GenesisSettings, ClampsCyclesAndIndexes) {
  App a;
  a.send(Msg::GenesisOpen{});
  const GenesisForm& f = *a.model.genesis;
  // Deltas far beyond the range show both limits whatever the starting value: 1 bar at the bottom,
  // 64 at the top.
  a.send(Msg::GenesisBars{.delta = -10});
  EXPECT_EQ(f.bars, 1u);
  a.send(Msg::GenesisBars{.delta = 100});
  EXPECT_EQ(f.bars, 64u);
  // The form opens at 96, so +200 asks for 296 and stops at 220. The clamped value is what gets
  // stored: the next −100 gives 120, where an unclamped 296 would have given 196. From 120 another
  // −100 asks for 20 and stops at 40.
  a.send(Msg::GenesisTempo{.delta = 200});
  EXPECT_EQ(a.model.genesis->tempo, 220.f);
  a.send(Msg::GenesisTempo{.delta = -100});
  EXPECT_EQ(a.model.genesis->tempo, 120.f);
  a.send(Msg::GenesisTempo{.delta = -100});
  EXPECT_EQ(a.model.genesis->tempo, 40.f);

  a.send(Msg::GenesisSetStyle{.style = 3});
  EXPECT_EQ(a.model.genesis->style, gen::Style::Electronica);
  // Index 7 falls back to Pop, and below to Brillante for the mood. The re-dressing dialog treats
  // the same 7 differently and holds it at 5.
  a.send(Msg::GenesisSetStyle{.style = 7});
  EXPECT_EQ(a.model.genesis->style, gen::Style::Pop);
  a.send(Msg::GenesisSetMood{.mood = 5});
  EXPECT_EQ(a.model.genesis->mood, gen::Mood::Onirico);
  a.send(Msg::GenesisSetMood{.mood = 7});
  EXPECT_EQ(a.model.genesis->mood, gen::Mood::Brillante);
  // Taken modulo 12: 14 leaves 2, which is D.
  a.send(Msg::GenesisSetRoot{.pitch_class = 14});
  EXPECT_EQ(a.model.genesis->root, korin_core::PitchClass::D);
  // Narrowing to a byte comes before the modulo: 0x10B is 267, its low byte is 11 and gives B,
  // while 267 modulo 12 would leave 3.
  a.send(Msg::GenesisSetRoot{.pitch_class = 0x10B});  // the lowest byte, 11
  EXPECT_EQ(a.model.genesis->root, korin_core::PitchClass::B);
  a.send(Msg::GenesisSetScale{.scale = 1});
  EXPECT_EQ(a.model.genesis->scale, gen::ScaleKind::Menor);
  a.send(Msg::GenesisSetScale{.scale = 2});
  EXPECT_EQ(a.model.genesis->scale, gen::ScaleKind::Mayor);

  // Parts are indexed in the order melody, chords, bass, drums, and all four start switched on, so
  // 2 turns off the bass alone. Index 4 is past the last part and must leave the set as it was.
  a.send(Msg::GenesisTogglePart{.part = 2});
  EXPECT_EQ(a.model.genesis->parts,
            (gen::Parts{.melody = true, .chords = true, .bass = false, .drums = true}));
  const gen::Parts parts = a.model.genesis->parts;
  a.send(Msg::GenesisTogglePart{.part = 4});
  EXPECT_EQ(a.model.genesis->parts, parts);

  // A fresh form has seed 1, so the first step gives 1 × kLcg + 1. The second starts from that
  // result, which shows that reseeding is a repeatable sequence and draws on no clock or random
  // source.
  a.send(Msg::GenesisReseed{});
  EXPECT_EQ(a.model.genesis->seed, kLcg + 1);
  a.send(Msg::GenesisReseed{});
  EXPECT_EQ(a.model.genesis->seed, (kLcg + 1) * kLcg + 1);

  a.send(Msg::GenesisToggleLlm{});
  EXPECT_TRUE(a.model.genesis->use_llm);
  // Reopening starts from a fresh form.
  a.send(Msg::GenesisOpen{});
  EXPECT_EQ(a.model.genesis->seed, 1u);
  EXPECT_EQ(a.model.genesis->tempo, 96.f);
  EXPECT_FALSE(a.model.genesis->use_llm);
}

// The instrument form follows the same seed sequence as the generation form, also from 1, but
// keeps its own seed and its own model switch.
TEST(InstrSettings, ReseedAndSwitch) {
  App a;
  a.send(Msg::InstrOpen{});
  a.send(Msg::InstrReseed{});
  EXPECT_EQ(a.model.instr->seed, kLcg + 1);
  a.send(Msg::InstrReseed{});
  EXPECT_EQ(a.model.instr->seed, (kLcg + 1) * kLcg + 1);
  a.send(Msg::InstrToggleLlm{});
  EXPECT_TRUE(a.model.instr->use_llm);
  a.send(Msg::InstrKey{.key = {.key = Key::character("x"), .text = "x"}});
  EXPECT_EQ(a.model.instr->prompt.text(), "x");
}

TEST(EstiloSettings, ClampsAndKeeps) {
  App a;
  a.send(Msg::EstiloOpen{});
  // The limits differ from the generation dialog's: 40 to 240 for the tempo here against 40 to 220
  // there, and 2 to 32 bars against 1 to 64. The second step starts from the stored 240, asks for
  // −60 and stops at 40.
  a.send(Msg::EstiloTempo{.delta = 300});
  EXPECT_EQ(a.model.estilo->tempo, 240.f);
  a.send(Msg::EstiloTempo{.delta = -300});
  EXPECT_EQ(a.model.estilo->tempo, 40.f);
  a.send(Msg::EstiloBars{.delta = -10});
  EXPECT_EQ(a.model.estilo->bars, 2u);
  a.send(Msg::EstiloBars{.delta = 100});
  EXPECT_EQ(a.model.estilo->bars, 32u);
  // An index past the end is held at the last entry, 5, and does not fall back to the first.
  a.send(Msg::EstiloSetStyle{.style = 7});
  EXPECT_EQ(a.model.estilo->style, 5u);
  a.send(Msg::EstiloSetMood{.mood = 7});
  EXPECT_EQ(a.model.estilo->mood, 5u);
  a.send(Msg::EstiloSetMood{.mood = 2});
  EXPECT_EQ(a.model.estilo->mood, 2u);
  a.send(Msg::EstiloToggleKeep{.which = 0});
  EXPECT_FALSE(a.model.estilo->keep_melody);
  EXPECT_TRUE(a.model.estilo->keep_harmony);
  // Index 0 flips the melody; 7 flips the harmony and is not ignored, unlike an out-of-range part
  // in the generation dialog.
  a.send(Msg::EstiloToggleKeep{.which = 7});
  EXPECT_FALSE(a.model.estilo->keep_melody);
  EXPECT_FALSE(a.model.estilo->keep_harmony);
  // The card's padding and labels let their clicks through to the backdrop, so this message must
  // neither close the form nor alter it. The copy is compared as a whole, so a change to any
  // compared field shows.
  const EstiloForm form = *a.model.estilo;
  a.send(Msg::EstiloBackdrop{});
  EXPECT_EQ(a.model.estilo, form);
}

TEST(EstiloSettings, BriefFromTheForm) {
  // Built directly, without the update, so the values have not been through the message clamps and
  // brief() has to hold them in range itself: style 9 becomes the last one, Cinematica, and 1 bar
  // becomes 2. Mood 4 and the tempo are in range and pass unchanged. The seed is the argument,
  // since the form has none, and the root and scale are fixed at 0 and Mayor.
  const EstiloForm form{.style = 9, .mood = 4, .bars = 1, .tempo = 133.5f};
  const Brief b = form.brief(42);
  EXPECT_EQ(b, (Brief{.root = 0,
                      .scale = gen::ScaleKind::Mayor,
                      .tempo_bpm = 133.5f,
                      .bars = 2,
                      .mood = gen::Mood::Melancolico,
                      .style = gen::Style::Cinematica,
                      .parts = {},
                      .seed = 42}));
}

TEST(Dialogs, ClosedDialogsIgnoreTheirCases) {
  // Messages that act on an open dialog's form. One can still arrive after its dialog has closed,
  // so the update has to check that the form exists before touching it.
  const Msg ignored[] = {
      Msg::GenesisClose{},
      Msg::GenesisSubmit{},
      Msg::GenesisToggleLlm{},
      Msg::GenesisReseed{},
      Msg::GenesisSetScale{1},
      Msg::GenesisSetStyle{1},
      Msg::GenesisSetMood{1},
      Msg::GenesisSetRoot{1},
      Msg::GenesisBars{1},
      Msg::GenesisTempo{1},
      Msg::GenesisTogglePart{1},
      Msg::GenesisKey{.key = {.key = Key::character("a"), .text = "a"}},
      Msg::GenesisProseInput{.event = {text_input::TextInputEvent::DragEnd{}}},
      Msg::InstrClose{},
      Msg::InstrToggleLlm{},
      Msg::InstrReseed{},
      Msg::InstrSubmit{},
      Msg::InstrKey{.key = {.key = Key::character("a"), .text = "a"}},
      Msg::InstrProseInput{.event = {text_input::TextInputEvent::DragEnd{}}},
      Msg::EstiloClose{},
      Msg::EstiloBackdrop{},
      Msg::EstiloSetStyle{1},
      Msg::EstiloSetMood{1},
      Msg::EstiloTempo{1},
      Msg::EstiloBars{1},
      Msg::EstiloToggleKeep{0},
      Msg::EstiloApply{},
  };
  for (const Msg& m : ignored) {
    SCOPED_TRACE(korin_app_vistral::msg::variant_name(m.index()));
    // A fresh app for each message, so an effect of one cannot hide or cause a failure in the
    // next. The three forms start closed and no message in the list may open one.
    App a;
    const Score score = a.model.editor.score;
    const std::size_t projects = a.model.proyectos.size();
    const std::string status = a.model.status;
    a.send(m);
    EXPECT_FALSE(a.model.genesis);
    EXPECT_FALSE(a.model.instr);
    EXPECT_FALSE(a.model.estilo);
    EXPECT_EQ(a.model.editor.score, score);
    EXPECT_EQ(a.model.proyectos.size(), projects);
    EXPECT_EQ(a.model.status, status);
    EXPECT_EQ(a.model.llm_hud, std::nullopt);
  }
}

// ---- the prompt ------------------------------------------------------------------------------

TEST(GenesisPrompt, AHandledKeyReDerivesEverySettingAndOtherInputDoesNot) {
  App a;
  a.send(Msg::GenesisOpen{});
  a.type("techno oscuro");
  // Seed 1 is the fresh form's own, so this is the brief the form should hold after the last
  // letter.
  const Brief derived = Brief::from_prompt("techno oscuro", 1);
  // Checks that typing did derive the settings; otherwise the rows below could pass without
  // testing anything.
  ASSERT_EQ(a.model.genesis->style, derived.style);
  ASSERT_EQ(a.model.genesis->mood, derived.mood);

  // Moves the settings away from the derived ones before each row. Bars, tempo and the part are
  // relative changes, so they build on what the previous row left: after the F5 row, which
  // restores nothing, the last row toggles the melody back to its derived state. The comparison
  // still fails then because the other settings differ, and the ASSERT_FALSE in the loop confirms
  // it.
  const auto hand_set = [&] {
    a.send(Msg::GenesisSetStyle{.style = 2});
    a.send(Msg::GenesisSetMood{.mood = 2});
    a.send(Msg::GenesisBars{.delta = 5});
    a.send(Msg::GenesisTempo{.delta = 40});
    a.send(Msg::GenesisSetRoot{.pitch_class = 9});
    a.send(Msg::GenesisTogglePart{.part = 0});
  };
  // Compares the derived settings and leaves out the seed, which feeds the derivation.
  const auto is_derived = [&] {
    const GenesisForm& f = *a.model.genesis;
    return f.style == derived.style && f.mood == derived.mood && f.bars == derived.bars &&
           f.tempo == derived.tempo_bpm && korin_core::number(f.root) == derived.root &&
           f.scale == derived.scale && f.parts == derived.parts;
  };

  struct Row {
    const char* what;
    Msg input;
    bool re_derives;
  };
  // What counts is whether the field handled the key, not whether the text changed: an arrow key
  // is handled and so overwrites settings made by hand. F5 is not handled, and pointer input comes
  // in through a message of its own that leaves the settings alone.
  const Row rows[] = {
      {"a caret movement, text unchanged",
       Msg::GenesisKey{.key = {.key = Key::named(NamedKey::ArrowLeft)}}, true},
      {"a key the field ignores", Msg::GenesisKey{.key = {.key = Key::named(NamedKey::F5)}}, false},
      {"a pointer event", Msg::GenesisProseInput{.event = {text_input::TextInputEvent::DragEnd{}}},
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    hand_set();
    ASSERT_FALSE(is_derived());
    a.send(r.input);
    EXPECT_EQ(a.model.genesis->prompt.text(), "techno oscuro");
    EXPECT_EQ(is_derived(), r.re_derives);
  }
}

// ---- generation ------------------------------------------------------------------------------

std::size_t notes_of(const Score& s) {
  std::size_t n = 0;
  for (const Track& t : s.tracks)
    n += t.notes.size();
  return n;
}

TEST(Generation, LocallyOpensTheComposedPieceAsANewProject) {
  App a;
  a.send(Msg::GenesisOpen{});
  a.type("balada triste");
  // Set after typing, because a further handled key would derive the tempo and style again and
  // wipe out these changes.
  a.send(Msg::GenesisTempo{.delta = 12});
  a.send(Msg::GenesisSetStyle{.style = 1});
  const GenesisForm& f = *a.model.genesis;
  // Composed before the submit, which destroys the form that f refers to. The fields come from the
  // live form except the style, written out as Rock so that the meaning of index 1 is checked too.
  const Score expected = gen::compose(Brief{.root = std::uint8_t(korin_core::number(f.root)),
                                            .scale = f.scale,
                                            .tempo_bpm = f.tempo,
                                            .bars = f.bars,
                                            .mood = f.mood,
                                            .style = gen::Style::Rock,
                                            .parts = f.parts,
                                            .seed = f.seed});
  a.send(Msg::GenesisSubmit{});
  EXPECT_FALSE(a.model.genesis);
  // The app starts with one project, so the piece becomes index 1, is made active, and takes the
  // number 2 in its name.
  ASSERT_EQ(a.model.proyectos.size(), 2u);
  EXPECT_EQ(a.model.active_proyecto, 1u);
  EXPECT_EQ(a.model.proyectos[1].nombre, "génesis 2");
  EXPECT_EQ(a.model.editor.score, expected);
  EXPECT_EQ(a.model.screen, 1);
  const std::string n = std::to_string(notes_of(expected));
  EXPECT_EQ(a.model.status,
            "génesis · " + std::to_string(expected.tracks.size()) + " pistas · " + n + " notas");
  ASSERT_FALSE(a.model.toasts.empty());
  EXPECT_EQ(a.model.toasts.back().message, "Pieza generada · " + n + " notas");
  // Submitted once: a second submit has no form.
  a.send(Msg::GenesisSubmit{});
  EXPECT_EQ(a.model.proyectos.size(), 2u);
}

TEST(Generation, ThroughTheModelOnlyThePromptAndSeedReachTheJob) {
  App a;
  a.send(Msg::GenesisOpen{});
  a.type("balada triste");
  // Moves the seed off its starting value, so the test can tell the form's seed from a default of
  // 1.
  a.send(Msg::GenesisReseed{});
  a.send(Msg::GenesisTempo{.delta = 100});  // set by hand: never reaches the bridge
  a.send(Msg::GenesisBars{.delta = 20});
  a.send(Msg::GenesisToggleLlm{});
  // Read now, because submitting closes the form.
  const std::uint64_t seed = a.model.genesis->seed;
  // Text left from an earlier run, so the check below proves that submitting resets the stream
  // display and does not merely find it empty.
  a.model.llm_hud = "old";
  a.send(Msg::GenesisSubmit{});
  EXPECT_FALSE(a.model.genesis);
  EXPECT_EQ(a.model.status, "generando con IA…");
  EXPECT_EQ(a.model.llm_hud, std::optional<std::string>(""));
  // Submitting only starts the job; the project appears when its result goes through the update.
  EXPECT_EQ(a.model.proyectos.size(), 1u);

  std::vector<Msg> posted = a.take_result();
  ASSERT_FALSE(posted.empty());
  // Points into posted, so it must be read before the loop below moves the messages out.
  const auto* ready = posted.back().get_if<Msg::GenesisBriefReady>();
  ASSERT_NE(ready, nullptr);
  // The mock's echo is no brief: the bridge keeps what the text and the seed give.
  EXPECT_EQ(ready->brief, Brief::from_prompt("balada triste", seed));
  // Delivered in the order posted, streamed pieces first and the result last, as the running app
  // would see them. The result clears the stream display and opens the project.
  for (Msg& m : posted)
    a.send(std::move(m));
  EXPECT_EQ(a.model.llm_hud, std::nullopt);
  ASSERT_EQ(a.model.proyectos.size(), 2u);
  EXPECT_EQ(a.model.proyectos[1].nombre, "génesis 2");
  EXPECT_EQ(a.model.editor.score, gen::compose(Brief::from_prompt("balada triste", seed)));
  // rfind with position 0 can match only at the start, so this is a prefix test; the counts after
  // it are left unchecked here.
  EXPECT_EQ(a.model.status.rfind("génesis · ", 0), 0u) << a.model.status;
}

// ---- instruments -----------------------------------------------------------------------------

Score two_tracks() {
  // Neither track has an instrument, so a patch that turns up on one must have been put there by
  // the action under test.
  Score s;
  s.add_track(Track{.name = "a"});
  s.add_track(Track{.name = "b"});
  return s;
}

TEST(Instrument, PresetsSetOrClearTheActiveTracksPatch) {
  struct Row {
    std::uint8_t preset;
    std::optional<Patch> patch;
    std::string status;
  };
  const Row rows[] = {
      {0, gen::lead().sanitized(), "instrumento: Lead"},
      {1, gen::pad().sanitized(), "instrumento: Pad cálido"},
      {2, gen::bass().sanitized(), "instrumento: Bajo"},
      {3, gen::pluck().sanitized(), "instrumento: Pluck"},
      {4, gen::keys().sanitized(), "instrumento: Teclas"},
      {5, std::nullopt, "instrumento: default (osc)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.status);
    App a;
    a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
    // The second track is active and already carries a patch, so preset 5 has something to clear,
    // and a handler that wrote to the first track by mistake would be caught.
    a.model.editor.active_track = 1;
    a.model.editor.score.tracks[1].instrument = gen::pad();
    a.send(Msg::InstrumentPreset{.preset = r.preset});
    EXPECT_EQ(a.model.editor.score.tracks[1].instrument, r.patch);
    EXPECT_EQ(a.model.editor.score.tracks[0].instrument, std::nullopt);
    EXPECT_EQ(a.model.status, r.status);
  }
  // What each preset puts on the track, number by number.
  using korin_core::Wave;
  // Literal numbers on purpose: the rows above compare with the gen functions themselves and would
  // still pass if a number changed there. The initialisers are positional and follow Patch's
  // declaration order, so reordering its float fields would shift these values without a compile
  // error.
  const Patch table[] = {
      {"Lead", Wave::Saw, 0.01f, 0.2f, 0.75f, 0.25f, 4600.f, 8.f, 0.8f},
      {"Pad cálido", Wave::Saw, 0.5f, 0.3f, 0.85f, 0.8f, 2600.f, 12.f, 0.55f},
      {"Bajo", Wave::Square, 0.01f, 0.15f, 0.7f, 0.15f, 1000.f, 0.f, 0.9f},
      {"Pluck", Wave::Triangle, 0.005f, 0.18f, 0.05f, 0.15f, 3000.f, 4.f, 0.8f},
      {"Teclas", Wave::Triangle, 0.01f, 0.3f, 0.4f, 0.3f, 3500.f, 0.f, 0.8f},
  };
  // Only presets 0 to 4 carry a patch; 5 is the one that clears. The active track is left as
  // with_score sets it, the first.
  for (std::uint8_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(table[i].name);
    App a;
    a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
    a.send(Msg::InstrumentPreset{.preset = i});
    const std::optional<Patch>& got = a.model.editor.score.tracks[0].instrument;
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, table[i].name);
    EXPECT_EQ(got->wave, table[i].wave);
    // Goes through the float fields by member pointer, so a new float field of Patch is not
    // checked until it is added to this list.
    for (const auto field : {&Patch::attack, &Patch::decay, &Patch::sustain, &Patch::release,
                             &Patch::cutoff_hz, &Patch::detune_cents, &Patch::gain})
      EXPECT_FLOAT_EQ((*got).*field, table[i].*field);
  }

  // Clearing a track that has none still says so; no active track changes nothing.
  App a;
  a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
  a.send(Msg::InstrumentPreset{.preset = 5});
  EXPECT_EQ(a.model.status, "instrumento: default (osc)");
  // One past the last of two tracks: neither the score nor the status line may change.
  a.model.editor.active_track = 2;
  a.model.status = "before";
  const Score before = a.model.editor.score;
  a.send(Msg::InstrumentPreset{.preset = 0});
  EXPECT_EQ(a.model.editor.score, before);
  EXPECT_EQ(a.model.status, "before");
}

TEST(Instrument, ADescriptionGoesToTheTrackFixedAtOpening) {
  App a;
  a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
  a.model.editor.active_track = 0;
  a.send(Msg::InstrOpen{});
  a.model.editor.active_track = 1;  // later changes of the active track do not move the target
  for (char c : std::string("pad cálido"))
    a.send(Msg::InstrKey{
        .key = {.key = Key::character(std::string(1, c)), .text = std::string(1, c)}});
  a.send(Msg::InstrReseed{});
  // Seed and text are read back from the form before the submit closes it. The expected patch is
  // then built from what the field really holds, not from the literal typed above.
  const std::uint64_t seed = a.model.instr->seed;
  const std::string text = a.model.instr->prompt.text();
  a.send(Msg::InstrSubmit{});
  EXPECT_FALSE(a.model.instr);
  // Without the model the patch is computed inside the update itself, so the track can be checked
  // straight after the submit with no worker to wait for.
  const Patch expected = gen::patch_from_prompt(text, seed);
  EXPECT_EQ(a.model.editor.score.tracks[0].instrument, expected);
  EXPECT_EQ(a.model.editor.score.tracks[1].instrument, std::nullopt);
  EXPECT_EQ(a.model.status, "instrumento: " + expected.name);
}

TEST(Instrument, APatchForAMissingTrackIsDropped) {
  App a;
  a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
  a.model.editor.active_track = 5;  // beyond the list: the description is still accepted
  a.send(Msg::InstrOpen{});
  a.send(Msg::InstrKey{.key = {.key = Key::character("x"), .text = "x"}});
  a.model.status = "before";
  const Score before = a.model.editor.score;
  a.send(Msg::InstrSubmit{});
  EXPECT_EQ(a.model.editor.score, before);
  EXPECT_EQ(a.model.status, "before");

  a.model.llm_hud = "streamed";
  // The same rule for a result coming from a worker. Project 0 is the active one, so it is the
  // missing track 9 that gets the patch dropped. The stream display is cleared all the same, since
  // the job is over even though its result is unused.
  a.send(Msg::InstrPatchReady{.patch = gen::bass(), .track = 9, .project = 0});
  EXPECT_EQ(a.model.editor.score, before);
  EXPECT_EQ(a.model.status, "before");
  EXPECT_EQ(a.model.llm_hud, std::nullopt);
}

TEST(Instrument, ThroughTheModelThePatchLandsOnlyInItsProject) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "another project selected" : "still active");
    App a;
    // Adds a second project for the result to miss, then goes back to the first. The two-track
    // score is put in the editor only after that, so it belongs to project 0 when the job starts.
    a.send(Msg::NewProject{});
    a.send(Msg::SelectProject{.project = 0});
    a.model.editor = korin_editor_core::EditorState::with_score(two_tracks());
    a.model.editor.active_track = 1;
    a.send(Msg::InstrOpen{});
    a.send(Msg::InstrKey{.key = {.key = Key::character("x"), .text = "x"}});
    a.send(Msg::InstrToggleLlm{});
    a.send(Msg::InstrSubmit{});
    EXPECT_EQ(a.model.status, "generando instrumento con IA…");
    EXPECT_EQ(a.model.llm_hud, std::optional<std::string>(""));
    std::vector<Msg> posted = a.take_result();
    ASSERT_FALSE(posted.empty());
    const auto* ready = posted.back().get_if<Msg::InstrPatchReady>();
    ASSERT_NE(ready, nullptr);
    // The job carries the track and project it was started for, which lets the update recognise a
    // late result.
    EXPECT_EQ(ready->track, 1u);
    EXPECT_EQ(ready->project, 0u);
    // A copy, because the loop below moves the message that ready points into.
    const Patch patch = ready->patch;
    // The result is still held by the test, so this switch falls between the job's end and its
    // delivery. The score is saved after the switch, so it is project 1's that must stay
    // untouched.
    if (move) a.send(Msg::SelectProject{.project = 1});
    const Score before = a.model.editor.score;
    for (Msg& m : posted)
      a.send(std::move(m));
    EXPECT_EQ(a.model.llm_hud, std::nullopt);
    if (move) {
      EXPECT_EQ(a.model.editor.score, before);
      EXPECT_EQ(a.model.status, "resultado descartado: cambió el proyecto activo");
    } else {
      EXPECT_EQ(a.model.editor.score.tracks[1].instrument, patch);
      EXPECT_EQ(a.model.status, "instrumento: " + patch.name);
    }
  }
}

// ---- re-dressing -----------------------------------------------------------------------------

TEST(Estilo, OpeningSummarisesTheScore) {
  Score drums_only;
  Track kit{.name = "Batería"};
  kit.add(korin_core::ScoreNote{.pitch = 36, .start = 0.f, .duration = 0.25f});
  // Differs from the demo's 120, so the expected 101 can only have come from this score.
  drums_only.tempo_bpm = 101.f;
  drums_only.add_track(Track{.name = "vacía"});
  struct Row {
    const char* what;
    Score score;
    EstiloForm form;
  };
  const Row rows[] = {
      {"the demo", korin_app::demo::demo_score(),
       EstiloForm{.summary = "2 pistas · melodía", .tempo = 120.f}},
      {"no melody", drums_only,
       EstiloForm{.summary = "1 pistas · sin melodía reconocible", .tempo = 101.f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    App a;
    a.model.editor = korin_editor_core::EditorState::with_score(r.score);
    a.send(Msg::EstiloOpen{});
    ASSERT_TRUE(a.model.estilo);
    // Compares the whole form. Fields a row does not name keep their defaults, so this also checks
    // that opening leaves style, mood, bars and the keep flags at their starting values.
    EXPECT_EQ(*a.model.estilo, r.form);
  }
}

TEST(Estilo, ReDressReplacesTheEditorAndUsesTheWizardsSeed) {
  // Runs one complete re-dressing and returns the app for inspection. It sits behind a unique_ptr
  // so that it can be returned without being copied or moved.
  const auto redress = [](std::uint64_t wizard_seed) {
    auto a = std::make_unique<App>();
    a->model.editor = korin_editor_core::EditorState::with_score(korin_app::demo::demo_score());
    // The style form has no seed; applying it takes the one in the start wizard's state.
    a->model.inicio.seed = wizard_seed;
    // Something to undo, and a peak cache to drop.
    a->send(Msg::EstiloOpen{});
    a->model.editor.undo_stack.push_back(a->model.editor.score);
    a->model.onda_peaks[0] = {0.5f};
    a->send(Msg::EstiloSetStyle{.style = 1});
    a->send(Msg::EstiloApply{});
    return a;
  };
  const auto a = redress(1);
  EXPECT_FALSE(a->model.estilo);
  EXPECT_TRUE(a->model.editor.undo_stack.empty());
  EXPECT_TRUE(a->model.onda_peaks.empty());
  EXPECT_EQ(a->model.editor.active_track, 0u);
  EXPECT_EQ(a->model.screen, 1);
  const Score& s = a->model.editor.score;
  // Rock is style 1, and the counts are those of the new score, not of the demo it was made from.
  const std::string text = "revestida en Rock · " + std::to_string(s.tracks.size()) + " pistas · " +
                           std::to_string(s.sections.size()) + " secciones";
  EXPECT_EQ(a->model.status, text);
  ASSERT_FALSE(a->model.toasts.empty());
  EXPECT_EQ(a->model.toasts.back().message, text);
  EXPECT_EQ(a->model.toasts.back().kind, toast::ToastKind::Success);

  EXPECT_EQ(redress(1)->model.editor.score, s);  // the same settings give the same piece
  // Repeats the call the update should make: tempo 120 is what opening read from the demo, bars
  // and mood stay at their defaults, and the keep flags are still on. With 7 as the seed, the
  // match shows that the wizard's value reaches the brief.
  const Score expected = korin_escucha::revestir(
      korin_app::demo::demo_score(), EstiloForm{.style = 1, .tempo = 120.f}.brief(7),
      {.mantener_melodia = true, .mantener_armonia = true, .mantener_audio = true});
  EXPECT_EQ(redress(7)->model.editor.score, expected);
}

}  // namespace
}  // namespace flows_test

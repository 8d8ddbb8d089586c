// The creation dialogs in the overlay: the generation, style, instrument and WAV import dialogs
// and the voice bar, read through the window's queries (texts, rows, geometry, the message of
// every control, the backdrop), and pictures of each over the demo score for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "korin_app_vistral/estilo.hpp"
#include "korin_app_vistral/genesis.hpp"
#include "korin_app_vistral/instr.hpp"
#include "korin_app_vistral/overlay.hpp"
#include "korin_app_vistral/voz.hpp"
#include "korin_app_vistral/wavimport.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace dialogs_test {
namespace {

using korin_app_vistral::appmodel::EstiloForm;
using korin_app_vistral::appmodel::GenesisForm;
using korin_app_vistral::appmodel::InstrForm;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::VozRec;
using korin_app_vistral::appmodel::WavImportForm;
using korin_app_vistral::msg::Msg;
using korin_genesis::Mood;
using korin_genesis::ScaleKind;
using korin_test::TestPlatform;
using korin_test::ViewProbe;
using korin_test::Window;
using text_input::TextInputEvent;
using vistral_theme::Color;

// What a click on the backdrop sends in the three dialogs with a text field: it ends a text drag
// instead of closing the dialog. Indexed by position: generation, instrument, WAV import.
const Msg kDragEnd[] = {Msg::GenesisProseInput{.event = {TextInputEvent::DragEnd{}}},
                        Msg::InstrProseInput{.event = {TextInputEvent::DragEnd{}}},
                        Msg::WavImportInput{.event = {TextInputEvent::DragEnd{}}}};

// Gives each test its own platform and demo model. Tests open a dialog by filling its form in the
// model, then build a window and read the overlay.
class CreationDialogs : public ::testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body. TearDown sets Spanish again because
  // several tests switch to English part of the way through.
  void SetUp() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }
  void TearDown() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }

  // Has to stay declared before the model, which is made from it; members are also destroyed in
  // reverse, so the model goes first.
  TestPlatform platform;
  Model model = platform.start();
};

// The message a click on the control showing `text` yields.
std::optional<Msg> dialogs_clicked(const ViewProbe& over, std::string_view text) {
  // Goes from the text to the control around it and then to that control's message. Missing text
  // is reported here. Text with no control around it just yields nothing, which compares unequal
  // to any message and so fails in the caller.
  const std::optional<std::size_t> shown = over.find_text(text);
  if (!shown) {
    ADD_FAILURE() << "no text " << text;
    return std::nullopt;
  }
  const std::optional<std::size_t> control = over.clickable_around(*shown);
  if (!control) return std::nullopt;
  return over.click<Msg>(*control);
}

// The card of a lone modal layer.
std::size_t dialogs_card(const ViewProbe& over) {
  // Assumes a single open dialog, whose layer has the card as its first child. With no child at
  // all, at() throws and the test fails.
  return over.children(0).at(0);
}

// The fill of the control around the text.
std::optional<Color> dialogs_fill(const ViewProbe& over, std::string_view text) {
  // Both value() calls throw when the text or its control is missing, which gtest reports as a
  // failure. The result itself is empty for a control without a fill.
  return over.node(over.clickable_around(over.find_text(text).value()).value()).fill;
}

// Clicks on the card's padding and on the dimmed area: each yields `want` once.
void dialogs_expect_backdrop(const Window& w, ViewProbe& over, const Msg& want) {
  // The three points are the window's corner, well outside the card, then 4 px inside its top left
  // corner and 3 px inside its bottom right one. Both inner points fall within the 16 px padding,
  // so no control is hit.
  const auto card = over.rect(dialogs_card(over));
  for (const auto& [x, y] : {std::pair{8.f, 8.f}, std::pair{card.x + 4.f, card.y + 4.f},
                             std::pair{card.x + card.w - 3.f, card.y + card.h - 3.f}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    // Clicks through the window and not the probe, so the hit test chooses the target just as it
    // would for a real click.
    EXPECT_EQ(w.click(x, y), want);
  }
}

// ---- generation dialog ---------------------------------------------------------------------

TEST_F(CreationDialogs, GenerationFreshForm) {
  model.genesis = GenesisForm::make();
  // Each dialog has a fixed slot among the layers, and opening one must fill that slot alone: 4
  // for the voice bar, 6 generation, 7 instrument, 9 WAV import and 11 style.
  const auto layers = korin_app_vistral::overlay::layers(model);
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 6) << i;
  Window w(model);
  // Stops the test here, since the overlay is dereferenced on the next line and is absent when no
  // layer is open.
  ASSERT_TRUE(w.overlay());
  ViewProbe& over = *w.overlay();
  const Model& m = model;
  EXPECT_TRUE(over.find_text("Génesis — componer con IA"));
  EXPECT_TRUE(over.find_text("C  ·  Mayor  ·  Brillante  ·  96 bpm  ·  8 compases/sección"));
  EXPECT_TRUE(over.find_text("8"));
  EXPECT_TRUE(over.find_text("96"));
  // The seed of a fresh form; the 8 and the 96 above are its bars and its tempo.
  EXPECT_TRUE(over.find_text("1"));
  for (const char* part : {"Melodía", "Acordes", "Bajo", "Batería"})
    EXPECT_EQ(dialogs_fill(over, part), m.theme.accent) << part;
  EXPECT_TRUE(over.find_text("IA real (LLM) · off"));
  // Chips use the accent when on and the panel colour when off. The tests read on and off from
  // these two fills.
  EXPECT_EQ(dialogs_fill(over, "IA real (LLM) · off"), m.theme.bg_panel);
  // The backend and model rows exist only while the language model is on, which is why the row
  // count below is the smallest one.
  EXPECT_FALSE(over.find_text("Backend"));
  EXPECT_FALSE(over.find_text("Modelo"));

  // Eleven rows, then the buttons packed to the right inside the card's padding.
  const std::size_t card = dialogs_card(over);
  const std::vector<std::size_t> rows = over.children(card);
  ASSERT_EQ(rows.size(), 12u);
  const std::size_t generate = over.clickable_around(over.find_text("Generar").value()).value();
  // Checks that the button sits directly in the last row, so the right-edge check below measures
  // that row's alignment.
  EXPECT_EQ(over.parent(generate), rows.back());
  const auto r = over.rect(generate);
  // 16 px is the card's padding, so the button's right edge must meet the content edge.
  EXPECT_NEAR(r.x + r.w, over.rect(card).x + over.rect(card).w - 16.f, 0.5f);
  EXPECT_EQ(over.node(generate).fill, m.theme.accent);
  // The idea field is focused and shows the placeholder.
  const std::size_t field = over.find_role(vistral_compositor::SemanticRole::TextInput).value();
  // A missing focus state counts as not focused and fails, just as an explicit false does.
  EXPECT_TRUE(over.node(field).semantics->focused.value_or(false));

  // The ids are looked up on every build; the literal labels stay Spanish.
  ASSERT_TRUE(loqen_localize::set_locale("en-US").has_value());
  // The model is untouched; a new window is enough for the catalog texts to change language.
  Window english(model);
  EXPECT_TRUE(english.overlay()->find_text("Genesis — compose with AI"));
  EXPECT_TRUE(english.overlay()->find_text("Mood"));
  EXPECT_TRUE(english.overlay()->find_text("Root"));
  EXPECT_TRUE(english.overlay()->find_text("Semilla"));
  EXPECT_TRUE(english.overlay()->find_text("Generar"));
}

TEST_F(CreationDialogs, GenerationSummaryAndTempo) {
  struct Row {
    const char* what;
    korin_core::PitchClass root;
    ScaleKind scale;
    Mood mood;
    float tempo;
    std::size_t bars;
    const char* summary;
    const char* stepper;
  };
  // NaN compares unequal to everything, so it is the input that slips past ordinary range checks;
  // the dialog must still show a number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The tempo is cut toward zero and never rounded: 96.7 shows 96 and 119.9 shows 119. NaN shows
  // 0, and 1e10 stops at 2147483647, the largest 32-bit signed integer. The summary line and the
  // stepper must agree in each row.
  const Row rows[] = {
      {"D minor", korin_core::PitchClass::D, ScaleKind::Menor, Mood::Oscuro, 96.7f, 8,
       "D  ·  Menor  ·  Oscuro  ·  96 bpm  ·  8 compases/sección", "96"},
      {"truncated", korin_core::PitchClass::C, ScaleKind::Mayor, Mood::Brillante, 119.9f, 8,
       "C  ·  Mayor  ·  Brillante  ·  119 bpm  ·  8 compases/sección", "119"},
      {"NaN", korin_core::PitchClass::Fs, ScaleKind::Mayor, Mood::Onirico, nan, 12,
       "F#  ·  Mayor  ·  Onírico  ·  0 bpm  ·  12 compases/sección", "0"},
      {"saturated", korin_core::PitchClass::B, ScaleKind::Menor, Mood::Melancolico, 1e10f, 64,
       "B  ·  Menor  ·  Melanc.  ·  2147483647 bpm  ·  64 compases/sección", "2147483647"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Starts from the defaults and replaces just the five fields that the summary and the steppers
    // show.
    GenesisForm f = GenesisForm::make();
    f.root = r.root;
    f.scale = r.scale;
    f.mood = r.mood;
    f.tempo = r.tempo;
    f.bars = r.bars;
    model.genesis = f;
    Window w(model);
    ViewProbe& over = *w.overlay();
    EXPECT_TRUE(over.find_text(r.summary));
    // The tempo stepper's value sits between its two buttons.
    const std::size_t tempo_label = over.find_text("Tempo").value();
    const std::size_t row = over.parent(tempo_label).value();
    // Four cells: the bars label and its stepper, then the tempo label and its stepper. That makes
    // cells[1] the bars and cells[3] the tempo.
    const std::vector<std::size_t> cells = over.children(row);
    ASSERT_EQ(cells.size(), 4u);
    // Minus button, value, plus button; the value is the middle child.
    const std::vector<std::size_t> stepper = over.children(cells[3]);
    ASSERT_EQ(stepper.size(), 3u);
    EXPECT_EQ(over.node(stepper[1]).text->text, r.stepper);
    EXPECT_EQ(over.node(over.children(cells[1]).at(1)).text->text, std::to_string(r.bars));
  }
}

TEST_F(CreationDialogs, GenerationLanguageModelRows) {
  struct Row {
    std::uint8_t backend;
    std::optional<std::string> model;
    const char* name;
    // Decides two expectations at once: whether the row exists and, when it does, what its chip
    // says.
    const char* model_chip;  // nullptr: no "Modelo" row
  };
  // Backends 0, 3 and 4 have a model row, which reads "default" while no model is set. Backends 5,
  // 6 and 7 have none; the "mock" row sets a model to show that the backend decides this and not
  // the stored name.
  const Row rows[] = {
      {0, {}, "anthropic", "default"},       {3, "command-r", "cohere", "command-r"},
      {4, "llama3.1", "ollama", "llama3.1"}, {4, {}, "ollama", "default"},
      {5, {}, "claude-cli", nullptr},        {6, "x", "mock", nullptr},
      {7, {}, "auto (env)", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    model.genesis = GenesisForm::make();
    model.genesis->use_llm = true;
    model.llm_backend = r.backend;
    model.llm_model = r.model;
    Window w(model);
    ViewProbe& over = *w.overlay();
    EXPECT_EQ(dialogs_fill(over, "IA real (LLM) · on"), model.theme.accent);
    ASSERT_TRUE(over.find_text("Backend"));
    EXPECT_EQ(dialogs_fill(over, r.name), model.theme.bg_panel);
    EXPECT_EQ(dialogs_clicked(over, r.name), Msg(Msg::LlmNextBackend{}));
    // Compares presence with expectation, so a model row that appears where it should not fails as
    // well as a missing one.
    EXPECT_EQ(over.find_text("Modelo").has_value(), r.model_chip != nullptr);
    if (r.model_chip) {
      EXPECT_EQ(dialogs_fill(over, r.model_chip), model.theme.bg_panel);
      EXPECT_EQ(dialogs_clicked(over, r.model_chip), Msg(Msg::LlmNextModel{}));
    }
    // The twelve rows of the plain dialog, plus one for the backend, plus one for the model when
    // that backend has it.
    EXPECT_EQ(over.children(dialogs_card(over)).size(), r.model_chip ? 14u : 13u);
  }
}

TEST_F(CreationDialogs, GenerationMessages) {
  model.genesis = GenesisForm::make();
  // The language model is switched on, with a backend that has a model row, so that the two chips
  // for choosing them are there to be clicked.
  model.genesis->use_llm = true;
  model.llm_backend = 4;
  model.llm_model = "mistral";
  Window w(model);
  ViewProbe& over = *w.overlay();
  struct Row {
    std::string text;
    Msg message;
  };
  // Each text must name one control in the dialog, because the click goes to the control around
  // the text that was found.
  std::vector<Row> rows = {
      {"Mayor", Msg::GenesisSetScale{.scale = 0}},
      {"Menor", Msg::GenesisSetScale{.scale = 1}},
      {"Melodía", Msg::GenesisTogglePart{.part = 0}},
      {"Acordes", Msg::GenesisTogglePart{.part = 1}},
      {"Bajo", Msg::GenesisTogglePart{.part = 2}},
      {"Batería", Msg::GenesisTogglePart{.part = 3}},
      {"Otra variante", Msg::GenesisReseed{}},
      {"IA real (LLM) · off", Msg::GenesisToggleLlm{}},
      {"ollama", Msg::LlmNextBackend{}},
      {"mistral", Msg::LlmNextModel{}},
      {"Cancelar", Msg::GenesisClose{}},
      {"Generar", Msg::GenesisSubmit{}},
  };
  // The eighth entry is listed with the "off" text, but this test turns the language model on, so
  // its chip reads "on". The index follows the list above: a row added before it shifts this
  // number.
  rows[7].text = "IA real (LLM) · on";
  // The position is the index sent in the message: "Folk" is third and must send style 2.
  const char* styles[] = {"Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine"};
  for (std::size_t i = 0; i < 6; ++i)
    rows.push_back({styles[i], Msg::GenesisSetStyle{.style = i}});
  // As with the styles, the order is the message's index: "Calmo" sends mood 2.
  const char* moods[] = {"Brillante", "Oscuro", "Calmo", "Enérgico", "Melanc.", "Onírico"};
  for (std::size_t i = 0; i < 6; ++i)
    rows.push_back({moods[i], Msg::GenesisSetMood{.mood = i}});
  // Semitones above C, with sharps only: "D#" sends 3 and "A" sends 9.
  const char* roots[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (std::size_t i = 0; i < 12; ++i)
    rows.push_back({roots[i], Msg::GenesisSetRoot{.pitch_class = i}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // The messages are only compared, never applied, so the one window serves all the rows.
    EXPECT_EQ(dialogs_clicked(over, r.text), r.message);
  }

  // The steppers: bars −1 / +1, tempo −4 / +4, each button left to right in its row.
  const std::size_t row = over.parent(over.find_text("Tempo").value()).value();
  const std::vector<std::size_t> cells = over.children(row);
  ASSERT_EQ(cells.size(), 4u);
  // Listed in the same order as the buttons below; the two arrays are matched by index.
  const Msg steps[] = {Msg::GenesisBars{.delta = -1}, Msg::GenesisBars{.delta = 1},
                       Msg::GenesisTempo{.delta = -4}, Msg::GenesisTempo{.delta = 4}};
  // Children 0 and 2 of a stepper are its buttons. They are found by place because both steppers
  // show the same signs, and a search by text could not tell them apart.
  const std::size_t buttons[] = {over.children(cells[1]).at(0), over.children(cells[1]).at(2),
                                 over.children(cells[3]).at(0), over.children(cells[3]).at(2)};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(over.click<Msg>(buttons[i]), steps[i]) << i;
  // The sign on the button is U+2212, not a hyphen, and it sits in a text child of the button.
  EXPECT_EQ(over.node(over.children(buttons[0]).at(0)).text->text, "\u2212");

  // The field's own events come wrapped.
  const std::size_t field = over.find_role(vistral_compositor::SemanticRole::TextInput).value();
  // The position is relative to the field and must come back unchanged inside the dialog's own
  // message, or the caret would land in the wrong place.
  EXPECT_EQ(over.click_at<Msg>(field, 12.f, 8.f),
            Msg(Msg::GenesisProseInput{.event = {TextInputEvent::Click{.x = 12.f, .y = 8.f}}}));
  dialogs_expect_backdrop(w, over, kDragEnd[0]);
}

// ---- style dialog --------------------------------------------------------------------------

EstiloForm dialogs_estilo(float tempo) {
  // A form with a fixed summary and the given tempo. Everything else keeps the form's defaults,
  // among them the 8 bars that a later test reads.
  return EstiloForm{.summary = "4 pistas · melodía «Melodía»", .tempo = tempo};
}

TEST_F(CreationDialogs, StyleTitleTempoAndChips) {
  model.estilo = dialogs_estilo(120.f);
  const auto layers = korin_app_vistral::overlay::layers(model);
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 11) << i;

  // The title and the summary are the same Spanish text in both locales, so switching to English
  // must leave them alone.
  for (const char* locale : {"es-PE", "en-US"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(loqen_localize::set_locale(locale).has_value());
    Window w(model);
    EXPECT_TRUE(w.overlay()->find_text("Cambiar estilo"));
    EXPECT_TRUE(w.overlay()->find_text("4 pistas · melodía «Melodía»"));
  }
  ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // This dialog rounds to the nearest whole number, halves away from zero: 120.5 gives 121 and
  // -2.5 gives -3. The generation dialog cuts the fraction off instead. NaN again shows 0.
  const std::pair<float, const char*> tempos[] = {
      {120.5f, "121 BPM"}, {119.4f, "119 BPM"}, {nan, "0 BPM"}, {-2.5f, "-3 BPM"}};
  for (const auto& [tempo, shown] : tempos) {
    SCOPED_TRACE(shown);
    model.estilo = dialogs_estilo(tempo);
    Window w(model);
    EXPECT_TRUE(w.overlay()->find_text(shown));
  }

  // The chips of the current style and mood are lit; an index past the table lights none.
  const char* styles[] = {"Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine"};
  // First, last and out of range. There are six styles, so 9 must light no chip and must not read
  // past the table.
  for (std::size_t style : {std::size_t{0}, std::size_t{5}, std::size_t{9}}) {
    SCOPED_TRACE(style);
    model.estilo = dialogs_estilo(120.f);
    model.estilo->style = style;
    // The mood stays valid in all three rounds, which shows that a bad style index does not
    // disturb the mood chips.
    model.estilo->mood = 2;
    Window w(model);
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(dialogs_fill(*w.overlay(), styles[i]),
                i == style ? model.theme.accent : model.theme.bg_panel)
          << styles[i];
    EXPECT_EQ(dialogs_fill(*w.overlay(), "Calmo"), model.theme.accent);
    EXPECT_EQ(dialogs_fill(*w.overlay(), "Oscuro"), model.theme.bg_panel);
  }
}

TEST_F(CreationDialogs, StyleKeepChipsAndTheirLine) {
  struct Row {
    bool melody;
    bool harmony;
    const char* line;
  };
  // The line under the chips follows both flags together, so all four combinations are listed.
  const Row rows[] = {
      {true, true, "la misma canción, otro arreglo"},
      {true, false, "tu melodía, sobre una armonía inventada de cero"},
      {false, true, "la misma vuelta de acordes, con una melodía nueva"},
      {false, false, "una pieza nueva: no queda nada de la anterior salvo el audio"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    model.estilo = dialogs_estilo(120.f);
    model.estilo->keep_melody = r.melody;
    model.estilo->keep_harmony = r.harmony;
    Window w(model);
    ViewProbe& over = *w.overlay();
    // The four sentences differ, so finding this one proves that the right combination was chosen.
    EXPECT_TRUE(over.find_text(r.line));
    EXPECT_EQ(dialogs_fill(over, "melodía"), r.melody ? model.theme.accent : model.theme.bg_panel);
    EXPECT_EQ(dialogs_fill(over, "armonía"), r.harmony ? model.theme.accent : model.theme.bg_panel);
  }
}

TEST_F(CreationDialogs, StyleMessagesAndButtons) {
  // A whole number, so that the stepper's "100 BPM" does not depend on rounding.
  model.estilo = dialogs_estilo(100.f);
  Window w(model);
  ViewProbe& over = *w.overlay();
  struct Row {
    std::string text;
    Msg message;
  };
  std::vector<Row> rows = {
      {"melodía", Msg::EstiloToggleKeep{.which = 0}},
      {"armonía", Msg::EstiloToggleKeep{.which = 1}},
      {"Cancelar", Msg::EstiloClose{}},
      {"Revestir", Msg::EstiloApply{}},
  };
  const char* styles[] = {"Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine"};
  for (std::size_t i = 0; i < 6; ++i)
    rows.push_back({styles[i], Msg::EstiloSetStyle{.style = i}});
  const char* moods[] = {"Brillante", "Oscuro", "Calmo", "Enérgico", "Melanc.", "Onírico"};
  for (std::size_t i = 0; i < 6; ++i)
    rows.push_back({moods[i], Msg::EstiloSetMood{.mood = i}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // Covers the lower-case "melodía" and "armonía" chips too; which = 0 is the melody and 1 the
    // harmony.
    EXPECT_EQ(dialogs_clicked(over, r.text), r.message);
  }
  const std::size_t row = over.parent(over.find_text("Tempo").value()).value();
  // Here the tempo comes first, with the bars in cells[3], the reverse of the generation dialog.
  const std::vector<std::size_t> cells = over.children(row);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(over.node(over.children(cells[1]).at(1)).text->text, "100 BPM");
  EXPECT_EQ(over.node(over.children(cells[3]).at(1)).text->text, "8");
  // Bars move by 2 in this dialog and by 1 in the generation dialog; the tempo moves by 4 in both.
  const Msg steps[] = {Msg::EstiloTempo{.delta = -4}, Msg::EstiloTempo{.delta = 4},
                       Msg::EstiloBars{.delta = -2}, Msg::EstiloBars{.delta = 2}};
  const std::size_t buttons[] = {over.children(cells[1]).at(0), over.children(cells[1]).at(2),
                                 over.children(cells[3]).at(0), over.children(cells[3]).at(2)};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(over.click<Msg>(buttons[i]), steps[i]) << i;

  // The two buttons side by side from the card's left content edge.
  const std::size_t card = dialogs_card(over);
  const auto cancel = over.rect(over.clickable_around(over.find_text("Cancelar").value()).value());
  const auto apply = over.rect(over.clickable_around(over.find_text("Revestir").value()).value());
  // These buttons start at the left content edge, 16 px in from the card, while the generation
  // dialog packs its own to the right.
  EXPECT_NEAR(cancel.x, over.rect(card).x + 16.f, 0.5f);
  // No gap between the two: the second starts where the first ends, give or take half a pixel.
  EXPECT_NEAR(apply.x, cancel.x + cancel.w, 0.5f);
  EXPECT_EQ(dialogs_fill(over, "Revestir"), model.theme.accent);
  // This dialog has no text field, so its backdrop sends a message of its own instead of the end
  // of a drag.
  dialogs_expect_backdrop(w, over, Msg::EstiloBackdrop{});
}

// ---- instrument dialog ---------------------------------------------------------------------

TEST_F(CreationDialogs, InstrumentRows) {
  struct Row {
    const char* what;
    bool llm;
    std::uint8_t backend;
    std::vector<std::string> labels;  // the rows' labels, top to bottom
  };
  // The first row sets a backend with the language model off, to show that the backend row stays
  // hidden then. Backend 4 adds both rows, and 5 adds the backend row alone.
  const Row rows[] = {
      {"fresh", false, 4, {"Sonido", "IA", "Semilla"}},
      {"ollama", true, 4, {"Sonido", "IA", "Backend", "Modelo", "Semilla"}},
      {"claude-cli", true, 5, {"Sonido", "IA", "Backend", "Semilla"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    model.instr = InstrForm::make(2);
    model.instr->use_llm = r.llm;
    model.llm_backend = r.backend;
    // The model is shared by all the rounds, so a name left from elsewhere must not reach them.
    model.llm_model.reset();
    const auto layers = korin_app_vistral::overlay::layers(model);
    for (std::size_t i = 0; i < layers.size(); ++i)
      EXPECT_EQ(layers[i].has_value(), i == 7) << i;
    Window w(model);
    ViewProbe& over = *w.overlay();
    EXPECT_TRUE(over.find_text("Instrumento IA — describe el sonido"));
    const std::vector<std::size_t> card_rows = over.children(dialogs_card(over));
    // One row above the labelled ones and one below, so the fresh form has 3 + 2 = 5. The label
    // loop skips the first of them with i + 1.
    ASSERT_EQ(card_rows.size(), r.labels.size() + 2);
    for (std::size_t i = 0; i < r.labels.size(); ++i) {
      // The label is the first child of its row, and its order from top to bottom is part of what
      // is checked.
      const std::size_t label = over.children(card_rows[i + 1]).at(0);
      EXPECT_EQ(over.node(label).text->text, r.labels[i]);
    }
    const char* chip = r.llm ? "IA real (LLM) · on" : "IA real (LLM) · off";
    EXPECT_EQ(dialogs_fill(over, chip), r.llm ? model.theme.accent : model.theme.bg_panel);
    EXPECT_TRUE(over.find_text("1"));
  }
}

TEST_F(CreationDialogs, InstrumentMessages) {
  model.instr = InstrForm::make(0);
  model.instr->use_llm = true;
  // Backend 0 is "anthropic", which has a model row. No model is chosen, so that chip reads
  // "default".
  model.llm_backend = 0;
  Window w(model);
  ViewProbe& over = *w.overlay();
  const std::pair<const char*, Msg> rows[] = {
      {"IA real (LLM) · on", Msg::InstrToggleLlm{}},
      {"anthropic", Msg::LlmNextBackend{}},
      {"default", Msg::LlmNextModel{}},
      {"Otra variante", Msg::InstrReseed{}},
      {"Cancelar", Msg::InstrClose{}},
      {"Generar", Msg::InstrSubmit{}},
  };
  for (const auto& [text, message] : rows)
    EXPECT_EQ(dialogs_clicked(over, text), message) << text;
  const std::size_t field = over.find_role(vistral_compositor::SemanticRole::TextInput).value();
  // The same field events as in the generation dialog, but wrapped in this dialog's message, so
  // the two forms cannot receive each other's input.
  EXPECT_EQ(over.click_at<Msg>(field, 5.f, 5.f),
            Msg(Msg::InstrProseInput{.event = {TextInputEvent::Click{.x = 5.f, .y = 5.f}}}));
  dialogs_expect_backdrop(w, over, kDragEnd[1]);
}

// ---- WAV import dialog ---------------------------------------------------------------------

TEST_F(CreationDialogs, WavImportInEveryLocale) {
  model.wav_import = WavImportForm{};
  const auto layers = korin_app_vistral::overlay::layers(model);
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 9) << i;
  // Title, label and placeholder are expected in Spanish under both locales.
  for (const char* locale : {"es-PE", "en-US"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(loqen_localize::set_locale(locale).has_value());
    Window w(model);
    ViewProbe& over = *w.overlay();
    EXPECT_TRUE(over.find_text("Importar WAV"));
    EXPECT_TRUE(over.find_text("Ruta"));
    // The placeholder's glyphs are painted in the placeholder colour.
    const std::size_t field = over.find_role(vistral_compositor::SemanticRole::TextInput).value();
    // The search is limited to the field's subtree, so the same text elsewhere in the dialog would
    // not count.
    ASSERT_TRUE(over.find_if(
        [](const auto& n) { return n.text && n.text->text == "/ruta/al/archivo.wav"; }, field));
    std::vector<Color> glyphs;
    // Paints the field alone; glyphs of the title, the label or the buttons would bring in other
    // colours.
    for (const vistral_test::Cmd& c : vistral_test::commands(over.paint_subtree(field)))
      if (c.kind == vistral_test::Cmd::Kind::Glyphs) glyphs.push_back(c.color);
    // Without this an empty field would pass, since the loop below would have nothing to compare.
    ASSERT_FALSE(glyphs.empty());
    for (const Color& c : glyphs)
      EXPECT_EQ(c, model.theme.fg_placeholder);

    EXPECT_EQ(dialogs_clicked(over, "Importar"), Msg(Msg::WavImportSubmit{}));
    EXPECT_EQ(dialogs_clicked(over, "Cancelar"), Msg(Msg::WavImportClose{}));
    EXPECT_EQ(over.click_at<Msg>(field, 3.f, 3.f),
              Msg(Msg::WavImportInput{.event = {TextInputEvent::Click{.x = 3.f, .y = 3.f}}}));
    dialogs_expect_backdrop(w, over, kDragEnd[2]);
  }
}

// ---- voice bar -----------------------------------------------------------------------------

struct VoiceBar {
  // Declared before the bar on purpose: members are initialised in this order, and the bar's index
  // is read from the probe.
  ViewProbe probe;
  std::size_t bar;
  // Builds the bar from plain numbers, so levels and times that no recorder would give can be
  // tried without starting one.
  explicit VoiceBar(float level, float seconds, const vistral_theme::Theme& theme)
      : probe(korin_app_vistral::voz::overlay(level, seconds, theme), korin_test::kWindowW,
              korin_test::kWindowH),
        bar(probe.children(0).at(0)) {}
  // Children from left to right: 0 is the recording dot, 2 the elapsed time and 3 the level meter.
  std::size_t child(std::size_t i) const { return probe.children(bar).at(i); }
  // The coloured part is the meter's first child; the meter itself keeps its full width.
  std::size_t meter_fill() const { return probe.children(child(3)).at(0); }
};

Color dialogs_rgb(int r, int g, int b) {
  // Turns 0 to 255 into 0 to 1, fully opaque: 230 becomes about 0.902. The fills are compared for
  // equality, so the division must give the same float as the bar's own colour.
  return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, 1.f};
}

TEST_F(CreationDialogs, VoiceMeterByLevel) {
  const Color accent = model.theme.accent;
  const Color amber = dialogs_rgb(230, 180, 60);
  const Color red = dialogs_rgb(230, 70, 70);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The fill is 200 px times the level, held between 0 and 1: 0.6 gives 120 and 1.5 stops at 200.
  // Up to and including 0.6 it has the accent, up to and including 0.9 amber, and red above.
  // Negative levels and NaN give an empty accent bar.
  const std::tuple<float, float, Color> rows[] = {
      {0.f, 0.f, accent},  {0.6f, 120.f, accent}, {0.61f, 122.f, amber}, {0.9f, 180.f, amber},
      {0.91f, 182.f, red}, {1.5f, 200.f, red},    {-0.2f, 0.f, accent},  {nan, 0.f, accent},
  };
  for (const auto& [level, width, colour] : rows) {
    SCOPED_TRACE(level);
    VoiceBar v(level, 0.f, model.theme);
    EXPECT_NEAR(v.probe.rect(v.meter_fill()).w, width, 0.01f);
    EXPECT_EQ(v.probe.node(v.meter_fill()).fill, colour);
    // The frame stays 200 by 12 whatever the level, so a loud input cannot push the other children
    // along.
    EXPECT_EQ(v.probe.rect(v.child(3)).w, 200.f);
    EXPECT_EQ(v.probe.rect(v.child(3)).h, 12.f);
  }
}

TEST_F(CreationDialogs, VoiceTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Fractions are dropped, so 59.9 is still 0:59, and minutes run on without hours: 3600 shows
  // 60:00. Negative and NaN times show 0:00. A huge time stops at 2147483647 seconds, which is
  // 35791394 minutes and 7 seconds.
  const std::pair<float, const char*> rows[] = {
      {0.f, "0:00"},  {59.9f, "0:59"}, {61.f, "1:01"},         {3600.f, "60:00"},
      {-5.f, "0:00"}, {nan, "0:00"},   {1e30f, "35791394:07"},
  };
  for (const auto& [seconds, shown] : rows) {
    SCOPED_TRACE(shown);
    VoiceBar v(0.f, seconds, model.theme);
    EXPECT_EQ(v.probe.node(v.child(2)).text->text, shown);
  }
}

TEST_F(CreationDialogs, VoiceBarPlacementAndClicks) {
  // The window needs a complete take in the model, and a take owns a recorder, so one is started
  // on the fake host and moved in.
  auto rec = korin_playback::recorder::Recorder::start(*platform.host);
  ASSERT_TRUE(rec.has_value());
  model.voz.emplace(VozRec{.recorder = std::move(*rec), .level = 0.5f, .seconds = 3.f});
  model.screen = 1;
  const auto layers = korin_app_vistral::overlay::layers(model);
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 4) << i;
  Window w(model);
  ViewProbe& over = *w.overlay();
  const std::size_t bar = over.children(0).at(0);
  const auto r = over.rect(bar);
  EXPECT_EQ(r.h, 44.f);
  EXPECT_EQ(r.y, 56.f);
  // Centred in the window: the middle of the bar must lie at half the window's width, within half
  // a pixel.
  EXPECT_NEAR(r.x + r.w / 2.f, korin_test::kWindowW / 2.f, 0.5f);
  EXPECT_TRUE(over.find_text("Grabando voz"));
  EXPECT_TRUE(over.find_text("0:03"));
  const std::size_t dot = over.children(bar).at(0);
  EXPECT_EQ(over.node(dot).fill, dialogs_rgb(230, 70, 70));
  EXPECT_EQ(over.rect(dot).w, 12.f);
  // The bar stops a take with the same toggle message that starts one, so the receiver decides by
  // whether a take is running.
  EXPECT_EQ(dialogs_clicked(over, "Detener"), Msg(Msg::VoiceRecordToggle{}));
  // No backdrop: beside the bar the overlay takes no click, the window below gets it.
  EXPECT_FALSE(over.hit_click(r.x - 20.f, r.y + r.h / 2.f));
  // A second point far from the bar, to show that the click-through is not limited to the strip
  // beside it.
  EXPECT_FALSE(over.hit_click(600.f, 400.f));
}

// ---- pictures ------------------------------------------------------------------------------

// The window over the demo's overview, written under the build tree for a person to look at; the
// test checks only that the primary button (or the bar) came out in its colour.
void dialogs_picture(Model& m, const char* file, std::string_view probe_text, Color want) {
  // Changes the caller's model. Every picture shows the same screen behind the dialog.
  m.screen = 1;
  Window w(m);
  ASSERT_TRUE(w.overlay());
  const plat::vector::Pixmap image = w.picture(m.theme.bg_app);
  // With no such text or control, value() throws and the test fails before a picture is written.
  const std::size_t node =
      w.overlay()->clickable_around(w.overlay()->find_text(probe_text).value()).value();
  const auto r = w.overlay()->rect(node);
  // Reads 4 px in from the control's left edge at half its height: inside the fill, and clear of
  // the label.
  const auto px = image.pixel(static_cast<std::uint32_t>(r.x + 4.f),
                              static_cast<std::uint32_t>(r.y + r.h / 2.f));
  // Theme channels run from 0 to 1 and pixels from 0 to 255, hence the factor; 2.5 leaves room for
  // rounding when the fill is painted.
  EXPECT_NEAR(px[0], want.r * 255.f, 2.5f) << file;
  EXPECT_NEAR(px[1], want.g * 255.f, 2.5f) << file;
  EXPECT_NEAR(px[2], want.b * 255.f, 2.5f) << file;
  const std::filesystem::path dir = KORIN_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(plat::vector::write_png(dir / file, image));
}

TEST_F(CreationDialogs, Pictures) {
  const Color accent = model.theme.accent;
  {
    // Each block starts its own model so that a single dialog is open at a time. A form left from
    // the block before would add a second layer to the picture.
    Model m = platform.start();
    m.genesis = GenesisForm::make();
    m.genesis->use_llm = true;
    m.llm_backend = 4;
    m.llm_model = "llama3.1";
    dialogs_picture(m, "dialog-genesis.png", "Generar", accent);
  }
  {
    Model m = platform.start();
    // Uses the demo's own tempo, so the dialog agrees with the score shown behind it.
    m.estilo = dialogs_estilo(m.editor.score.tempo_bpm);
    dialogs_picture(m, "dialog-estilo.png", "Revestir", accent);
  }
  {
    Model m = platform.start();
    m.instr = InstrForm::make(0);
    dialogs_picture(m, "dialog-instr.png", "Generar", accent);
  }
  {
    Model m = platform.start();
    m.wav_import = WavImportForm{};
    dialogs_picture(m, "dialog-wavimport.png", "Importar", accent);
  }
  // One level for each meter colour: 0.3 in the accent, 0.7 in amber and 0.95 in red.
  for (const auto& [level, file] :
       {std::pair{0.3f, "dialog-voz-030.png"}, std::pair{0.7f, "dialog-voz-070.png"},
        std::pair{0.95f, "dialog-voz-095.png"}}) {
    Model m = platform.start();
    auto rec = korin_playback::recorder::Recorder::start(*platform.host);
    ASSERT_TRUE(rec.has_value());
    // The 12.4 seconds appear as 0:12.
    m.voz.emplace(VozRec{.recorder = std::move(*rec), .level = level, .seconds = 12.4f});
    // The bar has no confirm button, so the colour check uses the accent of "Detener". It stays
    // the same at all three levels; the meter's colour is left to the eye here.
    dialogs_picture(m, file, "Detener", accent);
  }
}

}  // namespace
}  // namespace dialogs_test

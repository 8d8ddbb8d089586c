// The home screen's start wizard in the 1200 × 640 window: the cards and the recent projects of
// step 0, the hum step's settings, take meter and buttons, the chords step's chips, what every
// control sends, and pictures of the three steps for a person to look at.
#include "korin_app_vistral/inicio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "loqen_localize/localize.hpp"
#include "plat/vector/png.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace inicio_test {

namespace fs = std::filesystem;
namespace inicio = korin_app_vistral::inicio;
using korin_app_vistral::appmodel::InicioState;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::VozRec;
using korin_app_vistral::msg::Msg;
using korin_test::TestPlatform;
using korin_test::ViewProbe;
using korin_test::Window;

// The order is part of the test: the position of a title is the index its card sends in
// HomeChoose. The emoji below follow the same order.
constexpr const char* kCardTitles[] = {"Tarareá una idea", "Empezá por los acordes",
                                       "Contá qué querés", "Traé un audio", "Lienzo en blanco"};
constexpr const char* kCardEmoji[] = {"\U0001F3A4", "\U0001F3B9", "\u2728", "\U0001F4C2",
                                      "\u2B1C"};

class HomeWizard : public ::testing::Test {
 protected:
  // The locale outlives a test, so it is set both before and after each one; a test that ends in
  // en-US would otherwise change the texts the next test looks for.
  void SetUp() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }
  void TearDown() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }

  // Starts from the platform's full start model and swaps in only the screen and the wizard's
  // state, so tests name just the fields they care about. An empty state means step 0.
  Model home(InicioState state) const {
    Model m = platform.start();
    m.screen = 0;
    m.inicio = std::move(state);
    return m;
  }
  // A model whose project list holds `n` projects named "p0" … "p{n-1}".
  Model with_projects(std::size_t n) const {
    Model m = home({});
    // Copied by value before the list is cleared, since a reference would dangle. The start model
    // must hold at least one project for front() to be valid.
    const auto first = m.proyectos.front();
    m.proyectos.clear();
    for (std::size_t i = 0; i < n; ++i) {
      m.proyectos.push_back(first);
      // Only the name differs between the copies, so a test tells them apart by "p0", "p1" and so
      // on, where the number is the index in the list.
      m.proyectos.back().nombre = "p" + std::to_string(i);
    }
    return m;
  }

  // GoogleTest builds a new fixture for each test, so no test sees a platform that another one
  // used.
  TestPlatform platform;
};

// The panel: the parent of the header that holds `title`.
std::size_t home_panel(const ViewProbe& probe, std::string_view title) {
  // Climbs two levels, from the text to the header and from the header to the panel. If the title
  // is missing, the failure is recorded here and node 0 stands in, so the caller goes on without
  // reading an empty optional.
  const auto text = probe.find_text(title);
  EXPECT_TRUE(text.has_value()) << title;
  return probe.parent(probe.parent(text.value_or(0)).value_or(0)).value_or(0);
}

std::optional<Msg> home_click(Window& w, std::size_t node) {
  // Aims at the middle of the laid-out box, so the click goes through the window's hit testing: a
  // box at x 100 and 80 wide is clicked at x 140. The result is the message sent, or none.
  const auto r = w.main().rect(node);
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// The clickable node around the n-th (from 0) text `text`.
std::optional<std::size_t> home_control(Window& w, std::string_view text, std::size_t n = 0) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < w.main().size(); ++i) {
    const auto& node = w.main().node(i);
    // The text must match in full, so "C" does not find "C#". seen grows only on a match, because
    // && stops before it otherwise; n = 1 therefore gives the second match.
    if (node.text && node.text->text == text && seen++ == n) return w.main().clickable_around(i);
  }
  return std::nullopt;
}

// A node without text gives an empty string, which lets callers scan every node without a check of
// their own.
std::string home_text(const ViewProbe& probe, std::size_t node) {
  const auto& n = probe.node(node);
  return n.text ? n.text->text : "";
}

std::vector<std::string> home_texts_under(const ViewProbe& probe, std::size_t node) {
  std::vector<std::string> out;
  // A node's descendants directly follow it in the list and end before subtree_end: for node 4
  // with subtree_end 9 they are nodes 5 to 8. The node's own text is left out.
  for (std::size_t i = node + 1; i < probe.node(node).subtree_end; ++i)
    if (probe.node(i).text) out.push_back(probe.node(i).text->text);
  return out;
}

TEST_F(HomeWizard, StepZeroWithoutRecentProjectsIsTheHeaderAndTheFiveCards) {
  const Model m = home({});
  // The view is laid out on its own, without the window around it; the last argument is the list
  // of projects, here empty.
  ViewProbe probe(inicio::view(m.inicio, m.theme, std::nullopt, {}), 1200.f, 610.f);
  const std::size_t panel = home_panel(probe, "¿Cómo empezamos?");
  const auto kids = probe.children(panel);
  // One header and five cards. A recent projects row would add children, so this count also shows
  // that nothing is drawn for an empty list.
  ASSERT_EQ(kids.size(), 6u);
  EXPECT_EQ(home_texts_under(probe, kids[0]),
            (std::vector<std::string>{"¿Cómo empezamos?",
                                      "Cinco maneras de arrancar una canción. Todas terminan en "
                                      "el mismo lugar: la pieza abierta, editable nota por nota."}));
  for (std::size_t c = 0; c < 5; ++c) {
    // The header is child 0, so card c is child c + 1. Each card reads emoji, title, help, in that
    // order.
    const auto texts = home_texts_under(probe, kids[c + 1]);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], kCardEmoji[c]);
    EXPECT_EQ(texts[1], kCardTitles[c]);
  }
}

TEST_F(HomeWizard, CardsHaveTheirSizesFillsAndMessagesWithTheSpanishKeptInEnglish) {
  // The same Spanish titles are looked up under both locales, while the header has to change with
  // the locale.
  for (const char* locale : {"es-PE", "en-US"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(loqen_localize::set_locale(locale).has_value());
    // Model and window are made after the locale is set, so all their texts come from the locale
    // under test.
    const Model m = home({});
    Window w(m);
    const auto body = w.content_rect();
    for (std::size_t c = 0; c < 5; ++c) {
      SCOPED_TRACE(c);
      const auto title = w.main().find_text(kCardTitles[c]);
      ASSERT_TRUE(title.has_value());
      const auto card = w.main().clickable_around(*title);
      ASSERT_TRUE(card.has_value());
      // The first card stands out from the other four: it is taller, has the hover fill and a
      // larger title.
      EXPECT_EQ(w.main().rect(*card).h, c == 0 ? 82.f : 66.f);
      EXPECT_EQ(w.main().node(*card).fill, c == 0 ? m.theme.bg_row_hover : m.theme.bg_panel);
      EXPECT_EQ(w.main().node(*title).text->size, c == 0 ? 16.f : 14.f);
      // The card sends its own position, so reordering the cards changes what each of them starts.
      EXPECT_EQ(home_click(w, *card), Msg{Msg::HomeChoose{c}});
      // The emoji and the help lie inside the card.
      const auto emoji = w.main().find_text(kCardEmoji[c]);
      ASSERT_TRUE(emoji.has_value());
      // Going up from the emoji must reach the same clickable node as from the title, so a press
      // on either one chooses the card.
      EXPECT_EQ(w.main().clickable_around(*emoji), card);
      // Top and bottom must both lie within the body, so no card is cut off in this window size.
      EXPECT_GE(w.main().rect(*card).y, body.y);
      EXPECT_LE(w.main().rect(*card).y + w.main().rect(*card).h, body.y + body.h);
    }
    // One side is made a std::string so that == compares the characters; two const char pointers
    // would compare addresses.
    const std::string header = locale == std::string("en-US") ? "How do we start?"
                                                              : "¿Cómo empezamos?";
    EXPECT_TRUE(w.main().find_text(header).has_value());
  }
}

TEST_F(HomeWizard, ThePanelIs680WideAndCentredOrAsWideAsANarrowerBody) {
  const Model m = home({});
  Window w(m);
  const auto body = w.content_rect();
  const auto panel = w.main().rect(home_panel(w.main(), "¿Cómo empezamos?"));
  EXPECT_EQ(panel.w, 680.f);
  // Half of the space left over goes to the left: in a body 1200 wide that is (1200 - 680) / 2 =
  // 260.
  EXPECT_FLOAT_EQ(panel.x - body.x, (body.w - 680.f) / 2.f);
  // The space above and below may differ by one pixel, because an odd remainder cannot be split
  // evenly into whole pixels.
  EXPECT_NEAR(panel.y - body.y, body.y + body.h - (panel.y + panel.h), 1.f);

  // 500 is below the panel's 680, so the panel must shrink to the full width and start at 0 rather
  // than overflow on both sides.
  ViewProbe narrow(inicio::view(m.inicio, m.theme, std::nullopt, {}), 500.f, 610.f);
  const auto small = narrow.rect(home_panel(narrow, "¿Cómo empezamos?"));
  EXPECT_EQ(small.w, 500.f);
  EXPECT_EQ(small.x, 0.f);
}

TEST_F(HomeWizard, RecentProjectsAreTheNewestFourAsButtons) {
  struct Case {
    std::size_t projects;
    std::vector<std::size_t> shown;
  };
  // Projects are shown from the end of the list backwards, four at most: with 6 of them the
  // buttons are 5, 4, 3 and 2. The case with one project checks that a short list is not padded.
  for (const Case& c : {Case{1, {0}}, Case{6, {5, 4, 3, 2}}}) {
    SCOPED_TRACE(c.projects);
    const Model m = with_projects(c.projects);
    Window w(m);
    const auto label = w.main().find_text("o seguí con lo último");
    ASSERT_TRUE(label.has_value());
    const auto row = w.main().parent(*label);
    ASSERT_TRUE(row.has_value());
    // The buttons' row is the panel's last child, right after the label's row.
    const auto panel = w.main().parent(*row);
    ASSERT_TRUE(panel.has_value());
    const auto kids = w.main().children(*panel);
    // Kids holds the panel's children in order, so the label's row must be the last but one for
    // back() to be the row of buttons.
    ASSERT_EQ(kids[kids.size() - 2], *row);
    const auto buttons = w.main().children(kids.back());
    ASSERT_EQ(buttons.size(), c.shown.size());
    for (std::size_t b = 0; b < buttons.size(); ++b) {
      // The message carries the index in the whole project list and not the button's place: with 6
      // projects the third button sends 3.
      const std::size_t index = c.shown[b];
      EXPECT_EQ(home_texts_under(w.main(), buttons[b]),
                (std::vector<std::string>{"p" + std::to_string(index)}));
      EXPECT_EQ(home_click(w, buttons[b]), Msg{Msg::HomeOpenRecent{index}});
    }
  }
}

TEST_F(HomeWizard, HumStepChipsAndStepperFollowTheStateAndSendTheirIndex) {
  const char* styles[] = {"Pop", "Rock", "Folk", "Electrónica", "Ambient", "Cine"};
  const char* moods[] = {"Brillante", "Oscuro", "Calmo", "Enérgico", "Melanc.", "Onírico"};
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    // Style and mood get different indices, 3 and 4, so a view that mixed the two up would light
    // the wrong chip.
    const Model m = home({.style = 3, .mood = 4, .bars = 12, .drums_follow = follow, .step = 1});
    Window w(m);
    for (std::size_t i = 0; i < 6; ++i) {
      const auto style = home_control(w, styles[i]);
      const auto mood = home_control(w, moods[i]);
      ASSERT_TRUE(style && mood) << i;
      // Comparing two booleans checks both directions at once: the chosen chip has the accent fill
      // and each of the others does not.
      EXPECT_EQ(w.main().node(*style).fill == m.theme.accent, i == 3) << styles[i];
      EXPECT_EQ(w.main().node(*mood).fill == m.theme.accent, i == 4) << moods[i];
      // Clicking returns the message without applying it, so the chosen chip stays the same while
      // the loop clicks through all the others.
      EXPECT_EQ(home_click(w, *style), Msg{Msg::HomeSetStyle{i}});
      EXPECT_EQ(home_click(w, *mood), Msg{Msg::HomeSetMood{i}});
    }
    EXPECT_TRUE(w.main().find_text("12").has_value());
    // The label is the minus sign U+2212, not a hyphen. The message holds a change of two bars and
    // not the new count, so from 12 the buttons send -2 and 2 rather than 10 and 14.
    EXPECT_EQ(home_click(w, *home_control(w, "\u2212")), Msg{Msg::HomeBars{-2}});
    EXPECT_EQ(home_click(w, *home_control(w, "+")), Msg{Msg::HomeBars{2}});

    const auto pulse = home_control(w, "tu pulso");
    const auto style_drums = home_control(w, "del estilo");
    ASSERT_TRUE(pulse && style_drums);
    // Exactly one of the pair is lit, and the outer loop turns it round, so a chip that is lit all
    // the time fails in one of the two rounds.
    EXPECT_EQ(w.main().node(*pulse).fill == m.theme.accent, follow);
    EXPECT_EQ(w.main().node(*style_drums).fill == m.theme.accent, !follow);
    // Each chip sends its own fixed value, also when it is already chosen, so a second click does
    // not flip the setting.
    EXPECT_EQ(home_click(w, *pulse), Msg{Msg::HomeSetDrumsFollow{true}});
    EXPECT_EQ(home_click(w, *style_drums), Msg{Msg::HomeSetDrumsFollow{false}});
    EXPECT_EQ(home_click(w, *home_control(w, "‹ volver")), Msg{Msg::HomeBack{}});
  }
}

TEST_F(HomeWizard, HumStepWithoutATakeRecordsAndShowsTheLastSummaryWhenThereIsOne) {
  // Finds the summary by how it starts but returns the whole text, so the caller can compare the
  // part taken from the state as well.
  const auto summary_of = [](const ViewProbe& probe) -> std::optional<std::string> {
    for (std::size_t i = 0; i < probe.size(); ++i) {
      const std::string text = home_text(probe, i);
      if (text.starts_with("Lo último que entendí")) return text;
    }
    return std::nullopt;
  };
  {
    // No summary is given here, so the line must be left out altogether. The button that builds
    // the song must be missing too, as no take is running.
    Window w(home({.step = 1}));
    EXPECT_EQ(summary_of(w.main()), std::nullopt);
    EXPECT_FALSE(w.main().find_text("Listo — armá la canción").has_value());
    EXPECT_EQ(home_click(w, *home_control(w, "● Grabar")), Msg{Msg::HumRecordStart{}});
  }
  // A summary from an earlier take adds its line but does not replace the button for recording
  // again.
  Window w(home({.last_summary = "G mayor · 96 bpm · 4/4", .step = 1}));
  EXPECT_EQ(summary_of(w.main()), "Lo último que entendí: G mayor · 96 bpm · 4/4");
  EXPECT_TRUE(home_control(w, "● Grabar").has_value());
}

TEST_F(HomeWizard, HumStepWithATakeShowsItsSecondsAndLevelAndBuilds) {
  struct Case {
    float level;
    float percent;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Model m = home({.step = 1});
  // The bar runs from 1 to 100 percent of its track: levels of 0, below 0 and NaN give 1, 0.5
  // gives 50 and 1.5 gives 100. NaN has its own case because it fails every comparison, so an
  // ordinary clamp would let it through to the layout.
  for (const Case& c : {Case{0.f, 1.f}, Case{-1.f, 1.f}, Case{nan, 1.f}, Case{0.5f, 50.f},
                        Case{1.5f, 100.f}}) {
    SCOPED_TRACE(c.level);
    // The running take is handed to the view as level and seconds, with no recorder needed. 3.04
    // seconds must read "3.0s", to one decimal.
    ViewProbe probe(inicio::view(m.inicio, m.theme, std::pair(c.level, 3.04f), {}), 1200.f, 610.f);
    const auto seconds = probe.find_text("3.0s");
    ASSERT_TRUE(seconds.has_value());
    // Two levels up from the text is the row, whose two children are the box with the seconds and
    // the track of the meter.
    const auto row = probe.parent(*probe.parent(*seconds));
    const auto parts = probe.children(*row);
    ASSERT_EQ(parts.size(), 2u);
    const auto track = probe.rect(parts[1]);
    const auto bar_nodes = probe.children(parts[1]);
    ASSERT_EQ(bar_nodes.size(), 1u);
    const auto bar = probe.rect(bar_nodes[0]);
    // A wide track gives the one pixel tolerance below its meaning: 1 percent of 300 is 3 pixels,
    // so a bar of no width at all would still fail.
    EXPECT_GT(track.w, 300.f);
    // Laid out to whole pixels.
    EXPECT_NEAR(bar.w, track.w * c.percent / 100.f, 1.f);
    EXPECT_EQ(probe.node(bar_nodes[0]).fill, m.theme.accent);
    // While a take runs, the record button gives way to the one that ends it and builds the song.
    EXPECT_FALSE(probe.find_text("● Grabar").has_value());
    const auto build = probe.find_text("Listo — armá la canción");
    ASSERT_TRUE(build.has_value());
    EXPECT_EQ(probe.click<Msg>(*probe.clickable_around(*build)), Msg{Msg::HumBuild{}});
  }
}

TEST_F(HomeWizard, ChordsStepChipsFollowTheStateAndSendTheirIndex) {
  const char* tonics[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const char* progressions[] = {"I–V–vi–IV", "vi–IV–I–V",   "I–vi–IV–V",
                                "I–IV–V–I",  "ii–V–I",      "I–vi–ii–V",
                                "i–VI–III–VII", "I–IV–vi–V", "Canon (I–V–vi–iii–IV–I–IV–V)",
                                "Blues de 12"};
  // Steps 2 and 3 must both show this screen with the same controls and messages, so every check
  // runs for each of them.
  for (std::uint8_t step : {std::uint8_t{2}, std::uint8_t{3}}) {
    for (bool minor : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << int(step) << " minor " << minor);
      // Tonic 9 is "A" and progression 6 is the second chip of the second row, so a view that
      // counted within a row would light the wrong one.
      const Model m = home({.tonic = 9, .progression = 6, .minor = minor, .step = step});
      Window w(m);
      // The lookup needs the exact text, so it lands on the chip "C" and not on "C#" or a
      // progression whose name starts with C.
      const auto tonic_row = w.main().parent(*home_control(w, "C"));
      ASSERT_TRUE(tonic_row.has_value());
      // The row that holds the chips has the twelve tonics and nothing else; the mode chips sit
      // elsewhere.
      EXPECT_EQ(w.main().children(*tonic_row).size(), 12u);
      for (std::size_t i = 0; i < 12; ++i) {
        const auto chip = home_control(w, tonics[i]);
        ASSERT_TRUE(chip.has_value()) << tonics[i];
        EXPECT_EQ(w.main().node(*chip).fill == m.theme.accent, i == 9) << tonics[i];
        EXPECT_EQ(home_click(w, *chip), Msg{Msg::HomeSetTonic{i}});
      }
      const auto major_chip = home_control(w, "mayor");
      const auto minor_chip = home_control(w, "menor");
      // The two mode chips mirror each other, and running with minor both off and on shows that
      // each one follows the state.
      EXPECT_EQ(w.main().node(*major_chip).fill == m.theme.accent, !minor);
      EXPECT_EQ(w.main().node(*minor_chip).fill == m.theme.accent, minor);
      EXPECT_EQ(home_click(w, *major_chip), Msg{Msg::HomeSetMinor{false}});
      EXPECT_EQ(home_click(w, *minor_chip), Msg{Msg::HomeSetMinor{true}});

      // Two rows of five; the second row's label box is empty but as wide, so they line up.
      const auto first_row = w.main().parent(*home_control(w, progressions[0]));
      // Progression 5 is the first one of the second row, as each row takes five.
      const auto second_row = w.main().parent(*home_control(w, progressions[5]));
      ASSERT_TRUE(first_row && second_row);
      // If all ten chips shared a single row, the parent check in the loop would pass for every
      // one of them; this line rules that out.
      ASSERT_NE(*first_row, *second_row);
      for (std::size_t i = 0; i < 10; ++i) {
        const auto chip = home_control(w, progressions[i]);
        ASSERT_TRUE(chip.has_value()) << progressions[i];
        EXPECT_EQ(w.main().parent(*chip), i < 5 ? first_row : second_row) << progressions[i];
        EXPECT_EQ(w.main().node(*chip).fill == m.theme.accent, i == 6) << progressions[i];
        // The index runs on across the rows: the first chip of the second row sends 5, not 0.
        EXPECT_EQ(home_click(w, *chip), Msg{Msg::HomeSetProgression{i}});
      }
      // Goes up from the row of chips to the line that holds it, whose first child is the label's
      // box.
      const auto label_of = [&](std::size_t chips_row) {
        return w.main().children(*w.main().parent(chips_row)).front();
      };
      EXPECT_EQ(home_texts_under(w.main(), label_of(*first_row)),
                (std::vector<std::string>{"vuelta"}));
      EXPECT_EQ(home_texts_under(w.main(), label_of(*second_row)),
                (std::vector<std::string>{""}));
      // The label box keeps its width in the second line too, which is what puts the first chips
      // of both rows at the same x, as checked next.
      EXPECT_EQ(w.main().rect(label_of(*second_row)).w, 84.f);
      EXPECT_EQ(w.main().rect(*home_control(w, progressions[0])).x,
                w.main().rect(*home_control(w, progressions[5])).x);

      EXPECT_EQ(home_click(w, *home_control(w, "Empezar")), Msg{Msg::HomeBuildChords{}});
      EXPECT_EQ(home_click(w, *home_control(w, "‹ volver")), Msg{Msg::HomeBack{}});
    }
  }
}

TEST_F(HomeWizard, PicturesOfTheThreeSteps) {
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  // Pictures are not compared with anything; the test fails only when one cannot be written. Each
  // call makes a new window from the given model.
  const auto save = [&](const Model& m, const char* name) {
    // The machine's fonts, so the cards' emoji draw as they do in the program.
    Window w(m, korin_test::kWindowW, korin_test::kWindowH, korin_test::WindowFonts::System);
    EXPECT_TRUE(plat::vector::write_png(dir / name, w.picture(m.theme.bg_app)).has_value());
  };

  // Two projects, so that the picture also shows the row of recent ones below the cards.
  Model cards = with_projects(2);
  save(cards, "inicio_tarjetas.png");

  Model recording = home({.step = 1});
  // VozRec owns a real recorder, so one is started on the test platform's host and then moved into
  // the model. The level and the seconds are fixed values, so the meter does not depend on what
  // that recorder hears.
  auto rec = korin_playback::recorder::Recorder::start(*platform.host);
  ASSERT_TRUE(rec.has_value());
  recording.voz.emplace(VozRec{.recorder = std::move(*rec), .level = 0.7f, .seconds = 4.3f});
  save(recording, "inicio_tarareo_grabando.png");

  save(home({.last_summary = "G mayor · 96 bpm · 4/4 · 16 notas", .step = 1}),
       "inicio_tarareo_resumen.png");
  // Tonic 9 with minor on is A minor, the key the picture's name gives; progression 1 is the
  // second chip of the first row.
  save(home({.tonic = 9, .progression = 1, .minor = true, .step = 2}),
       "inicio_acordes_la_menor.png");
}

}  // namespace inicio_test

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "host_files.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_acordes/paleta.hpp"
#include "korin_core/audio_clip.hpp"

namespace inicio_test {

// The committed hum (mono, 16 kHz, 32-bit float) as the capture opens it: 48 kHz, same format.
std::string inicio_capture(float& seconds) {
  // A file that cannot be opened leaves raw empty and seconds at 0, which the caller's check on
  // the length turns into a failure.
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin-escucha" / "tarareo.f32",
                   std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), {}};
  // Any bytes beyond a whole float are dropped. The copy by memcpy avoids reading the string's
  // characters through a float pointer, which alignment and aliasing rules forbid.
  std::vector<float> samples(raw.size() / sizeof(float));
  std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
  // Taken before the samples are moved into the clip, as their size could not be relied on
  // afterwards. At 16 kHz, 160000 samples are 10 seconds.
  seconds = static_cast<float>(samples.size()) / 16000.f;
  const korin_core::AudioClip clip{.sample_rate = 16000, .samples = std::move(samples)};
  // Resampling from 16 to 48 kHz gives about three times as many samples for the same length, so
  // the seconds worked out above still hold.
  const std::vector<float> at48 = clip.resampled(48000);
  std::string bytes(at48.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), at48.data(), bytes.size());
  return bytes;
}

// Per track of a `midicsv` listing, the pitches its notes start on, in order.
std::vector<std::vector<int>> inicio_note_pitches(const std::string& csv) {
  // Ordered by track number. A track without notes gets no entry, so a place in the result is not
  // a track number.
  std::map<int, std::vector<int>> tracks;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    // midicsv writes a space after each comma; it is cut off so that the field equals "Note_on_c"
    // exactly.
    for (std::string x; std::getline(fields, x, ',');)
      f.push_back(x.erase(0, x.find_first_not_of(' ')));
    // The fields are track, time, type, channel, pitch and velocity: "2, 480, Note_on_c, 0, 67,
    // 90" adds 67 to track 2. A note-on with velocity 0 ends a note and is skipped. The type is
    // checked first, so std::stoi never meets a text field.
    if (f.size() == 6 && f[2] == "Note_on_c" && std::stoi(f[5]) > 0)
      tracks[std::stoi(f[0])].push_back(std::stoi(f[4]));
  }
  std::vector<std::vector<int>> out;
  for (auto& [track, pitches] : tracks) out.push_back(std::move(pitches));
  return out;
}

TEST(HomeWizardKorinGuion, EveryCardTakenByHandUnderTheDiskDriver) {
  const std::string wav = korin_test::listed_front_center();
  ASSERT_FALSE(wav.empty()) << "alsa-utils is not installed";
  float hum_seconds = 0.f;
  std::string capture = inicio_capture(hum_seconds);
  // Stops early when the fixture is missing or cut short, instead of failing much later on the
  // pitches.
  ASSERT_GT(hum_seconds, 8.f);
  // SDL's disk driver reads its capture from one file and writes its playback to another. Both
  // paths start with "../" because the run works inside work/, while captura.raw is placed one
  // level above it.
  const korin_test::GuionRun r = korin_test::run_guion(
      {.script = "inicio-tarjetas",
       .env = {{"LANG", "es_PE.UTF-8"},
               {"SDL_AUDIODRIVER", "disk"},
               {"SDL_DISKAUDIOFILEIN", "../captura.raw"},
               {"SDL_DISKAUDIOFILE", "../salida.raw"},
               {"KORIN_GUION_WAV", wav},
               {"KORIN_GUION_TAKE_SECONDS", std::to_string(hum_seconds + 0.1f)}},
       .projects = "proyectos",
       .files = {{"captura.raw", std::move(capture)}}});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.contains(" Quit\n")) << r.out;

  // The frames stay for a person to look at: cards, recording, summary, chords step, chord
  // screen, generation dialog, the imported lane, the new project.
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  const char* frame_names[] = {"tarjetas", "grabando", "resumen",      "acordes",
                         "cinta",    "genesis",  "wav_importado", "lienzo"};
  // Names are matched to frames by position, so the count must agree before the loop indexes them.
  // A checkpoint added to the script needs its name at the same place in the list.
  ASSERT_EQ(r.frames.size(), std::size(frame_names));
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const korin_test::KeptFrame& f = r.frames[i];
    plat::vector::Pixmap image{.width = static_cast<std::uint32_t>(f.width),
                               .height = static_cast<std::uint32_t>(f.height)};
    // Each kept pixel has three bytes and the picture takes four, so an alpha of 255 is added to
    // make it opaque.
    for (const auto& p : f.pixels) image.data.insert(image.data.end(), {p[0], p[1], p[2], 255});
    EXPECT_TRUE(
        plat::vector::write_png(dir / (std::string("inicio_guion_") + frame_names[i] + ".png"), image));
  }

  // The hum's song: one track holds its sixteen pitches one after another.
  const fs::path csv = r.dir->path() / "tarareo.csv";
  // midicsv has to be installed; if it is not, the shell's status is not 0 and the check fails.
  // The single quotes keep each path one word for the shell.
  ASSERT_EQ(std::system(("midicsv '" + (r.work() / "tarareo.mid").string() + "' '" +
                         csv.string() + "'")
                            .c_str()),
            0);
  const std::vector<int> hum{67, 71, 74, 71, 72, 69, 66, 69, 71, 69, 67, 71, 74, 72, 66, 67};
  bool found = false;
  // The sixteen pitches must follow one another without a gap in a single track, though other
  // notes may come before or after them. Which track holds them is left open.
  for (const auto& pitches : inicio_note_pitches(korin_test::read_file(csv)))
    found = found || std::search(pitches.begin(), pitches.end(), hum.begin(), hum.end()) !=
                         pitches.end();
  EXPECT_TRUE(found) << korin_test::read_file(csv);

  // The chord screen's tape left to right, and the song written on the way home.
  const auto boxes = korin_test::reported_boxes(r.out);
  ASSERT_EQ(boxes.size(), 4u) << r.out;
  // Each box is x, y, w, h: x has to grow strictly from one to the next while y stays the same, so
  // the four stand side by side in one row.
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    EXPECT_LT(boxes[i - 1][0], boxes[i][0]);
    EXPECT_EQ(boxes[i - 1][1], boxes[i][1]);
  }
  const std::string text =
      korin_test::read_file(r.dir->path() / "proyectos" / korin_acordes::kArchivoCancion);
  const auto song = korin_acordes::leer_cancion(text);
  // Must hold before song is read below; the text is printed because a file that is missing and
  // one that does not parse both end up here.
  ASSERT_TRUE(song.has_value()) << text;
  std::vector<std::string> names;
  for (const auto& slot : song->progresion.ranuras) names.push_back(slot.nombre());
  // The names are compared in slot order. In A minor, F, Dm, Am and Em are VI, iv, i and v, which
  // agrees with the key checked next.
  EXPECT_EQ(names, (std::vector<std::string>{"F", "Dm", "Am", "Em"}));
  EXPECT_EQ(song->paleta.tonica, korin_core::PitchClass::A);
  EXPECT_EQ(song->paleta.tipo, korin_acordes::TipoTonalidad::Menor);
}

}  // namespace inicio_test
#endif

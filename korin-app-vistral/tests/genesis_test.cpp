// The dialog kit laid out and clicked as the runtime does: sizes each builder promises whatever
// its text, the chips' equal shares, the modal's centred card and which clicks reach its backdrop.
#include "korin_app_vistral/genesis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_probe.hpp"

namespace genesis_test {
namespace {

namespace genesis = korin_app_vistral::genesis;
namespace lay = plat::layout;
using korin_app_vistral::MsgView;
using korin_app_vistral::msg::Msg;
using vistral_compositor::views;
using vistral_test::ViewProbe;
using vistral_theme::Theme;

const Theme kDark = Theme::default_();

// `content` at the top left of a column `width` wide, as a dialog's card holds its rows.
ViewProbe in_column(MsgView content, float width, float height = 200.f) {
  // Aligning to the start lets a widget keep its own width, where stretching would make it as wide
  // as the column. The column is node 0 of the probe, so children(0).at(0) in the tests is the
  // content passed in.
  return ViewProbe(MsgView()
                       .size({lay::px(width), lay::px(height)})
                       .flex_direction(lay::FlexDirection::Column)
                       .align_items(lay::AlignItems::Start)
                       .child(std::move(content)),
                   width, height);
}

// What a click at the middle of node `i` reaches, and the message it emits there.
std::optional<Msg> click_middle(const ViewProbe& p, std::size_t i) {
  const auto r = p.rect(i);
  // The hit may be a different node from `i`, one lying over it or a clickable one around it. The
  // message is taken from the node that wins, so the tests check what a user's click would really
  // do.
  const std::optional<std::size_t> hit = p.hit_click(r.x + r.w / 2.f, r.y + r.h / 2.f);
  if (!hit) return std::nullopt;
  return p.click<Msg>(*hit);
}

TEST(PillButton, PaddingOnlyWhenEmptyAndStillEmits) {
  ViewProbe p = in_column(
      genesis::dialog_row(views(genesis::pill_button(kDark, "", Msg::SectionEditClose{}, false))),
      300.f);
  // Column, then row, then pill. With no label only the padding is left, 12 px on each side, which
  // makes 24; the height does not depend on the text.
  const std::size_t pill = p.children(p.children(0).at(0)).at(0);
  EXPECT_EQ(p.rect(pill).w, 24.f);
  EXPECT_EQ(p.rect(pill).h, 28.f);
  EXPECT_EQ(click_middle(p, pill), Msg(Msg::SectionEditClose{}));
}

TEST(PillButton, PrimaryIsAccentWithDarkTextOthersPanelWithText) {
  struct Row {
    bool primary;
    vistral_theme::Color fill;
    vistral_theme::Color ink;
  };
  for (const Row& r :
       {Row{true, kDark.accent, kDark.bg_app}, Row{false, kDark.bg_panel, kDark.fg_text}}) {
    SCOPED_TRACE(r.primary);
    ViewProbe p = in_column(
        genesis::pill_button(kDark, "Guardar", Msg::SectionEditRename{}, r.primary), 300.f);
    const std::size_t label = p.find_text("Guardar").value();
    // The fill and the click belong to the pill and the colour to the text inside it, so the label
    // is found first and its clickable ancestor next.
    const std::size_t pill = p.clickable_around(label).value();
    EXPECT_EQ(p.node(pill).fill, r.fill);
    EXPECT_EQ(p.node(pill).hover_fill, kDark.bg_row_hover);
    EXPECT_EQ(p.node(label).text->color, r.ink);
    EXPECT_EQ(p.rect(pill).h, 28.f);
    // As wide as the label plus 12 px each side.
    EXPECT_NEAR(p.rect(pill).w, p.rect(label).w + 24.f, 0.5f);
    EXPECT_NEAR(p.rect(label).x - p.rect(pill).x, 12.f, 0.5f);
  }
}

TEST(Chip, ChipsShareTheRowsFreeWidthEqually) {
  struct Row {
    std::size_t chips;
    float share;
  };
  // Two chips get a row of 306 px, which less one gap leaves 300, or 150 each; three get 312,
  // which less two gaps leaves 300, or 100 each.
  for (const Row& r : {Row{2, 150.f}, Row{3, 100.f}}) {
    SCOPED_TRACE(r.chips);
    genesis::MsgViews chips;
    for (std::size_t i = 0; i < r.chips; ++i)
      chips.push_back(genesis::chip(kDark, "Pop", i == 0, Msg::EstiloSetStyle{i}));
    // Free width 300 once the row's 6 px gaps are taken out.
    ViewProbe p = in_column(genesis::dialog_row(std::move(chips)),
                            300.f + 6.f * static_cast<float>(r.chips - 1));
    const std::vector<std::size_t> row = p.children(p.children(0).at(0));
    ASSERT_EQ(row.size(), r.chips);
    for (std::size_t i = 0; i < r.chips; ++i) {
      EXPECT_EQ(p.rect(row[i]).w, r.share) << i;
      EXPECT_EQ(p.rect(row[i]).h, 26.f) << i;
      EXPECT_EQ(click_middle(p, row[i]), Msg(Msg::EstiloSetStyle{i})) << i;
    }
    // Active: accent with dark text; inactive: panel with muted text.
    EXPECT_EQ(p.node(row[0]).fill, kDark.accent);
    // Nodes are numbered parent first, so the one right after a chip is its label.
    EXPECT_EQ(p.node(row[0] + 1).text->color, kDark.bg_app);
    EXPECT_EQ(p.node(row[1]).fill, kDark.bg_panel);
    EXPECT_EQ(p.node(row[1] + 1).text->color, kDark.fg_muted);
  }
}

TEST(Stepper, NinetySixByTwentySixWhateverItsValue) {
  // An empty value and one far too long for its cell: neither may change the size of the control
  // or push the buttons aside.
  for (const std::string value :
       {"8", "", "120", "una cifra larguísima que nunca cabría en cuarenta y cuatro píxeles"}) {
    SCOPED_TRACE(value);
    ViewProbe p =
        in_column(genesis::stepper(kDark, value, Msg::EstiloTempo{-1}, Msg::EstiloTempo{1}), 300.f);
    const std::size_t stepper = p.children(0).at(0);
    EXPECT_EQ(p.rect(stepper).w, 96.f);
    EXPECT_EQ(p.rect(stepper).h, 26.f);
    const std::vector<std::size_t> parts = p.children(stepper);
    ASSERT_EQ(parts.size(), 3u);
    // The value takes what the two buttons and the two gaps leave.
    EXPECT_EQ(p.rect(parts[1]).w, 44.f);
    EXPECT_EQ(p.node(parts[1]).text->text, value);
    for (std::size_t button : {parts[0], parts[2]}) {
      EXPECT_EQ(p.rect(button).w, 24.f);
      EXPECT_EQ(p.rect(button).h, 24.f);
    }
    // The minus is U+2212, not the ASCII hyphen, so a search for "-" would not find this label.
    EXPECT_EQ(p.node(parts[0] + 1).text->text, "\u2212");
    EXPECT_EQ(p.node(parts[2] + 1).text->text, "+");
    EXPECT_EQ(click_middle(p, parts[0]), Msg(Msg::EstiloTempo{-1}));
    EXPECT_EQ(click_middle(p, parts[2]), Msg(Msg::EstiloTempo{1}));
    // 22 and 13 are half the value's width and half the control's height, so the click lands in
    // the middle of the number.
    EXPECT_FALSE(p.hit_click(p.rect(parts[1]).x + 22.f, p.rect(parts[1]).y + 13.f))
        << "the value is no button";
  }
}

TEST(LabelCell, EightyFourWideALongLabelWrapsInside) {
  struct Row {
    const char* label;
    bool wraps;
  };
  for (const Row& r :
       {Row{"", false}, Row{"Tempo", false}, Row{"Instrumento principal de la pieza", true}}) {
    SCOPED_TRACE(r.label);
    ViewProbe p = in_column(genesis::dialog_row(views(genesis::label_cell(kDark, r.label))), 300.f);
    const std::size_t cell = p.children(p.children(0).at(0)).at(0);
    EXPECT_EQ(p.rect(cell).w, 84.f);
    // One line of 12 px text is 14.4 high.
    if (r.wraps)
      EXPECT_GT(p.rect(cell).h, 20.f);
    else
      EXPECT_LE(p.rect(cell).h, 15.f);
    EXPECT_EQ(p.node(cell).text->color, kDark.fg_muted);
    EXPECT_EQ(p.node(cell).text->size, 12.f);
  }
}

TEST(DialogRow, TextGrowAndTheLabeledControlTakeTheRowsFreeWidth) {
  // 400 − 84 (label) − 6 (gap) = 310.
  ViewProbe grow =
      in_column(genesis::dialog_row(views(genesis::label_cell(kDark, "Semilla"),
                                          genesis::text_grow("1", 12.f, kDark.fg_muted))),
                400.f);
  const std::size_t seed = grow.find_text("1").value();
  // The label's 84 px and the 6 px gap put the text at 90. Its single digit is far narrower than
  // 310, so the width comes from growing and not from the content.
  EXPECT_EQ(grow.rect(seed).x, 90.f);
  EXPECT_EQ(grow.rect(seed).w, 310.f);
  EXPECT_EQ(grow.rect(grow.children(0).at(0)).h, 30.f);

  ViewProbe labeled = in_column(
      genesis::labeled(kDark, "Compases",
                       genesis::stepper(kDark, "8", Msg::EstiloBars{-1}, Msg::EstiloBars{1})),
      400.f);
  const std::size_t row = labeled.children(0).at(0);
  EXPECT_EQ(labeled.rect(row).w, 400.f);
  EXPECT_EQ(labeled.rect(row).h, 30.f);
  const std::vector<std::size_t> cells = labeled.children(row);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(labeled.rect(cells[1]).x, 90.f);
  EXPECT_EQ(labeled.rect(cells[1]).w, 310.f);
  // The control sits centred vertically in its cell, at the cell's start.
  const std::size_t stepper = labeled.children(cells[1]).at(0);
  EXPECT_EQ(labeled.rect(stepper).x, 90.f);
  // The stepper is 26 high in a row of 30, which leaves 2 px above and below.
  EXPECT_EQ(labeled.rect(stepper).y, 2.f);
}

TEST(TextGrow, WrapsInsideItsShareWithoutALineLimit) {
  std::string words;
  for (int i = 0; i < 40; ++i)
    words += "palabra ";
  // The column is 400 high here, twice the helper's default, to give the wrapped text room to grow
  // downwards.
  ViewProbe p = in_column(
      genesis::dialog_row(views(genesis::text_grow(words, 10.f, kDark.fg_muted))), 200.f, 400.f);
  const std::size_t text = p.find_text(words).value();
  EXPECT_EQ(p.rect(text).w, 200.f);
  // Lines are 1.2 times the 10 px size, so the bound of 60 px means more than five of them.
  EXPECT_GT(p.rect(text).h, 10.f * 1.2f * 5.f) << "many lines, none cut";
  EXPECT_FALSE(p.node(text).text->max_lines);
}

TEST(Modal, AnEmptyCardIsPaddingOnlyCentredOverTheLayer) {
  // With no rows the card is 480 wide and 28 high, the height being its padding alone. Centred in
  // 1200 by 640 it starts at (1200 − 480) / 2 = 360 and (640 − 28) / 2 = 306.
  ViewProbe p(genesis::modal({}, kDark, Msg::EscuchaBackdrop{}), 1200.f, 640.f);
  const std::size_t card = p.children(0).at(0);
  EXPECT_EQ(p.rect(0).w, 1200.f);
  EXPECT_EQ(p.rect(0).h, 640.f);
  EXPECT_EQ(p.rect(card).w, 480.f);
  EXPECT_EQ(p.rect(card).h, 28.f);
  EXPECT_EQ(p.rect(card).x, 360.f);
  EXPECT_EQ(p.rect(card).y, 306.f);
  EXPECT_EQ(p.node(card).radius, 12.0);
  EXPECT_TRUE(p.node(card).clip);
  EXPECT_FALSE(p.node(card).fill) << "the panel painter draws it";
  EXPECT_TRUE(p.node(card).paint_with);
  // With no handler of its own, the card lets a click on its padding fall through to the backdrop,
  // node 0.
  EXPECT_FALSE(p.node(card).on_click);
}

TEST(Modal, ClicksOffTheControlsReachTheBackdropOnlyAChipReachesItsOwn) {
  ViewProbe p(genesis::modal(views(genesis::dialog_row(views(
                                 genesis::label_cell(kDark, "Estilo"),
                                 genesis::chip(kDark, "Pop", true, Msg::EstiloSetStyle{0}),
                                 genesis::chip(kDark, "Rock", false, Msg::EstiloSetStyle{1})))),
                             kDark, Msg::EstiloBackdrop{}),
              1200.f, 640.f);
  // The click points are derived from the laid-out rectangles, so they stay on their targets if
  // the paddings or the text widths change a little.
  const auto card = p.rect(p.children(0).at(0));
  const auto label = p.rect(p.find_text("Estilo").value());
  const auto rock = p.rect(p.clickable_around(p.find_text("Rock").value()).value());
  struct Row {
    const char* what;
    float x, y;
    Msg emitted;
  };
  const Row rows[] = {
      {"dimmed area", 20.f, 20.f, Msg::EstiloBackdrop{}},
      {"card's left padding", card.x + 5.f, card.y + card.h / 2.f, Msg::EstiloBackdrop{}},
      {"card's top padding", card.x + card.w / 2.f, card.y + 3.f, Msg::EstiloBackdrop{}},
      {"a label", label.x + 2.f, label.y + label.h / 2.f, Msg::EstiloBackdrop{}},
      {"a chip", rock.x + rock.w / 2.f, rock.y + rock.h / 2.f, Msg::EstiloSetStyle{1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // One node wins the click, so one message comes of it.
    const std::optional<std::size_t> hit = p.hit_click(r.x, r.y);
    // Stops here when nothing is hit, since the next line dereferences the result.
    ASSERT_TRUE(hit);
    EXPECT_EQ(p.click<Msg>(*hit), r.emitted);
  }
}

TEST(Modal, TheBackdropIsTheAppBackgroundAtSixTenthsWhateverTheThemesAlpha) {
  // One background is opaque and the other has alpha 0.1; both must give 0.6. The theme's alpha is
  // replaced and not multiplied, which for the faint one would give 0.06 and hardly dim anything.
  Theme black = kDark;
  black.bg_app = {0.f, 0.f, 0.f, 1.f};
  Theme faint = kDark;
  faint.bg_app = {0.2f, 0.3f, 0.4f, 0.1f};
  for (const Theme& theme : {kDark, black, faint}) {
    SCOPED_TRACE(theme.bg_app.a);
    ViewProbe p(genesis::modal({}, theme, Msg::EscuchaBackdrop{}), 1200.f, 640.f);
    const vistral_theme::Color dim{theme.bg_app.r, theme.bg_app.g, theme.bg_app.b, 0.6f};
    EXPECT_EQ(p.node(0).fill, dim);
  }
}

}  // namespace
}  // namespace genesis_test

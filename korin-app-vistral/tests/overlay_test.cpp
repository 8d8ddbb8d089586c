// The overlay: which layers float and how they are stacked, the toasts against the clock, and the
// language-model text display.
#include "korin_app_vistral/overlay.hpp"

#include <gtest/gtest.h>

#include "korin_app_vistral/llmhud.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Model;
namespace llmhud = korin_app_vistral::llmhud;
using korin_app_vistral::msg::Msg;
using korin_test::TestPlatform;
using korin_test::Window;

// The id comes from the model's own counter, which then steps, so the first toast of a fresh model
// is number 0 and the next number 1. Its life starts at the time on the model's clock, which the
// tests move by hand through the platform, so nothing here waits for real time.
void add_toast(Model& m, std::string text, std::chrono::milliseconds life) {
  m.toasts.push_back(
      toast::Toast::success(m.next_toast_id++, std::move(text), life, m.plataforma.clock.now()));
}

TEST(Overlay, NothingOpenAndNoToastsFloatsNothing) {
  TestPlatform p;
  Model m = p.start();
  // With nothing to float the result itself is empty; there is no blank layer lying over the
  // window.
  EXPECT_FALSE(korin_app_vistral::Korin::view_overlay(m));
}

TEST(Overlay, OneToastIsTheToastLayerItself) {
  TestPlatform p;
  Model m = p.start();
  add_toast(m, "Guardado", 4000ms);
  Window w(m);
  ASSERT_TRUE(w.overlay());
  // The stack's own root: absolutely placed over the window, the card inside its corner.
  const auto& root = w.overlay()->node(0);
  EXPECT_FALSE(root.text);
  const std::size_t text = w.overlay()->find_text("Guardado").value();
  const auto card = w.overlay()->rect(text);
  // Half of the 1200 × 640 window each way, so the card has to lie in the bottom right quarter.
  EXPECT_GT(card.x, 600.f);
  EXPECT_GT(card.y, 320.f);
  // Its dismissal is the toast's expiry.
  const std::optional<std::size_t> card_box = w.overlay()->clickable_around(text);
  ASSERT_TRUE(card_box);
  const std::optional<Msg> dismiss = w.overlay()->click<Msg>(*card_box);
  EXPECT_EQ(dismiss, Msg(Msg::ToastExpire{0}));
  // Identical to what the toast widget builds alone.
  korin_app_vistral::overlay::Layers layers = korin_app_vistral::overlay::layers(m);
  ASSERT_TRUE(layers[3]);
  // Exactly one slot may be filled. A second layer would bring a root that wraps both, and node 0
  // would no longer belong to the toast layer.
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 3) << i;
}

TEST(Overlay, AToastAndTheTextDisplayEachCoverTheWholeWindowInSlotOrder) {
  TestPlatform p;
  Model m = p.start();
  add_toast(m, "Guardado", 4000ms);
  m.llm_hud = "hola";
  Window w(m);
  ASSERT_TRUE(w.overlay());
  auto& over = *w.overlay();
  const std::vector<std::size_t> holders = over.children(0);
  // With two layers, node 0 is a root with one holder for each; with a single layer, node 0 is the
  // root of that layer.
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(over.rect(0).w, 1200.f);
  EXPECT_EQ(over.rect(0).h, 640.f);
  for (std::size_t h : holders) {
    EXPECT_EQ(over.rect(h).x, 0.f);
    EXPECT_EQ(over.rect(h).y, 0.f);
    EXPECT_EQ(over.rect(h).w, 1200.f);
    EXPECT_EQ(over.rect(h).h, 640.f);
    EXPECT_FALSE(over.click<Msg>(h)) << "a holder takes no click";
    EXPECT_FALSE(over.node(h).fill);
  }
  // The toasts (slot 3) first, the text display (slot 5) above them.
  const std::size_t toast_text = over.find_text("Guardado").value();
  const std::size_t hud_text = over.find_text("IA generando…  hola").value();
  // The order is read from the node indexes: a text numbered below the second holder belongs to
  // the first one, a text numbered above it to the second.
  EXPECT_LT(toast_text, holders[1]);
  EXPECT_GT(hud_text, holders[1]);
  // The display's column fills its holder whole rather than half of a row.
  const std::size_t column = over.children(holders[1]).at(0);
  EXPECT_EQ(over.rect(column).w, 1200.f);
  EXPECT_EQ(over.rect(column).h, 640.f);
}

TEST(Overlay, AToastPastItsExpiryIsNotDrawnBeforeItsExpiryMessageArrives) {
  TestPlatform p;
  Model m = p.start();
  add_toast(m, "viejo", 4000ms);
  add_toast(m, "nuevo", 6000ms);
  EXPECT_EQ(korin_app_vistral::overlay::unexpired(m.toasts, m.plataforma.clock.now()).size(), 2u);

  p.clock.advance(4000ms);  // exactly at the first one's expiry: gone
  // Time alone takes nothing out of the model's list, so it is the view that leaves the expired
  // toast out.
  ASSERT_EQ(m.toasts.size(), 2u);
  Window w(m);
  ASSERT_TRUE(w.overlay());
  EXPECT_FALSE(w.overlay()->find_text("viejo"));
  EXPECT_TRUE(w.overlay()->find_text("nuevo"));

  // This makes 6000 ms in all, exactly the second toast's life. Both toasts are still in the list,
  // yet no overlay is built.
  p.clock.advance(2000ms);
  EXPECT_FALSE(korin_app_vistral::Korin::view_overlay(m));
}

TEST(TextDisplay, KeepsTheNewestSeventyCharactersCountedAsScalars) {
  // In UTF-8 this takes 60 + 5 × 2 + 5 × 4 = 90 bytes, so a limit counted in bytes would cut the
  // first row, which must come back whole.
  const std::string seventy = std::string(60, 'a') + "ñññññ" + "🎹🎹🎹🎹🎹";  // 70 scalars
  struct Row {
    const char* what;
    std::string text;
    std::string line;
  };
  const Row rows[] = {
      {"70 characters shown whole", seventy, "IA generando…  " + seventy},
      {"71 cut to an ellipsis and the last 70", "x" + seventy, "IA generando…  …" + seventy},
      {"a cut in the middle of multibyte characters keeps them whole", "ñ🎹" + std::string(69, 'b'),
       "IA generando…  …🎹" + std::string(69, 'b')},
      {"empty", "", "IA generando…"},
      {"white space only", " \n\t ", "IA generando…"},
      {"kept untrimmed", "  hola ", "IA generando…    hola "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(llmhud::line(r.text), r.line);
  }
}

TEST(TextDisplay, ABanner34PixelsHighItsTop56BelowTheWindowsCentred) {
  TestPlatform p;
  Model m = p.start();
  m.llm_hud = "acordes: Am F C G";
  Window w(m);
  ASSERT_TRUE(w.overlay());
  auto& over = *w.overlay();
  const std::size_t text = over.find_text("IA generando…  acordes: Am F C G").value();
  // The display is the only layer, so its column is node 0 and the banner is that column's direct
  // child.
  const std::vector<std::size_t> banner_path = over.children(0);
  ASSERT_EQ(banner_path.size(), 1u);
  const std::size_t banner = banner_path[0];
  EXPECT_EQ(over.node(banner).fill, m.theme.bg_panel);
  EXPECT_EQ(over.node(banner).radius, 8.0);
  const auto r = over.rect(banner);
  EXPECT_EQ(r.h, 34.f);
  EXPECT_EQ(r.y, 56.f);
  // The width follows the text, so the centre may miss 600, half the window's width, by up to half
  // a pixel.
  EXPECT_NEAR(r.x + r.w / 2.f, 600.f, 0.5f);
  EXPECT_EQ(over.node(text).text->color, m.theme.accent);
  EXPECT_EQ(over.node(text).text->size, 12.f);
  // Nothing in it takes a click.
  for (std::size_t i = 0; i < over.size(); ++i)
    EXPECT_FALSE(over.click<Msg>(i));
}

}  // namespace

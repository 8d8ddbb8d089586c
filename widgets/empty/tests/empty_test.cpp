// The empty-state block laid out through the view probe.
#include "empty/empty.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/view_probe.hpp"

namespace empty::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::ViewProbe;

// Carries no data, because these tests never send or compare a message; it just fills the view's
// template parameter.
struct Msg {};

const EmptyPalette kPal{.icon = {0.5f, 0.5f, 0.6f, 1.f},
                        .title = {0.9f, 0.9f, 0.9f, 1.f},
                        .subtitle = {0.6f, 0.6f, 0.65f, 1.f}};

TEST(EmptyView, StacksIconTitleAndSubtitleCentredWith14PxGaps) {
  // The expected positions follow from centring: the stack starts at (400 − 168) / 2 = 116, the 72
  // px box at (600 − 72) / 2 = 264 and the 360 px subtitle at (600 − 360) / 2 = 120.
  ViewProbe p(empty_view<Msg>(Icon::music, "Sin pistas", "Añade una pista", kPal), 600.f, 400.f);
  // Column, icon box, icon, title, subtitle.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p.rect(0).w, 600.f);
  EXPECT_EQ(p.rect(0).h, 400.f);
  // 72 + 14 + 28 + 14 + 40 = 168 px centred in 400.
  EXPECT_EQ(p.rect(1).y, 116.f);
  EXPECT_EQ(p.rect(1).x, 264.f);
  EXPECT_EQ(p.rect(1).w, 72.f);
  EXPECT_EQ(p.rect(2).w, 72.f) << "the icon fills its box";
  EXPECT_EQ(p.rect(3).y, 116.f + 72.f + 14.f);
  EXPECT_EQ(p.rect(3).w, 600.f);
  EXPECT_EQ(p.rect(3).h, 28.f);
  EXPECT_EQ(p.rect(4).y, 116.f + 72.f + 14.f + 28.f + 14.f);
  EXPECT_EQ(p.rect(4).w, 360.f);
  EXPECT_EQ(p.rect(4).x, 120.f);

  ASSERT_TRUE(p.node(0).semantics);
  EXPECT_EQ(p.node(0).semantics->role, vc::SemanticRole::Status);
  // The title also labels the status node at the root, so the lookup gives 0 and not the heading,
  // node 3.
  EXPECT_EQ(p.find_label("Sin pistas"), 0u);
  EXPECT_FALSE(p.node(0).fill);
  EXPECT_EQ(p.find_role(vc::SemanticRole::Heading), 3u);
  EXPECT_EQ(p.node(3).text->text, "Sin pistas");
  EXPECT_EQ(p.node(3).text->size, 15.5f);
  EXPECT_EQ(p.node(3).text->color, kPal.title);
  EXPECT_EQ(p.node(4).text->text, "Añade una pista");
  EXPECT_EQ(p.node(4).text->size, 12.f);
  EXPECT_EQ(p.node(4).text->color, kPal.subtitle);
}

TEST(EmptyView, WithoutSubtitleHasIconBoxAndTitleOnly) {
  ViewProbe p(empty_view<Msg>(Icon::music, "Sin pistas", std::nullopt, kPal), 600.f, 400.f);
  ASSERT_EQ(p.size(), 4u);
  // subtree_end is one past a node's last descendant, so 4 here means the root spans the whole
  // view.
  ASSERT_EQ(p.node(0).subtree_end, 4u);
  // Two children of the column: the icon box (with its icon) and the title.
  EXPECT_EQ(p.node(1).subtree_end, 3u);
  // 72 + 14 + 28 = 114 px of content put the box at y = 143, the row where the pixel scan in the
  // next test starts.
  EXPECT_EQ(p.rect(1).y, (400.f - 114.f) / 2.f);
  EXPECT_TRUE(p.node(3).text);
}

TEST(EmptyView, IconIsPaintedInTheBox) {
  ViewProbe p(empty_view<Msg>(Icon::music, "Sin pistas", std::nullopt, kPal), 600.f, 400.f);
  const auto px = p.picture();
  // Some pixel of the icon box differs from the black base.
  bool inked = false;
  // Stops at the first pixel with some red in it; the palette's icon colour has red at 0.5, so an
  // inked pixel shows up there.
  for (std::uint32_t y = 143; y < 143 + 72 && !inked; ++y)
    for (std::uint32_t x = 264; x < 264 + 72 && !inked; ++x)
      inked = px.pixel(x, y)[0] != 0;
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace empty::test

// Toast records and the stack and cards laid out through the view probe.
#include "toast/toast.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/view_probe.hpp"

namespace toast::test {
namespace {

namespace vc = vistral_compositor;
using namespace std::chrono_literals;
using vistral_test::ViewProbe;

// The defaulted comparison lets a test compare the message a click produced with the expected one
// as a whole.
struct Msg {
  std::string what;
  std::uint64_t id = 0;
  bool operator==(const Msg&) const = default;
};

// Serves both as the callback given to the views and as the expected value, so a click that
// carries another toast's id fails the comparison.
Msg expire(std::uint64_t id) {
  return {"expira", id};
}

// A fixed time makes the expiry an exact value, with no dependence on when the test runs.
const Toast::time_point kNow{std::chrono::seconds(1000)};

// The factories take no title, so it is set on the finished record; either text may be empty to
// reach the one-line cases.
Toast titled(std::uint64_t id, std::string title, std::string message) {
  Toast t = Toast::success(id, std::move(message), 4s, kNow);
  t.title = std::move(title);
  return t;
}

TEST(ToastRecord, ConstructorsAndActions) {
  const Toast e = Toast::error(7, "Sin voz", 4s, kNow);
  EXPECT_EQ(e.kind, ToastKind::Error);
  EXPECT_EQ(e.id, 7u);
  EXPECT_EQ(e.expires, kNow + 4s);
  EXPECT_TRUE(e.title.empty());
  EXPECT_TRUE(e.actions.empty());
  // Read before the toast is made, so the expiry can be no earlier than this plus 4 s however
  // slowly the test runs. Only that lower bound can be checked without a race.
  const auto before = plat::sys::system_monotonic_clock().now();
  const Toast s = Toast::success(8, "Guardado", 4s);
  EXPECT_EQ(s.kind, ToastKind::Success);
  EXPECT_GE(s.expires, before + 4s) << "expires counts from the monotonic clock's now";
  const Toast a = Toast::con_acciones(s, {{"Deshacer", "undo"}, {"Ver", "show"}});
  EXPECT_EQ(a.actions.size(), 2u);
  // An empty list removes the two actions set just above, which shows that the list is replaced
  // and not extended.
  EXPECT_EQ(Toast::con_acciones(a, {}).actions.size(), 0u);
}

// Each row gives a toast with its expected height and label. The last two rows cover the action
// count: two actions raise 64 to 98, one action leaves 46 as it is.
TEST(ToastRecord, HeightsLabelsIconsAndAccents) {
  struct Row {
    Toast toast;
    float height;
    std::string label;
  };
  for (const Row& row : {
           Row{Toast::success(1, "Guardado", 4s, kNow), 46.f, "Guardado"},
           Row{titled(2, "Exportado", "piece.wav"), 64.f, "Exportado. piece.wav"},
           Row{titled(3, "Solo título", ""), 46.f, "Solo título"},
           Row{titled(4, "", ""), 46.f, ""},
           Row{Toast::con_acciones(titled(5, "A", "b"), {{"x", "1"}, {"y", "2"}}), 98.f, "A. b"},
           Row{Toast::con_acciones(Toast::error(6, "m", 4s, kNow), {{"x", "1"}}), 46.f, "m"},
       }) {
    EXPECT_EQ(toast_height(row.toast), row.height) << row.toast.id;
    EXPECT_EQ(etiqueta_accesible(row.toast), row.label) << row.toast.id;
  }
  // Ties the packed icon bytes to the enum by name, so reordering either the kinds or the bytes
  // fails here.
  EXPECT_EQ(toast_icon(ToastKind::Info), Icon::info);
  EXPECT_EQ(toast_icon(ToastKind::Success), Icon::check);
  EXPECT_EQ(toast_icon(ToastKind::Warning), Icon::warning);
  EXPECT_EQ(toast_icon(ToastKind::Error), Icon::error);
  EXPECT_EQ(toast_accent(ToastKind::Warning), (Color{250 / 255.f, 220 / 255.f, 160 / 255.f, 1.f}));
}

// The same size goes to the stack's own arithmetic and to the probe's layout, which keeps the
// expected positions comparable with the laid-out ones.
ViewProbe stack(const std::vector<Toast>& toasts, float w, float h) {
  return ViewProbe(toast_stack_view<Msg>(toasts, w, h, expire), w, h);
}

// Wrapper, stack, then each card's subtree.
constexpr std::size_t kStack = 1, kFirstCard = 2;

// In the expected values 356 is the 340 px width plus the 16 px margin, and 116 is two cards and a
// gap, 100, plus that margin. The third row has 40 - 46 - 16 = -22, which is pinned to 16. The
// empty list still yields a stack, of height 0.
TEST(ToastStack, SitsInTheBottomRightCornerAndPinsInSmallWindows) {
  struct Row {
    std::vector<Toast> toasts;
    float w, h;
    float left, top, height;
  };
  const Toast a = Toast::success(1, "uno", 4s, kNow), b = Toast::error(2, "dos", 4s, kNow);
  for (const Row& row : {Row{{a, b}, 1200.f, 640.f, 1200.f - 356.f, 640.f - 116.f, 100.f},
                         Row{{a, b}, 300.f, 640.f, 16.f, 640.f - 116.f, 100.f},
                         Row{{a}, 1200.f, 40.f, 844.f, 16.f, 46.f},
                         Row{{}, 1200.f, 640.f, 844.f, 640.f - 16.f, 0.f}}) {
    ViewProbe p = stack(row.toasts, row.w, row.h);
    EXPECT_EQ(p.rect(kStack).x, row.left) << row.w << "x" << row.h;
    EXPECT_EQ(p.rect(kStack).y, row.top) << row.w << "x" << row.h;
    EXPECT_EQ(p.rect(kStack).h, row.height);
    EXPECT_EQ(p.rect(kStack).w, 340.f);
  }
}

// The ids 41 and 42 differ from the positions 0 and 1, so a card that used its index for the
// message or the animation key would be caught.
TEST(ToastStack, CardsInOrderDismissByIdAndAnimateUnderIt) {
  const std::vector<Toast> toasts{Toast::success(41, "uno", 4s, kNow),
                                  Toast::error(42, "dos", 4s, kNow)};
  ViewProbe p = stack(toasts, 1200.f, 640.f);
  const auto first = p.find_label("uno"), second = p.find_label("dos");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, kFirstCard);
  // One card's height and one gap: the second card starts 54 px below the first.
  EXPECT_EQ(p.rect(*second).y - p.rect(*first).y, 46.f + 8.f);
  for (const auto& [card, id] : {std::pair{*first, 41u}, std::pair{*second, 42u}}) {
    EXPECT_EQ(p.click<Msg>(card), expire(id));
    EXPECT_EQ(p.node(card).semantics->role, vc::SemanticRole::Alert);
    const auto& anim = p.node(card).raro().animation;
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->key, id);
    EXPECT_EQ(anim->duration, std::chrono::milliseconds(160));
    EXPECT_TRUE(anim->enter);
    EXPECT_TRUE(anim->exit);
  }
}

// With no title the message takes the title's place and style, and its line is 26 px high instead
// of the 18 px used when there are two lines.
TEST(SingleToast, MessageOnlyShowsItBoldOnOneLine) {
  ViewProbe p(single_toast_view<Msg>(Toast::error(3, "Sin voz", 4s, kNow), expire(3), {}), 340.f,
              46.f);
  EXPECT_EQ(p.rect(0).h, 46.f);
  const auto title = p.find_text("Sin voz");
  ASSERT_TRUE(title);
  const auto& spec = *p.node(*title).text;
  EXPECT_EQ(spec.weight, 700.f);
  EXPECT_EQ(spec.size, 13.f);
  EXPECT_EQ(spec.max_lines, 1u);
  EXPECT_EQ(spec.color, toast_accent(ToastKind::Error));
  EXPECT_EQ(p.rect(*title).h, 26.f);
  // Card, stripe, icon box, icon, text column, title line: no second line.
  EXPECT_EQ(p.size(), 6u);
  // Nodes are numbered depth first from the card at 0, so 1 is the stripe and 2 the icon box.
  EXPECT_EQ(p.rect(1).w, 4.f);
  EXPECT_EQ(p.rect(2).w, 26.f);
  EXPECT_EQ(p.find_label("Sin voz"), 0u);
}

// The first half checks the two lines without buttons, the second the button row beneath them.
TEST(SingleToast, TitledHasTwoLinesAndTwoActionsAddARow) {
  ViewProbe p(single_toast_view<Msg>(titled(5, "Exportado", "piece.wav"), expire(5), {}), 340.f,
              64.f);
  EXPECT_EQ(p.rect(0).h, 64.f);
  EXPECT_EQ(p.find_label("Exportado. piece.wav"), 0u);
  const auto title = p.find_text("Exportado"), message = p.find_text("piece.wav");
  ASSERT_TRUE(title && message);
  EXPECT_EQ(p.rect(*title).h, 18.f);
  EXPECT_EQ(p.rect(*message).h, 16.f);
  EXPECT_EQ(p.node(*message).text->color.a, 0.78f);

  // The two actions on the record give the 98 px height; the buttons themselves come from the
  // separate list passed to the view, so both are given here.
  const Toast with = Toast::con_acciones(titled(6, "A", "b"), {{"x", "1"}, {"y", "2"}});
  ViewProbe q(single_toast_view<Msg>(with, expire(6),
                                     {{"Deshacer", Msg{"undo", 6}}, {"Ver", Msg{"show", 6}}}),
              340.f, 98.f);
  EXPECT_EQ(q.rect(0).h, 98.f);
  const auto undo = q.find_text("Deshacer"), show = q.find_text("Ver");
  ASSERT_TRUE(undo && show);
  // A button sends its own message, while a click on the card around it, checked last, still sends
  // the dismissal.
  EXPECT_EQ(q.click<Msg>(*undo), (Msg{"undo", 6}));
  EXPECT_EQ(q.rect(*undo).h, 26.f);
  // Buttons keep the order of the list from left to right.
  EXPECT_LT(q.rect(*undo).x, q.rect(*show).x);
  EXPECT_EQ(q.click<Msg>(0), expire(6));
}

}  // namespace
}  // namespace toast::test

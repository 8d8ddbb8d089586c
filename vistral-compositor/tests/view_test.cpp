/*
 * Checks what view builders leave in a view by reading its stored data directly, without layout or
 * mounting. Messages are held in MsgBox, which does not expose their type, so a reader names the
 * type again through get, copy or take. Less common attributes live in a separately allocated rare
 * record and accessibility ones in a semantics record, and tests look at whether those records
 * exist as well as at what they hold.
 */
#include "vistral_compositor/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "mensajes.hpp"
#include "support/floats.hpp"

namespace vistral_compositor::test {
namespace {

using korin_test::kNaN;

TEST(MsgBox, CopiesAreIndependentForBothMessageTypes) {
  const MsgBox small = MsgBox::of(Ev::Abrir);
  MsgBox copy = small;
  EXPECT_EQ(*copy.get<Ev>(), Ev::Abrir);
  EXPECT_EQ(copy.take<Ev>(), Ev::Abrir);
  EXPECT_FALSE(copy.has_value());
  EXPECT_EQ(small.copy<Ev>(), Ev::Abrir) << "the original keeps its message";

  MsgBox heap = MsgBox::of(nota(1));
  MsgBox other = heap;
  ASSERT_NE(other.get<Nota>(), heap.get<Nota>()) << "a copy owns its own message";
  std::optional<Nota> fired = other.copy<Nota>();
  fired->texto.clear();
  EXPECT_EQ(*other.get<Nota>(), nota(1));
  MsgBox moved = std::move(other);
  EXPECT_FALSE(other.has_value());
  EXPECT_EQ(*moved.get<Nota>(), nota(1));
  moved = heap;  // replaces and frees the message it held
  // Self-move must not release the held message before taking it over, or the next read would find
  // nothing or freed memory.
  moved = std::move(moved);
  EXPECT_EQ(*moved.get<Nota>(), nota(1));
  // An empty optional becomes an empty box, which is how a handler's nullopt comes to mean no
  // message.
  EXPECT_FALSE(MsgBox::of(std::optional<Nota>()).has_value());
}

// The call runs in a child process, and the test passes only if that process dies with error
// output matching the pattern.
TEST(MsgBoxDeathTest, ReadingAnotherTypeStops) {
  const MsgBox box = MsgBox::of(Ev::Guardar);
  EXPECT_DEATH((void)box.get<Nota>(), "otro tipo");
}

TEST(ViewBuilders, PlainViewHasNoRareRecordAndRareBuildersMakeOneWithDefaults) {
  V plain = V().fill({1, 0, 0, 1}).radius(4).on_click(Ev::Guardar).clip();
  EXPECT_EQ(data(plain).rare, nullptr);
  EXPECT_EQ(data(plain).semantics, nullptr);

  const V v = V().tooltip("x");
  ASSERT_NE(data(v).rare, nullptr);
  const ViewRare& r = *data(v).rare;
  EXPECT_EQ(r.image_fit, ImageFit::Default);
  // Default is 4 rather than 0, so a record that was merely zeroed would carry a different fit.
  EXPECT_EQ(static_cast<int>(r.image_fit), 4);
  EXPECT_FALSE(r.cursor);
  EXPECT_FALSE(r.blend);
  EXPECT_FALSE(r.memo);
  EXPECT_FALSE(r.on_click_at);
  EXPECT_FALSE(r.on_right_click.has_value());
  EXPECT_TRUE(r.filters.empty());
  EXPECT_FALSE(r.double_tap_exclusive);
  EXPECT_FALSE(r.gradient_in_surface);

  V direct;
  // raro() makes the record on first use, and it must start from the same defaults as one made by
  // a builder.
  data(direct).raro().cursor = CursorKind::Help;
  EXPECT_EQ(data(direct).rare->cursor, CursorKind::Help);
  EXPECT_EQ(data(direct).rare->image_fit, ImageFit::Default);
}

TEST(ViewBuilders, ClampsAndRules) {
  struct Case {
    const char* what;
    V view;
    std::optional<float> alpha;
    std::optional<float> blur;
  };
  // NaN compares false with both limits, so an ordinary clamp could let it through; alpha turns it
  // into 1 and blur into 0.
  Case cases[] = {
      {"alpha above 1 stores 1", V().alpha(1.7f), 1.f, {}},
      {"alpha below 0 stores 0", V().alpha(-0.2f), 0.f, {}},
      {"alpha inside is kept", V().alpha(0.25f), 0.25f, {}},
      {"alpha NaN stores opaque", V().alpha(kNaN), 1.f, {}},
      {"negative blur stores a present 0", V().backdrop_blur(-3.f), {}, 0.f},
      {"NaN blur stores 0", V().backdrop_blur(kNaN), {}, 0.f},
      {"positive blur is kept", V().backdrop_blur(2.5f), {}, 2.5f},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(data(c.view).alpha, c.alpha);
    if (c.blur) {
      ASSERT_NE(data(c.view).rare, nullptr);
      EXPECT_EQ(data(c.view).rare->backdrop_blur, c.blur);
    }
  }
}

TEST(ViewBuilders, Ellipsis) {
  // A limit of 0 is raised to 1 line, and ellipsis must follow text in the chain because it edits
  // an existing spec only.
  const V zero = V().text("hola", 14.f, {}).ellipsis(0);
  EXPECT_EQ(data(zero).text->max_lines, 1u);
  EXPECT_TRUE(data(zero).text->ellipsis);
  EXPECT_EQ(data(V().text("hola", 14.f, {}).ellipsis(3)).text->max_lines, 3u);
  const V bare = V().ellipsis(2);
  EXPECT_EQ(data(bare).text, nullptr) << "a view without text is unchanged";
  EXPECT_EQ(data(bare).rare, nullptr);
}

TEST(ViewBuilders, TextReplacesTheWholeSpecWithItsDefaults) {
  V v = V().text("vieja", 10.f, {}).ellipsis(2);
  // Set directly so that the old spec holds something the next text call does not pass and
  // therefore has to discard.
  data(v).text->spans = std::vector<TextSpan>{TextSpan{.size = 20.f, .range = {0, 2}}};
  v = std::move(v).text("nueva", 12.f, {0, 1, 0, 1});
  const TextSpec& t = *data(v).text;
  EXPECT_EQ(t.text, "nueva");
  EXPECT_EQ(t.size, 12.f);
  EXPECT_EQ(t.color, (Color{0, 1, 0, 1}));
  EXPECT_FALSE(t.spans) << "the spans went with the old spec";
  EXPECT_FALSE(t.max_lines);
  EXPECT_FALSE(t.ellipsis);
  EXPECT_EQ(t.weight, 400.f);
  EXPECT_EQ(t.line_height, 1.2f);
  EXPECT_EQ(t.font_width, 100.f);
  EXPECT_EQ(t.align, TextAlign::Center);
  EXPECT_EQ(data(V().text_aligned("a", 9.f, {}, TextAlign::End)).text->align, TextAlign::End);
}

TEST(ViewBuilders, AccessibilityBuildersMakeAndKeepSemantics) {
  EXPECT_EQ(data(V().aria_focused(false)).semantics, nullptr);
  const V focused = V().aria_focused(true);
  EXPECT_EQ(data(focused).semantics->focused, true);
  EXPECT_EQ(data(focused).semantics->role, SemanticRole::GenericContainer);
  EXPECT_FALSE(data(focused).semantics->label);

  const V a = V().role(SemanticRole::Button).aria_label("Guardar");
  const V b = V().aria_label("Guardar").role(SemanticRole::Button);
  // Either builder may create the record, so the second must add to it without resetting what the
  // first wrote.
  for (const V* v : {&a, &b}) {
    EXPECT_EQ(data(*v).semantics->role, SemanticRole::Button);
    EXPECT_EQ(*data(*v).semantics->label, "Guardar");
    EXPECT_FALSE(data(*v).semantics->pressed);
  }
  // An absent pressed state differs from false, so aria_pressed(false) is stored, whereas
  // aria_focused(false) on a bare view makes no record.
  const V pressed = V().aria_pressed(false).aria_value("3");
  EXPECT_EQ(data(pressed).semantics->pressed, false);
  EXPECT_EQ(*data(pressed).semantics->value, "3");
}

TEST(ViewBuilders, AReplacedClosureIsReleased) {
  auto token = std::make_shared<int>(7);
  V v = V().on_click_at([token](float, float, float, float) { return std::optional<Ev>(); });
  // One owner is the local token and the other the closure kept in the view.
  EXPECT_EQ(token.use_count(), 2);
  v = std::move(v).on_click_at([](float x, float, float, float) {
    return x > 5.f ? std::optional<Ev>(Ev::Cerrar) : std::nullopt;
  });
  EXPECT_EQ(token.use_count(), 1) << "the first closure is gone";
  const RectHandler& h = data(v).rare->on_click_at;
  EXPECT_EQ(h(9.f, 0.f, 0.f, 0.f).copy<Ev>(), Ev::Cerrar);
  EXPECT_FALSE(h(1.f, 0.f, 0.f, 0.f).has_value()) << "no message: an empty box";

  auto painted = std::make_shared<int>(0);
  V p = V().paint_with(
      [painted](plat::vector::Scene&, vistral_text::TypesetterProsa&, PaintRect) { ++*painted; });
  p = std::move(p).paint_with(
      [](plat::vector::Scene&, vistral_text::TypesetterProsa&, PaintRect) {});
  EXPECT_EQ(painted.use_count(), 1);
}

TEST(ViewBuilders, HandlersCarryOwningMessages) {
  VN v = VN().on_click(nota(1))
             .on_right_click(nota(2))
             .on_drop([](std::uint64_t payload) { return std::optional<Nota>(nota(int(payload))); })
             .on_scroll_consume([](float dx, float dy) {
               return std::tuple(std::optional<Nota>(nota(9)), dx / 2, dy / 2);
             });
  EXPECT_EQ(*data(v).on_click.get<Nota>(), nota(1));
  EXPECT_EQ(*data(v).rare->on_right_click.get<Nota>(), nota(2));
  EXPECT_EQ(data(v).rare->on_drop(5).copy<Nota>(), nota(5));
  // The handler's tuple becomes a message plus the scroll left over: 4 / 2 = 2 and -2 / 2 = -1.
  const ScrollConsumed rest = data(v).rare->on_scroll_consume(4.f, -2.f);
  EXPECT_EQ(rest.msg.copy<Nota>(), nota(9));
  EXPECT_EQ(rest.rest_x, 2.f);
  EXPECT_EQ(rest.rest_y, -1.f);
}

TEST(ViewBuilders, AnimatedEnterAndInout) {
  const V enter = V().animated_enter(7, std::chrono::milliseconds(200));
  const AnimSpec& a = *data(enter).rare->animation;
  EXPECT_EQ(a.key, 7u);
  EXPECT_EQ(a.duration, std::chrono::milliseconds(200));
  EXPECT_TRUE(a.enter && a.fade);
  EXPECT_FALSE(a.exit || a.underlay || a.hold || a.enter_from || a.exit_to || a.version);
  EXPECT_EQ(a.curve, &anim::ease_out_cubic);
  EXPECT_TRUE(data(V().animated_inout(7, {})).rare->animation->exit);
  // 1 - (1 - 0.5)^3 = 0.875. Without limiting the input to 1, an input of 2 would give 1 - (1 -
  // 2)^3 = 2.
  EXPECT_EQ(anim::ease_out_cubic(0.5f), 0.875f);
  EXPECT_EQ(anim::ease_out_cubic(2.f), 1.f);
}

TEST(ViewBuilders, SelfAssignmentThroughABuilderKeepsTheView) {
  V v = V().children(views(V(), V()));
  // fill returns a reference to v itself, so this moves v onto itself, which must not empty the
  // children.
  v = std::move(v).fill({1, 1, 1, 1});
  EXPECT_EQ(data(v).children.size(), 2u);
}

TEST(Census, CountsNodesAndRareRecords) {
  const V tree = V().children(views(V().tooltip("Guardar"), V().fill({})));
  Census c;
  censo_rec(tree, c);
  // The root and its two children make 3 nodes, and only the tooltip needs a rare record.
  EXPECT_EQ(c.nodes, 3u);
  EXPECT_EQ(c.rare_records, 1u);
}

}  // namespace
}  // namespace vistral_compositor::test

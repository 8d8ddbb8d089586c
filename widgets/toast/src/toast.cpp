/*
 * Builds toast records and turns them into cards stacked in the bottom right corner of a given
 * area. The stack sums toast_height over its toasts to place itself, and each card takes the same
 * value as its fixed height, so a change to what a card contains has to be matched in that
 * function. Icons, accents and card gradients come from tables indexed by the numeric value of the
 * kind, so the order of ToastKind and of the tables must agree. Dismiss and action messages are
 * moved into the views that send them.
 */
#include "toast/toast.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "plat/vector/brush.hpp"
#include "vistral_icons/icon_view.hpp"

namespace toast {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::pct;
using vc::px;

// One byte per kind: the icon numbers of info, check, warning and error.
constexpr std::uint32_t kIcons = 17u | 8u << 8 | 18u << 16 | 19u << 24;
// The accents are stored by channel and read across: index 2, Warning, gives 250, 220, 160. The
// fourth colour channel is not stored, since toast_accent sets it to 1.
constexpr std::array<float, 4> kRed{180.f / 255.f, 180.f / 255.f, 250.f / 255.f, 250.f / 255.f};
constexpr std::array<float, 4> kGreen{220.f / 255.f, 240.f / 255.f, 220.f / 255.f, 200.f / 255.f};
constexpr std::array<float, 4> kBlue{250.f / 255.f, 200.f / 255.f, 160.f / 255.f, 200.f / 255.f};

// The card's diagonal: from [kind][0] at alpha 250 to [kind][1] at alpha 245.
constexpr std::array<std::array<std::array<int, 3>, 2>, 4> kCard{{
    {{{46, 92, 142}, {28, 56, 88}}},
    {{{42, 112, 70}, {28, 72, 44}}},
    {{{136, 98, 30}, {88, 64, 20}}},
    {{{150, 48, 48}, {96, 32, 32}}},
}};

// The three lengths are in px. kGap is used twice, in the summed height and as the layout gap, and
// both uses must stay equal or the stack's box no longer matches its cards.
constexpr float kStackWidth = 340.f;
constexpr float kMargin = 16.f;
constexpr float kGap = 8.f;

// The three channels come in as 0 to 255 and are scaled here, while alpha is passed through and
// must already be in 0 to 1.
Color rgb(const std::array<int, 3>& c, float alpha) {
  return {static_cast<float>(c[0]) / 255.f, static_cast<float>(c[1]) / 255.f,
          static_cast<float>(c[2]) / 255.f, alpha};
}

// A line keeps its height when space is short, because shrinking is off, and text too long for the
// width ends in an ellipsis instead of wrapping.
vc::ViewCore text_line(float height, std::string text, float size, float weight,
                       const Color& color) {
  return vc::ViewCore()
      .size({pct(100.f), px(height)})
      .flex_shrink(0.f)
      .align_items(plat::layout::AlignItems::Center)
      .text_aligned(std::move(text), size, color, vc::TextAlign::Start)
      .weight(weight)
      .ellipsis(1);
}

// Takes the width its siblings leave over. The zero minimum width matters: with the usual
// automatic minimum of a flex item, a long text would hold the column open and push the buttons
// out rather than be cut short.
vc::ViewCore grow_column() {
  return vc::ViewCore()
      .flex_direction(plat::layout::FlexDirection::Column)
      .size({vc::auto_length, pct(100.f)})
      .min_size({px(0.f), vc::auto_length})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .justify_content(plat::layout::AlignContent::Center);
}

// Leaves title and actions at their defaults, so a titled toast is made by setting the field
// afterwards.
Toast make(ToastKind kind, std::uint64_t id, std::string message, Toast::duration ttl,
           Toast::time_point now) {
  Toast t;
  t.message = std::move(message);
  t.expires = now + ttl;
  t.id = id;
  t.kind = kind;
  return t;
}

}  // namespace

// Reads the clock once and hands over to the overload that takes `now`. An expiry is therefore a
// monotonic time and can only be compared with the same clock.
Toast Toast::error(std::uint64_t id, std::string message, duration ttl) {
  return error(id, std::move(message), ttl, plat::sys::system_monotonic_clock().now());
}
Toast Toast::success(std::uint64_t id, std::string message, duration ttl) {
  return success(id, std::move(message), ttl, plat::sys::system_monotonic_clock().now());
}
Toast Toast::error(std::uint64_t id, std::string message, duration ttl, time_point now) {
  return make(ToastKind::Error, id, std::move(message), ttl, now);
}
Toast Toast::success(std::uint64_t id, std::string message, duration ttl, time_point now) {
  return make(ToastKind::Success, id, std::move(message), ttl, now);
}
// Replaces the whole list rather than adding to it, so an empty list clears the actions. The toast
// is taken by value and the caller's own copy stays as it was.
Toast Toast::con_acciones(Toast toast, std::vector<std::pair<std::string, std::string>> actions) {
  toast.actions = std::move(actions);
  return toast;
}

Icon toast_icon(ToastKind kind) {
  // The shift binds tighter than the mask: Error is 3, so the word moves down 24 bits and the mask
  // leaves 19.
  const auto byte = kIcons >> (8u * static_cast<unsigned>(kind)) & 0xffu;
  // Dereferenced without a check, so each byte of kIcons must be a number that Icon::from_value
  // accepts.
  return *Icon::from_value(byte);
}

Color toast_accent(ToastKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return {kRed[i], kGreen[i], kBlue[i], 1.f};
}

// The taller base needs both texts; a title or a message alone uses one line. A single action sits
// beside the text and adds nothing, while two or more get a row of their own: 64 + 34 = 98.
float toast_height(const Toast& toast) {
  const float base = !toast.title.empty() && !toast.message.empty() ? 64.f : 46.f;
  return base + (toast.actions.size() >= 2 ? 34.f : 0.f);
}

// Joins both texts with a full stop, as in "Exportado. piece.wav". With one of them empty it
// returns the other alone, and with both empty an empty string.
std::string etiqueta_accesible(const Toast& toast) {
  if (!toast.title.empty() && !toast.message.empty()) return toast.title + ". " + toast.message;
  return toast.title.empty() ? toast.message : toast.title;
}

// The button carries its own click message, so pressing it sends that one and not the dismissal of
// the card around it. The label is copied, so the view passed in need not outlive the call.
vc::ViewCore boton_accion_core(std::string_view label, vc::MsgBox message, const Color& accent) {
  return vc::ViewCore()
      .size({vc::auto_length, px(26.f)})
      .padding({.top = px(0.f), .right = px(10.f), .bottom = px(0.f), .left = px(10.f)})
      .flex_shrink(0.f)
      .align_items(plat::layout::AlignItems::Center)
      .fill({1.f, 1.f, 1.f, 30.f / 255.f})
      .radius(6.0)
      .text(std::string(label), 11.f, accent)
      .on_click(std::move(message));
}

// The height follows toast.actions, but the buttons drawn come from `actions`, so a caller showing
// buttons should pass as many as the toast lists.
vc::ViewCore single_toast_core(const Toast& toast, vc::MsgBox dismiss,
                               std::vector<ActionButton> actions) {
  const float h = toast_height(toast);
  const Color accent = toast_accent(toast.kind);
  // Also true for a message alone with two actions, where the height is 46 + 34 = 80. The first
  // line then holds the message and the second is blank.
  const bool two_lines = h > 46.f;
  // The bold first line shows the title when there is one, else the message, so a toast with only
  // one text never starts with a blank line.
  const bool titled = !toast.title.empty();

  vc::ViewCore texts =
      grow_column().clip().child(text_line(two_lines ? 18.f : 26.f,
                                           titled ? toast.title : toast.message, 13.f, 700.f,
                                           accent));
  if (two_lines)
    texts = std::move(texts).child(text_line(16.f, titled ? toast.message : std::string(), 11.5f,
                                             400.f, {accent.r, accent.g, accent.b, 0.78f}));

  // The two ends of this kind's gradient, which runs from the card's top left corner to its bottom
  // right.
  const auto& stops = kCard[static_cast<std::size_t>(toast.kind)];
  // The animation is keyed by the toast's id and not by its place in the stack, so toasts shown
  // together need distinct ids.
  vc::ViewCore card =
      vc::ViewCore()
          .flex_direction(plat::layout::FlexDirection::Row)
          .size({pct(100.f), px(h)})
          .padding({.top = px(0.f), .right = px(12.f), .bottom = px(0.f), .left = px(0.f)})
          .gap({.width = px(10.f), .height = px(0.f)})
          .align_items(plat::layout::AlignItems::Center)
          .flex_shrink(0.f)
          .fill_gradient(pv::Gradient{.kind = pv::LinearGradient{{0.0, 0.0}, {1.0, 1.0}},
                                      .extend = pv::Extend::Pad,
                                      .stops = {{0.f, rgb(stops[0], 250.f / 255.f)},
                                                {1.f, rgb(stops[1], 245.f / 255.f)}}})
          .border(1.0, {accent.r, accent.g, accent.b, 0.45f})
          .radius(8.0)
          .shadow({.color = {0.f, 0.f, 0.f, 84.f / 255.f},
                   .blur = 18.0,
                   .offset_x = 0.0,
                   .offset_y = 8.0,
                   .spread = 0.0})
          .clip()
          .animated_inout(toast.id, std::chrono::milliseconds(160))
          .role(vc::SemanticRole::Alert)
          .aria_label(etiqueta_accesible(toast))
          .on_click(std::move(dismiss))
          .child(vc::ViewCore().size({px(4.f), pct(100.f)}).flex_shrink(0.f).fill(accent))
          .child(vc::ViewCore()
                     .size({px(26.f), px(26.f)})
                     .flex_shrink(0.f)
                     .child(vistral_icons::icon_view_core(toast_icon(toast.kind), accent, 1.8f)));

  // Two or more buttons go under the text, packed to the right in list order. The text column asks
  // for the full height but may shrink, so it gives way to the row, which may not.
  if (actions.size() >= 2) {
    vc::ViewCore row = vc::ViewCore()
                           .size({pct(100.f), px(34.f)})
                           .gap({.width = px(8.f), .height = px(0.f)})
                           .flex_shrink(0.f)
                           .align_items(plat::layout::AlignItems::Center)
                           .justify_content(plat::layout::AlignContent::FlexEnd);
    for (ActionButton& a : actions)
      row = std::move(row).child(boton_accion_core(a.label, std::move(a.message), accent));
    return std::move(card).child(grow_column().child(std::move(texts)).child(std::move(row)));
  }
  card = std::move(card).child(std::move(texts));
  // A lone button is added after the text column and so ends up at the right edge; at 26 px it
  // fits within the 46 px card.
  if (actions.size() == 1)
    card = std::move(card).child(
        boton_accion_core(actions[0].label, std::move(actions[0].message), accent));
  return card;
}

// Dismissals pair with toasts by index. A toast beyond the end of that list gets an empty message
// box, and surplus dismissals are ignored.
vc::ViewCore toast_stack_core(const std::vector<Toast>& toasts, float width, float height,
                              std::vector<vc::MsgBox> dismissals) {
  float total = 0.f;
  std::vector<vc::ViewCore> cards;
  cards.reserve(toasts.size());
  for (std::size_t i = 0; i < toasts.size(); ++i) {
    total += toast_height(toasts[i]);
    cards.push_back(single_toast_core(
        toasts[i], i < dismissals.size() ? std::move(dismissals[i]) : vc::MsgBox{}, {}));
  }
  // The test for more than one toast keeps the unsigned size() - 1 from wrapping when the list is
  // empty. Two cards of 46 give 92 + 8 = 100.
  total += kGap * static_cast<float>(toasts.size() > 1 ? toasts.size() - 1 : 0);
  // The margin is also the lower bound, so a small window pins the stack to its left or top edge
  // and lets it overflow on the far side. At width 1200 left is 1200 - 340 - 16 = 844; at 300 it
  // would be -56 and becomes 16.
  const float left = std::max(width - kStackWidth - kMargin, kMargin);
  const float top = std::max(height - total - kMargin, kMargin);
  vc::ViewCore stack = vc::ViewCore()
                           .flex_direction(plat::layout::FlexDirection::Column)
                           .position(plat::layout::Position::Absolute)
                           .size({px(kStackWidth), px(std::max(total, 0.f))})
                           .inset({.top = px(top), .left = px(left)})
                           .gap({.width = px(0.f), .height = px(kGap)})
                           .flex_shrink(1.f)
                           .children(std::move(cards));
  // The wrapper covers its whole parent, which makes the stack's insets count from the parent's
  // top left corner.
  return vc::ViewCore()
      .position(plat::layout::Position::Absolute)
      .inset({.top = px(0.f), .right = px(0.f), .bottom = px(0.f), .left = px(0.f)})
      .size({pct(100.f), pct(100.f)})
      .flex_direction(plat::layout::FlexDirection::Row)
      .child(std::move(stack));
}

}  // namespace toast

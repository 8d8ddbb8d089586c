// The builders' vocabulary, written once for both kinds of view: `ViewCore`, which a widget's
// compiled-once code builds with ready messages as `MsgBox` and closures returning `MsgBox`, and
// `View<Msg>`, which takes `Msg` and closures returning `Msg` or `std::optional<Msg>`. Every
// builder consumes the view and returns it; see view.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "vistral_compositor/view_records.hpp"

namespace vistral_compositor {

class ViewCore;
template <class Msg>
class View;

// Destroys a view's style and keeps its block for the thread's next style (view.cpp).
struct StyleRelease {
  void operator()(Style* style) const noexcept;
};

// Destroys a rare record (view.cpp): its destructor, over dozens of members, is then compiled once
// rather than in every file that drops a view.
struct RareRelease {
  void operator()(ViewRare* rare) const noexcept;
};
using RarePtr = std::unique_ptr<ViewRare, RareRelease>;

// What a view holds. Widgets and applications never see it: they build it through the builders,
// so it can change without touching them. The compositor and the runtime reach it through
// `ViewAccess` (their own include folder).
struct ViewData {
  std::shared_ptr<TextSpec> text;  // makes the node a text leaf; shared with its mounted node
  // The layout style is boxed: a tree is built, moved into place and mounted on every frame, and
  // inline it would be most of every move; many nodes (text leaves) never set one.
  std::unique_ptr<Style, StyleRelease> style;  // none: the default style
  std::vector<ViewCore> children;  // in paint and hit order
  MsgBox on_click;
  std::optional<float> alpha;  // 0..1 when set through its builder
  std::unique_ptr<SemanticsSpec> semantics;
  double radius = 0.0;
  Painter paint_with;
  RarePtr rare;
  std::optional<Color> fill;
  std::optional<Color> hover_fill;
  bool over_layer = false;
  bool clip = false;

  // The rare record, created with its defaults when absent.
  ViewRare& raro();
  // The layout style, created with its defaults when absent.
  Style& style_for_change();
  // The accessibility record, created (role `GenericContainer`, nothing else) when absent.
  SemanticsSpec& semantics_for_change();

  // The builders with rules of their own.
  void set_text(std::string text, float size, Color color, TextAlign align);
  void set_ellipsis(std::size_t lines);
  void set_alpha(float alpha);
  void set_backdrop_blur(float sigma);
  void set_aria_focused(bool focused);
  void set_animated(std::uint64_t key, Duration duration, bool exit);
};

// The builders of `Self` (ViewCore or View<Msg>), whose ready messages are `Message` (MsgBox or
// Msg).
template <class Self, class Message>
class ViewBuilders {
  static constexpr bool kUntyped = std::is_same_v<Message, MsgBox>;

 public:
  // Text. The text attributes after `text` change an existing text only; a view without text is
  // returned unchanged.
  Self&& text(std::string text, float size, Color color) && {
    return std::move(*this).text_aligned(std::move(text), size, color, TextAlign::Center);
  }
  Self&& text_aligned(std::string text, float size, Color color, TextAlign align) && {
    d().set_text(std::move(text), size, color, align);
    return self();
  }
  // At most `lines` lines (1 for 0), ended by an ellipsis.
  Self&& ellipsis(std::size_t lines) && {
    d().set_ellipsis(lines);
    return self();
  }
  Self&& weight(float v) && { return text_attr(&TextSpec::weight, v); }
  Self&& family(std::string v) && { return text_attr(&TextSpec::family, std::move(v)); }
  Self&& line_height(float factor) && { return text_attr(&TextSpec::line_height, factor); }
  Self&& letter_spacing(float px) && { return text_attr(&TextSpec::letter_spacing, px); }
  Self&& word_spacing(float px) && { return text_attr(&TextSpec::word_spacing, px); }
  Self&& font_width(float percent) && { return text_attr(&TextSpec::font_width, percent); }
  Self&& italic(bool on = true) && { return text_attr(&TextSpec::italic, on); }
  Self&& underline(bool on = true) && { return text_attr(&TextSpec::underline, on); }
  Self&& strikethrough(bool on = true) && { return text_attr(&TextSpec::strikethrough, on); }
  // Kept on one line per hard break, whatever the width.
  Self&& no_wrap(bool on = true) && { return text_attr(&TextSpec::no_wrap, on); }
  Self&& overflow_anywhere(bool on = true) && {
    return text_attr(&TextSpec::overflow_anywhere, on);
  }
  Self&& features(std::string v) && { return text_attr(&TextSpec::features, std::move(v)); }
  Self&& variations(std::string v) && { return text_attr(&TextSpec::variations, std::move(v)); }
  Self&& runs(std::vector<TextRun> v) && { return text_attr(&TextSpec::runs, std::move(v)); }
  Self&& spans(std::vector<TextSpan> v) && { return text_attr(&TextSpec::spans, std::move(v)); }

  // Structure and the view's own attributes.
  Self&& children(std::vector<Self> kids) && {
    auto& to = d().children;
    if constexpr (kUntyped) {
      to = std::move(kids);
    } else {
      to.clear();
      to.reserve(kids.size());
      for (Self& k : kids)
        to.push_back(untyped(std::move(k)));
    }
    return self();
  }
  Self&& child(Self&& kid) && {
    d().children.push_back(untyped(std::move(kid)));
    return self();
  }
  Self&& style(Style s) && { return set(d().style_for_change(), std::move(s)); }
  Self&& on_click(Message m) && { return set(d().on_click, box(std::move(m))); }
  Self&& alpha(float a) && {  // clamped to 0..1
    d().set_alpha(a);
    return self();
  }
  Self&& radius(double r) && { return set(d().radius, r); }
  Self&& fill(Color c) && { return set(d().fill, c); }
  Self&& hover_fill(Color c) && { return set(d().hover_fill, c); }
  Self&& over_layer(bool on = true) && { return set(d().over_layer, on); }
  Self&& clip(bool on = true) && { return set(d().clip, on); }
  template <class F>
  Self&& paint_with(F painter) && {
    return set(d().paint_with, Painter(std::move(painter)));
  }
  // `f` applied only when `condition` holds: `.when(on, [&](auto&& v) { return
  // std::move(v).fill(accent); })`. `f` takes the view and returns it, by reference (kept in
  // place) or by value (moved back).
  template <class F>
  Self&& when(bool condition, F&& f) && {
    if (!condition) return self();
    using R = std::invoke_result_t<F&, Self&&>;
    if constexpr (std::is_same_v<R, Self&&>) {
      f(self());
    } else {
      static_assert(std::is_same_v<R, Self>, "a conditional builder returns the view it was given");
      Self changed = f(self());
      static_cast<Self&>(*this) = std::move(changed);
    }
    return self();
  }

  // Layout style, one builder per property.
  Self&& display(plat::layout::Display v) && { return set(st().display, v); }
  Self&& box_sizing(plat::layout::BoxSizing v) && { return set(st().box_sizing, v); }
  Self&& overflow(plat::layout::Point<plat::layout::Overflow> v) && {
    return set(st().overflow, v);
  }
  Self&& scrollbar_width(float v) && { return set(st().scrollbar_width, v); }
  Self&& position(plat::layout::Position v) && { return set(st().position, v); }
  // Insets left out of `{.top = px(0), .left = px(0)}` stay auto.
  Self&& inset(Sides<LengthOrAuto> v) && { return set(st().inset, v); }
  Self&& size(Size<LengthOrAuto> v) && { return set(st().size, v); }
  Self&& min_size(Size<LengthOrAuto> v) && { return set(st().min_size, v); }
  Self&& max_size(Size<LengthOrAuto> v) && { return set(st().max_size, v); }
  Self&& aspect_ratio(std::optional<float> v) && { return set(st().aspect_ratio, v); }
  // Margins and padding: every side, horizontal then vertical, or per side; a side left out of
  // `{.top = px(10)}` is 0.
  Self&& margin(Margins v) && { return set(st().margin, v); }
  Self&& margin(LengthOrAuto all) && { return set(st().margin, Margins::all(all)); }
  Self&& margin(LengthOrAuto horizontal, LengthOrAuto vertical) && {
    return set(st().margin, Margins::axes(horizontal, vertical));
  }
  Self&& margin_top(LengthOrAuto v) && { return set(st().margin.top, v); }
  Self&& margin_right(LengthOrAuto v) && { return set(st().margin.right, v); }
  Self&& margin_bottom(LengthOrAuto v) && { return set(st().margin.bottom, v); }
  Self&& margin_left(LengthOrAuto v) && { return set(st().margin.left, v); }
  Self&& padding(Sides<Length> v) && { return set(st().padding, v); }
  Self&& padding(Length all) && { return set(st().padding, Sides<Length>::all(all)); }
  Self&& padding(Length horizontal, Length vertical) && {
    return set(st().padding, Sides<Length>::axes(horizontal, vertical));
  }
  Self&& padding_top(Length v) && { return set(st().padding.top, v); }
  Self&& padding_right(Length v) && { return set(st().padding.right, v); }
  Self&& padding_bottom(Length v) && { return set(st().padding.bottom, v); }
  Self&& padding_left(Length v) && { return set(st().padding.left, v); }
  // The layout border widths; `border` is the painted stroke.
  Self&& border_widths(Sides<Length> v) && { return set(st().border, v); }
  Self&& gap(Size<Length> v) && { return set(st().gap, v); }
  Self&& align_items(plat::layout::AlignItems v) && { return set(st().align_items, v); }
  Self&& align_self(plat::layout::AlignItems v) && { return set(st().align_self, v); }
  Self&& justify_items(plat::layout::AlignItems v) && { return set(st().justify_items, v); }
  Self&& justify_self(plat::layout::AlignItems v) && { return set(st().justify_self, v); }
  Self&& align_content(plat::layout::AlignContent v) && { return set(st().align_content, v); }
  Self&& justify_content(plat::layout::AlignContent v) && { return set(st().justify_content, v); }
  Self&& flex_direction(plat::layout::FlexDirection v) && { return set(st().flex_direction, v); }
  Self&& flex_wrap(plat::layout::FlexWrap v) && { return set(st().flex_wrap, v); }
  Self&& flex_basis(LengthOrAuto v) && { return set(st().flex_basis, v); }
  Self&& flex_grow(float v) && { return set(st().flex_grow, v); }
  Self&& flex_shrink(float v) && { return set(st().flex_shrink, v); }
  Self&& grid_template_rows(std::vector<plat::layout::TrackTemplate> v) && {
    return set(st().grid_template_rows, std::move(v));
  }
  Self&& grid_template_columns(std::vector<plat::layout::TrackTemplate> v) && {
    return set(st().grid_template_columns, std::move(v));
  }
  Self&& grid_row_names(std::vector<std::vector<std::string>> v) && {
    return set(st().grid_row_names, std::move(v));
  }
  Self&& grid_column_names(std::vector<std::vector<std::string>> v) && {
    return set(st().grid_column_names, std::move(v));
  }
  Self&& grid_template_areas(std::vector<plat::layout::GridArea> v) && {
    return set(st().grid_template_areas, std::move(v));
  }
  Self&& grid_auto_rows(std::vector<plat::layout::TrackSize> v) && {
    return set(st().grid_auto_rows, std::move(v));
  }
  Self&& grid_auto_columns(std::vector<plat::layout::TrackSize> v) && {
    return set(st().grid_auto_columns, std::move(v));
  }
  Self&& grid_auto_flow(plat::layout::GridAutoFlow v) && { return set(st().grid_auto_flow, v); }
  Self&& grid_row(plat::layout::Line<plat::layout::GridPlacement> v) && {
    return set(st().grid_row, std::move(v));
  }
  Self&& grid_column(plat::layout::Line<plat::layout::GridPlacement> v) && {
    return set(st().grid_column, std::move(v));
  }

  // Accessibility.
  Self&& role(SemanticRole r) && { return set(sem().role, r); }
  Self&& aria_label(std::string t) && { return set(sem().label, shared(t)); }
  Self&& aria_value(std::string t) && { return set(sem().value, shared(t)); }
  Self&& aria_description(std::string t) && { return set(sem().description, shared(t)); }
  Self&& aria_checked(bool v) && { return set(sem().checked, v); }
  Self&& aria_pressed(bool v) && { return set(sem().pressed, v); }
  Self&& aria_expanded(bool v) && { return set(sem().expanded, v); }
  Self&& aria_disabled(bool v) && { return set(sem().disabled, v); }
  Self&& aria_read_only(bool v) && { return set(sem().read_only, v); }
  Self&& aria_required(bool v) && { return set(sem().required, v); }
  Self&& aria_hidden(bool v) && { return set(sem().hidden, v); }
  // Only true marks the node; false changes nothing.
  Self&& aria_focused(bool v) && {
    d().set_aria_focused(v);
    return self();
  }

  // Shape, decoration and clipping.
  Self&& radius_corners(double top_left, double top_right, double bottom_right,
                        double bottom_left) && {
    return set(rare().radii, CornerRadii{top_left, top_right, bottom_right, bottom_left});
  }
  Self&& shadow(Shadow s) && { return set(rare().shadow, s); }
  Self&& border(double width, Color color) && { return set(rare().border, Border{color, width}); }
  Self&& filters(std::vector<FilterOp> v) && { return set(rare().filters, std::move(v)); }
  Self&& backdrop_blur(float sigma) && {  // a negative or NaN sigma stores 0
    d().set_backdrop_blur(sigma);
    return self();
  }
  Self&& fill_gradient(plat::vector::Gradient g) && {
    return set(rare().fill_gradient, std::move(g));
  }
  // The gradient laid out over the whole surface rather than over the node.
  Self&& fill_gradient_superficie(plat::vector::Gradient g) && {
    rare().gradient_in_surface = true;
    return set(rare().fill_gradient, std::move(g));
  }
  Self&& blend(plat::vector::BlendMode b) && { return set(rare().blend, b); }
  Self&& image(plat::vector::ImageBrush i) && { return set(rare().image, std::move(i)); }
  Self&& image_fit(ImageFit f) && { return set(rare().image_fit, f); }
  Self&& mask(plat::vector::ImageBrush i) && { return set(rare().mask, std::move(i)); }
  Self&& masks(std::vector<MaskLayer> v) && { return set(rare().masks, std::move(v)); }
  Self&& mask_placement(MaskPlacement p) && { return set(rare().mask_placement, p); }
  Self&& clip_box_inset(Insets i) && { return set(rare().clip_box_inset, i); }
  Self&& clip_inset(Insets i) && { return set(rare().clip_inset, i); }
  Self&& clip_ellipse(ClipEllipse e) && { return set(rare().clip_ellipse, e); }
  Self&& clip_polygon(ClipPolygon p) && { return set(rare().clip_polygon, std::move(p)); }
  Self&& clip_path_svg(ClipPathSvg p) && { return set(rare().clip_path_svg, std::move(p)); }
  Self&& sticky(Sticky s) && { return set(rare().sticky, s); }
  Self&& drop_hover_fill(Color c) && { return set(rare().drop_hover_fill, c); }
  template <class F>
  Self&& paint_over(F painter) && {
    return set(rare().paint_over, Painter(std::move(painter)));
  }
  template <class F>
  Self&& paint_gpu(F painter) && {
    return set(rare().paint_gpu, GpuPainter(std::move(painter)));
  }

  // Geometry.
  Self&& transform(plat::vector::Affine t) && { return set(rare().transform, t); }
  Self&& translate_fraction(double fx, double fy) && {
    return set(rare().translate_fraction, plat::vector::Point{fx, fy});
  }
  Self&& transform_origin(TransformOrigin o) && { return set(rare().transform_origin, o); }
  Self&& intrinsic_size(float w, float h) && {
    return set(rare().intrinsic_size, IntrinsicSize{w, h});
  }

  // Keys and structure.
  Self&& focus_key(std::uint64_t k) && { return set(rare().focus_key, k); }
  Self&& selectable(std::uint64_t k) && { return set(rare().selectable, k); }
  Self&& measure_key(std::uint64_t k) && { return set(rare().measure_key, k); }
  Self&& repaint_boundary(std::uint64_t k) && { return set(rare().repaint_boundary, k); }
  Self&& drag_payload(std::uint64_t p) && { return set(rare().drag_payload, p); }
  Self&& carga_arrastre(CargaArrastre c) && {
    return set(rare().carga_arrastre, std::make_shared<const CargaArrastre>(std::move(c)));
  }
  Self&& arbol_accesible(ArbolAccesible a) && {
    return set(rare().arbol_accesible, std::make_shared<const ArbolAccesible>(std::move(a)));
  }
  // A subtree built by `builder` (no arguments, returns a view of this kind) only when `hash` or
  // the slot's size changed since the last frame; the view's own children are dropped when
  // mounted.
  template <class F>
  Self&& memo(std::uint64_t key, std::uint64_t hash, F builder) && {
    static_assert(std::is_same_v<std::invoke_result_t<const F&>, Self>,
                  "a memo builder returns the view of its subtree");
    return set(rare().memo,
               MemoNode{key, hash, MemoBuilder([b = std::move(builder)] { return untyped(b()); })});
  }
  // Children built from the size this view gets in a first layout pass.
  template <class F>
  Self&& layout_builder(F builder) && {
    static_assert(std::is_same_v<std::invoke_result_t<const F&, Constraints>, Self>,
                  "a layout builder returns the view's content");
    return set(rare().layout_builder,
               LayoutBuilder([b = std::move(builder)](Constraints c) { return untyped(b(c)); }));
  }

  // Animation.
  Self&& animated_enter(std::uint64_t key, Duration duration) && {
    d().set_animated(key, duration, false);
    return self();
  }
  Self&& animated_inout(std::uint64_t key, Duration duration) && {
    d().set_animated(key, duration, true);
    return self();
  }
  Self&& animation(AnimSpec a) && { return set(rare().animation, a); }
  Self&& size_animation(SizeAnimSpec s) && { return set(rare().size_animation, s); }
  Self&& hero(HeroSpec h) && { return set(rare().hero, h); }
  Self&& ripple(RippleSpec r) && { return set(rare().ripple, r); }

  // Pointer presentation.
  Self&& cursor(CursorKind c) && { return set(rare().cursor, c); }
  Self&& tooltip(std::string t) && { return set(rare().tooltip, std::move(t)); }
  Self&& double_tap_exclusive() && { return set(rare().double_tap_exclusive, true); }

  // Ready messages, copied each time their event fires.
  Self&& on_right_click(Message m) && { return set(rare().on_right_click, box(std::move(m))); }
  Self&& on_middle_click(Message m) && { return set(rare().on_middle_click, box(std::move(m))); }
  Self&& on_double_tap(Message m) && { return set(rare().on_double_tap, box(std::move(m))); }
  Self&& on_long_press(Message m) && { return set(rare().on_long_press, box(std::move(m))); }
  Self&& on_drop_hover(Message m) && { return set(rare().on_drop_hover, box(std::move(m))); }
  Self&& on_pointer_enter(Message m) && { return set(rare().on_pointer_enter, box(std::move(m))); }
  Self&& on_pointer_leave(Message m) && { return set(rare().on_pointer_leave, box(std::move(m))); }

  // Closure handlers: each callable returns a message, or none (see ViewCore and View).
  template <class F>
  Self&& on_click_at(F f) && {
    return set(rare().on_click_at, handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_click_screen(F f) && {
    return set(rare().on_click_screen,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_right_click_at(F f) && {
    return set(rare().on_right_click_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_right_click_screen(F f) && {
    return set(rare().on_right_click_screen,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_pointer_move(F f) && {
    return set(rare().on_pointer_move,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_double_tap_at(F f) && {
    return set(rare().on_double_tap_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_long_press_at(F f) && {
    return set(rare().on_long_press_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& draggable(F f) && {
    return set(rare().draggable, handler<DragHandler, DragPhase, float, float>(std::move(f)));
  }
  template <class F>
  Self&& draggable_at(F f) && {
    return set(rare().draggable_at,
               handler<DragAtHandler, DragPhase, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_drag_fling(F f) && {
    return set(rare().on_drag_fling,
               handler<DragAtHandler, DragPhase, float, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_drop(F f) && {
    return set(rare().on_drop, handler<DropHandler, std::uint64_t>(std::move(f)));
  }
  template <class F>
  Self&& on_scroll(F f) && {
    return set(rare().on_scroll, handler<ScrollHandler, float, float>(std::move(f)));
  }
  // The callable returns (message, rest x, rest y) as a std::tuple, or a ScrollConsumed.
  template <class F>
  Self&& on_scroll_consume(F f) && {
    return set(rare().on_scroll_consume,
               ScrollConsumeHandler([f = std::move(f)](float dx, float dy) {
                 using R = std::invoke_result_t<const F&, float, float>;
                 if constexpr (std::is_same_v<R, ScrollConsumed>) {
                   static_assert(kUntyped, "a typed view's handler returns its own messages");
                   return f(dx, dy);
                 } else {
                   auto [m, rx, ry] = f(dx, dy);
                   check_result<decltype(m)>();
                   return ScrollConsumed{box_result(std::move(m)), rx, ry};
                 }
               }));
  }
  template <class F>
  Self&& on_scale(F f) && {
    return set(rare().on_scale,
               handler<GestureHandler, GesturePhase, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_rotate(F f) && {
    return set(rare().on_rotate,
               handler<GestureHandler, GesturePhase, float, float, float>(std::move(f)));
  }
  template <class F>
  Self&& on_scroll_into_view(F f) && {
    return set(rare().on_scroll_into_view, handler<NotifyHandler>(std::move(f)));
  }

 protected:
  ViewBuilders() = default;

 private:
  Self&& self() { return static_cast<Self&&>(*this); }
  // Deduced, so that clang, like g++, looks into ViewCore only once it is complete.
  auto& d() {
    if constexpr (kUntyped)
      return static_cast<Self&>(*this).d_;
    else
      return static_cast<Self&>(*this).core_.d_;
  }
  ViewRare& rare() { return d().raro(); }
  Style& st() { return d().style_for_change(); }
  SemanticsSpec& sem() { return d().semantics_for_change(); }

  template <class T, class V>
  Self&& set(T& field, V&& value) {
    field = std::forward<V>(value);
    return self();
  }
  template <class T, class V>
  Self&& text_attr(T TextSpec::*field, V&& value) {
    if (d().text) (*d().text).*field = std::forward<V>(value);
    return self();
  }
  static SharedText shared(std::string& t) {
    return std::make_shared<const std::string>(std::move(t));
  }
  static MsgBox box(Message m) {
    if constexpr (kUntyped)
      return m;
    else
      return MsgBox::of(std::move(m));
  }
  // A handler's result as a box: an untyped one already is one.
  template <class R>
  static MsgBox box_result(R r) {
    if constexpr (kUntyped)
      return r;
    else
      return MsgBox::of(std::move(r));
  }
  static ViewCore&& untyped(ViewCore&& v) { return std::move(v); }
  template <class M>
  static ViewCore&& untyped(View<M>&& v) {
    return std::move(v.core_);
  }
  // What a handler may return: MsgBox for ViewCore; Msg or std::optional<Msg> for View<Msg>.
  template <class R>
  static constexpr void check_result() {
    if constexpr (kUntyped)
      static_assert(std::is_same_v<R, MsgBox>, "an untyped handler returns a MsgBox");
    else
      static_assert(std::is_same_v<R, Message> || std::is_same_v<R, std::optional<Message>>,
                    "a handler returns Msg or std::optional<Msg>");
  }
  template <class H, class... A, class F>
  static H handler(F f) {
    check_result<std::invoke_result_t<const F&, A...>>();
    if constexpr (kUntyped)
      return H(std::move(f));
    else
      return H([f = std::move(f)](A... a) { return box_result(f(a...)); });
  }
};

}  // namespace vistral_compositor

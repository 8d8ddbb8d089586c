// The view record: one node of the tree an application describes on every redraw, built by
// chaining builders. `View<Msg>` is a thin typed facade; what it holds is a `ViewCore`, which
// every later stage (mounting, measuring, memo splicing, layout builders) works on, compiled once.
//
//   View<Msg> row = View<Msg>()
//                       .flex_direction(FlexDirection::Row)
//                       .fill(theme.bg)
//                       .children(views(View<Msg>().text("Guardar", 14.f, theme.fg),
//                                       View<Msg>().on_click(Msg::Save).cursor(CursorKind::Pointer)));
//
// Builders consume the view and return it; each replaces its attribute and releases what was
// there. Builders of rare attributes make the `ViewRare` on first use; accessibility builders
// make the `SemanticsSpec` (role `GenericContainer`, nothing else set).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vistral_compositor/view_records.hpp"

namespace vistral_compositor {

namespace lay = plat::layout;
// Lengths and sides, as builders take them: `.size({px(18), auto_length})`, `.padding(px(8))`,
// `.margin({.top = px(10)})`, `.size({pct(50), px(40)})`.
using plat::layout::auto_length;
using plat::layout::Length;
using plat::layout::LengthOrAuto;
using plat::layout::Margins;
using plat::layout::pct;
using plat::layout::px;
using plat::layout::Sides;
using plat::layout::Size;

// The untyped node: the attributes nearly every node uses inline, the rest in `rare`. The
// layout style is boxed too: a tree is built, moved into place and mounted on every frame, and
// inline it would be most of every move; many nodes (text leaves) never set one.
struct ViewCore {
  std::shared_ptr<TextSpec> text;  // makes the node a text leaf; shared with its mounted node
  std::unique_ptr<Style> style;    // none: the default style
  std::vector<ViewCore> children;  // in paint and hit order
  MsgBox on_click;
  std::optional<float> alpha;  // 0..1 when set through its builder
  std::unique_ptr<SemanticsSpec> semantics;
  double radius = 0.0;
  Painter paint_with;
  std::unique_ptr<ViewRare> rare;
  std::optional<Color> fill;
  std::optional<Color> hover_fill;
  bool over_layer = false;
  bool clip = false;

  // The rare record, created with its defaults when absent.
  ViewRare& raro();
  // The layout style, created with its defaults when absent.
  Style& estilo();
  // The accessibility record, created when absent.
  SemanticsSpec& semantica();

  // The builders with rules of their own; see View.
  void set_text(std::string text, float size, Color color, TextAlign align);
  void set_ellipsis(std::size_t lines);
  void set_alpha(float alpha);
  void set_backdrop_blur(float sigma);
  void set_aria_focused(bool focused);
  void set_animated(std::uint64_t key, Duration duration, bool exit);
};

// Node and rare-record counts of a tree, for the frame statistics.
struct Censo {
  std::size_t nodes = 0;
  std::size_t rares = 0;
};
void censo_rec(const ViewCore& view, Censo& counters);

// The view's layout style, the default one when it set none.
const Style& style_of(const ViewCore& view);

template <class Msg>
class Views;

template <class Msg>
class View {
 public:
  View() = default;
  explicit View(ViewCore core) : core_(std::move(core)) {}
  View(View&&) noexcept = default;
  // `v = std::move(v).fill(c)` assigns a view to itself: keep it whole.
  View& operator=(View&& other) noexcept {
    if (this != &other) core_ = std::move(other.core_);
    return *this;
  }

  const ViewCore& core() const { return core_; }
  ViewCore& core() { return core_; }
  ViewCore&& take_core() && { return std::move(core_); }
  // The rare record for changing, created with its defaults on first use.
  ViewRare& raro() { return core_.raro(); }

  // Text.
  View&& text(std::string text, float size, Color color) && {
    return std::move(*this).text_aligned(std::move(text), size, color, TextAlign::Center);
  }
  View&& text_aligned(std::string text, float size, Color color, TextAlign align) && {
    core_.set_text(std::move(text), size, color, align);
    return done();
  }
  // At most `lines` lines (1 for 0), ended by an ellipsis; a view without text is unchanged.
  View&& ellipsis(std::size_t lines) && {
    core_.set_ellipsis(lines);
    return done();
  }

  // Structure and the view's own attributes.
  View&& children(std::vector<View> kids) && {
    core_.children.clear();
    core_.children.reserve(kids.size());
    for (View& k : kids)
      core_.children.push_back(std::move(k.core_));
    return done();
  }
  // Siblings gathered with `views` or `Views::push_back`, taken over without moving each one again.
  View&& children(Views<Msg> kids) && { return set(core_.children, std::move(kids.cores_)); }
  View&& child(View&& kid) && {
    core_.children.push_back(std::move(kid.core_));
    return done();
  }
  View&& style(Style s) && { return set(core_.estilo(), std::move(s)); }
  View&& on_click(Msg m) && { return set(core_.on_click, MsgBox::of(std::move(m))); }
  View&& alpha(float a) && {  // clamped to 0..1
    core_.set_alpha(a);
    return done();
  }
  View&& radius(double r) && { return set(core_.radius, r); }
  View&& fill(Color c) && { return set(core_.fill, c); }
  View&& hover_fill(Color c) && { return set(core_.hover_fill, c); }
  View&& over_layer(bool on = true) && { return set(core_.over_layer, on); }
  View&& clip(bool on = true) && { return set(core_.clip, on); }
  template <class F>
  View&& paint_with(F painter) && {
    return set(core_.paint_with, Painter(std::move(painter)));
  }

  // Layout style, one builder per property.
  View&& display(lay::Display v) && { return set(core_.estilo().display, v); }
  View&& box_sizing(lay::BoxSizing v) && { return set(core_.estilo().box_sizing, v); }
  View&& overflow(lay::Point<lay::Overflow> v) && { return set(core_.estilo().overflow, v); }
  View&& scrollbar_width(float v) && { return set(core_.estilo().scrollbar_width, v); }
  View&& position(lay::Position v) && { return set(core_.estilo().position, v); }
  View&& inset(lay::Sides<lay::LengthOrAuto> v) && { return set(core_.estilo().inset, v); }
  View&& size(lay::Size<lay::LengthOrAuto> v) && { return set(core_.estilo().size, v); }
  View&& min_size(lay::Size<lay::LengthOrAuto> v) && { return set(core_.estilo().min_size, v); }
  View&& max_size(lay::Size<lay::LengthOrAuto> v) && { return set(core_.estilo().max_size, v); }
  View&& aspect_ratio(std::optional<float> v) && { return set(core_.estilo().aspect_ratio, v); }
  // Margins and padding: every side, horizontal and vertical, or per side; a side left out of
  // `{.top = px(10)}` is 0.
  View&& margin(lay::Margins v) && { return set(core_.estilo().margin, v); }
  View&& margin(lay::LengthOrAuto all) && {
    return set(core_.estilo().margin, lay::Margins::all(all));
  }
  View&& margin(lay::LengthOrAuto horizontal, lay::LengthOrAuto vertical) && {
    return set(core_.estilo().margin, lay::Margins::axes(horizontal, vertical));
  }
  View&& margin_top(lay::LengthOrAuto v) && { return set(core_.estilo().margin.top, v); }
  View&& margin_right(lay::LengthOrAuto v) && { return set(core_.estilo().margin.right, v); }
  View&& margin_bottom(lay::LengthOrAuto v) && { return set(core_.estilo().margin.bottom, v); }
  View&& margin_left(lay::LengthOrAuto v) && { return set(core_.estilo().margin.left, v); }
  View&& padding(lay::Sides<lay::Length> v) && { return set(core_.estilo().padding, v); }
  View&& padding(lay::Length all) && {
    return set(core_.estilo().padding, lay::Sides<lay::Length>::all(all));
  }
  View&& padding(lay::Length horizontal, lay::Length vertical) && {
    return set(core_.estilo().padding, lay::Sides<lay::Length>::axes(horizontal, vertical));
  }
  View&& padding_top(lay::Length v) && { return set(core_.estilo().padding.top, v); }
  View&& padding_right(lay::Length v) && { return set(core_.estilo().padding.right, v); }
  View&& padding_bottom(lay::Length v) && { return set(core_.estilo().padding.bottom, v); }
  View&& padding_left(lay::Length v) && { return set(core_.estilo().padding.left, v); }
  // The layout border widths; `border` is the painted stroke.
  View&& border_widths(lay::Sides<lay::Length> v) && { return set(core_.estilo().border, v); }
  View&& gap(lay::Size<lay::Length> v) && { return set(core_.estilo().gap, v); }
  View&& align_items(lay::AlignItems v) && { return set(core_.estilo().align_items, v); }
  View&& align_self(lay::AlignItems v) && { return set(core_.estilo().align_self, v); }
  View&& justify_items(lay::AlignItems v) && { return set(core_.estilo().justify_items, v); }
  View&& justify_self(lay::AlignItems v) && { return set(core_.estilo().justify_self, v); }
  View&& align_content(lay::AlignContent v) && { return set(core_.estilo().align_content, v); }
  View&& justify_content(lay::AlignContent v) && { return set(core_.estilo().justify_content, v); }
  View&& flex_direction(lay::FlexDirection v) && { return set(core_.estilo().flex_direction, v); }
  View&& flex_wrap(lay::FlexWrap v) && { return set(core_.estilo().flex_wrap, v); }
  View&& flex_basis(lay::LengthOrAuto v) && { return set(core_.estilo().flex_basis, v); }
  View&& flex_grow(float v) && { return set(core_.estilo().flex_grow, v); }
  View&& flex_shrink(float v) && { return set(core_.estilo().flex_shrink, v); }
  View&& grid_template_rows(std::vector<lay::TrackTemplate> v) && {
    return set(core_.estilo().grid_template_rows, std::move(v));
  }
  View&& grid_template_columns(std::vector<lay::TrackTemplate> v) && {
    return set(core_.estilo().grid_template_columns, std::move(v));
  }
  View&& grid_row_names(std::vector<std::vector<std::string>> v) && {
    return set(core_.estilo().grid_row_names, std::move(v));
  }
  View&& grid_column_names(std::vector<std::vector<std::string>> v) && {
    return set(core_.estilo().grid_column_names, std::move(v));
  }
  View&& grid_template_areas(std::vector<lay::GridArea> v) && {
    return set(core_.estilo().grid_template_areas, std::move(v));
  }
  View&& grid_auto_rows(std::vector<lay::TrackSize> v) && {
    return set(core_.estilo().grid_auto_rows, std::move(v));
  }
  View&& grid_auto_columns(std::vector<lay::TrackSize> v) && {
    return set(core_.estilo().grid_auto_columns, std::move(v));
  }
  View&& grid_auto_flow(lay::GridAutoFlow v) && { return set(core_.estilo().grid_auto_flow, v); }
  View&& grid_row(lay::Line<lay::GridPlacement> v) && {
    return set(core_.estilo().grid_row, std::move(v));
  }
  View&& grid_column(lay::Line<lay::GridPlacement> v) && {
    return set(core_.estilo().grid_column, std::move(v));
  }

  // Accessibility.
  View&& role(SemanticRole r) && { return set(core_.semantica().role, r); }
  View&& aria_label(std::string t) && { return set(core_.semantica().label, shared(t)); }
  View&& aria_value(std::string t) && { return set(core_.semantica().value, shared(t)); }
  View&& aria_description(std::string t) && {
    return set(core_.semantica().description, shared(t));
  }
  View&& aria_checked(bool v) && { return set(core_.semantica().checked, v); }
  View&& aria_pressed(bool v) && { return set(core_.semantica().pressed, v); }
  View&& aria_expanded(bool v) && { return set(core_.semantica().expanded, v); }
  View&& aria_disabled(bool v) && { return set(core_.semantica().disabled, v); }
  View&& aria_read_only(bool v) && { return set(core_.semantica().read_only, v); }
  View&& aria_required(bool v) && { return set(core_.semantica().required, v); }
  View&& aria_hidden(bool v) && { return set(core_.semantica().hidden, v); }
  // Only true marks the node; false changes nothing.
  View&& aria_focused(bool v) && {
    core_.set_aria_focused(v);
    return done();
  }

  // Shape, decoration and clipping.
  View&& radius_corners(double top_left, double top_right, double bottom_right,
                        double bottom_left) && {
    return set(core_.raro().radii, CornerRadii{top_left, top_right, bottom_right, bottom_left});
  }
  View&& shadow(Shadow s) && { return set(core_.raro().shadow, s); }
  View&& border(double width, Color color) && {
    return set(core_.raro().border, Border{color, width});
  }
  View&& filters(std::vector<FilterOp> v) && { return set(core_.raro().filters, std::move(v)); }
  View&& backdrop_blur(float sigma) && {  // a negative or NaN sigma stores 0
    core_.set_backdrop_blur(sigma);
    return done();
  }
  View&& fill_gradient(plat::vector::Gradient g) && {
    return set(core_.raro().fill_gradient, std::move(g));
  }
  // The gradient laid out over the whole surface rather than over the node.
  View&& fill_gradient_superficie(plat::vector::Gradient g) && {
    core_.raro().gradient_in_surface = true;
    return set(core_.raro().fill_gradient, std::move(g));
  }
  View&& blend(plat::vector::BlendMode b) && { return set(core_.raro().blend, b); }
  View&& image(plat::vector::ImageBrush i) && { return set(core_.raro().image, std::move(i)); }
  View&& image_fit(ImageFit f) && { return set(core_.raro().image_fit, f); }
  View&& mask(plat::vector::ImageBrush i) && { return set(core_.raro().mask, std::move(i)); }
  View&& masks(std::vector<MaskLayer> v) && { return set(core_.raro().masks, std::move(v)); }
  View&& mask_placement(MaskPlacement p) && { return set(core_.raro().mask_placement, p); }
  View&& clip_box_inset(Insets i) && { return set(core_.raro().clip_box_inset, i); }
  View&& clip_inset(Insets i) && { return set(core_.raro().clip_inset, i); }
  View&& clip_ellipse(ClipEllipse e) && { return set(core_.raro().clip_ellipse, e); }
  View&& clip_polygon(ClipPolygon p) && { return set(core_.raro().clip_polygon, std::move(p)); }
  View&& clip_path_svg(ClipPathSvg p) && { return set(core_.raro().clip_path_svg, std::move(p)); }
  View&& sticky(Sticky s) && { return set(core_.raro().sticky, s); }
  View&& drop_hover_fill(Color c) && { return set(core_.raro().drop_hover_fill, c); }
  template <class F>
  View&& paint_over(F painter) && {
    return set(core_.raro().paint_over, Painter(std::move(painter)));
  }
  template <class F>
  View&& paint_gpu(F painter) && {
    return set(core_.raro().paint_gpu, GpuPainter(std::move(painter)));
  }

  // Geometry.
  View&& transform(plat::vector::Affine t) && { return set(core_.raro().transform, t); }
  View&& translate_fraction(double fx, double fy) && {
    return set(core_.raro().translate_fraction, plat::vector::Point{fx, fy});
  }
  View&& transform_origin(TransformOrigin o) && { return set(core_.raro().transform_origin, o); }
  View&& intrinsic_size(float w, float h) && {
    return set(core_.raro().intrinsic_size, IntrinsicSize{w, h});
  }

  // Keys and structure.
  View&& focus_key(std::uint64_t k) && { return set(core_.raro().focus_key, k); }
  View&& selectable(std::uint64_t k) && { return set(core_.raro().selectable, k); }
  View&& measure_key(std::uint64_t k) && { return set(core_.raro().measure_key, k); }
  View&& repaint_boundary(std::uint64_t k) && { return set(core_.raro().repaint_boundary, k); }
  View&& drag_payload(std::uint64_t p) && { return set(core_.raro().drag_payload, p); }
  View&& carga_arrastre(CargaArrastre c) && {
    return set(core_.raro().carga_arrastre, std::make_shared<const CargaArrastre>(std::move(c)));
  }
  View&& arbol_accesible(ArbolAccesible a) && {
    return set(core_.raro().arbol_accesible, std::make_shared<const ArbolAccesible>(std::move(a)));
  }
  // A subtree built by `builder` (no arguments, returns a View) only when `hash` or the slot's
  // size changed since the last frame; the view's own children are dropped when mounted.
  template <class F>
  View&& memo(std::uint64_t key, std::uint64_t hash, F builder) && {
    static_assert(std::is_same_v<std::invoke_result_t<const F&>, View>,
                  "a memo builder returns the view of its subtree");
    return set(core_.raro().memo,
               MemoNode{key, hash, MemoBuilder([b = std::move(builder)] { return b().core_; })});
  }
  // Children built from the size this view gets in a first layout pass.
  template <class F>
  View&& layout_builder(F builder) && {
    static_assert(std::is_same_v<std::invoke_result_t<const F&, Constraints>, View>,
                  "a layout builder returns the view's content");
    return set(core_.raro().layout_builder,
               LayoutBuilder([b = std::move(builder)](Constraints c) { return b(c).core_; }));
  }

  // Animation.
  View&& animated_enter(std::uint64_t key, Duration d) && {
    core_.set_animated(key, d, false);
    return done();
  }
  View&& animated_inout(std::uint64_t key, Duration d) && {
    core_.set_animated(key, d, true);
    return done();
  }
  View&& animation(AnimSpec a) && { return set(core_.raro().animation, a); }
  View&& size_animation(SizeAnimSpec s) && { return set(core_.raro().size_animation, s); }
  View&& hero(HeroSpec h) && { return set(core_.raro().hero, h); }
  View&& ripple(RippleSpec r) && { return set(core_.raro().ripple, r); }

  // Pointer presentation.
  View&& cursor(CursorKind c) && { return set(core_.raro().cursor, c); }
  View&& tooltip(std::string t) && { return set(core_.raro().tooltip, std::move(t)); }
  View&& double_tap_exclusive() && { return set(core_.raro().double_tap_exclusive, true); }

  // Ready messages.
  View&& on_right_click(Msg m) && { return message(core_.raro().on_right_click, std::move(m)); }
  View&& on_middle_click(Msg m) && { return message(core_.raro().on_middle_click, std::move(m)); }
  View&& on_double_tap(Msg m) && { return message(core_.raro().on_double_tap, std::move(m)); }
  View&& on_long_press(Msg m) && { return message(core_.raro().on_long_press, std::move(m)); }
  View&& on_drop_hover(Msg m) && { return message(core_.raro().on_drop_hover, std::move(m)); }
  View&& on_pointer_enter(Msg m) && { return message(core_.raro().on_pointer_enter, std::move(m)); }
  View&& on_pointer_leave(Msg m) && { return message(core_.raro().on_pointer_leave, std::move(m)); }

  // Closure handlers: each takes a callable returning std::optional<Msg>.
  template <class F>
  View&& on_click_at(F f) && {
    return set(core_.raro().on_click_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_click_screen(F f) && {
    return set(core_.raro().on_click_screen,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_right_click_at(F f) && {
    return set(core_.raro().on_right_click_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_right_click_screen(F f) && {
    return set(core_.raro().on_right_click_screen,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_pointer_move(F f) && {
    return set(core_.raro().on_pointer_move,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_double_tap_at(F f) && {
    return set(core_.raro().on_double_tap_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_long_press_at(F f) && {
    return set(core_.raro().on_long_press_at,
               handler<RectHandler, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& draggable(F f) && {
    return set(core_.raro().draggable, handler<DragHandler, DragPhase, float, float>(std::move(f)));
  }
  template <class F>
  View&& draggable_at(F f) && {
    return set(core_.raro().draggable_at,
               handler<DragAtHandler, DragPhase, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_drag_fling(F f) && {
    return set(core_.raro().on_drag_fling,
               handler<DragAtHandler, DragPhase, float, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_drop(F f) && {
    return set(core_.raro().on_drop, handler<DropHandler, std::uint64_t>(std::move(f)));
  }
  template <class F>
  View&& on_scroll(F f) && {
    return set(core_.raro().on_scroll, handler<ScrollHandler, float, float>(std::move(f)));
  }
  // The callable returns (std::optional<Msg>, rest x, rest y) as a std::tuple.
  template <class F>
  View&& on_scroll_consume(F f) && {
    return set(core_.raro().on_scroll_consume,
               ScrollConsumeHandler([f = std::move(f)](float dx, float dy) {
                 auto [m, rx, ry] = f(dx, dy);
                 return ScrollConsumed{MsgBox::of(std::optional<Msg>(std::move(m))), rx, ry};
               }));
  }
  template <class F>
  View&& on_scale(F f) && {
    return set(core_.raro().on_scale,
               handler<GestureHandler, GesturePhase, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_rotate(F f) && {
    return set(core_.raro().on_rotate,
               handler<GestureHandler, GesturePhase, float, float, float>(std::move(f)));
  }
  template <class F>
  View&& on_scroll_into_view(F f) && {
    return set(core_.raro().on_scroll_into_view, handler<NotifyHandler>(std::move(f)));
  }

 private:
  View&& done() { return std::move(*this); }
  template <class T, class V>
  View&& set(T& field, V&& value) {
    field = std::forward<V>(value);
    return done();
  }
  View&& message(MsgBox& field, Msg m) { return set(field, MsgBox::of(std::move(m))); }
  static SharedText shared(std::string& t) {
    return std::make_shared<const std::string>(std::move(t));
  }
  template <class H, class... A, class F>
  static H handler(F f) {
    static_assert(std::is_same_v<std::invoke_result_t<const F&, A...>, std::optional<Msg>>,
                  "a handler returns std::optional<Msg>");
    return H([f = std::move(f)](A... a) { return MsgBox::of(f(a...)); });
  }

  ViewCore core_;
};

// Sibling views, kept as the cores their parent will hold.
template <class Msg>
class Views {
 public:
  Views() = default;
  void push_back(View<Msg>&& view) { cores_.push_back(std::move(view).take_core()); }
  void reserve(std::size_t n) { cores_.reserve(n); }
  std::size_t size() const { return cores_.size(); }
  bool empty() const { return cores_.empty(); }

 private:
  friend class View<Msg>;
  std::vector<ViewCore> cores_;
};

// The siblings in order (views are moved, never copied).
template <class Msg, class... Rest>
Views<Msg> views(View<Msg>&& first, Rest&&... rest) {
  Views<Msg> out;
  out.reserve(1 + sizeof...(rest));
  out.push_back(std::move(first));
  (out.push_back(std::forward<Rest>(rest)), ...);
  return out;
}

template <class Msg>
void censo_rec(const View<Msg>& view, Censo& counters) {
  censo_rec(view.core(), counters);
}

}  // namespace vistral_compositor

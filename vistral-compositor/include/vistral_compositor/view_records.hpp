// The records a view node carries: its text, accessibility, handler kinds, and the rarely used
// attributes that live in `ViewRare`, allocated only when a builder needs one. None of them
// knows the application's message type (see handlers.hpp).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plat/layout/style.hpp"
#include "plat/num/easing.hpp"
#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "vistral_compositor/handlers.hpp"
#include "vistral_text/records.hpp"

// Painters receive these; only their users need the full types.
namespace plat::vector {
class Scene;
}
namespace vistral_text {
class TypesetterProsa;
}
namespace plat::gpu {
class Device;
class Queue;
class CommandEncoder;
class TextureView;
}  // namespace plat::gpu

namespace vistral_compositor {

using Color = plat::vector::Color;
using Style = plat::layout::Style;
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
using vistral_text::TextAlign;
using vistral_text::TextRun;
using vistral_text::TextSpan;

// An easing curve over progress in [0, 1].
using Curve = float (*)(float);
using Duration = std::chrono::nanoseconds;

namespace anim {
// 1 − (1 − t)³ with t clamped to [0, 1]; the standard curve of the toolkit's animations.
using plat::num::ease_out_cubic;
}  // namespace anim

// What makes a node a text leaf. Fields after `color` take these defaults from `View::text`.
struct TextSpec {
  std::string text;
  float size = 16.f;
  Color color;
  std::optional<std::size_t> max_lines;
  bool ellipsis = false;
  std::optional<std::string> family;  // none: the engine's default sans-serif
  float weight = 400.f;
  float line_height = 1.2f;  // a factor of `size`
  float letter_spacing = 0.f;
  float word_spacing = 0.f;
  float font_width = 100.f;  // percent
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool no_wrap = false;  // one line per hard break, whatever the width
  bool overflow_anywhere = false;
  std::string features;
  std::string variations;
  std::optional<std::vector<TextRun>> runs;    // drawn as runs; such a node is not measured
  std::optional<std::vector<TextSpan>> spans;  // rich text; wins over runs when not empty
  TextAlign align = TextAlign::Center;
};

enum class SemanticRole : std::uint8_t {
  Button,
  TextInput,
  Heading,
  CheckBox,
  Label,
  Link,
  MenuItem,
  Tab,
  Image,
  Slider,
  Group,
  TabList,
  Toolbar,
  MenuBar,
  Menu,
  List,
  ListItem,
  Tree,
  TreeItem,
  Table,
  Row,
  Cell,
  ColumnHeader,
  ProgressIndicator,
  Alert,
  Status,
  Tooltip,
  Switch,
  Dialog,
  MultilineTextInput,
  Terminal,
  Splitter,
  GenericContainer,
};

using SharedText = std::shared_ptr<const std::string>;

// Accessibility of a node. The flags after `expanded` count only when present and true.
struct SemanticsSpec {
  std::optional<bool> checked;  // wins over `pressed`
  std::optional<bool> pressed;
  std::optional<bool> expanded;
  std::optional<bool> disabled;
  std::optional<bool> read_only;
  std::optional<bool> required;
  std::optional<bool> hidden;  // leaves the node out of its parent's accessible children
  std::optional<bool> focused;
  SharedText label;
  SharedText description;
  SharedText value;
  SemanticRole role = SemanticRole::GenericContainer;
};

// 21 stands for "not set" where a byte is kept; here absence is an empty optional.
enum class CursorKind : std::uint8_t {
  Default,
  Pointer,
  Text,
  Crosshair,
  Move,
  Grab,
  Grabbing,
  NotAllowed,
  Copy,
  NoDrop,
  Wait,
  Progress,
  Help,
  ColResize,
  RowResize,
  EwResize,
  NsResize,
  NeswResize,
  NwseResize,
  ZoomIn,
  ZoomOut,
};

// There is no start phase: the first Move starts a drag.
enum class DragPhase : std::uint8_t { Move, End };
enum class GesturePhase : std::uint8_t { Began, Changed, Ended };

// A node's laid-out rectangle in surface pixels, as painters receive it.
struct PaintRect {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  bool operator==(const PaintRect&) const = default;
};

// The size a layout-builder view got in the first pass.
struct Constraints {
  float width = 0.f;
  float height = 0.f;
  bool operator==(const Constraints&) const = default;
};

struct CornerRadii {
  double top_left = 0.0;
  double top_right = 0.0;
  double bottom_right = 0.0;
  double bottom_left = 0.0;
  bool operator==(const CornerRadii&) const = default;
};

struct Shadow {
  Color color;
  double blur = 0.0;  // Gaussian standard deviation
  double offset_x = 0.0;
  double offset_y = 0.0;
  double spread = 0.0;
  bool operator==(const Shadow&) const = default;
};

struct Border {
  Color color;
  double width = 0.0;
  bool operator==(const Border&) const = default;
};

struct FilterOp {
  // The runtime's blur pass over the node's rectangle.
  struct Blur {
    float std_dev = 0.f;
    bool operator==(const Blur&) const = default;
  };
  // Rows red, green, blue, alpha of five coefficients: out = row · (r, g, b, a, 1), clamped.
  struct ColorMatrix {
    std::array<float, 20> m{};
    bool operator==(const ColorMatrix&) const = default;
  };
  // Painted with the node.
  struct DropShadow {
    Shadow shadow;
    bool operator==(const DropShadow&) const = default;
  };
  std::variant<Blur, ColorMatrix, DropShadow> op;
  bool operator==(const FilterOp&) const = default;
};

enum class ImageFit : std::uint8_t { Contain = 0, Cover = 1, Fill = 2, Natural = 3, Default = 4 };
enum class MaskCompose : std::uint8_t { Add, Subtract, Intersect, Exclude };

struct Insets {
  float top = 0.f;
  float right = 0.f;
  float bottom = 0.f;
  float left = 0.f;
  bool operator==(const Insets&) const = default;
};

// Where and how mask images are placed, after the CSS mask properties.
struct MaskPlacement {
  enum class Unit : std::uint8_t { None, Pixels, Percent };  // None: auto for sizes
  struct Length {
    Unit unit = Unit::None;
    float value = 0.f;
    bool operator==(const Length&) const = default;
  };
  enum class SizeKind : std::uint8_t { Explicit, Natural, Cover, Contain };

  std::optional<Insets> clip;    // shrinks the area the mask layer covers
  std::optional<Insets> origin;  // shrinks the box the images are placed and sized in
  Length x;
  Length y;
  SizeKind size = SizeKind::Explicit;
  Length width;
  Length height;
  bool repeat_x = false;
  bool repeat_y = false;
  bool alpha = false;  // false: the mask's luminance decides
  bool operator==(const MaskPlacement&) const = default;
};

struct MaskLayer {
  plat::vector::ImageBrush image;
  MaskCompose compose = MaskCompose::Add;
};

// One radius of a clip ellipse. `kind` is kept as a float and truncated when used: 0 explicit
// (the sum of the lengths below), 1 closest side, 2 farthest side, 3 closest along its own axis,
// anything else farthest along it.
struct EllipseRadius {
  float kind = 0.f;
  float px = 0.f;
  float percent_w = 0.f;
  float percent_h = 0.f;
  float percent_diagonal = 0.f;
  bool operator==(const EllipseRadius&) const = default;
};

struct ClipEllipse {
  float cx_px = 0.f;
  float cx_percent = 0.f;
  float cy_px = 0.f;
  float cy_percent = 0.f;
  EllipseRadius rx;
  EllipseRadius ry;
  bool operator==(const ClipEllipse&) const = default;
};

struct PolygonPoint {
  float x_px = 0.f;
  float x_percent = 0.f;
  float y_px = 0.f;
  float y_percent = 0.f;
  bool operator==(const PolygonPoint&) const = default;
};

struct ClipPolygon {
  plat::vector::FillRule rule = plat::vector::FillRule::NonZero;
  std::optional<std::vector<PolygonPoint>> points;
};

struct ClipPathSvg {
  plat::vector::FillRule rule = plat::vector::FillRule::NonZero;
  std::optional<std::string> data;
};

// Insets against the nearest clipping ancestor.
struct Sticky {
  std::optional<float> top;
  std::optional<float> right;
  std::optional<float> bottom;
  std::optional<float> left;
  bool operator==(const Sticky&) const = default;
};

// The pivot of a node's transform: origin + offset + size × fraction.
struct TransformOrigin {
  plat::vector::Point offset;
  plat::vector::Point fraction{0.5, 0.5};
  bool operator==(const TransformOrigin&) const = default;
};

// Natural size of a leaf without text.
struct IntrinsicSize {
  float w = 0.f;
  float h = 0.f;
  bool operator==(const IntrinsicSize&) const = default;
};

// A drag's load, shared by the node, the mounted list and the runtime.
struct CargaArrastre {
  std::string label;
  std::uint64_t count = 0;
  std::optional<std::vector<std::string>> paths;
};

// One item of a widget's own accessible tree; bounds are relative to the host node.
struct NodoAccesible {
  std::vector<std::uint32_t> children;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  std::optional<SemanticRole> role;
  bool disabled = false;
  bool read_only = false;
  bool required = false;
  bool clickable = false;
  bool focusable = false;
  std::optional<bool> toggled;
  std::optional<bool> expanded;
};

// Item 0 is the root.
struct ArbolAccesible {
  std::vector<NodoAccesible> nodes;
  std::optional<std::size_t> focused;
};

// Enter, change and exit animation of a node.
struct AnimSpec {
  std::optional<plat::vector::Affine> enter_from;
  std::optional<std::uint64_t> version;
  std::optional<plat::vector::Affine> exit_to;
  Duration duration{};
  Curve curve = anim::ease_out_cubic;
  std::uint64_t key = 0;
  bool enter = false;
  bool exit = false;
  bool fade = false;
  bool underlay = false;
  bool hold = false;
};

struct SizeAnimSpec {
  std::uint64_t key = 0;
  Curve curve = anim::ease_out_cubic;
  Duration duration{};
};

struct HeroSpec {
  std::uint64_t key = 0;
  Curve curve = anim::ease_out_cubic;
  Duration duration{};
};

struct RippleSpec {
  Color color;
  std::uint64_t key = 0;
  Duration duration{};
};

class ViewCore;

// Handler kinds. Message handlers return an empty box for "no message".
using Painter = SharedFn<void(plat::vector::Scene&, vistral_text::TypesetterProsa&, PaintRect)>;
using GpuPainter =
    SharedFn<void(plat::gpu::Device&, plat::gpu::Queue&, plat::gpu::CommandEncoder&,
                  const plat::gpu::TextureView&, PaintRect, std::uint32_t, std::uint32_t)>;
using RectHandler = SharedFn<MsgBox(float x, float y, float w, float h)>;
using DragHandler = SharedFn<MsgBox(DragPhase, float dx, float dy)>;
// draggable_at: the press point x0, y0; on_drag_fling: the velocity vx, vy.
using DragAtHandler = SharedFn<MsgBox(DragPhase, float dx, float dy, float a, float b)>;
using DropHandler = SharedFn<MsgBox(std::uint64_t payload)>;
using ScrollHandler = SharedFn<MsgBox(float dx, float dy)>;
struct ScrollConsumed {
  MsgBox msg;
  float rest_x = 0.f;
  float rest_y = 0.f;
};
using ScrollConsumeHandler = SharedFn<ScrollConsumed(float dx, float dy)>;
using GestureHandler = SharedFn<MsgBox(GesturePhase, float amount, float x, float y)>;
using NotifyHandler = SharedFn<MsgBox()>;
using MemoBuilder = SharedFn<ViewCore()>;
using LayoutBuilder = SharedFn<ViewCore(Constraints)>;

// A memoised subtree: rebuilt only when `hash` or its slot's size changes.
struct MemoNode {
  std::uint64_t key = 0;
  std::uint64_t hash = 0;
  MemoBuilder builder;  // taken out before mounting
};

// The rarely used attributes, allocated on first use. A fresh one holds every default.
struct ViewRare {
  // Its block is kept for the thread's next rare record (view.cpp): trees come and go each frame.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  // Shape, decoration and clipping.
  std::optional<CornerRadii> radii;  // replaces `radius` when present
  std::optional<Shadow> shadow;
  std::optional<Border> border;
  std::vector<FilterOp> filters;
  std::optional<float> backdrop_blur;  // never negative
  std::optional<plat::vector::Gradient> fill_gradient;
  bool gradient_in_surface = false;
  std::optional<plat::vector::BlendMode> blend;
  std::optional<plat::vector::ImageBrush> image;
  ImageFit image_fit = ImageFit::Default;
  std::optional<plat::vector::ImageBrush> mask;
  std::vector<MaskLayer> masks;
  std::optional<MaskPlacement> mask_placement;
  std::optional<Insets> clip_box_inset;
  std::optional<Insets> clip_inset;
  std::optional<ClipEllipse> clip_ellipse;
  ClipPolygon clip_polygon;
  ClipPathSvg clip_path_svg;
  std::optional<Sticky> sticky;
  std::optional<Color> drop_hover_fill;
  Painter paint_over;
  GpuPainter paint_gpu;

  // Geometry.
  std::optional<plat::vector::Affine> transform;
  std::optional<plat::vector::Point> translate_fraction;  // of the node's width and height
  std::optional<TransformOrigin> transform_origin;        // none: the centre
  std::optional<IntrinsicSize> intrinsic_size;

  // Keys, identity and structure.
  std::optional<std::uint64_t> focus_key;
  std::optional<std::uint64_t> selectable;
  std::optional<std::uint64_t> measure_key;
  std::optional<std::uint64_t> repaint_boundary;
  std::optional<std::uint64_t> drag_payload;
  std::shared_ptr<const CargaArrastre> carga_arrastre;
  std::optional<MemoNode> memo;
  LayoutBuilder layout_builder;
  std::shared_ptr<const ArbolAccesible> arbol_accesible;

  // Animation.
  std::optional<AnimSpec> animation;
  std::optional<SizeAnimSpec> size_animation;
  std::optional<HeroSpec> hero;
  std::optional<RippleSpec> ripple;

  // Pointer presentation.
  std::optional<CursorKind> cursor;
  std::optional<std::string> tooltip;  // also the last fallback of the accessible label
  bool double_tap_exclusive = false;

  // Ready messages, copied each time their event fires.
  MsgBox on_right_click;
  MsgBox on_middle_click;
  MsgBox on_drop_hover;
  MsgBox on_pointer_enter;
  MsgBox on_pointer_leave;
  MsgBox on_double_tap;
  MsgBox on_long_press;

  // Closure handlers.
  RectHandler on_click_at;            // pointer relative to the node, node size
  RectHandler on_click_screen;        // the node's rectangle in window coordinates
  RectHandler on_right_click_at;      // pointer relative to the node, node size
  RectHandler on_right_click_screen;  // pointer in window coordinates, node size
  RectHandler on_pointer_move;
  RectHandler on_double_tap_at;
  RectHandler on_long_press_at;
  DragHandler draggable;
  DragAtHandler draggable_at;
  DragAtHandler on_drag_fling;
  DropHandler on_drop;
  ScrollHandler on_scroll;
  ScrollConsumeHandler on_scroll_consume;
  GestureHandler on_scale;
  GestureHandler on_rotate;
  NotifyHandler on_scroll_into_view;  // read by the accessibility bridge
};

}  // namespace vistral_compositor

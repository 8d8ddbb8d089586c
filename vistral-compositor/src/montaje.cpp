/*
 * Turns a view tree into a flat list of nodes, parents before children, paired with nodes in the
 * layout tree. The recursion moves attributes out of the view, so a view can be mounted once. It
 * either creates layout nodes or, given the ids of an earlier mount of the same shape, reuses them
 * by position and updates just the styles that differ. Leaves also record what the layout needs to
 * measure them.
 */
#include "vistral_compositor/render/montaje.hpp"

#include <fmt/format.h>

#include <utility>

#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor {

// Without rare data this returns one shared default object, so readers need no null check and
// plain nodes allocate nothing.
const ViewRare& MountedNode::raro() const {
  static const ViewRare defaults{};
  return rare ? *rare : defaults;
}

ViewRare& MountedNode::raro_mut() {
  if (!rare) rare.reset(new ViewRare());
  return *rare;
}

// Fields are copied one by one, with semantics and rare duplicated because the node owns them. A
// field added to MountedNode has to be added here too, or copies will lack it.
MountedNode MountedNode::clone() const {
  MountedNode out;
  out.layout_node = layout_node;
  out.subtree_end = subtree_end;
  out.memo_key = memo_key;
  out.has_layout_builder = has_layout_builder;
  out.over_layer = over_layer;
  out.clip = clip;
  out.alpha = alpha;
  out.radius = radius;
  out.fill = fill;
  out.hover_fill = hover_fill;
  out.text = text;
  if (semantics) out.semantics = std::make_unique<SemanticsSpec>(*semantics);
  out.on_click = on_click;
  out.paint_with = paint_with;
  out.underlay = underlay;
  if (rare) out.rare.reset(new ViewRare(*rare));
  return out;
}

namespace render::montaje {

namespace {

NodeId created_or_stop(std::expected<NodeId, vistral_layout::LayoutError> id, const char* what) {
  if (!id) halt(fmt::format("{}: {}", what, debug_string(id.error())));
  return *id;
}

Style take_style(ViewData& view) {
  return view.style ? std::move(*view.style) : Style{};
}

// The view's attributes moved into a new node; the layout fields are set by the caller.
MountedNode node_from(ViewData& view) {
  MountedNode node;
  node.over_layer = view.over_layer;
  node.clip = view.clip;
  node.alpha = view.alpha;
  node.radius = view.radius;
  node.fill = view.fill;
  node.hover_fill = view.hover_fill;
  node.text = std::move(view.text);
  node.semantics = std::move(view.semantics);
  node.on_click = std::move(view.on_click);
  node.paint_with = std::move(view.paint_with);
  if (view.rare) {
    ViewRare& rare = *view.rare;
    // The key and the builder flag are read before the resets below, and they are what remains of
    // both on the node.
    if (rare.memo) node.memo_key = rare.memo->key;
    node.has_layout_builder = static_cast<bool>(rare.layout_builder);
    rare.memo.reset();
    rare.layout_builder = {};
    node.rare = std::move(view.rare);
  }
  return node;
}

}  // namespace

NodeId mount_recursive(MountTarget& t, ViewCore&& core) {
  // The memo flag, the intrinsic size and the plain-style flag are all read up front, because
  // node_from takes view.rare away and take_style later empties the style.
  ViewData& view = ViewAccess::data(core);
  // A memo slot's children come only from its builder.
  const bool memo_slot = view.rare && view.rare->memo;
  std::optional<IntrinsicSize> intrinsic;
  if (view.rare) intrinsic = std::exchange(view.rare->intrinsic_size, std::nullopt);

  const std::size_t index = t.nodes.size();
  t.nodes.push_back(node_from(view));
  const bool plain_style = !view.style;
  if (t.plain_styles) t.plain_styles->push_back(plain_style);

  // All levels share one id stack, and ids above base belong to this node's children. With base 2
  // and two children, their ids sit at 2 and 3, and the resize below drops them before the parent
  // pushes this node's id.
  const std::size_t base = t.id_stack.size();
  if (!memo_slot) {
    for (ViewCore& child : view.children)
      t.id_stack.push_back(mount_recursive(t, std::move(child)));
  }
  const bool has_children = t.id_stack.size() > base;

  NodeId id = 0;
  if (!t.previous_ids) {
    if (has_children) {
      const std::span<const NodeId> kids(t.id_stack.data() + base, t.id_stack.size() - base);
      id = created_or_stop(t.tree.node(take_style(view), kids), "layout node");
    } else {
      id = created_or_stop(t.tree.leaf(take_style(view)), "layout leaf");
    }
  } else {
    if (index >= t.previous_ids->size())
      halt("montaje: faltan ids del cuadro anterior para reutilizar");
    // Position is the sole link to the earlier mount, so the caller must have checked that the
    // shape is the same.
    id = (*t.previous_ids)[index];
    plat::layout::Engine& engine = t.tree.engine();
    if (!engine.contains(id)) halt(fmt::format("montaje: el nodo {} ya no está en el árbol", id));
    // An equal style leaves the node and its cached layout alone. A default style that was
    // default last frame is equal; else comparing here first spares the move into the engine,
    // which would compare the same way and drop the copy.
    const bool still_plain =
        plain_style && index < t.previous_plain_styles.size() && t.previous_plain_styles[index];
    if (!still_plain && !(engine.style(id) == style_of(core)))
      (void)engine.set_style(id, take_style(view));
  }
  t.id_stack.resize(base);

  // Fetched by index here, because mounting the children may have reallocated the list. For a root
  // with children B (holding C) and D, the order is root, B, C, D and the ends are 4, 3, 3, 4.
  MountedNode& node = t.nodes[index];
  node.layout_node = id;
  node.subtree_end = t.nodes.size();
  if (!has_children) {
    if (intrinsic) t.intrinsic.insert_or_assign(id, *intrinsic);
    if (node.text && !node.text->runs) t.text_measures.insert_or_assign(id, node.text);
  }
  return id;
}

Mounted mount(LayoutTree& tree, ViewCore&& view) {
  Mounted out;
  std::vector<NodeId> stack;
  MountTarget target{tree, out.nodes, out.text_measures, out.intrinsic, std::nullopt, stack};
  out.root = mount_recursive(target, std::move(view));
  return out;
}

}  // namespace render::montaje
}  // namespace vistral_compositor

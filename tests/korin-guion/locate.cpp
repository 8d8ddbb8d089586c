// Where a node lies in korin's window: the trees of the frame on screen mounted and laid out as
// the runtime mounts and lays them out, with a text engine made as the runtime makes its own.
#include <algorithm>
#include <utility>

#include "guion.hpp"
#include "vistral_compositor/render/medicion.hpp"

namespace korin_guion {

namespace {

namespace vc = vistral_compositor;
using Pred = std::function<bool(const vc::MountedNode&)>;

// The function-local static is built on the first call and then reused, so every layout of the run
// measures text with the same engine.
vistral_text::TypesetterProsa& engine() {
  static vistral_text::TypesetterProsa e;
  return e;
}

// Consumes `view`: the caller must drop what it passed in. The tree, its mounted nodes and their
// layout stay together in one LaidTree, because a lookup goes from a mounted index through
// `layout_node` to a rectangle. A failed layout gives nullopt.
std::optional<LaidTree> laid(vc::ViewCore& view, float width, float height) {
  LaidTree t;
  t.mounted = vc::render::montaje::mount(t.tree, std::move(view));
  auto layout = vc::render::medicion::compute_layout(t.tree, t.mounted, width, height, engine());
  if (!layout) return std::nullopt;
  t.layout = std::move(*layout);
  return t;
}

}  // namespace

std::optional<std::size_t> LaidTree::find_if(const Pred& pred,
                                             std::optional<std::size_t> within) const {
  // The search leaves out the `within` node itself: if node 4 has a subtree_end of 9, nodes 5 to 8
  // are tested. The lowest matching index wins.
  const std::size_t from = within ? *within + 1 : 0;
  const std::size_t to = within ? mounted.nodes[*within].subtree_end : mounted.nodes.size();
  for (std::size_t i = from; i < to && i < mounted.nodes.size(); ++i)
    if (pred(mounted.nodes[i])) return i;
  return std::nullopt;
}

// The whole string has to match, so "Empezar" does not find "Empezá por los acordes".
Node text(std::string shown) {
  std::string what = "\"" + shown + "\"";
  return {std::move(what), [shown = std::move(shown)](const LaidTree& t, auto within) {
            return t.find_if(
                [&](const vc::MountedNode& n) { return n.text && n.text->text == shown; }, within);
          }};
}

Node label(std::string name) {
  std::string what = "label \"" + name + "\"";
  return {std::move(what), [name = std::move(name)](const LaidTree& t, auto within) {
            return t.find_if(
                [&](const vc::MountedNode& n) {
                  return n.semantics && n.semantics->label && *n.semantics->label == name;
                },
                within);
          }};
}

Node where(std::string what, Pred pred) {
  return {std::move(what), [pred = std::move(pred)](const LaidTree& t, auto within) {
            return t.find_if(pred, within);
          }};
}

// Only the first match of `outer` is searched: when it holds no `inner`, later matches of `outer`
// are not tried.
Node inside(Node outer, Node inner) {
  std::string what = inner.what + " inside " + outer.what;
  return {std::move(what),
          [outer = std::move(outer), inner = std::move(inner)](
              const LaidTree& t, std::optional<std::size_t> within) -> std::optional<std::size_t> {
            const auto o = outer.find(t, within);
            if (!o) return std::nullopt;
            return inner.find(t, o);
          }};
}

// The result can lie outside `within`, which limits only the search for `of`. A root has no parent
// and gives nullopt.
Node parent(Node of) {
  std::string what = "parent of " + of.what;
  return {std::move(what),
          [of = std::move(of)](const LaidTree& t,
                               std::optional<std::size_t> within) -> std::optional<std::size_t> {
            const auto i = of.find(t, within);
            if (!i) return std::nullopt;
            // Each node before *i whose subtree reaches past it is an ancestor, and the last one
            // kept is the nearest. With subtree ends 6 for node 0, 3 for node 1 and 6 for node 3,
            // the parent of node 4 is 3.
            std::optional<std::size_t> found;
            for (std::size_t j = 0; j < *i; ++j)
              if (t.mounted.nodes[j].subtree_end > *i) found = j;
            return found;
          }};
}

// `n` counts from zero; too large an `n` gives nullopt.
Node child(Node of, std::size_t n) {
  std::string what = "child " + std::to_string(n) + " of " + of.what;
  return {std::move(what),
          [of = std::move(of), n](const LaidTree& t,
                                  std::optional<std::size_t> within) -> std::optional<std::size_t> {
            const auto i = of.find(t, within);
            if (!i) return std::nullopt;
            std::size_t k = 0;
            // Jumping to subtree_end skips a child's descendants. If node 2 ends at 9 and its
            // first child, node 3, ends at 6, child 1 is node 6.
            for (std::size_t j = *i + 1; j < t.mounted.nodes[*i].subtree_end;
                 j = t.mounted.nodes[j].subtree_end, ++k)
              if (k == n) return j;
            return std::nullopt;
          }};
}

Node chord_tape() {
  return {"the tape", [](const LaidTree& t, std::optional<std::size_t> within) {
            const auto row = parent(text("Cadencias")).find(t, within);
            if (!row) return std::optional<std::size_t>{};
            // The index just past the row's subtree is the node that follows it in the tree, its
            // next sibling when it has one.
            const std::size_t next = t.mounted.nodes[*row].subtree_end;
            if (next >= t.mounted.nodes.size()) return std::optional<std::size_t>{};
            return std::optional<std::size_t>{next};
          }};
}

void Shown::show_main(vc::ViewCore main) {
  main_ = std::move(main);
  // Drops the previous frame's layout, so that a lookup cannot answer from a screen that has been
  // replaced.
  main_laid_.reset();
}

void Shown::show_overlay(std::optional<vc::ViewCore> over) {
  has_overlay_ = over.has_value();
  over_ = std::move(over);
  over_laid_.reset();
}

void Shown::lay_out(float width, float height) {
  // Mounting consumes a view: the kept views are mounted once, at the first lookup of a frame.
  if (main_) main_laid_ = laid(*main_, width, height);
  if (over_) over_laid_ = laid(*over_, width, height);
  // A moved-from optional still holds a value, so without these resets the next lookup would mount
  // a consumed view. Later lookups in the frame reuse the first layout, whatever size they pass.
  main_.reset();
  over_.reset();
}

std::optional<Box> Shown::find(const Node& node, float width, float height) {
  lay_out(width, height);
  // The overlay goes first, so a text present in both trees resolves to the overlay's node;
  // without a match there, the main tree is searched.
  for (const std::optional<LaidTree>* t : {&over_laid_, &main_laid_}) {
    if (!*t) continue;
    if (const auto i = node.find(**t, std::nullopt)) {
      // A node without a rectangle still counts as found, with a box of zeros.
      const auto r =
          (*t)->layout.get((*t)->mounted.nodes[*i].layout_node).value_or(vistral_layout::Rect{});
      return Box{r.x, r.y, r.w, r.h};
    }
  }
  return std::nullopt;
}

// Gives the longest enter animation among the node and its ancestors, since a moving ancestor
// carries the node along. A 320 ms result makes the runner wait 320 / 50 + 2 = 8 ticks; zero means
// no wait, and also that no node was found.
std::chrono::nanoseconds Shown::entrance(const Node& node, float width, float height) {
  lay_out(width, height);
  for (const std::optional<LaidTree>* t : {&over_laid_, &main_laid_}) {
    if (!*t) continue;
    const auto i = node.find(**t, std::nullopt);
    if (!i) continue;
    std::chrono::nanoseconds longest{0};
    const auto& nodes = (*t)->mounted.nodes;
    for (std::size_t j = 0; j <= *i; ++j) {
      const bool over = j == *i || nodes[j].subtree_end > *i;
      if (over && nodes[j].rare && nodes[j].rare->animation && nodes[j].rare->animation->enter)
        longest = std::max(longest, nodes[j].rare->animation->duration);
    }
    return longest;
  }
  return std::chrono::nanoseconds{0};
}

}  // namespace korin_guion

/*
 * Checks how a mounted layout tree is reused from frame to frame: which leaves are measured again,
 * when the tree is rebuilt, and whether a reused tree lays out like a fresh one. Frames carries
 * the state: mount hands over the previous retained data and node list, then lay_out hands over
 * the previous layout and records the measure calls. Fixed screens cover single changes. The last
 * test sends randomly edited Spec trees down the same path and compares each node with a separate
 * mount of the same description.
 */
#include "vistral_compositor/render/retenido.hpp"

#include <gtest/gtest.h>

#include <random>

#include "mensajes.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/medicion.hpp"

namespace vistral_compositor::test {
namespace {

namespace lay = plat::layout;

using render::medicion::Available;
using render::medicion::Known;
using render::medicion::LeafMeasure;
using render::retenido::mount_incremental_reciclando;
using render::retenido::RetainedLayout;

// The runtime's frame, reduced to mounting and layout, counting calls of the real measure
// callback.
struct Frames {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  // One tree serves all frames of a test; the ids in mounted, retained and measured name its
  // nodes.
  LayoutTree tree = LayoutTree::make();
  std::optional<RetainedLayout> retained;
  std::optional<Mounted> mounted;
  std::optional<ComputedLayout> layout;
  std::vector<NodeId> measured;  // ids the last layout measured
  bool recycled = false;

  // The old contents of both optionals are moved into the call, which leaves them empty until the
  // result refills them. On the first frame they are already empty, so there is nothing to reuse.
  void mount(V view) {
    auto r = mount_incremental_reciclando(tree, std::move(view), std::exchange(retained, {}),
                                          std::exchange(mounted, {}));
    retained = std::move(r.retained);
    mounted = std::move(r.mounted);
    recycled = r.recycled;
  }
  // Needs an earlier mount, since mounted is dereferenced. The measurer is built on each call
  // because mount replaces the node list it works on. If the layout fails, layout stays empty, as
  // its old value has already been handed over.
  void lay_out(float w = 600, float h = 400) {
    measured.clear();
    LeafMeasure real(*mounted, engine);
    // Records the id before forwarding, so a leaf measured several times in one layout appears
    // several times; measured_ids folds the repeats.
    auto counting = [&](Known k, Available a, NodeId id) {
      measured.push_back(id);
      return real(k, a, id);
    };
    auto out = tree.compute_with_measure_reciclando(mounted->root, w, h, counting,
                                                    std::exchange(layout, {}));
    ASSERT_TRUE(out);
    layout = std::move(*out);
  }
  void frame(V view) {
    mount(std::move(view));
    lay_out();
  }
  // i is a position in the mounted list, which runs depth first, each parent before its children.
  NodeId id(std::size_t i) const { return mounted->nodes[i].layout_node; }
  // The distinct ids measured, in first-seen order.
  std::vector<NodeId> measured_ids() const {
    std::vector<NodeId> out;
    for (NodeId n : measured)
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
  }
};

V rich(std::string s) {
  V v = V().text(std::move(s), 14, {});
  // The span covers 0 to 2 whatever the string, so the text must be at least that long; the
  // shortest word Editor uses, "sol", has three letters.
  data(v).text->spans = std::vector<TextSpan>{TextSpan{.weight = 700.f, .range = {0, 2}}};
  return v;
}

// 0 root, 1 row, 2 label, 3 label, 4 image, 5 rich text, 6 box of fixed size.
V screen(std::string first = "Guardar", float image_w = 400) {
  return V()
      .flex_direction(lay::FlexDirection::Column)
      .align_items(lay::AlignItems::Start)
      .children(
          views(V().children(views(V().text(std::move(first), 14, {}), V().text("Abrir", 14, {}))),
                V().intrinsic_size(image_w, 200), rich("negrita"), V().size(px(30, 30)).fill({})));
}

TEST(Retenido, FirstFrameMountsEverythingAfresh) {
  Frames f;
  f.frame(screen());
  EXPECT_FALSE(f.recycled);
  ASSERT_EQ(f.retained->node_ids.size(), f.mounted->nodes.size());
  for (std::size_t i = 0; i < f.mounted->nodes.size(); ++i)
    EXPECT_EQ(f.retained->node_ids[i], f.id(i));
  // Counts follow the node order: the root has 4 children, the row 2, and the five leaves none.
  EXPECT_EQ(f.retained->child_counts, (std::vector<std::size_t>{4, 2, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(f.measured.empty());
}

TEST(Retenido, TheSameTreeTwiceMeasuresOnlyRichText) {
  Frames f;
  f.frame(screen());
  // A copy, because the next mount moves the retained data away.
  const std::vector<NodeId> ids = f.retained->node_ids;
  // Mounts without laying out, so the dirty flags can be read before a layout pass runs.
  f.mount(screen());
  EXPECT_TRUE(f.recycled);
  EXPECT_EQ(f.retained->node_ids, ids);
  for (std::size_t i : {2u, 3u, 4u, 6u})
    EXPECT_FALSE(f.tree.engine().dirty(f.id(i))) << i;
  EXPECT_TRUE(f.tree.engine().dirty(f.id(5))) << "rich text is measured every frame";
  f.lay_out();
  EXPECT_EQ(f.measured_ids(), std::vector<NodeId>{f.id(5)});
}

TEST(Retenido, OneChangedLeafIsMeasuredAlone) {
  struct Case {
    const char* what;
    V next;
    std::size_t leaf;
  };
  Case cases[] = {
      {"a text changed", screen("Guardar como"), 2},
      {"an intrinsic size changed under the same style", screen("Guardar", 300), 4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    f.frame(screen());
    f.frame(std::move(c.next));
    EXPECT_TRUE(f.recycled);
    // The ids come in first-seen order, and leaves 2 and 4 both precede the rich text at 5, which
    // is measured even when unchanged.
    EXPECT_EQ(f.measured_ids(), (std::vector<NodeId>{f.id(c.leaf), f.id(5)}));
  }
  // The loop shows what was measured; this part shows that the new width reaches the result, 300
  // instead of 400.
  Frames f;
  f.frame(screen());
  f.frame(screen("Guardar", 300));
  EXPECT_EQ(f.layout->get(f.id(4))->w, 300.f) << "the image took its new size";
}

TEST(Retenido, AChangedShapeRebuilds) {
  struct Case {
    const char* what;
    V first;
    V second;
  };
  auto memo = [] { return V().memo(1, 1, [] { return V(); }); };
  Case cases[] = {
      {"a child added", V().child(V()), V().children(views(V(), V()))},
      {"a child removed", V().children(views(V(), V())), V().child(V())},
      // Mounting drops a memo view's children: two plain children against a memo slot with two.
      {"a memo view becomes a plain view with as many children",
       V().children(views(memo().children(views(V(), V())), V())),
       V().children(views(V().children(views(V(), V())), V()))},
      {"a plain view becomes a memo view with as many children",
       V().children(views(V().children(views(V(), V())), V())),
       V().children(views(memo().children(views(V(), V())), V()))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    f.frame(std::move(c.first));
    f.frame(std::move(c.second));
    EXPECT_FALSE(f.recycled);
    // After a rebuild the retained ids match the new node list in length, with nothing left over
    // from the first frame.
    EXPECT_EQ(f.retained->node_ids.size(), f.mounted->nodes.size());
  }
}

TEST(Retenido, ASmallFrameAfterAHugeOneShrinksTheList) {
  auto flat = [](std::size_t n) {
    // The root is one of the n nodes, so n must be at least 1; with 0 the unsigned subtraction
    // would wrap.
    std::vector<V> kids(n - 1);
    return V().children(std::move(kids));
  };
  Frames f;
  f.mount(flat(10'000));
  EXPECT_GE(f.mounted->nodes.capacity(), 10'000u);
  f.mount(flat(100));
  EXPECT_EQ(f.mounted->nodes.size(), 100u);
  // The capacity is pinned exactly: 200 is twice the 100 nodes now mounted, down from at least
  // 10,000.
  EXPECT_EQ(f.mounted->nodes.capacity(), 200u);
}

// A tree description that random edits change between frames.
struct Spec {
  std::string text;  // empty: no text
  bool rich = false;
  float width = 0;  // 0: auto
  float grow = 0;
  std::optional<IntrinsicSize> intrinsic;
  bool memo = false;
  bool row = false;
  std::vector<Spec> kids;

  V build() const {
    V v;
    // Text comes first because it replaces v, while the later steps add to the view already there.
    // rich has no effect while text is empty.
    if (!text.empty()) v = rich ? test::rich(text) : V().text(text, 13, {});
    if (width > 0)
      v = std::move(v).size({lay::LengthOrAuto::length(width), lay::LengthOrAuto::auto_()});
    // Row and no growth is the default style: such a view sets none, except a text leaf, which
    // sets it explicitly, so frames switch between no style, a default one and others.
    if (grow > 0 || !text.empty()) v = std::move(v).flex_grow(grow);
    if (!row) v = std::move(v).flex_direction(lay::FlexDirection::Column);
    if (intrinsic) v = std::move(v).intrinsic_size(intrinsic->w, intrinsic->h);
    if (memo) v = std::move(v).memo(7, 1, [] { return V(); });
    std::vector<V> children;
    for (const Spec& k : kids)
      children.push_back(k.build());
    return std::move(v).children(std::move(children));
  }
};

struct Editor {
  // The fixed seed makes a run repeatable with the same standard library, so a failing frame
  // number can be reproduced.
  std::mt19937 rng{12345};
  // Gives 0 to n - 1, both included; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  Spec leaf() {
    Spec s;
    switch (pick(3)) {
      case 0:
        s.text = words();
        break;
      case 1:
        s.intrinsic = IntrinsicSize{float(10 + pick(300)), float(10 + pick(200))};
        break;
      default:
        // From 10 to 109, so not 0, which build reads as auto.
        s.width = float(10 + pick(100));
    }
    return s;
  }
  std::string words() {
    static const char* kWords[] = {"sol", "melodía", "acorde", "ritmo", "bajo", "pad"};
    std::string out;
    for (int i = 0, n = 1 + pick(4); i < n; ++i)
      out += std::string(i ? " " : "") + kWords[pick(6)];
    return out;
  }
  // Picks evenly among s and all its descendants. The pointer holds only until a kids vector above
  // the node changes, so use it before the next structural edit.
  Spec* any(Spec& s) {
    std::vector<Spec*> all;
    std::function<void(Spec&)> walk = [&](Spec& n) {
      all.push_back(&n);
      for (Spec& k : n.kids)
        walk(k);
    };
    walk(s);
    return all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
  }
  // Makes one of eight equally likely changes to one node, then flips its direction one time in
  // three. Adding or removing children touches only the node's own list, so n stays valid to the
  // end.
  void edit(Spec& root) {
    Spec& n = *any(root);
    switch (pick(8)) {
      case 0:
        n.text = n.text.empty() ? words() : std::string();
        break;
      case 1:
        n.rich = !n.rich;
        break;
      case 2:
        n.width = n.width > 0 ? 0 : float(20 + pick(200));
        break;
      case 3:
        n.grow = n.grow > 0 ? 0 : 1;
        break;
      case 4:
        n.intrinsic = IntrinsicSize{float(pick(400)), float(pick(300))};
        break;
      case 5:
        n.kids.push_back(leaf());
        break;
      case 6:
        // The check also keeps pick from being called with 0.
        if (!n.kids.empty()) n.kids.erase(n.kids.begin() + pick(int(n.kids.size())));
        break;
      default:
        n.memo = !n.memo;
    }
    if (pick(3) == 0) n.row = !n.row;
  }
};

TEST(Retenido, RandomFramesLayOutAsAFreshMountWould) {
  Editor ed;
  Spec root;
  root.row = true;
  for (int i = 0; i < 4; ++i)
    root.kids.push_back(ed.leaf());
  Frames f;
  // A separate text engine, so the expected layouts share no state with the one under test.
  auto fresh_engine = vistral_test::engine();
  int recycled = 0;
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE(frame);
    // Most frames keep the shape, as on screen.
    for (int e = 0, n = ed.pick(3); e < n; ++e)
      ed.edit(root);
    // root is built twice per frame, here and for the fresh mount, so both sides start from equal
    // views.
    f.frame(root.build());
    recycled += f.recycled;

    LayoutTree tree = LayoutTree::make();
    const Mounted fresh = render::montaje::mount(tree, root.build());
    // 600 by 400 must match the defaults of lay_out, or the two layouts would not be comparable.
    const auto expected = render::medicion::compute_layout(tree, fresh, 600, 400, fresh_engine);
    ASSERT_TRUE(expected);
    ASSERT_EQ(fresh.nodes.size(), f.mounted->nodes.size());
    for (std::size_t i = 0; i < fresh.nodes.size(); ++i) {
      // Nodes are paired by position, because each side's ids belong to its own tree.
      ASSERT_EQ(f.layout->get(f.id(i)), expected->get(fresh.nodes[i].layout_node)) << "node " << i;
    }
  }
  // Without this the test would also pass if each frame were rebuilt from scratch.
  EXPECT_GT(recycled, 50) << "the sequence should exercise the retained path";
}

}  // namespace
}  // namespace vistral_compositor::test

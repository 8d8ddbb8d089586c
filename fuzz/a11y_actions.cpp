// Accessibility requests from a client against small generated mounted trees with item grafts:
// the tree names only nodes it holds, no hidden node is exported, and a request dispatches only
// a message that the node it names (or its subtree, or its host) carries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "vistral_ui/a11y_arbol.hpp"

namespace {

namespace a11y = vistral_ui::a11y;
namespace vc = vistral_compositor;

// Cursor over the fuzzer's bytes. It doesn't own them, and once they run out every read yields
// zeros, so a short input still builds a complete tree instead of failing.
struct Lector {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  // The byte is taken as signed, so coordinates run from -512 to 508 in steps of 4, and widths and
  // heights can be negative.
  float coord() { return static_cast<float>(static_cast<std::int8_t>(byte())) * 4.f; }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | byte();
    return v;
  }
};

// The remainder picks the state: 0 is unset, 1 is true, 2 is false.
std::optional<bool> tri(std::uint8_t b) {
  if (b % 3 == 0) return std::nullopt;
  return b % 3 == 1;
}

// Messages: 100 + i for node i's click message, 200 + i from its click closure, 300 + i from its
// scroll-into-view closure.
vc::ArbolAccesible items_de(Lector& in) {
  vc::ArbolAccesible a;
  a.nodes.resize(in.byte() % 7);
  for (vc::NodoAccesible& it : a.nodes) {
    const std::uint8_t hijos = in.byte() % 4;
    for (std::uint8_t h = 0; h < hijos; ++h) {
      const std::uint8_t c = in.byte();
      // There are at most six items but links reach 7 or 0xFFFFFFFF, so a child can be missing,
      // repeated, the item itself or part of a cycle.
      it.children.push_back(c == 255 ? 0xFFFFFFFFu : c % 8u);
    }
    const std::uint8_t f = in.byte();
    it.clickable = f & 1;
    it.focusable = f & 2;
    it.disabled = f & 4;
    if (f & 8) it.role = static_cast<vc::SemanticRole>(in.byte() % 34);
    if (f & 16) it.label = "item";
    it.expanded = tri(in.byte());
    // Reuses the top three bits of the flag byte, so 0x20 gives 1, which is true.
    it.toggled = tri(f >> 5);
    it.x = in.coord();
    it.y = in.coord();
    it.w = in.coord();
    it.h = in.coord();
  }
  // The focused item may lie past the last one; a byte of 10 or more leaves the default.
  if (const std::uint8_t f = in.byte(); f < 10) a.focused = f;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Lector in{data, size};
  const std::size_t n = 1 + in.byte() % 12;
  std::vector<vc::MountedNode> nodes(n);
  std::vector<int> depth(n, 0);
  vc::ComputedLayout layout;
  for (std::size_t i = 0; i < n; ++i) {
    vc::MountedNode& m = nodes[i];
    // Depths form a valid preorder: after depth 2 the next node may be at 1, 2 or 3. Only node 0
    // has depth 0, so it is the single root.
    if (i > 0) depth[i] = 1 + in.byte() % (depth[i - 1] + 1);
    m.layout_node = i + 1;
    const std::uint8_t f = in.byte();
    if (f & 1) {
      m.semantics = std::make_unique<vc::SemanticsSpec>();
      const std::uint8_t g = in.byte();
      m.semantics->role = static_cast<vc::SemanticRole>(g % 34);
      m.semantics->hidden = (g & 0x40) != 0;
      m.semantics->focused = (g & 0x80) != 0;
      m.semantics->expanded = tri(in.byte());
    }
    if (f & 2) m.on_click = vc::MsgBox::of(static_cast<int>(100 + i));
    if (f & 4)
      m.raro_mut().on_click_at = vc::RectHandler(
          [i](float, float, float, float) { return vc::MsgBox::of(static_cast<int>(200 + i)); });
    if (f & 8) m.raro_mut().focus_key = in.byte();
    // Nodes without this bit have no rectangle in the layout. The braces fix the order in which
    // the four coordinates are read.
    if (f & 16) layout.insert(m.layout_node, {in.coord(), in.coord(), in.coord(), in.coord()});
    if (f & 32)
      m.raro_mut().arbol_accesible = std::make_shared<const vc::ArbolAccesible>(items_de(in));
    if (f & 64)
      m.raro_mut().on_scroll_into_view =
          vc::NotifyHandler([i] { return vc::MsgBox::of(static_cast<int>(300 + i)); });
  }
  // A subtree ends, exclusively, at the first later node that is no deeper. Depths 0, 1, 2, 1 give
  // ends 4, 3, 3, 4.
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i + 1;
    while (j < n && depth[j] > depth[i]) ++j;
    nodes[i].subtree_end = j;
  }

  // Nodes inside a hidden subtree, by index.
  std::vector<bool> oculto(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(nodes[i].semantics && nodes[i].semantics->hidden == true)) continue;
    for (std::size_t j = i; j < nodes[i].subtree_end; ++j) oculto[j] = true;
  }

  // The focus can be as high as 15 with at most 12 nodes, so it may name no node at all.
  std::optional<std::size_t> foco;
  if (const std::uint8_t f = in.byte(); f < 16) foco = f;
  const a11y::ArbolActualizado t = a11y::build_tree(nodes, layout, foco, "v", 0);
  std::set<std::uint64_t> ids;
  for (const auto& [id, nodo] : t.nodos) {
    if (!ids.insert(id).second) __builtin_trap();  // an id twice
    if (const auto i = a11y::mounted_idx_for(id); i && (*i >= n || oculto[*i])) __builtin_trap();
  }
  // Needs its own pass: a child may be listed after its parent, so the ids must all be collected
  // first.
  for (const auto& [id, nodo] : t.nodos)
    for (std::uint64_t h : nodo.hijos)
      if (!ids.contains(h)) __builtin_trap();
  if (!ids.contains(t.foco)) __builtin_trap();

  // Each round consumes at least one byte, so the loop ends; a request cut short is completed with
  // zeros.
  while (in.n > 0) {
    std::uint64_t id = 0;
    switch (in.byte() % 3) {
      case 0: id = in.u64(); break;
      // These ids and the graft ids below can name hosts or items that don't exist.
      case 1: id = 1000 + in.byte() % 16; break;
      default: {
        const std::uint8_t host = in.byte() % 16;
        id = a11y::id_injerto(host, in.byte() % 8);
      }
    }
    const auto accion = static_cast<a11y::Accion>(in.byte() % 24);
    a11y::Resultado r = a11y::resolver_accion(nodes, layout, id, accion);
    if (const auto* f = std::get_if<a11y::Resultado::Foco>(&r.value)) {
      const auto i = a11y::mounted_idx_for(id);
      // The range test comes before the index into nodes, since the id may be arbitrary.
      if (!i || *i >= n || f->key != nodes[*i].raro().focus_key) __builtin_trap();
    } else if (const auto* m = std::get_if<a11y::Resultado::Mensaje>(&r.value)) {
      const int* v = m->mensaje.get<int>();
      if (v == nullptr) __builtin_trap();
      // With at most 12 nodes, the remainder recovers the node that made the message: 207 came
      // from node 7.
      const std::size_t fuente = static_cast<std::size_t>(*v % 100);
      if (const auto i = a11y::mounted_idx_for(id)) {
        // An own node's click comes from itself or its subtree, never a scroll closure.
        if (*v >= 300 || fuente < *i || fuente >= nodes[*i].subtree_end) __builtin_trap();
      } else {
        // An item's request reaches its host's closures only.
        const std::uint64_t host = (id - (std::uint64_t{1} << 40)) >> 24;
        // Plain click messages, below 200, must not come from an item. An id below 2^40 wraps
        // round to a huge host that matches no node, so a message for it traps too.
        if (*v < 200 || fuente != host) __builtin_trap();
      }
    }
  }
  return 0;
}

// The accessibility tree and action resolution over hand-built mounted trees.
#include "vistral_ui/a11y_arbol.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A named namespace: the test executable is built in unity batches.
namespace a11y_arbol_test {

using namespace vistral_ui::a11y;
namespace vc = vistral_compositor;

// A mounted list written in pre-order with each node's depth; `cerrar` fills the subtree ends.
// Node i has layout node i + 1.
struct Montado {
  std::vector<MountedNode> nodes;
  std::vector<int> depth;
  ComputedLayout layout;

  // The reference is good only until the next call, which may move the vector's storage, so finish
  // one node before adding another. Passing nullopt gives a node that the layout has no rectangle
  // for.
  MountedNode& nodo(int d, std::optional<vc::Rect> r = vc::Rect{0.f, 0.f, 10.f, 10.f}) {
    nodes.emplace_back();
    depth.push_back(d);
    nodes.back().layout_node = nodes.size();
    if (r) layout.insert(nodes.back().layout_node, *r);
    return nodes.back();
  }
  // A subtree ends at the first later node that is not deeper: depths 0, 1, 2, 1 give ends 4, 3,
  // 3, 4. Call it after the last node has been added.
  Montado& cerrar() {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      std::size_t j = i + 1;
      while (j < nodes.size() && depth[j] > depth[i])
        ++j;
      nodes[i].subtree_end = j;
    }
    return *this;
  }
  // The focus is an index into nodes, not an id.
  ArbolActualizado arbol(std::optional<std::size_t> foco = std::nullopt) const {
    return build_tree(nodes, layout, foco, "título", kArbolVentana);
  }
  Resultado pedir(std::uint64_t id, Accion a) const {
    return resolver_accion(nodes, layout, id, a);
  }
};

// Existing semantics are kept, but the role is written on each call, so leaving it out sets
// GenericContainer again.
vc::SemanticsSpec& sem(MountedNode& n, vc::SemanticRole role = vc::SemanticRole::GenericContainer) {
  if (!n.semantics) n.semantics = std::make_unique<vc::SemanticsSpec>();
  n.semantics->role = role;
  return *n.semantics;
}

// Keeps the order of the update, so comparing the result checks the order of the nodes as well.
std::vector<std::uint64_t> ids(const ArbolActualizado& t) {
  std::vector<std::uint64_t> v;
  for (const auto& [id, n] : t.nodos)
    v.push_back(id);
  return v;
}

// Empty when the result is not a message. The messages made in these tests carry an int.
std::optional<int> mensaje_de(const Resultado& r) {
  if (const auto* m = std::get_if<Resultado::Mensaje>(&r.value)) return m->mensaje.copy<int>();
  return std::nullopt;
}
bool nada(const Resultado& r) {
  return std::holds_alternative<Resultado::Nada>(r.value);
}

// The host's click handler records where it was called and answers 7.
struct Clics {
  // One entry per call: x, y, width and height as the closure received them.
  std::vector<std::array<float, 4>> vistos;
  vc::RectHandler handler() {
    // The closure holds a pointer to this object, which must therefore stay in place for as long
    // as the handler may be called.
    return vc::RectHandler([this](float x, float y, float w, float h) {
      vistos.push_back({x, y, w, h});
      return vc::MsgBox::of(7);
    });
  }
};

TEST(A11yIds, MountedIndexOnlyForOwnNodes) {
  EXPECT_EQ(mounted_idx_for(999), std::nullopt);
  EXPECT_EQ(mounted_idx_for(1000), 0u);
  // Own ids run from 1000 up to 2^40 - 1, the number used here, and the index is the id less 1000.
  // From 2^40 on the ids belong to grafted items.
  EXPECT_EQ(mounted_idx_for(1'099'511'627'775ull), 1'099'511'626'775ull);
  EXPECT_EQ(mounted_idx_for(1ull << 40), std::nullopt);
  // The host's index counts in steps of 2^24, with the item's index added: host 3 and item 5 lie
  // 50,331,653 above the base.
  EXPECT_EQ(id_injerto(3, 5), (1ull << 40) + 3 * (1ull << 24) + 5);
}

TEST(A11yRoles, TableAndFallbacks) {
  EXPECT_EQ(rol_de(vc::SemanticRole::Button), Rol::Button);
  EXPECT_EQ(rol_de(vc::SemanticRole::MultilineTextInput), Rol::MultilineTextInput);
  EXPECT_EQ(rol_de(vc::SemanticRole::Splitter), Rol::Splitter);
  EXPECT_EQ(rol_de(vc::SemanticRole::GenericContainer), Rol::GenericContainer);
  // A missing role and the bare number 40 are both expected to fall back to the generic role.
  EXPECT_EQ(rol_de(std::nullopt), Rol::GenericContainer);
  EXPECT_EQ(rol_de(static_cast<vc::SemanticRole>(40)), Rol::GenericContainer);

  vc::NodoAccesible item;
  EXPECT_FALSE(es_campo(item));
  item.role = vc::SemanticRole::TextInput;
  EXPECT_TRUE(es_campo(item));
  item.role = vc::SemanticRole::MultilineTextInput;
  EXPECT_TRUE(es_campo(item));
  item.role = vc::SemanticRole::Terminal;
  EXPECT_FALSE(es_campo(item));
}

TEST(A11yArbol, ContainerWithButtonAndText) {
  Montado m;
  m.nodo(0, vc::Rect{0.f, 0.f, 200.f, 100.f});
  MountedNode& boton = m.nodo(1, vc::Rect{10.f, 20.f, 80.f, 30.f});
  boton.on_click = vc::MsgBox::of(1);
  sem(boton, vc::SemanticRole::Button).label = std::make_shared<const std::string>("OK");
  m.nodo(1).text = std::make_shared<const vc::TextSpec>(vc::TextSpec{.text = "hola"});
  const ArbolActualizado t = m.cerrar().arbol();

  // Id 1 is the window, which stands for no mounted node; mounted node i follows as 1000 + i.
  EXPECT_EQ(ids(t), (std::vector<std::uint64_t>{1, 1000, 1001, 1002}));
  EXPECT_EQ(t.raiz, 1u);
  // No focus was passed and no node is marked, so the window has it.
  EXPECT_EQ(t.foco, 1u);
  const Nodo& raiz = *t.buscar(1);
  EXPECT_EQ(raiz.rol, Rol::Window);
  EXPECT_EQ(raiz.label, "título");
  EXPECT_EQ(raiz.hijos, (std::vector<std::uint64_t>{1000}));
  EXPECT_EQ(t.buscar(1000)->hijos, (std::vector<std::uint64_t>{1001, 1002}));
  EXPECT_EQ(t.buscar(1000)->rol, Rol::GenericContainer);
  const Nodo& b = *t.buscar(1001);
  EXPECT_EQ(b.rol, Rol::Button);
  EXPECT_EQ(b.label, "OK");
  EXPECT_EQ(b.acciones, (std::vector<Accion>{Accion::Click}));
  // The limits are edges, not a size: 80 × 30 at 10, 20 ends at 90, 50.
  EXPECT_EQ(b.limites, (Limites{10.0, 20.0, 90.0, 50.0}));
  EXPECT_EQ(t.buscar(1002)->label, "hola");
  EXPECT_TRUE(t.buscar(1002)->acciones.empty());
}

TEST(A11yArbol, HiddenSubtreeIsLeftOut) {
  Montado m;
  m.nodo(0);
  // Hiding node 1 takes its child, node 2, out too. Node 3 is still 1003, since ids come from the
  // mounted position and do not close up over a gap.
  sem(m.nodo(1)).hidden = true;
  m.nodo(2);
  m.nodo(1);
  const ArbolActualizado t = m.cerrar().arbol(1);  // the focused node is hidden too
  EXPECT_EQ(ids(t), (std::vector<std::uint64_t>{1, 1000, 1003}));
  EXPECT_EQ(t.buscar(1000)->hijos, (std::vector<std::uint64_t>{1003}));
  EXPECT_EQ(t.foco, 1u);

  // With the whole mounted tree hidden, the update still has the window, without children.
  Montado todo;
  sem(todo.nodo(0)).hidden = true;
  todo.nodo(1);
  const ArbolActualizado vacio = todo.cerrar().arbol();
  EXPECT_EQ(ids(vacio), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(vacio.buscar(1)->hijos.empty());
}

TEST(A11yArbol, SemanticsBecomeStatesAndFlags) {
  struct Caso {
    const char* nombre;
    std::optional<bool> checked, pressed;
    // The expected state: checked decides whenever it is set, even to false, and pressed counts
    // only when checked is unset.
    std::optional<bool> toggled;
  };
  const Caso casos[] = {
      {"checked wins over pressed", false, true, false},
      {"pressed without checked", std::nullopt, true, true},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Caso& c : casos) {
    Montado m;
    vc::SemanticsSpec& s = sem(m.nodo(0), vc::SemanticRole::CheckBox);
    s.checked = c.checked;
    s.pressed = c.pressed;
    s.disabled = true;
    s.read_only = false;
    s.description = std::make_shared<const std::string>("d");
    s.value = std::make_shared<const std::string>("v");
    const ArbolActualizado t = m.cerrar().arbol();
    const Nodo& n = *t.buscar(1000);
    EXPECT_EQ(n.toggled, c.toggled) << c.nombre;
    EXPECT_TRUE(n.disabled);
    EXPECT_FALSE(n.read_only);
    // required is not set by this test, yet it must read as false, the same as read_only, which
    // was set to false.
    EXPECT_FALSE(n.required);
    EXPECT_EQ(n.description, "d");
    EXPECT_EQ(n.value, "v");
    // A label that was not given stays absent instead of becoming an empty string.
    EXPECT_EQ(n.label, std::nullopt);
  }
}

TEST(A11yArbol, ClickFocusExpandCollapse) {
  // A list item takes the click of its one plain clickable descendant, not of two.
  struct Caso {
    const char* nombre;
    int clicables;
    std::optional<bool> expanded;
    // Expand and Collapse need a click to carry them out, so the row with an expanded state but
    // nothing clickable expects no action.
    std::vector<Accion> acciones;
  };
  const Caso casos[] = {
      {"one clickable descendant", 1, std::nullopt, {Accion::Click}},
      {"two clickable descendants", 2, std::nullopt, {}},
      {"none", 0, true, {}},
      {"expanded with click", 1, true, {Accion::Click, Accion::Collapse}},
      {"collapsed with click", 1, false, {Accion::Click, Accion::Expand}},
  };
  for (const Caso& c : casos) {
    Montado m;
    sem(m.nodo(0), vc::SemanticRole::ListItem).expanded = c.expanded;
    for (int k = 0; k < c.clicables; ++k)
      m.nodo(1).on_click = vc::MsgBox::of(k);
    EXPECT_EQ(m.cerrar().arbol().buscar(1000)->acciones, c.acciones) << c.nombre;
  }

  Montado m;
  // This container has no list item role, so its child's click is not passed up to it: it offers
  // Focus alone.
  m.nodo(0).raro_mut().focus_key = 5;
  m.nodo(1).raro_mut().on_click_at =
      vc::RectHandler([](float, float, float, float) { return vc::MsgBox::of(1); });
  const ArbolActualizado t = m.cerrar().arbol();
  EXPECT_EQ(t.buscar(1000)->acciones, (std::vector<Accion>{Accion::Focus}));
  EXPECT_EQ(t.buscar(1001)->acciones, (std::vector<Accion>{Accion::Click}));
}

// Root, a node marked focused, and a host whose items name a focused one.
Montado con_focos() {
  Montado m;
  m.nodo(0);
  sem(m.nodo(1)).focused = true;
  MountedNode& host = m.nodo(1, vc::Rect{100.f, 50.f, 100.f, 50.f});
  vc::ArbolAccesible items;
  items.nodes.resize(2);
  items.nodes[0].children = {1};
  items.focused = 1;
  host.raro_mut().arbol_accesible = std::make_shared<const vc::ArbolAccesible>(items);
  // cerrar returns a plain reference, so without std::move the return would ask for a copy of the
  // nodes.
  return std::move(m.cerrar());
}

// Walks down the order of precedence. Each step takes away the source that won before it, so that
// the next one shows.
TEST(A11yArbol, FocusOfTheUpdate) {
  const std::uint64_t item1 = id_injerto(2, 1);
  EXPECT_EQ(con_focos().arbol(0).foco, 1000u) << "the runtime focus wins";
  EXPECT_EQ(con_focos().arbol(2).foco, item1) << "a focused host gives its item";
  EXPECT_EQ(con_focos().arbol().foco, 1001u) << "else the node marked focused";

  Montado sin_marca = con_focos();
  // Clearing the mark after cerrar is fine, because the subtree ends depend only on the depths.
  sin_marca.nodes[1].semantics->focused = false;
  EXPECT_EQ(sin_marca.arbol().foco, item1) << "else a graft's focused item";

  Montado nada_enfocado;
  nada_enfocado.nodo(0);
  EXPECT_EQ(nada_enfocado.cerrar().arbol().foco, 1u) << "else the root";
}

TEST(A11yInjerto, ReachableItemsOnly) {
  // 0 → {1, 3}; 3 lists 1 (backwards) and itself; 2 is referenced by nobody reachable;
  // 4 is referenced only by 2; 5 is past no list.
  vc::ArbolAccesible items;
  items.nodes.resize(5);
  // Index 99 lies past the five items and must be skipped.
  items.nodes[0].children = {1, 3, 99};
  // A walk that followed these references blindly would visit item 1 twice and never leave item 3.
  items.nodes[3].children = {1, 3};
  items.nodes[2].children = {4};
  items.nodes[1].x = -10.f;
  items.nodes[1].y = 5.f;
  items.nodes[1].w = 40.f;
  items.nodes[1].h = 20.f;
  items.nodes[1].role = vc::SemanticRole::Button;
  items.nodes[1].label = "uno";
  items.nodes[1].clickable = true;
  items.nodes[1].expanded = true;
  items.nodes[3].role = vc::SemanticRole::TextInput;
  items.nodes[3].toggled = false;
  items.focused = 2;

  std::vector<std::pair<std::uint64_t, Nodo>> nodos;
  // The host has index 7 and its origin is at 100, 200; the last argument says that it has a
  // closure for scrolling into view.
  const ItemEnfocado f = injertar_externo(nodos, 7, items, 100.0, 200.0, true);
  EXPECT_FALSE(f.encontrado) << "the focused item is unreachable";
  // Items 0, 1 and 3 remain; 2 and 4 cannot be reached from item 0.
  ASSERT_EQ(nodos.size(), 3u);
  EXPECT_EQ(nodos[0].first, id_injerto(7, 0));
  EXPECT_EQ(nodos[0].second.hijos,
            (std::vector<std::uint64_t>{id_injerto(7, 1), id_injerto(7, 3)}));
  EXPECT_EQ(nodos[0].second.rol, Rol::GenericContainer);
  EXPECT_EQ(nodos[0].second.acciones, (std::vector<Accion>{Accion::ScrollIntoView}));
  const Nodo& uno = nodos[1].second;
  EXPECT_EQ(nodos[1].first, id_injerto(7, 1));
  EXPECT_EQ(uno.rol, Rol::Button);
  EXPECT_EQ(uno.label, "uno");
  // Item rectangles are relative to the host: -10 + 100 = 90 and 5 + 200 = 205, and the size of 40
  // × 20 then gives 130 and 225.
  EXPECT_EQ(uno.limites, (Limites{90.0, 205.0, 130.0, 225.0}));
  EXPECT_EQ(uno.acciones,
            (std::vector<Accion>{Accion::Click, Accion::Collapse, Accion::ScrollIntoView}));
  EXPECT_EQ(nodos[2].first, id_injerto(7, 3));
  // Item 1 already hangs from item 0, and item 3 cannot be its own child, so neither reference is
  // left.
  EXPECT_TRUE(nodos[2].second.hijos.empty());
  EXPECT_EQ(nodos[2].second.toggled, false);
  // Focus is offered although focusable was not set: the text field role is enough.
  EXPECT_EQ(nodos[2].second.acciones, (std::vector<Accion>{Accion::Focus, Accion::ScrollIntoView}));

  items.focused = 3;
  nodos.clear();
  const ItemEnfocado g = injertar_externo(nodos, 7, items, 0.0, 0.0, false);
  EXPECT_TRUE(g.encontrado);
  EXPECT_EQ(g.id, id_injerto(7, 3));
  EXPECT_TRUE(nodos[0].second.acciones.empty()) << "no closure, no ScrollIntoView";
}

// By index: 0 is the root, 1 a collapsed button, 2 an expanded list item, 3 its clickable child
// and 4 a node without a rectangle.
TEST(A11yAccion, OwnNodes) {
  Montado m;
  m.nodo(0);
  MountedNode& boton = m.nodo(1);
  sem(boton, vc::SemanticRole::Button).expanded = false;
  boton.on_click = vc::MsgBox::of(11);
  Clics clics;
  MountedNode& lista = m.nodo(1, vc::Rect{5.f, 5.f, 60.f, 40.f});
  sem(lista, vc::SemanticRole::ListItem).expanded = true;
  m.nodo(2, vc::Rect{5.f, 5.f, 60.f, 40.f}).raro_mut().on_click_at = clics.handler();
  MountedNode& sin_rect = m.nodo(1, std::nullopt);
  sin_rect.raro_mut().on_click_at = clics.handler();
  sin_rect.raro_mut().focus_key = 9;
  m.cerrar();

  EXPECT_EQ(mensaje_de(m.pedir(1001, Accion::Click)), 11);
  // Expanding sends the same message as a click, but only while the node is collapsed.
  EXPECT_EQ(mensaje_de(m.pedir(1001, Accion::Expand)), 11);
  EXPECT_TRUE(nada(m.pedir(1001, Accion::Collapse))) << "already collapsed";
  EXPECT_EQ(mensaje_de(m.pedir(1002, Accion::Collapse)), 7) << "through its one clickable child";
  ASSERT_EQ(clics.vistos.size(), 1u);
  // The closure gets the centre of the rectangle, relative to its corner, and then the size: 60 ×
  // 40 gives 30, 20, 60, 40.
  EXPECT_EQ(clics.vistos[0], (std::array<float, 4>{30.f, 20.f, 60.f, 40.f}));
  EXPECT_TRUE(nada(m.pedir(1002, Accion::Expand)));
  EXPECT_TRUE(nada(m.pedir(1004, Accion::Click))) << "on_click_at without a rectangle";
  EXPECT_TRUE(nada(m.pedir(1000, Accion::Click))) << "a plain container is no target";
  EXPECT_TRUE(nada(m.pedir(1003, Accion::Expand))) << "no semantics: only Click";
  // Still the one call from before, so the refused requests did not run a closure.
  EXPECT_EQ(clics.vistos.size(), 1u);

  const Resultado con_clave = m.pedir(1004, Accion::Focus);
  const auto* foco = std::get_if<Resultado::Foco>(&con_clave.value);
  ASSERT_NE(foco, nullptr);
  EXPECT_EQ(foco->key, 9u);
  const Resultado sin_clave = m.pedir(1000, Accion::Focus);
  foco = std::get_if<Resultado::Foco>(&sin_clave.value);
  ASSERT_NE(foco, nullptr);
  EXPECT_EQ(foco->key, std::nullopt) << "no focus key clears the focus";

  // The ids below the first mounted node, the one just past the five nodes here, and the last
  // before the grafted range.
  for (std::uint64_t id : {0ull, 1ull, 999ull, 1005ull, (1ull << 40) - 1})
    EXPECT_TRUE(nada(m.pedir(id, Accion::Click))) << id;
  // The button does answer Click, so the refusal comes from the action and not from the target.
  for (Accion a : {Accion::Blur, Accion::ScrollIntoView, Accion::SetValue, Accion{200}})
    EXPECT_TRUE(nada(m.pedir(1001, a)));
}

TEST(A11yAccion, GraftedItems) {
  Montado m;
  m.nodo(0);
  Clics clics;
  // Clicks on items reach the host's closure relative to the host, so its position at 300, 300
  // appears in none of the expected values; its size of 100 × 50 does.
  MountedNode& host = m.nodo(1, vc::Rect{300.f, 300.f, 100.f, 50.f});
  host.raro_mut().on_click_at = clics.handler();
  host.raro_mut().on_scroll_into_view = vc::NotifyHandler([] { return vc::MsgBox::of(3); });
  vc::ArbolAccesible items;
  items.nodes.resize(6);
  items.nodes[0].children = {1, 2, 3, 4, 5};
  auto& a = items.nodes[1];  // half outside on the left
  // The centre is -10 + 40 / 2 = 10 and 5 + 20 / 2 = 15, which lies inside the host.
  a = {.x = -10.f, .y = 5.f, .w = 40.f, .h = 20.f, .clickable = true};
  auto& b = items.nodes[2];  // reaching past the right edge
  // The centre would be 95 + 20 / 2 = 105, past the host's width, so the click is expected at 100,
  // 5.
  b = {.x = 95.f, .y = 0.f, .w = 20.f, .h = 10.f, .clickable = true, .expanded = false};
  items.nodes[3] = {.w = 10.f, .h = 10.f, .clickable = true, .expanded = true};
  items.nodes[4] = {.w = 10.f, .h = 10.f, .role = vc::SemanticRole::TextInput};
  items.nodes[5] = {.w = 10.f, .h = 10.f, .focusable = true};
  // The list is copied here, so later changes to items would not reach the host.
  host.raro_mut().arbol_accesible = std::make_shared<const vc::ArbolAccesible>(items);
  m.cerrar();
  auto id = [](std::size_t k) { return id_injerto(1, k); };
  using V = std::array<float, 4>;

  struct Caso {
    const char* nombre;
    std::uint64_t id;
    Accion accion;
    std::optional<int> mensaje;
    // Empty means that the click closure must not have run at all, as for scrolling into view,
    // which has a closure of its own.
    std::optional<V> clic;
  };
  const Caso casos[] = {
      {"click at the centre, clamped", id(1), Accion::Click, 7, V{10.f, 15.f, 100.f, 50.f}},
      {"centre past the right edge", id(2), Accion::Click, 7, V{100.f, 5.f, 100.f, 50.f}},
      {"expand a collapsed item", id(2), Accion::Expand, 7, V{100.f, 5.f, 100.f, 50.f}},
      {"collapse a collapsed item", id(2), Accion::Collapse, std::nullopt, std::nullopt},
      {"collapse without expanded state", id(1), Accion::Collapse, std::nullopt, std::nullopt},
      {"collapse an expanded item", id(3), Accion::Collapse, 7, V{5.f, 5.f, 100.f, 50.f}},
      {"focus a text field", id(4), Accion::Focus, 7, V{5.f, 5.f, 100.f, 50.f}},
      {"focus a focusable item", id(5), Accion::Focus, 7, V{5.f, 5.f, 100.f, 50.f}},
      {"focus a plain item", id(1), Accion::Focus, std::nullopt, std::nullopt},
      {"click an item that is not clickable", id(4), Accion::Click, std::nullopt, std::nullopt},
      {"scroll into view", id(4), Accion::ScrollIntoView, 3, std::nullopt},
      {"unsupported action", id(1), Accion::ShowContextMenu, std::nullopt, std::nullopt},
      {"item past the list", id(6), Accion::Click, std::nullopt, std::nullopt},
      {"host without items", id_injerto(0, 0), Accion::Click, std::nullopt, std::nullopt},
      {"host past the tree", id_injerto(2, 0), Accion::Click, std::nullopt, std::nullopt},
  };
  for (const Caso& c : casos) {
    // Starts each row empty, so that a size of 1 proves a single call for that row.
    clics.vistos.clear();
    EXPECT_EQ(mensaje_de(m.pedir(c.id, c.accion)), c.mensaje) << c.nombre;
    if (c.clic) {
      ASSERT_EQ(clics.vistos.size(), 1u) << c.nombre;
      EXPECT_EQ(clics.vistos[0], *c.clic) << c.nombre;
    } else {
      EXPECT_TRUE(clics.vistos.empty()) << c.nombre;
    }
  }

  // ScrollIntoView is only offered, and only runs, with the closure.
  m.nodes[1].raro_mut().on_scroll_into_view = {};
  EXPECT_TRUE(nada(m.pedir(id(1), Accion::ScrollIntoView)));
  // The tree is built anew here, so the offer and the resolution are checked against the same
  // missing closure.
  EXPECT_FALSE(m.arbol().buscar(id(1))->admite(Accion::ScrollIntoView));
}

}  // namespace a11y_arbol_test

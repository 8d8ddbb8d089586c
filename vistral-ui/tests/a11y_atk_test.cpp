// The ATK adapter without a bus: roles, states, the objects of a tree, the signals an update
// emits, actions going back to the runtime, and when the platform adapter is made at all.
#include "vistral_ui/a11y_atk.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plat/window/scripted.hpp"

// A named namespace: the test executable is built in unity batches.
namespace a11y_atk_test {

using namespace vistral_ui::a11y;
using vistral_compositor::SemanticRole;
using vistral_ui::AccessibilityEvent;

// ---- Roles -----------------------------------------------------------------------------------

TEST(AtkRoles, EverySemanticRoleHasItsAtkRole) {
  // Expected result for each role, keyed so that the loop below can look it up by number.
  // GenericContainer shares ATK_ROLE_PANEL with a node that has no semantics.
  const std::map<SemanticRole, AtkRole> tabla{
      {SemanticRole::Button, ATK_ROLE_PUSH_BUTTON},
      {SemanticRole::TextInput, ATK_ROLE_ENTRY},
      {SemanticRole::Heading, ATK_ROLE_HEADING},
      {SemanticRole::CheckBox, ATK_ROLE_CHECK_BOX},
      {SemanticRole::Label, ATK_ROLE_LABEL},
      {SemanticRole::Link, ATK_ROLE_LINK},
      {SemanticRole::MenuItem, ATK_ROLE_MENU_ITEM},
      {SemanticRole::Tab, ATK_ROLE_PAGE_TAB},
      {SemanticRole::Image, ATK_ROLE_IMAGE},
      {SemanticRole::Slider, ATK_ROLE_SLIDER},
      {SemanticRole::Group, ATK_ROLE_GROUPING},
      {SemanticRole::TabList, ATK_ROLE_PAGE_TAB_LIST},
      {SemanticRole::Toolbar, ATK_ROLE_TOOL_BAR},
      {SemanticRole::MenuBar, ATK_ROLE_MENU_BAR},
      {SemanticRole::Menu, ATK_ROLE_MENU},
      {SemanticRole::List, ATK_ROLE_LIST},
      {SemanticRole::ListItem, ATK_ROLE_LIST_ITEM},
      {SemanticRole::Tree, ATK_ROLE_TREE},
      {SemanticRole::TreeItem, ATK_ROLE_TREE_ITEM},
      {SemanticRole::Table, ATK_ROLE_TABLE},
      {SemanticRole::Row, ATK_ROLE_TABLE_ROW},
      {SemanticRole::Cell, ATK_ROLE_TABLE_CELL},
      {SemanticRole::ColumnHeader, ATK_ROLE_COLUMN_HEADER},
      {SemanticRole::ProgressIndicator, ATK_ROLE_PROGRESS_BAR},
      {SemanticRole::Alert, ATK_ROLE_ALERT},
      {SemanticRole::Status, ATK_ROLE_STATUSBAR},
      {SemanticRole::Tooltip, ATK_ROLE_TOOL_TIP},
      {SemanticRole::Switch, ATK_ROLE_TOGGLE_BUTTON},
      {SemanticRole::Dialog, ATK_ROLE_DIALOG},
      {SemanticRole::MultilineTextInput, ATK_ROLE_TEXT},
      {SemanticRole::Terminal, ATK_ROLE_TERMINAL},
      {SemanticRole::Splitter, ATK_ROLE_SEPARATOR},
      {SemanticRole::GenericContainer, ATK_ROLE_PANEL},
  };
  // Every value of the enum, by number: a new role without a row fails here.
  for (int v = 0; v <= static_cast<int>(SemanticRole::GenericContainer); ++v) {
    // The walk assumes that the enum starts at 0, has no gaps and ends with GenericContainer; keep
    // that enumerator last, since it sets the loop's bound.
    const auto role = static_cast<SemanticRole>(v);
    // An assertion that stops the test here, because tabla.at() on the next line would throw for a
    // missing role.
    ASSERT_TRUE(tabla.contains(role)) << v;
    // Two mappings are checked as one: rol_de turns the semantic role into a Rol, and rol_atk
    // turns that into the ATK role.
    EXPECT_EQ(atk::rol_atk(rol_de(role)), tabla.at(role)) << v;
  }
  EXPECT_EQ(atk::rol_atk(rol_de(std::nullopt)), ATK_ROLE_PANEL) << "no semantics";
  // The window is a Rol with no SemanticRole behind it in the table, so it is passed to rol_atk
  // directly.
  EXPECT_EQ(atk::rol_atk(Rol::Window), ATK_ROLE_FRAME) << "the window";
}

// ---- States ----------------------------------------------------------------------------------

std::set<AtkStateType> conjunto(AtkStateSet* set) {
  // Copies an AtkStateSet into a std::set by probing each state number below
  // ATK_STATE_LAST_DEFINED, so that the tests can use contains().
  std::set<AtkStateType> out;
  for (int s = 0; s < ATK_STATE_LAST_DEFINED; ++s)
    if (atk_state_set_contains_state(set, static_cast<AtkStateType>(s)))
      out.insert(static_cast<AtkStateType>(s));
  // Takes over the caller's reference. Callers pass a set they have just obtained and must not
  // touch it after this call.
  g_object_unref(set);
  return out;
}

TEST(AtkStates, TriStatesAndFlagsReachTheStateSet) {
  // One row of the table: a node, whether it holds the focus, the states that must be there (con)
  // and those that must not (sin). A state in neither list is not checked, so a row names just
  // what it is about.
  struct Caso {
    const char* nombre;
    Nodo nodo;
    bool enfocado;
    std::set<AtkStateType> con;
    std::set<AtkStateType> sin;
  };
  // Builds a node from the defaults and lets the row's lambda change the few fields that matter,
  // which keeps each row to its difference from the "plain" one.
  auto n = [](auto&& ajustar) {
    Nodo x;
    ajustar(x);
    return x;
  };
  const std::vector<Caso> casos{
      {"plain",
       Nodo{},
       false,
       {ATK_STATE_VISIBLE, ATK_STATE_SHOWING, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE},
       {ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED, ATK_STATE_CHECKABLE, ATK_STATE_EXPANDABLE}},
      {"disabled",
       n([](Nodo& x) { x.disabled = true; }),
       false,
       {ATK_STATE_VISIBLE},
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE}},
      {"focusable and focused",
       n([](Nodo& x) {
         // FOCUSABLE comes from the Focus action in this list, while FOCUSED comes from the
         // separate flag given to estados; the next row keeps the action and clears the flag to
         // tell the two apart.
         x.acciones = {Accion::Click, Accion::Focus};
       }),
       true,
       {ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED},
       {}},
      {"focusable, focus elsewhere",
       n([](Nodo& x) { x.acciones = {Accion::Focus}; }),
       false,
       {ATK_STATE_FOCUSABLE},
       {ATK_STATE_FOCUSED}},
      {"check box checked",
       n([](Nodo& x) {
         x.rol = Rol::CheckBox;
         // The same toggled field is reported by role: CHECKED on a check box, PRESSED on a button
         // further down.
         x.toggled = true;
       }),
       false,
       {ATK_STATE_CHECKABLE, ATK_STATE_CHECKED},
       {ATK_STATE_PRESSED}},
      {"check box unchecked",
       n([](Nodo& x) {
         x.rol = Rol::CheckBox;
         // toggled has three states. False still yields CHECKABLE, whereas the "plain" node, where
         // it is unset, must not have it.
         x.toggled = false;
       }),
       false,
       {ATK_STATE_CHECKABLE},
       {ATK_STATE_CHECKED}},
      {"button pressed",
       n([](Nodo& x) {
         x.rol = Rol::Button;
         x.toggled = true;
       }),
       false,
       {ATK_STATE_PRESSED},
       {ATK_STATE_CHECKED, ATK_STATE_CHECKABLE}},
      {"button not pressed",
       n([](Nodo& x) {
         x.rol = Rol::Button;
         x.toggled = false;
       }),
       false,
       {},
       {ATK_STATE_PRESSED, ATK_STATE_CHECKED}},
      {"expanded",
       n([](Nodo& x) { x.expanded = true; }),
       false,
       {ATK_STATE_EXPANDABLE, ATK_STATE_EXPANDED},
       {}},
      {"collapsed",
       n([](Nodo& x) { x.expanded = false; }),
       false,
       {ATK_STATE_EXPANDABLE},
       {ATK_STATE_EXPANDED}},
      {"read-only and required",
       n([](Nodo& x) {
         x.read_only = true;
         x.required = true;
       }),
       false,
       {ATK_STATE_READ_ONLY, ATK_STATE_REQUIRED},
       {}},
      {"the window is active",
       n([](Nodo& x) { x.rol = Rol::Window; }),
       false,
       {ATK_STATE_ACTIVE},
       {}},
  };
  for (const Caso& c : casos) {
    // The focus flag is an argument because the node itself does not record it; the tree holds one
    // focused id instead.
    const std::set<AtkStateType> got = conjunto(atk::estados(c.nodo, c.enfocado));
    // Non-fatal checks, so one run reports each missing or surplus state of each row by name.
    for (AtkStateType s : c.con)
      EXPECT_TRUE(got.contains(s)) << c.nombre << ": lacks " << atk_state_type_get_name(s);
    for (AtkStateType s : c.sin)
      EXPECT_FALSE(got.contains(s)) << c.nombre << ": has " << atk_state_type_get_name(s);
  }
}

// ---- The tree --------------------------------------------------------------------------------

// The window (1) holding a panel (1000) with a button (1001), a text (1002) and a check box
// (1003) with a value.
ArbolActualizado arbol_base() {
  // The order of t.nodos matters to the tests below: 1, 1000, 1001, 1002, 1003 sit at indices 0 to
  // 4, and two tests reach 1002 as index 3.
  ArbolActualizado t;
  // Appends a node and returns a reference into the vector. The next call may reallocate it, so
  // finish with the reference before adding another node.
  auto nodo = [&](std::uint64_t id, Rol rol, std::optional<std::string> label,
                  std::optional<Limites> l, std::vector<std::uint64_t> hijos) -> Nodo& {
    Nodo n;
    n.rol = rol;
    n.label = std::move(label);
    n.limites = l;
    n.hijos = std::move(hijos);
    t.nodos.emplace_back(id, std::move(n));
    return t.nodos.back().second;
  };
  nodo(1, Rol::Window, "ventana", std::nullopt, {1000});
  nodo(1000, Rol::GenericContainer, std::nullopt, Limites{0, 0, 400, 300}, {1001, 1002, 1003});
  // The bounds are left, top, right, bottom: {20, 80, 160, 120} is 140 wide and 40 high, which the
  // extents checks rely on.
  nodo(1001, Rol::Button, "Sumar", Limites{20, 80, 160, 120}, {}).acciones = {Accion::Click,
                                                                              Accion::Focus};
  nodo(1002, Rol::GenericContainer, "Contador: 0", Limites{20, 140, 420, 180}, {});
  // The reference can be kept for the lines below because this is the last node added.
  Nodo& check = nodo(1003, Rol::CheckBox, "Bucle", Limites{30, 200, 50, 220}, {});
  check.toggled = false;
  // The value is text. Having one is what makes this node's object offer the AtkValue interface,
  // unlike its siblings.
  check.value = "3";
  check.acciones = {Accion::Click, Accion::Expand, Accion::ScrollIntoView};
  check.expanded = false;
  t.foco = 1;
  return t;
}

// An origin other than 0,0 makes screen coordinates differ from window coordinates, so a mix-up
// shows in the tests.
const atk::Ventana kVentana{.x = 100, .y = 50, .ancho = 640, .alto = 480};

// A null name becomes an empty string, since building a std::string from null is undefined.
std::string nombre(AtkObject* o) {
  const char* n = atk_object_get_name(o);
  return n ? n : "";
}

// Returns a borrowed pointer, or null when there is no child at that index. A caller that needs
// the object after the tree lets go of it must take its own reference.
AtkObject* hijo(AtkObject* o, int i) {
  AtkObject* h = atk_object_ref_accessible_child(o, i);
  if (h) g_object_unref(h);  // the tree keeps it alive
  return h;
}

// The defaulted comparison lets a single EXPECT_EQ check position and size together.
struct Extents {
  gint x, y, w, h;
  bool operator==(const Extents&) const = default;
};
Extents extents(AtkObject* o, AtkCoordType c) {
  Extents e{};
  atk_component_get_extents(ATK_COMPONENT(o), &e.x, &e.y, &e.w, &e.h, c);
  return e;
}

TEST(AtkTree, ObjectsCarryRolesNamesBoundsActionsAndOrder) {
  // Declared before the tree because the handler captures it by reference and must find it alive
  // as long as the tree can call it.
  std::vector<AccessibilityEvent::ActionRequested> pedidas;
  atk::ArbolAtk arbol({.nombre = "demo", .accion = [&](auto p) { pedidas.push_back(p); }});
  arbol.aplicar(arbol_base(), kVentana);

  // The root stands for the application and is not a node of the update: its name comes from the
  // options, and the window, node 1, is its one child.
  AtkObject* app = arbol.raiz();
  EXPECT_EQ(atk_object_get_role(app), ATK_ROLE_APPLICATION);
  EXPECT_EQ(nombre(app), "demo");
  ASSERT_EQ(atk_object_get_n_accessible_children(app), 1);
  AtkObject* ventana = hijo(app, 0);
  EXPECT_EQ(ventana, arbol.objeto(1));
  EXPECT_EQ(atk_object_get_role(ventana), ATK_ROLE_FRAME);
  EXPECT_EQ(nombre(ventana), "ventana");
  EXPECT_EQ(atk_object_get_parent(ventana), app);
  // Node 1 carries no bounds of its own; its extents are those of kVentana.
  EXPECT_EQ(extents(ventana, ATK_XY_SCREEN), (Extents{100, 50, 640, 480}));

  AtkObject* panel = hijo(ventana, 0);
  ASSERT_EQ(atk_object_get_n_accessible_children(panel), 3);
  AtkObject* boton = hijo(panel, 0);
  EXPECT_EQ(boton, arbol.objeto(1001));
  EXPECT_EQ(nombre(hijo(panel, 1)), "Contador: 0");
  // One past the last child gives null.
  EXPECT_EQ(hijo(panel, 3), nullptr);
  EXPECT_EQ(atk_object_get_index_in_parent(hijo(panel, 2)), 2);
  EXPECT_EQ(atk_object_get_parent(boton), panel);
  EXPECT_EQ(atk_object_get_role(boton), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(nombre(boton), "Sumar");
  // Screen: the window's origin plus the node's window bounds; parent: relative to the panel.
  EXPECT_EQ(extents(boton, ATK_XY_SCREEN), (Extents{120, 130, 140, 40}));
  EXPECT_EQ(extents(boton, ATK_XY_WINDOW), (Extents{20, 80, 140, 40}));
  // Equal to the window extents because the panel starts at 0,0 of the window. On screen the same
  // button is at 100+20, 50+80.
  EXPECT_EQ(extents(boton, ATK_XY_PARENT), (Extents{20, 80, 140, 40}));
  // The button has no value, so its object must not claim the interface.
  EXPECT_FALSE(ATK_IS_VALUE(boton));

  // Only the actions a node supports, named as clients know them.
  AtkObject* check = arbol.objeto(1003);
  // The position in this list is the index do_action takes: 1 is "expand" in the calls below, and
  // 3 is out of range and refused.
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(check)), 3);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(check), 0), "click");
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(check), 1), "expand");
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(check), 2), "scroll into view");
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(check), 3));
  ASSERT_TRUE(ATK_IS_VALUE(check));
  gdouble v = 0;
  gchar* texto = nullptr;
  atk_value_get_value_and_text(ATK_VALUE(check), &v, &texto);
  EXPECT_EQ(v, 3.0);
  EXPECT_STREQ(texto, "3");
  // ATK hands over the text as a fresh allocation that the caller frees.
  g_free(texto);

  // Requests go to the handler with the node's id; focus and scrolling through the component.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(check), 1));
  EXPECT_TRUE(atk_component_grab_focus(ATK_COMPONENT(boton)));
  EXPECT_FALSE(atk_component_grab_focus(ATK_COMPONENT(check))) << "not focusable";
  EXPECT_TRUE(atk_component_scroll_to(ATK_COMPONENT(check), ATK_SCROLL_ANYWHERE));
  // Three accepted requests, in call order. The refused index 3 and the refused focus on the check
  // box must have added nothing.
  ASSERT_EQ(pedidas.size(), 3u);
  EXPECT_EQ(pedidas[0].node, 1003u);
  EXPECT_EQ(pedidas[0].action, Accion::Expand);
  EXPECT_EQ(pedidas[1].node, 1001u);
  EXPECT_EQ(pedidas[1].action, Accion::Focus);
  EXPECT_EQ(pedidas[2].action, Accion::ScrollIntoView);
}

// A mailbox that keeps what the handlers post, as the event loop would receive it.
struct RecordingMailbox final : vistral_ui::Mailbox {
  std::vector<vistral_ui::UserEvent> eventos;
  // Returning true tells the sender that the event was accepted.
  bool post(vistral_ui::UserEvent e) override {
    eventos.push_back(std::move(e));
    return true;
  }
};

TEST(AtkTree, AClickPostsTheSameEventTheRuntimeHandlesOnItsThread) {
  // Shared with the handlers, so the test can still read the box after handing it over.
  auto buzon = std::make_shared<RecordingMailbox>();
  atk::ArbolAtk arbol({.nombre = "demo", .accion = manejadores_por_buzon(buzon).accion});
  arbol.aplicar(arbol_base(), kVentana);
  // Index 0 is Click, as the button's actions are Click and then Focus.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(arbol.objeto(1001)), 0));
  ASSERT_EQ(buzon->eventos.size(), 1u);
  // The request is wrapped in two variants: the user event holds an Accessibility, whose event in
  // turn holds the ActionRequested. Each get_if gives null for another alternative, hence the
  // assertions before use.
  const auto* a = std::get_if<vistral_ui::UserEvent::Accessibility>(&buzon->eventos[0].value);
  ASSERT_NE(a, nullptr);
  const auto* pedida = std::get_if<AccessibilityEvent::ActionRequested>(&a->event.value);
  ASSERT_NE(pedida, nullptr);
  EXPECT_EQ(pedida->node, 1001u);
  EXPECT_EQ(pedida->action, Accion::Click);
}

// Records the signals a screen reader listens to, as "<id> <signal>" lines. Objects are named by
// the id they had when it was made, so that a retired object keeps its name. Made after the tree,
// so that it outlives every signal the tree emits.
struct Senales {
  atk::ArbolAtk& arbol;
  std::vector<std::string> vistas;
  // Maps an object's address to the name it had at construction. Lookups here work even after the
  // tree has dropped the id.
  std::map<gpointer, std::string> conocidos;

  // Construct it after the first aplicar: ids that have no object yet are skipped and would get no
  // fixed name.
  explicit Senales(atk::ArbolAtk& a) : arbol(a) {
    conocidos[arbol.raiz()] = "app";
    for (std::uint64_t id : {1, 1000, 1001, 1002, 1003})
      if (AtkObject* o = arbol.objeto(id)) conocidos[o] = std::to_string(id);
  }
  // The snapshot comes first, then the live tree for ids that gained an object later. When 1002 is
  // replaced, the old object is found in the first and the new one in the second, and both print
  // as 1002.
  std::string id_de(gpointer obj) const {
    if (auto it = conocidos.find(obj); it != conocidos.end()) return it->second;
    for (std::uint64_t id : {1002, 1004})
      if (arbol.objeto(id) == obj) return std::to_string(id);
    return "?";
  }
  static void propiedad(AtkObject* o, AtkPropertyValues* v, gpointer self) {
    auto* s = static_cast<Senales*>(self);
    s->vistas.push_back(s->id_de(o) + " " + v->property_name);
  }
  static void estado(AtkObject* o, const gchar* nombre, gboolean valor, gpointer self) {
    auto* s = static_cast<Senales*>(self);
    s->vistas.push_back(s->id_de(o) + " " + nombre + (valor ? "=1" : "=0"));
  }
  static void hijos(AtkObject* o, guint i, gpointer h, gpointer self) {
    auto* s = static_cast<Senales*>(self);
    // The signal's detail tells "add" from "remove" and is not among the handler's arguments, so
    // it is read from the hint of the running emission. A line reads "1000 remove 1 1002": parent,
    // detail, index, child.
    const GSignalInvocationHint* hint = g_signal_get_invocation_hint(o);
    s->vistas.push_back(s->id_de(o) + " " + g_quark_to_string(hint->detail) + " " +
                        std::to_string(i) + " " + s->id_de(h));
  }
  // Connects one object; objects made by a later update are not heard unless connected too. The
  // raw this means the recorder must not be copied or moved once it listens.
  void escuchar(AtkObject* o) {
    g_signal_connect(o, "property-change", G_CALLBACK(propiedad), this);
    g_signal_connect(o, "state-change", G_CALLBACK(estado), this);
    g_signal_connect(o, "children-changed", G_CALLBACK(hijos), this);
  }
};

TEST(AtkTree, AnUnchangedTreeEmitsNothing) {
  atk::ArbolAtk arbol({.nombre = "demo"});
  arbol.aplicar(arbol_base(), kVentana);
  // Made after the first update, so the signals of building the tree are not recorded.
  Senales s{arbol};
  for (std::uint64_t id : {1, 1000, 1001, 1002, 1003})
    s.escuchar(arbol.objeto(id));
  AtkObject* boton = arbol.objeto(1001);
  arbol.aplicar(arbol_base(), kVentana);
  // front() is evaluated just when the check fails, that is, when there is a first entry.
  EXPECT_TRUE(s.vistas.empty()) << s.vistas.front();
  EXPECT_EQ(arbol.objeto(1001), boton) << "the same object stays";
}

TEST(AtkTree, UpdatesEmitWhatChangedAndMarkGoneNodesDefunct) {
  atk::ArbolAtk arbol({.nombre = "demo"});
  arbol.aplicar(arbol_base(), kVentana);
  Senales s{arbol};
  for (std::uint64_t id : {1, 1000, 1001, 1002, 1003})
    s.escuchar(arbol.objeto(id));
  AtkObject* texto = arbol.objeto(1002);
  g_object_ref(texto);  // as a client would hold it

  ArbolActualizado t = arbol_base();
  // Finds a node of the new update by id. The references point into t.nodos, so they are used at
  // once, before the erase and the append below.
  auto nodo = [&](std::uint64_t id) -> Nodo& {
    for (auto& [i, n] : t.nodos)
      if (i == id) return n;
    throw std::runtime_error("no node");
  };
  nodo(1001).label = "Sumar uno";  // name
  nodo(1003).toggled = true;       // checked
  nodo(1003).expanded = true;      // expanded
  // Against the old list 1001, 1002, 1003, this removes index 1 and adds 1004 at index 2; 1003
  // moves from 2 to 1 without a signal of its own.
  nodo(1000).hijos = {1001, 1003, 1004};
  t.nodos.erase(t.nodos.begin() + 3);  // 1002 leaves
  Nodo nuevo;
  nuevo.label = "nuevo";
  t.nodos.emplace_back(1004, nuevo);
  t.foco = 1001;
  arbol.aplicar(t, kVentana);

  // The comparison is exact, so order counts: names and states of surviving nodes, then the
  // children of 1000, then the retired object, and the focus last, with the old holder losing it
  // before the new one gains it.
  const std::vector<std::string> esperadas{
      "1001 accessible-name", "1003 checked=1", "1003 expanded=1", "1000 remove 1 1002",
      "1000 add 2 1004",      "1002 defunct=1", "1 focused=0",     "1001 focused=1",
  };
  EXPECT_EQ(s.vistas, esperadas);

  EXPECT_EQ(arbol.objeto(1002), nullptr);
  // The reference taken above keeps the object usable after the tree has dropped it. It then
  // reports itself defunct, without parent or children.
  EXPECT_TRUE(conjunto(atk_object_ref_state_set(texto)).contains(ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_parent(texto), nullptr);
  EXPECT_EQ(atk_object_get_n_accessible_children(texto), 0);
  g_object_unref(texto);
  EXPECT_EQ(nombre(hijo(arbol.objeto(1000), 2)), "nuevo");
  EXPECT_EQ(atk_object_get_index_in_parent(arbol.objeto(1003)), 1);
}

TEST(AtkTree, GainingAValueReplacesTheObjectInItsPlace) {
  atk::ArbolAtk arbol({.nombre = "demo"});
  arbol.aplicar(arbol_base(), kVentana);
  Senales s{arbol};
  s.escuchar(arbol.objeto(1000));
  AtkObject* antes = arbol.objeto(1002);
  // Holding the old object also keeps its address in use, so the new one cannot land there and
  // defeat the inequality check.
  g_object_ref(antes);
  ArbolActualizado t = arbol_base();
  // Index 3 is node 1002, which had no value in the base tree.
  t.nodos[3].second.value = "7";
  arbol.aplicar(t, kVentana);
  AtkObject* ahora = arbol.objeto(1002);
  EXPECT_NE(ahora, antes);
  // A GObject's interfaces belong to its type, so an existing object cannot start to offer
  // AtkValue; another one takes over the id.
  EXPECT_TRUE(ATK_IS_VALUE(ahora));
  EXPECT_EQ(hijo(arbol.objeto(1000), 1), ahora);
  EXPECT_TRUE(conjunto(atk_object_ref_state_set(antes)).contains(ATK_STATE_DEFUNCT));
  g_object_unref(antes);
  // Just the parent is listened to, so the old object's own defunct signal does not appear here.
  EXPECT_EQ(s.vistas, (std::vector<std::string>{"1000 remove 1 1002", "1000 add 1 1002"}));
}

// ---- When the platform adapter is made -------------------------------------------------------

// Sets environment variables for one test and puts back what was there.
class Entorno {
 public:
  // A null value removes the variable instead of setting it.
  void fijar(const char* nombre, const char* valor) {
    // Saves a variable the first time it is touched, so that setting it twice still restores the
    // original.
    if (!previos_.contains(nombre)) {
      const char* v = std::getenv(nombre);
      // Copied into a string, since the pointer from getenv may not survive the setenv that
      // follows. An empty optional records that the variable did not exist.
      previos_[nombre] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    if (valor) {
      ::setenv(nombre, valor, 1);
    } else {
      ::unsetenv(nombre);
    }
  }
  ~Entorno() {
    for (const auto& [n, v] : previos_) {
      if (v) {
        ::setenv(n.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(n.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> previos_;
};

TEST(AtkAdapter, WithoutABusOrWithNoAtBridgeTheNullAdapterStaysSilently) {
  struct Caso {
    const char* nombre;
    const char* sesion;
    const char* no_at_bridge;
  };
  const Caso casos[] = {
      {"no bus address", nullptr, nullptr},
      {"NO_AT_BRIDGE=1", "unix:path=/nonexistent/bus", "1"},
  };
  plat::window::ScriptedWindow ventana({640, 480});
  for (const Caso& c : casos) {
    // Lives for one iteration, so each case starts from the real environment.
    Entorno e;
    e.fijar("DBUS_SESSION_BUS_ADDRESS", c.sesion);
    // Removed so that a bus address inherited from the desktop running the tests cannot change the
    // result.
    e.fijar("AT_SPI_BUS_ADDRESS", nullptr);
    e.fijar("NO_AT_BRIDGE", c.no_at_bridge);
    int activados = 0;
    // Capturing covers the whole inner block, so anything printed while the adapter is destroyed
    // counts too.
    testing::internal::CaptureStderr();
    {
      auto a = atk::crear_adaptador_plataforma(ventana, {.activado = [&] { ++activados; }});
      EXPECT_FALSE(a->activo()) << c.nombre;
      // An inactive adapter must not even call the builder, which spares the cost of making a tree
      // nobody reads.
      int construidos = 0;
      a->actualizar_si_activo([&] {
        ++construidos;
        return ArbolActualizado{};
      });
      EXPECT_EQ(construidos, 0) << c.nombre;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.nombre;
    EXPECT_EQ(activados, 0) << c.nombre;
  }
}

TEST(AtkAdapter, AnUnreachableBusLeavesItInactiveAfterOneLine) {
  Entorno e;
  // Here an address is present but leads nowhere, so the bridge is attempted and fails, unlike the
  // cases above, which must stay silent.
  e.fijar("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vistral-a11y-bus");
  e.fijar("AT_SPI_BUS_ADDRESS", nullptr);
  e.fijar("NO_AT_BRIDGE", nullptr);
  e.fijar("DISPLAY", nullptr);
  plat::window::ScriptedWindow ventana({640, 480});
  int activados = 0;
  testing::internal::CaptureStderr();
  {
    auto a = atk::crear_adaptador_plataforma(ventana, {.activado = [&] { ++activados; }});
    // Dropping it waits for the bridge's thread, which has given up by then.
  }
  // Read after the block has ended, when the bridge's thread is finished and can add no more
  // output.
  const std::string err = testing::internal::GetCapturedStderr();
  // Counting newlines checks that the failure is reported once and not repeated.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("accesibilidad"), std::string::npos) << err;
  EXPECT_EQ(activados, 0);
}

}  // namespace a11y_atk_test

// The ATK adapter: the window's accessible tree as ATK objects, and the thread that runs the
// ATK-to-AT-SPI bridge on GLib's default main context.
#include "vistral_ui/a11y_atk.hpp"

#include <atk-bridge.h>
#include <atspi/atspi.h>
#include <errno.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "vistral_hal/aviso.hpp"

namespace vistral_ui::a11y::atk {

// ---- Tables ----------------------------------------------------------------------------------

namespace {

constexpr std::array<std::pair<Rol, AtkRole>, 34> kRoles{{
    {Rol::Button, ATK_ROLE_PUSH_BUTTON},
    {Rol::TextInput, ATK_ROLE_ENTRY},
    {Rol::Heading, ATK_ROLE_HEADING},
    {Rol::CheckBox, ATK_ROLE_CHECK_BOX},
    {Rol::Label, ATK_ROLE_LABEL},
    {Rol::Link, ATK_ROLE_LINK},
    {Rol::MenuItem, ATK_ROLE_MENU_ITEM},
    {Rol::Tab, ATK_ROLE_PAGE_TAB},
    {Rol::Image, ATK_ROLE_IMAGE},
    {Rol::Slider, ATK_ROLE_SLIDER},
    {Rol::Group, ATK_ROLE_GROUPING},
    {Rol::TabList, ATK_ROLE_PAGE_TAB_LIST},
    {Rol::Toolbar, ATK_ROLE_TOOL_BAR},
    {Rol::MenuBar, ATK_ROLE_MENU_BAR},
    {Rol::Menu, ATK_ROLE_MENU},
    {Rol::List, ATK_ROLE_LIST},
    {Rol::ListItem, ATK_ROLE_LIST_ITEM},
    {Rol::Tree, ATK_ROLE_TREE},
    {Rol::TreeItem, ATK_ROLE_TREE_ITEM},
    {Rol::Table, ATK_ROLE_TABLE},
    {Rol::Row, ATK_ROLE_TABLE_ROW},
    {Rol::Cell, ATK_ROLE_TABLE_CELL},
    {Rol::ColumnHeader, ATK_ROLE_COLUMN_HEADER},
    {Rol::ProgressIndicator, ATK_ROLE_PROGRESS_BAR},
    {Rol::Alert, ATK_ROLE_ALERT},
    {Rol::Status, ATK_ROLE_STATUSBAR},
    {Rol::Tooltip, ATK_ROLE_TOOL_TIP},
    // ATK has no switch; a two-state button is what screen readers announce for one.
    {Rol::Switch, ATK_ROLE_TOGGLE_BUTTON},
    {Rol::Dialog, ATK_ROLE_DIALOG},
    {Rol::MultilineTextInput, ATK_ROLE_TEXT},
    {Rol::Terminal, ATK_ROLE_TERMINAL},
    {Rol::Splitter, ATK_ROLE_SEPARATOR},
    {Rol::GenericContainer, ATK_ROLE_PANEL},
    {Rol::Window, ATK_ROLE_FRAME},
}};

constexpr bool roles_en_orden() {
  for (std::size_t i = 0; i < kRoles.size(); ++i)
    if (static_cast<std::size_t>(kRoles[i].first) != i) return false;
  return true;
}
static_assert(roles_en_orden(), "one row per bridge role, in the enum's order");

// The states a live node has, as bits of AtkStateType (focus apart: it moves on its own).
std::uint64_t bit(AtkStateType s) {
  return std::uint64_t{1} << static_cast<unsigned>(s);
}
static_assert(ATK_STATE_LAST_DEFINED < 64);

std::uint64_t mascara(const Nodo& n) {
  std::uint64_t m = bit(ATK_STATE_VISIBLE) | bit(ATK_STATE_SHOWING);
  if (!n.disabled) m |= bit(ATK_STATE_ENABLED) | bit(ATK_STATE_SENSITIVE);
  if (n.admite(Accion::Focus)) m |= bit(ATK_STATE_FOCUSABLE);
  if (n.toggled) {
    // A toggled button is pressed or not; everything else is checked or not.
    if (n.rol == Rol::Button) {
      if (*n.toggled) m |= bit(ATK_STATE_PRESSED);
    } else {
      m |= bit(ATK_STATE_CHECKABLE);
      if (*n.toggled) m |= bit(ATK_STATE_CHECKED);
    }
  }
  if (n.expanded) {
    m |= bit(ATK_STATE_EXPANDABLE);
    if (*n.expanded) m |= bit(ATK_STATE_EXPANDED);
  }
  if (n.read_only) m |= bit(ATK_STATE_READ_ONLY);
  if (n.required) m |= bit(ATK_STATE_REQUIRED);
  if (n.rol == Rol::Window) m |= bit(ATK_STATE_ACTIVE);
  return m;
}

constexpr std::uint64_t kIdAplicacion = 0;  // the application object, parent of the window

}  // namespace

AtkRole rol_atk(Rol rol) {
  return kRoles[static_cast<std::size_t>(rol)].second;
}

AtkStateSet* estados(const Nodo& nodo, bool enfocado) {
  AtkStateSet* set = atk_state_set_new();
  const std::uint64_t m = mascara(nodo);
  for (int s = 0; s < ATK_STATE_LAST_DEFINED; ++s)
    if (m & bit(static_cast<AtkStateType>(s)))
      atk_state_set_add_state(set, static_cast<AtkStateType>(s));
  if (enfocado) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  return set;
}

const char* nombre_accion(Accion accion) {
  switch (accion) {
    case Accion::Click:
      return "click";
    case Accion::Focus:
      return "focus";
    case Accion::Expand:
      return "expand";
    case Accion::Collapse:
      return "collapse";
    case Accion::ScrollIntoView:
      return "scroll into view";
    default:
      return "";
  }
}

// ---- The objects -----------------------------------------------------------------------------

struct ArbolAtk::Entrada {
  ArbolAtk* arbol = nullptr;  // null once defunct
  std::uint64_t id = 0;
  std::uint64_t padre = kIdAplicacion;
  int indice = 0;  // in the parent's children
  Nodo nodo;
  std::uint32_t vista = 0;  // the last update that listed it
};

}  // namespace vistral_ui::a11y::atk

namespace {

using vistral_ui::a11y::Accion;
using vistral_ui::a11y::Nodo;
using Entrada = vistral_ui::a11y::atk::ArbolAtk::Entrada;
namespace va = vistral_ui::a11y;
using vistral_ui::a11y::atk::kIdAplicacion;

// One GObject type per shape: a node, and a node that also has a value.
struct VistralNodo {
  AtkObject parent;
  Entrada* e;
};
struct VistralNodoClass {
  AtkObjectClass parent_class;
};

GType vistral_nodo_get_type();
GType vistral_nodo_valor_get_type();

Entrada* entrada_de(gpointer obj) {
  return reinterpret_cast<VistralNodo*>(obj)->e;
}

bool vivo(const Entrada* e) {
  return e != nullptr && e->arbol != nullptr;
}

const gchar* nodo_get_name(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  if (e->id == kIdAplicacion && e->arbol) return e->arbol->opciones().nombre.c_str();
  return e->nodo.label ? e->nodo.label->c_str() : nullptr;
}

const gchar* nodo_get_description(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  return e->nodo.description ? e->nodo.description->c_str() : nullptr;
}

AtkRole nodo_get_role(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  if (e->id == kIdAplicacion) return ATK_ROLE_APPLICATION;
  return va::atk::rol_atk(e->nodo.rol);
}

gint nodo_get_n_children(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  if (!vivo(e)) return 0;
  if (e->id == kIdAplicacion) return e->arbol->objeto(va::kIdRaiz) ? 1 : 0;
  return static_cast<gint>(e->nodo.hijos.size());
}

AtkObject* nodo_ref_child(AtkObject* obj, gint i) {
  Entrada* e = entrada_de(obj);
  if (!vivo(e) || i < 0) return nullptr;
  AtkObject* hijo = nullptr;
  if (e->id == kIdAplicacion) {
    if (i == 0) hijo = e->arbol->objeto(va::kIdRaiz);
  } else if (static_cast<std::size_t>(i) < e->nodo.hijos.size()) {
    hijo = e->arbol->objeto(e->nodo.hijos[static_cast<std::size_t>(i)]);
  }
  return hijo ? ATK_OBJECT(g_object_ref(hijo)) : nullptr;
}

AtkObject* nodo_get_parent(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  if (!vivo(e) || e->id == kIdAplicacion) return nullptr;
  if (e->padre == kIdAplicacion) return e->arbol->raiz();
  return e->arbol->objeto(e->padre);
}

gint nodo_get_index_in_parent(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  return vivo(e) && e->id != kIdAplicacion ? e->indice : -1;
}

AtkStateSet* nodo_ref_state_set(AtkObject* obj) {
  Entrada* e = entrada_de(obj);
  if (!vivo(e)) {
    AtkStateSet* set = atk_state_set_new();
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  if (e->id == kIdAplicacion) return atk_state_set_new();
  return va::atk::estados(e->nodo, e->arbol->foco() == e->id);
}

void nodo_finalize(GObject* obj) {
  delete entrada_de(obj);
  // AtkObject's own, whichever of the two types this is.
  G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(obj);
}

void pedir(Entrada* e, Accion a) {
  if (!vivo(e) || !e->arbol->opciones().accion) return;
  e->arbol->opciones().accion({.node = e->id, .action = a});
}

// Component: bounds on the screen (window origin + node bounds), in the window, or in the parent.
void nodo_get_extents(AtkComponent* comp, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  Entrada* e = entrada_de(comp);
  gint rx = -1, ry = -1, rw = -1, rh = -1;
  if (vivo(e) && e->id != kIdAplicacion) {
    const va::atk::Ventana& v = e->arbol->ventana();
    std::optional<va::Limites> l = e->nodo.limites;
    if (e->id == va::kIdRaiz)
      l = va::Limites{0.0, 0.0, static_cast<double>(v.ancho), static_cast<double>(v.alto)};
    if (l) {
      double ox = 0.0, oy = 0.0;
      if (coords == ATK_XY_SCREEN) {
        ox = v.x;
        oy = v.y;
      } else if (coords == ATK_XY_PARENT && e->padre != kIdAplicacion) {
        if (Entrada* p = e->arbol->entrada(e->padre); p && p->nodo.limites) {
          ox = -p->nodo.limites->x0;
          oy = -p->nodo.limites->y0;
        }
      } else if (coords == ATK_XY_PARENT || e->id == va::kIdRaiz) {
        ox = v.x;
        oy = v.y;
      }
      rx = static_cast<gint>(std::lround(ox + l->x0));
      ry = static_cast<gint>(std::lround(oy + l->y0));
      rw = static_cast<gint>(std::lround(l->x1 - l->x0));
      rh = static_cast<gint>(std::lround(l->y1 - l->y0));
    }
  }
  if (x) *x = rx;
  if (y) *y = ry;
  if (w) *w = rw;
  if (h) *h = rh;
}

gboolean nodo_grab_focus(AtkComponent* comp) {
  Entrada* e = entrada_de(comp);
  if (!vivo(e) || !e->nodo.admite(Accion::Focus)) return FALSE;
  pedir(e, Accion::Focus);
  return TRUE;
}

gboolean nodo_scroll_to(AtkComponent* comp, AtkScrollType) {
  Entrada* e = entrada_de(comp);
  if (!vivo(e) || !e->nodo.admite(Accion::ScrollIntoView)) return FALSE;
  pedir(e, Accion::ScrollIntoView);
  return TRUE;
}

void componente_init(gpointer g, gpointer) {
  auto* iface = static_cast<AtkComponentIface*>(g);
  iface->get_extents = nodo_get_extents;
  iface->grab_focus = nodo_grab_focus;
  iface->scroll_to = nodo_scroll_to;
}

// Action: only those the node supports, in the order of their numbers.
gint nodo_get_n_actions(AtkAction* act) {
  Entrada* e = entrada_de(act);
  return vivo(e) ? static_cast<gint>(e->nodo.acciones.size()) : 0;
}

gboolean nodo_do_action(AtkAction* act, gint i) {
  Entrada* e = entrada_de(act);
  if (!vivo(e) || i < 0 || static_cast<std::size_t>(i) >= e->nodo.acciones.size()) return FALSE;
  pedir(e, e->nodo.acciones[static_cast<std::size_t>(i)]);
  return TRUE;
}

const gchar* nodo_get_action_name(AtkAction* act, gint i) {
  Entrada* e = entrada_de(act);
  if (!vivo(e) || i < 0 || static_cast<std::size_t>(i) >= e->nodo.acciones.size()) return nullptr;
  return va::atk::nombre_accion(e->nodo.acciones[static_cast<std::size_t>(i)]);
}

void accion_init(gpointer g, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(g);
  iface->do_action = nodo_do_action;
  iface->get_n_actions = nodo_get_n_actions;
  iface->get_name = nodo_get_action_name;
}

// Value: the node's value text; its number when the text reads as one.
double numero(const std::string& texto) {
  char* fin = nullptr;
  const double v = std::strtod(texto.c_str(), &fin);
  return fin == texto.c_str() ? 0.0 : v;
}

void nodo_get_value_and_text(AtkValue* val, gdouble* value, gchar** text) {
  Entrada* e = entrada_de(val);
  const std::string texto = e->nodo.value.value_or("");
  if (value) *value = numero(texto);
  if (text) *text = g_strdup(texto.c_str());
}

void valor_init(gpointer g, gpointer) {
  auto* iface = static_cast<AtkValueIface*>(g);
  iface->get_value_and_text = nodo_get_value_and_text;
}

void nodo_class_init(gpointer klass, gpointer) {
  auto* ak = ATK_OBJECT_CLASS(klass);
  ak->get_name = nodo_get_name;
  ak->get_description = nodo_get_description;
  ak->get_role = nodo_get_role;
  ak->get_n_children = nodo_get_n_children;
  ak->ref_child = nodo_ref_child;
  ak->get_parent = nodo_get_parent;
  ak->get_index_in_parent = nodo_get_index_in_parent;
  ak->ref_state_set = nodo_ref_state_set;
  G_OBJECT_CLASS(klass)->finalize = nodo_finalize;
}

GType vistral_nodo_get_type() {
  static const GType tipo = [] {
    GTypeInfo info{};
    info.class_size = sizeof(VistralNodoClass);
    info.class_init = nodo_class_init;
    info.instance_size = sizeof(VistralNodo);
    GType t = g_type_register_static(ATK_TYPE_OBJECT, "VistralNodo", &info, GTypeFlags{});
    const GInterfaceInfo componente{componente_init, nullptr, nullptr};
    const GInterfaceInfo accion{accion_init, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &componente);
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &accion);
    return t;
  }();
  return tipo;
}

GType vistral_nodo_valor_get_type() {
  static const GType tipo = [] {
    GTypeInfo info{};
    info.class_size = sizeof(VistralNodoClass);
    info.instance_size = sizeof(VistralNodo);
    GType t =
        g_type_register_static(vistral_nodo_get_type(), "VistralNodoValor", &info, GTypeFlags{});
    const GInterfaceInfo valor{valor_init, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_VALUE, &valor);
    return t;
  }();
  return tipo;
}

GType tipo_para(const Nodo& n) {
  return n.value ? vistral_nodo_valor_get_type() : vistral_nodo_get_type();
}

AtkObject* nuevo_objeto(GType tipo, Entrada* e) {
  auto* obj = static_cast<AtkObject*>(g_object_new(tipo, nullptr));
  reinterpret_cast<VistralNodo*>(obj)->e = e;
  return obj;
}

void emitir_hijo(AtkObject* padre, const char* senal, std::size_t indice, AtkObject* hijo) {
  g_signal_emit_by_name(padre, senal, static_cast<guint>(indice), static_cast<gpointer>(hijo));
}

// Emits removals for the children that left `antes` and additions for those new in `ahora`.
void emitir_cambio_hijos(va::atk::ArbolAtk& arbol, AtkObject* padre,
                         const std::vector<std::uint64_t>& antes,
                         const std::vector<std::uint64_t>& ahora) {
  std::vector<std::uint64_t> a = antes, b = ahora;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  for (std::size_t i = 0; i < antes.size(); ++i)
    if (!std::binary_search(b.begin(), b.end(), antes[i]))
      if (AtkObject* h = arbol.objeto(antes[i]))
        emitir_hijo(padre, "children-changed::remove", i, h);
  for (std::size_t i = 0; i < ahora.size(); ++i)
    if (!std::binary_search(a.begin(), a.end(), ahora[i]))
      if (AtkObject* h = arbol.objeto(ahora[i])) emitir_hijo(padre, "children-changed::add", i, h);
}

AtkRectangle rectangulo(const std::optional<va::Limites>& l) {
  if (!l) return {-1, -1, -1, -1};
  return {static_cast<gint>(std::lround(l->x0)), static_cast<gint>(std::lround(l->y0)),
          static_cast<gint>(std::lround(l->x1 - l->x0)),
          static_cast<gint>(std::lround(l->y1 - l->y0))};
}

}  // namespace

namespace vistral_ui::a11y::atk {

ArbolAtk::ArbolAtk(OpcionesArbol opciones) : o_(std::move(opciones)) {
  auto* e = new Entrada{.arbol = this, .id = kIdAplicacion};
  app_ = nuevo_objeto(vistral_nodo_get_type(), e);
}

ArbolAtk::~ArbolAtk() {
  for (auto& [id, obj] : objetos_) {
    entrada_de(obj)->arbol = nullptr;
    g_object_unref(obj);
  }
  entrada_de(app_)->arbol = nullptr;
  g_object_unref(app_);
}

AtkObject* ArbolAtk::objeto(std::uint64_t id) const {
  auto it = objetos_.find(id);
  return it == objetos_.end() ? nullptr : it->second;
}

ArbolAtk::Entrada* ArbolAtk::entrada(std::uint64_t id) const {
  AtkObject* obj = objeto(id);
  return obj ? entrada_de(obj) : nullptr;
}

AtkObject* ArbolAtk::crear(std::uint64_t id, const Nodo& nodo) {
  auto* e = new Entrada{.arbol = this, .id = id, .nodo = nodo};
  AtkObject* obj = nuevo_objeto(tipo_para(nodo), e);
  objetos_[id] = obj;
  return obj;
}

void ArbolAtk::retirar(AtkObject* obj) {
  // Clients may still hold it: it stays alive, detached and defunct, until they let go.
  entrada_de(obj)->arbol = nullptr;
  atk_object_notify_state_change(obj, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(obj);
}

void ArbolAtk::aplicar(const ArbolActualizado& arbol, Ventana ventana) {
  const std::uint32_t gen = ++generacion_;
  const bool ventana_movida = !(ventana == ventana_);
  ventana_ = ventana;

  struct CambioHijos {
    AtkObject* padre;
    std::vector<std::uint64_t> antes;
    const std::vector<std::uint64_t>* ahora;
  };
  std::vector<CambioHijos> cambios_hijos;
  std::vector<std::pair<std::uint64_t, AtkObject*>> reemplazados;  // id, the old object
  bool raiz_nueva = false;

  for (const auto& [id, nodo] : arbol.nodos) {
    auto it = objetos_.find(id);
    if (it == objetos_.end()) {
      entrada_de(crear(id, nodo))->vista = gen;
      raiz_nueva = raiz_nueva || id == kIdRaiz;
      continue;
    }
    AtkObject* obj = it->second;
    Entrada* e = entrada_de(obj);
    if (tipo_para(e->nodo) != tipo_para(nodo)) {
      // Gaining or losing a value changes the object's interfaces: a new object replaces it.
      reemplazados.emplace_back(id, obj);
      Entrada* nueva = entrada_de(crear(id, nodo));
      nueva->vista = gen;
      nueva->padre = e->padre;
      nueva->indice = e->indice;
      continue;
    }
    e->vista = gen;
    Nodo& viejo = e->nodo;
    const std::uint64_t m0 = mascara(viejo);
    if (viejo.hijos != nodo.hijos) cambios_hijos.push_back({obj, viejo.hijos, &nodo.hijos});
    const bool nombre = viejo.label != nodo.label;
    const bool descripcion = viejo.description != nodo.description;
    const bool rol = viejo.rol != nodo.rol;
    const bool valor = viejo.value != nodo.value;
    const bool limites = viejo.limites != nodo.limites;
    viejo = nodo;
    if (nombre) g_object_notify(G_OBJECT(obj), "accessible-name");
    if (descripcion) g_object_notify(G_OBJECT(obj), "accessible-description");
    if (rol) g_object_notify(G_OBJECT(obj), "accessible-role");
    if (valor) {
      const std::string& t = *nodo.value;
      g_signal_emit_by_name(obj, "value-changed", numero(t), t.c_str());
    }
    if (limites || (id == kIdRaiz && ventana_movida)) {
      // The window's bounds are the window's place on the screen.
      AtkRectangle r = id == kIdRaiz
                           ? AtkRectangle{ventana.x, ventana.y, static_cast<gint>(ventana.ancho),
                                          static_cast<gint>(ventana.alto)}
                           : rectangulo(nodo.limites);
      g_signal_emit_by_name(obj, "bounds-changed", &r);
    }
    if (const std::uint64_t d = m0 ^ mascara(nodo); d != 0) {
      for (int s = 0; s < ATK_STATE_LAST_DEFINED; ++s)
        if (d & bit(static_cast<AtkStateType>(s)))
          atk_object_notify_state_change(obj, static_cast<AtkStateType>(s),
                                         (mascara(nodo) & bit(static_cast<AtkStateType>(s))) != 0);
    }
  }

  // Parents and places, now that every listed node has its object.
  for (const auto& [id, nodo] : arbol.nodos) {
    for (std::size_t j = 0; j < nodo.hijos.size(); ++j) {
      if (Entrada* h = entrada(nodo.hijos[j])) {
        h->padre = id;
        h->indice = static_cast<int>(j);
      }
    }
  }
  if (Entrada* r = entrada(kIdRaiz)) r->padre = kIdAplicacion;

  for (const CambioHijos& c : cambios_hijos)
    emitir_cambio_hijos(*this, c.padre, c.antes, *c.ahora);
  for (const auto& [id, viejo] : reemplazados) {
    Entrada* e = entrada(id);
    AtkObject* padre = e->padre == kIdAplicacion ? app_ : objeto(e->padre);
    const auto indice = static_cast<std::size_t>(e->indice);
    if (padre) emitir_hijo(padre, "children-changed::remove", indice, viejo);
    retirar(viejo);
    if (padre) emitir_hijo(padre, "children-changed::add", indice, objeto(id));
  }
  if (raiz_nueva) emitir_hijo(app_, "children-changed::add", 0, objeto(kIdRaiz));

  // Ids gone from the tree.
  std::vector<AtkObject*> idos;
  for (auto it = objetos_.begin(); it != objetos_.end();) {
    if (entrada_de(it->second)->vista != gen) {
      idos.push_back(it->second);
      it = objetos_.erase(it);
    } else {
      ++it;
    }
  }
  for (AtkObject* obj : idos)
    retirar(obj);

  if (arbol.foco != foco_) {
    AtkObject* antes = objeto(foco_);
    foco_ = arbol.foco;
    if (antes) atk_object_notify_state_change(antes, ATK_STATE_FOCUSED, FALSE);
    if (AtkObject* ahora = objeto(foco_)) {
      atk_object_notify_state_change(ahora, ATK_STATE_FOCUSED, TRUE);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      atk_focus_tracker_notify(ahora);
#pragma GCC diagnostic pop
    }
  }
}

// ---- ATK's global hooks ----------------------------------------------------------------------

namespace {

// The one application object the bridge exports; set on the bridge's thread.
std::atomic<AtkObject*> g_raiz{nullptr};

struct Oyente {
  guint senal;
  gulong gancho;
};
std::mutex g_oyentes_mutex;
std::map<guint, Oyente> g_oyentes;
guint g_proximo_oyente = 1;

// "Toolkit:Type:signal[:detail]" → an emission hook on that signal of that type. The bridge
// listens to the objects' signals through these.
guint agregar_oyente(GSignalEmissionHook oyente, const gchar* tipo_evento) {
  gchar** partes = g_strsplit(tipo_evento, ":", 4);
  guint id = 0;
  if (g_strv_length(partes) >= 3) {
    const GType tipo = g_type_from_name(partes[1]);
    if (tipo != 0) {
      // Signals are looked up on a class or interface that has been loaded (kept for good).
      if (G_TYPE_IS_INTERFACE(tipo)) {
        g_type_default_interface_ref(tipo);
      } else {
        g_type_class_ref(tipo);
      }
      const guint senal = g_signal_lookup(partes[2], tipo);
      if (senal != 0) {
        const GQuark detalle = partes[3] ? g_quark_from_string(partes[3]) : 0;
        const gulong gancho = g_signal_add_emission_hook(senal, detalle, oyente, nullptr, nullptr);
        std::lock_guard lock(g_oyentes_mutex);
        id = g_proximo_oyente++;
        g_oyentes[id] = {senal, gancho};
      }
    }
  }
  g_strfreev(partes);
  return id;
}

void quitar_oyente(guint id) {
  std::lock_guard lock(g_oyentes_mutex);
  auto it = g_oyentes.find(id);
  if (it == g_oyentes.end()) return;
  g_signal_remove_emission_hook(it->second.senal, it->second.gancho);
  g_oyentes.erase(it);
}

AtkObject* raiz_global() {
  return g_raiz.load();
}
const gchar* nombre_toolkit() {
  return "vistral";
}
const gchar* version_toolkit() {
  return "1";
}

void instalar_util() {
  static std::once_flag una;
  std::call_once(una, [] {
    auto* k = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    k->add_global_event_listener = agregar_oyente;
    k->remove_global_event_listener = quitar_oyente;
    k->get_root = raiz_global;
    k->get_toolkit_name = nombre_toolkit;
    k->get_toolkit_version = version_toolkit;
  });
}

// ---- The adapter -----------------------------------------------------------------------------

struct Envio {
  ArbolActualizado arbol;
  Ventana ventana;
};

// What the UI thread and the bridge's thread share.
struct Compartido {
  Manejadores manejadores;
  std::string nombre;
  std::atomic<bool> activo{false};
  GMainLoop* loop = nullptr;
  std::unique_ptr<ArbolAtk> arbol;  // the bridge's thread only

  std::mutex mutex;
  std::optional<Envio> pendiente;  // the latest tree not applied yet
};

// The first message GLib would have printed while the bridge starts; nothing else is printed.
void guardar_primer_mensaje(const gchar*, GLogLevelFlags, const gchar* mensaje, gpointer datos) {
  auto* primero = static_cast<std::string*>(datos);
  if (primero->empty() && mensaje) *primero = mensaje;
}

void hilo_del_puente(std::shared_ptr<Compartido> c) {
  GMainContext* ctx = g_main_context_default();
  if (!g_main_context_acquire(ctx)) {
    vistral_hal::aviso::escribir(
        "vistral-ui · accesibilidad: el contexto principal de GLib ya tiene dueño; sigo sin "
        "lector de pantalla");
    return;
  }
  instalar_util();
  c->arbol = std::make_unique<ArbolAtk>(OpcionesArbol{
      .nombre = c->nombre,
      .accion = c->manejadores.accion,
  });
  g_raiz.store(c->arbol->raiz());

  std::string primero;
  const GLogFunc previo = g_log_set_default_handler(guardar_primer_mensaje, &primero);
  // Asked first on its own: the bridge keeps some memory when it fails to reach the bus.
  int r = atspi_get_a11y_bus() ? 0 : -1;
  if (r == 0) {
    int argc = 0;
    char** argv = nullptr;
    r = atk_bridge_adaptor_init(&argc, &argv);
  }
  g_log_set_default_handler(previo, nullptr);
  if (r != 0) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui · accesibilidad: no hay bus de accesibilidad ({}); sigo sin "
                    "lector de pantalla",
                    primero.empty() ? "el puente no arrancó" : primero));
  } else {
    c->activo.store(true);
    if (c->manejadores.activado) c->manejadores.activado();
    g_main_loop_run(c->loop);
    c->activo.store(false);
    atk_bridge_adaptor_cleanup();
  }
  g_raiz.store(nullptr);
  c->arbol.reset();
  g_main_context_release(ctx);
}

gboolean aplicar_pendiente(gpointer datos) {
  auto* c = static_cast<std::shared_ptr<Compartido>*>(datos);
  std::optional<Envio> envio;
  {
    std::lock_guard lock((*c)->mutex);
    envio = std::move((*c)->pendiente);
    (*c)->pendiente.reset();
  }
  if (envio && (*c)->arbol) (*c)->arbol->aplicar(envio->arbol, envio->ventana);
  return G_SOURCE_REMOVE;
}

void soltar(gpointer datos) {
  delete static_cast<std::shared_ptr<Compartido>*>(datos);
}

gboolean parar_loop(gpointer datos) {
  g_main_loop_quit(static_cast<GMainLoop*>(datos));
  return G_SOURCE_REMOVE;
}

class AdaptadorAtk final : public Adaptador {
 public:
  AdaptadorAtk(const plat::window::Window& window, Manejadores m, std::string nombre)
      : window_(window), c_(std::make_shared<Compartido>()) {
    c_->manejadores = std::move(m);
    c_->nombre = std::move(nombre);
    c_->loop = g_main_loop_new(g_main_context_default(), FALSE);
    hilo_ = std::thread(hilo_del_puente, c_);
  }

  ~AdaptadorAtk() override {
    // The loop may never run (the bridge did not start): the source keeps its own reference.
    g_idle_add_full(G_PRIORITY_HIGH, parar_loop, g_main_loop_ref(c_->loop),
                    reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
    hilo_.join();
    g_main_loop_unref(c_->loop);
  }

  bool activo() const override { return c_->activo.load(); }

  void actualizar_si_activo(const std::function<ArbolActualizado()>& construir) override {
    if (!activo()) return;
    const plat::window::ScreenPoint p = window_.position();
    const plat::window::Size t = window_.pixel_size();
    Envio envio{.arbol = construir(), .ventana = {p.x, p.y, t.width, t.height}};
    bool avisar = false;
    {
      std::lock_guard lock(c_->mutex);
      avisar = !c_->pendiente.has_value();
      c_->pendiente = std::move(envio);
    }
    // One wake-up per batch: a later tree replaces one the bridge has not taken yet.
    if (avisar)
      g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, aplicar_pendiente,
                                 new std::shared_ptr<Compartido>(c_), soltar);
  }

 private:
  const plat::window::Window& window_;
  std::shared_ptr<Compartido> c_;
  std::thread hilo_;
};

bool bus_alcanzable_posible() {
  // Without either address there is no bus to ask, and nothing should wait for one.
  const char* sesion = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* a11y = std::getenv("AT_SPI_BUS_ADDRESS");
  return (sesion && *sesion) || (a11y && *a11y);
}

}  // namespace

std::unique_ptr<Adaptador> crear_adaptador_plataforma(const plat::window::Window& window,
                                                      Manejadores manejadores) {
  const char* no = std::getenv("NO_AT_BRIDGE");
  if ((no && std::string_view(no) == "1") || !bus_alcanzable_posible())
    return crear_adaptador_nulo(window, std::move(manejadores));
  return std::make_unique<AdaptadorAtk>(window, std::move(manejadores),
                                        program_invocation_short_name);
}

}  // namespace vistral_ui::a11y::atk

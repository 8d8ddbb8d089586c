// The accessibility adapter of Linux desktops: every node of the window's accessible tree becomes
// an ATK object, and the ATK-to-AT-SPI bridge puts them on the accessibility bus, where screen
// readers find them. The bridge runs on GLib's default main context, owned by a thread of the
// adapter: the UI thread only builds the tree and hands it over, and a client's action request
// goes back through the adapter's handlers (posted as user events, handled on the UI thread).
//
// The adapter is made only when an accessibility bus may be reachable (a session bus or
// AT_SPI_BUS_ADDRESS is set) and NO_AT_BRIDGE is not "1"; otherwise the null adapter stays. When
// the bridge cannot reach the bus the adapter stays inactive, after one line on standard error.
//
//   RuntimeOptions{..., .crear_adaptador = a11y::atk::crear_adaptador_plataforma};
//
// `ArbolAtk` is the exported tree without any bus, for tests and benchmarks:
//
//   a11y::atk::ArbolAtk arbol({.nombre = "demo", .accion = [](auto pedida) { ... }});
//   arbol.aplicar(a11y::build_tree(...), {.x = 10, .y = 20, .ancho = 800, .alto = 600});
//   AtkObject* boton = arbol.objeto(1001);
#pragma once

#include <atk/atk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "vistral_ui/a11y.hpp"
#include "vistral_ui/a11y_arbol.hpp"

namespace vistral_ui::a11y::atk {

// ATK's role for each bridge role (one table).
AtkRole rol_atk(Rol rol);

// The states of a live node; `enfocado` when it holds the tree's focus.
AtkStateSet* estados(const Nodo& nodo, bool enfocado);

// The name an action has on the bus: "click", "focus", "expand", "collapse", "scroll into view".
const char* nombre_accion(Accion accion);

// Where the window is on the screen: the root's extents and the origin of every node's bounds.
struct Ventana {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t ancho = 0;
  std::uint32_t alto = 0;
  bool operator==(const Ventana&) const = default;
};

struct OpcionesArbol {
  std::string nombre;  // the application's name on the bus
  // Called on the thread that runs the bridge when a client asks for an action.
  std::function<void(AccessibilityEvent::ActionRequested)> accion;
};

// The ATK objects of one window's tree under an application object. Not thread-safe: it lives on
// the thread that runs the bridge. Objects whose id leaves the tree are marked defunct; clients
// that still hold them see no children, no parent and the state defunct.
class ArbolAtk {
 public:
  explicit ArbolAtk(OpcionesArbol opciones);
  ~ArbolAtk();
  ArbolAtk(const ArbolAtk&) = delete;
  ArbolAtk& operator=(const ArbolAtk&) = delete;

  // The application object: its one child is the window (id 1) once a tree was applied.
  AtkObject* raiz() const { return app_; }
  // The object of a node id in the current tree, or null.
  AtkObject* objeto(std::uint64_t id) const;

  // Replaces what changed since the last tree and emits the signals a screen reader listens to:
  // name, description, role, value, bounds, states, children and focus.
  void aplicar(const ArbolActualizado& arbol, Ventana ventana);

  // Internal to the objects: the node behind an id, the action handler, the window.
  struct Entrada;
  Entrada* entrada(std::uint64_t id) const;
  const OpcionesArbol& opciones() const { return o_; }
  const Ventana& ventana() const { return ventana_; }
  std::uint64_t foco() const { return foco_; }

 private:
  AtkObject* crear(std::uint64_t id, const Nodo& nodo);
  void retirar(AtkObject* objeto);

  OpcionesArbol o_;
  AtkObject* app_ = nullptr;
  std::unordered_map<std::uint64_t, AtkObject*> objetos_;  // one reference each
  Ventana ventana_;
  std::uint64_t foco_ = 0;        // none yet
  std::uint32_t generacion_ = 0;  // of the last update, stamped on the nodes it listed
};

// The platform's adapter for `window` (see above); never blocks on a bus.
std::unique_ptr<Adaptador> crear_adaptador_plataforma(const plat::window::Window& window,
                                                      Manejadores manejadores);

}  // namespace vistral_ui::a11y::atk

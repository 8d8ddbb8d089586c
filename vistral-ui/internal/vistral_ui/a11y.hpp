// The accessibility adapter of a window: the bridge to the platform's assistive technology.
// It is created for the window before the window is first shown, with three handlers that the
// bridge calls from any thread; each handler posts a `UserEvent::Accessibility`, so the UI thread
// does the work. The runtime's default adapter never activates; `run` uses the ATK adapter
// (a11y_atk.hpp) when an accessibility bus is reachable. Tests use the recording adapter and play
// the platform's part.
//
//   auto adaptador = a11y::crear_adaptador_nulo(window, a11y::manejadores_por_buzon(buzon));
//   adaptador->actualizar_si_activo([&] { return a11y::build_tree(...); });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "plat/window/events.hpp"
#include "plat/window/window.hpp"
#include "vistral_ui/a11y_arbol.hpp"
#include "vistral_ui/user_event.hpp"

namespace vistral_ui::a11y {

// What the bridge calls; each may run on any thread.
struct Manejadores {
  std::function<void()> activado;  // the platform asks for the first tree
  std::function<void(AccessibilityEvent::ActionRequested)> accion;
  std::function<void()> desactivado;
};

// Handlers that post the matching events into `buzon`; each holds its own reference.
Manejadores manejadores_por_buzon(std::shared_ptr<Mailbox> buzon);

class Adaptador {
 public:
  virtual ~Adaptador() = default;
  // True while assistive technology listens (the tree is pushed only then).
  virtual bool activo() const = 0;
  // Hands the platform the tree `construir` makes; runs it only while active.
  virtual void actualizar_si_activo(const std::function<ArbolActualizado()>& construir) = 0;
};

// Makes the adapter of a window that has not been visible yet.
using CrearAdaptador =
    std::function<std::unique_ptr<Adaptador>(const plat::window::Window&, Manejadores)>;

// The default: no platform bridge, never active.
std::unique_ptr<Adaptador> crear_adaptador_nulo(const plat::window::Window& window,
                                                Manejadores manejadores);

// Records its creation and lets a test act as the platform. Shared with the test through
// `Grabacion`, which outlives the adapter the runtime drops.
class AdaptadorGrabador final : public Adaptador {
 public:
  struct Grabacion {
    std::vector<plat::window::WindowId> ventanas;  // one per adapter created
    std::vector<bool> ventana_visible_al_crear;    // the window's visibility then
    Manejadores manejadores;                       // those of the last adapter
    bool activo = false;
    int actualizaciones = 0;                // calls, active or not
    std::vector<ArbolActualizado> arboles;  // what the builder made, while active
  };

  explicit AdaptadorGrabador(std::shared_ptr<Grabacion> g) : g_(std::move(g)) {}
  bool activo() const override { return g_->activo; }
  void actualizar_si_activo(const std::function<ArbolActualizado()>& construir) override;

  // A factory whose adapters record into `g`.
  static CrearAdaptador fabrica(std::shared_ptr<Grabacion> g);

  // The platform's side: switch active and ask for the tree, request an action, switch off.
  static void activar(Grabacion& g);
  static void pedir_accion(Grabacion& g, AccessibilityEvent::ActionRequested accion);
  static void desactivar(Grabacion& g);

 private:
  std::shared_ptr<Grabacion> g_;
};

}  // namespace vistral_ui::a11y

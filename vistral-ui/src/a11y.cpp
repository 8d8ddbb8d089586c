/*
 * Passes accessibility events to the runtime's mailbox and supplies two stand-alone adapters: one
 * that ignores everything and one that writes what happens to it into a shared record. The
 * recorder's factory stores the handlers it is given in that record, and the static calls later
 * run them as a platform bridge would. So the factory's product must be created before those calls
 * reach any handler.
 */
#include "vistral_ui/a11y.hpp"

#include <utility>

namespace vistral_ui::a11y {

namespace {

class AdaptadorNulo final : public Adaptador {
 public:
  bool activo() const override { return false; }
  void actualizar_si_activo(const std::function<ArbolActualizado()>&) override {}
};

void publicar_evento(const std::shared_ptr<Mailbox>& buzon, AccessibilityEvent e) {
  // A closed loop drops the event; the bridge has nobody to tell.
  (void)buzon->post(UserEvent{UserEvent::Accessibility{std::move(e)}});
}

}  // namespace

Manejadores manejadores_por_buzon(std::shared_ptr<Mailbox> buzon) {
  return Manejadores{
      .activado = [b = buzon] { publicar_evento(b, {AccessibilityEvent::InitialTreeRequested{}}); },
      .accion =
          [b = buzon](AccessibilityEvent::ActionRequested a) { publicar_evento(b, {std::move(a)}); },
      .desactivado = [b = buzon] { publicar_evento(b, {AccessibilityEvent::Disabled{}}); },
  };
}

std::unique_ptr<Adaptador> crear_adaptador_nulo(const plat::window::Window&, Manejadores) {
  return std::make_unique<AdaptadorNulo>();
}

CrearAdaptador AdaptadorGrabador::fabrica(std::shared_ptr<Grabacion> g) {
  return [g](const plat::window::Window& window, Manejadores m) -> std::unique_ptr<Adaptador> {
    g->ventanas.push_back(window.id());
    g->ventana_visible_al_crear.push_back(!window.hidden());
    // The record holds one set of handlers: a second adapter made with it replaces the first
    // one's.
    g->manejadores = std::move(m);
    return std::make_unique<AdaptadorGrabador>(g);
  };
}

void AdaptadorGrabador::actualizar_si_activo(const std::function<ArbolActualizado()>& construir) {
  // Counted even while inactive; the tree is built only when active, so the two tallies can
  // differ.
  ++g_->actualizaciones;
  if (g_->activo) g_->arboles.push_back(construir());
}

void AdaptadorGrabador::activar(Grabacion& g) {
  // Set before the handler runs, so an update made from inside it already records its tree.
  g.activo = true;
  if (g.manejadores.activado) g.manejadores.activado();
}

void AdaptadorGrabador::pedir_accion(Grabacion& g, AccessibilityEvent::ActionRequested accion) {
  if (g.manejadores.accion) g.manejadores.accion(std::move(accion));
}

void AdaptadorGrabador::desactivar(Grabacion& g) {
  g.activo = false;
  if (g.manejadores.desactivado) g.manejadores.desactivado();
}

}  // namespace vistral_ui::a11y

// The runtime's side of the accessibility bridge: pushing the tree after a frame, and the
// bridge's requests, which arrive as user events on the UI thread.
#include <utility>
#include <variant>

#include "vistral_ui/a11y_arbol.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::push_a11y_tree(pw::ActiveLoop&) {
  // Without a fresh cache there is no tree to tell: the next frame pushes one.
  if (!state_ || !state_->render_cache) return;
  RuntimeState& s = *state_;
  const RenderCache& cache = *s.render_cache;
  std::optional<std::size_t> foco;
  if (s.input.focused_key) {
    for (std::size_t i = 0; i < cache.mounted.nodes.size(); ++i) {
      if (cache.mounted.nodes[i].raro().focus_key == s.input.focused_key) {
        foco = i;
        break;
      }
    }
  }
  if (!s.model.has_value()) fatal("model");
  if (!s.a11y_adapter) return;
  // The overlay tree is never exported: a client sees the main tree only.
  s.a11y_adapter->actualizar_si_activo([&] {
    return a11y::build_tree(cache.mounted.nodes, cache.layout, foco, app_.title,
                            a11y::kArbolVentana);
  });
}

void Runtime::handle_accessibility(pw::ActiveLoop& loop, AccessibilityEvent evento) {
  // Every event applies to the primary window's tree, whatever window the bridge names.
  if (!state_) return;
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, AccessibilityEvent::InitialTreeRequested>) {
          // No tree yet (or a stale one): the frame this asks for pushes it.
          if (!state_->render_cache) {
            loop.request_redraw(state_->window->id());
          } else {
            push_a11y_tree(loop);
          }
        } else if constexpr (std::is_same_v<E, AccessibilityEvent::ActionRequested>) {
          // A stale cache no longer matches what the client saw: the request is ignored.
          if (!state_->render_cache) return;
          const RenderCache& cache = *state_->render_cache;
          a11y::Resultado r =
              a11y::resolver_accion(cache.mounted.nodes, cache.layout, e.node, e.action);
          if (auto* f = std::get_if<a11y::Resultado::Foco>(&r.value)) {
            state_->input.focused_key = f->key;
            state_->invalidar_render();
            loop.request_redraw(state_->window->id());
          } else if (auto* m = std::get_if<a11y::Resultado::Mensaje>(&r.value)) {
            dispatch_model(loop, std::move(m->mensaje));
          }
        }
        // Deactivated: nothing to do; the adapter stops running the builder by itself.
      },
      evento.value);
}

}  // namespace vistral_ui

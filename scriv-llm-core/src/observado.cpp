#include "scriv_llm_core/observado.hpp"

#include <utility>

#include "ia_latido/latido.hpp"

namespace scriv_llm_core {

namespace {

// A cancelled call is an abandoned one: the guard goes unclosed, which only withdraws its
// running-request file. A stop that came as the inner call ended counts as one too, since the
// caller is told the call was cancelled.
ChatResult registrar(ia_latido::Latido latido, ChatResult result, const std::stop_token& stop) {
  if (stop.stop_requested()) return std::unexpected(ChatError::cancelled());
  if (result) {
    std::move(latido).ok();
  } else if (result.error().kind != ChatError::Cancelled) {
    std::move(latido).fallo(to_string(result.error()));
  }
  return result;
}

}  // namespace

Observado::Observado(std::string app, std::string backend, std::shared_ptr<const ChatClient> inner,
                     ia_latido::Plataforma plataforma)
    : app(std::move(app)),
      backend(std::move(backend)),
      inner(std::move(inner)),
      plataforma(std::move(plataforma)) {}

ChatResult Observado::do_complete(const ChatRequest& request, std::stop_token stop) const {
  auto latido = ia_latido::anunciar(app, backend, inner->model_id(), plataforma);
  return registrar(std::move(latido), inner->complete(request, stop), stop);
}

ChatResult Observado::do_stream(const ChatRequest& request, const OnDelta& on_delta,
                                std::stop_token stop) const {
  auto latido = ia_latido::anunciar(app, backend, inner->model_id(), plataforma);
  return registrar(std::move(latido), inner->stream(request, on_delta, stop), stop);
}

}  // namespace scriv_llm_core

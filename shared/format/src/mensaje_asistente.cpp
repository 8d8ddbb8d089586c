// The assistant's messages in the compact binary form.
#include "codigo.hpp"
#include "format/cable.hpp"

namespace format::cable {

namespace {

using detail::Reader;
using detail::Writer;

// The variant's index goes first, then the fields of the one alternative held. Reordering the
// variant's alternatives would renumber the encoding, and the cases in `take_accion` would have to
// follow.
void put_accion(Writer& w, const AccionPropuesta& a) {
  w.index(static_cast<std::uint32_t>(a.index()));
  if (const auto* v = std::get_if<LanzarApp>(&a)) w.u32(v->app);
  if (const auto* v = std::get_if<InstalarApp>(&a)) w.fixed(v->paquete);
  if (const auto* v = std::get_if<CambiarConfiguracion>(&a)) w.fixed(v->configuracion);
  if (const auto* v = std::get_if<Notar>(&a)) w.text(v->texto);
}

// The default case reads alternative 3. After a failed read the value built here means nothing;
// the reader keeps the failure and `deserializar` discards the message.
AccionPropuesta take_accion(Reader& r) {
  switch (r.index(4)) {
    case 0:
      return LanzarApp{r.u32()};
    case 1:
      return InstalarApp{r.fixed<32>()};
    case 2:
      return CambiarConfiguracion{r.fixed<32>()};
    default:
      return Notar{r.text()};
  }
}

// Index 0 is a query, 1 a proposal and 2 an error, matching `take_mensaje`. The error branch is
// spelled out, so a new alternative would write only its index until it gets a branch of its own.
void put_mensaje(Writer& w, const MensajeAsistente& m) {
  w.index(static_cast<std::uint32_t>(m.valor.index()));
  if (const auto* c = std::get_if<Consulta>(&m.valor)) {
    w.u64(c->id);
    w.text(c->texto);
    w.list(std::span(c->contexto.textos), [](Writer& w, const std::string& t) { w.text(t); });
    detail::put_optional_digest(w, c->contexto.referencia_a);
    detail::put_optional_digest(w, c->contexto.referencia_b);
  } else if (const auto* p = std::get_if<Propuesta>(&m.valor)) {
    w.u64(p->id);
    put_accion(w, p->accion);
    w.text(p->motivo);
    w.f32(p->confianza);
  } else if (const auto* e = std::get_if<Error>(&m.valor)) {
    w.u64(e->id);
    w.text(e->texto);
  }
}

// Fields are read in declaration order: braced initialisers evaluate left to right.
MensajeAsistente take_mensaje(Reader& r) {
  switch (r.index(3)) {
    case 0:
      return {Consulta{r.u64(), r.text(),
                       Contexto{r.list<std::string>([](Reader& r) { return r.text(); }),
                                detail::take_optional_digest(r), detail::take_optional_digest(r)}}};
    case 1:
      // The confidence is taken as read, with no range check.
      return {Propuesta{r.u64(), take_accion(r), r.text(), r.f32()}};
    default:
      return {Error{r.u64(), r.text()}};
  }
}

}  // namespace

// Returns the compact form's own error instead of mapping it to one of this module's.
std::expected<Bytes, plat::binform::EncodeError> MensajeAsistente::serializar() const {
  Writer w;
  put_mensaje(w, *this);
  return std::move(w).finish();
}

std::expected<MensajeAsistente, plat::binform::DecodeError> MensajeAsistente::deserializar(
    std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  MensajeAsistente m = take_mensaje(r);
  // One check after all the reads is enough, because the reader remembers a failure. Its error is
  // dereferenced only on this path.
  if (!r.ok()) return std::unexpected(*r.error());
  return m;
}

}  // namespace format::cable

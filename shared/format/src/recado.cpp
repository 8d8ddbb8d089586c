// Errands: encoding, id and the rules that make a body acceptable.
#include "format/recado.hpp"

#include <fmt/format.h>

#include "codigo.hpp"
#include "format/cable.hpp"

namespace format::recado {

using detail::Reader;
using detail::Writer;

std::string to_string(const ErrorRecado& e) {
  // Codificacion has no test of its own here: whatever the three checks above the last return do
  // not match ends up there.
  if (const auto* v = std::get_if<VersionDesconocida>(&e))
    return fmt::format("recado :: version {} desconocida", v->version);
  if (std::holds_alternative<VigenciaNula>(e)) return "recado :: vigencia nula";
  if (std::holds_alternative<OperacionInvalida>(e)) return "recado :: operacion invalida";
  return "recado :: codificacion fallida";
}

namespace {

void put_destino(Writer& w, const Destino& d) {
  // The variant's position is the tag that gets written, so reordering the alternatives of Destino
  // changes the byte form. A key is 0 and its 32 bytes, a name is 1 and its text, and Cualquiera
  // is the bare tag 2.
  w.index(static_cast<std::uint32_t>(d.index()));
  if (const auto* c = std::get_if<destino::Clave>(&d)) w.fixed(c->clave);
  if (const auto* n = std::get_if<destino::Nombre>(&d)) w.text(n->nombre);
}

Destino take_destino(Reader& r) {
  switch (r.index(3)) {
    case 0:
      return destino::Clave{r.fixed<32>()};
    case 1:
      return destino::Nombre{r.text()};
    default:
      return destino::Cualquiera{};
  }
}

void put_cuerpo(Writer& w, const CuerpoRecado& c) {
  w.u8(c.version);
  w.fixed(c.remitente);
  put_destino(w, c.destino);
  w.text(c.operacion);
  w.bytes(c.carga);
  w.u32(c.vigencia);
  detail::put_optional_digest(w, c.referencia_a);
  detail::put_optional_digest(w, c.referencia_b);
}

CuerpoRecado take_cuerpo(Reader& r) {
  // Braced initialisers run left to right, which makes these reads follow the order of put_cuerpo.
  // The same calls as arguments in parentheses would have no fixed order.
  return {r.u8(),
          r.fixed<32>(),
          take_destino(r),
          r.text(),
          r.bytes(),
          r.u32(),
          detail::take_optional_digest(r),
          detail::take_optional_digest(r)};
}

// Two non-empty parts around the first dot; later dots belong to the second part.
bool operacion_valida(std::string_view op) {
  // "a.b" has its dot at 1 and 2 < 3, so it passes; "a." fails on 2 < 2, and ".b" fails because
  // its dot is at 0.
  const std::size_t punto = op.find('.');
  return punto != std::string_view::npos && punto > 0 && punto + 1 < op.size();
}

}  // namespace

std::expected<Digest, ErrorRecado> CuerpoRecado::id() const {
  // The hash covers the encoded body alone, so the signature held by Recado does not change the
  // id.
  auto bytes =
      detail::encode_with([&](Writer& w) { put_cuerpo(w, *this); }, ErrorRecado{Codificacion{}});
  if (!bytes) return std::unexpected(bytes.error());
  return cable::hash(*bytes);
}

std::expected<void, ErrorRecado> CuerpoRecado::validar() const {
  // The first failing check decides the error: a body with a wrong version and vigencia 0 reports
  // the version.
  if (version != kVersion) return std::unexpected(VersionDesconocida{version});
  if (vigencia == 0) return std::unexpected(VigenciaNula{});
  if (!operacion_valida(operacion)) return std::unexpected(OperacionInvalida{});
  return {};
}

std::expected<Digest, ErrorRecado> Recado::id() const {
  return cuerpo.id();
}

std::expected<Bytes, ErrorRecado> Recado::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        put_cuerpo(w, cuerpo);
        w.fixed(firma);
      },
      ErrorRecado{Codificacion{}});
}

std::expected<Recado, ErrorRecado> Recado::deserializar(std::span<const std::uint8_t> bytes) {
  auto r = detail::decode_with<Recado>(
      bytes,
      [](Reader& r) {
        return Recado{take_cuerpo(r), r.fixed<64>()};
      },
      ErrorRecado{Codificacion{}});
  if (!r) return r;
  // A body that decodes but breaks a rule is refused with validar's own error, not Codificacion.
  if (auto valid = r->cuerpo.validar(); !valid) return std::unexpected(valid.error());
  return r;
}

}  // namespace format::recado

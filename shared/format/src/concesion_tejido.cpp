// Fabric grants: encoding, id, validation, and the pattern language.
#include "format/concesion_tejido.hpp"

#include <fmt/format.h>

#include "codigo.hpp"
#include "format/cable.hpp"

namespace format::concesion_tejido {

using detail::Reader;
using detail::Writer;

std::string to_string(const ErrorConcesion& e) {
  if (const auto* v = std::get_if<VersionDesconocida>(&e))
    return fmt::format("concesion :: version {} desconocida", v->version);
  if (std::holds_alternative<VentanaVacia>(e)) return "concesion :: ventana vacia";
  if (std::holds_alternative<PatronInvalido>(e)) return "concesion :: patron invalido";
  return "concesion :: codificacion fallida";
}

namespace {

// Shared by `id` and `serializar`, so the id is a hash of the same body bytes that open a
// serialized grant. Changing the order or width of a field changes every id.
void put_cuerpo(Writer& w, const CuerpoConcesion& c) {
  w.u8(c.version);
  w.fixed(c.titular);
  w.text(c.patron);
  w.u64(c.desde);
  w.u64(c.hasta);
  w.fixed(c.contexto);
}

CuerpoConcesion take_cuerpo(Reader& r) {
  return {r.u8(), r.fixed<32>(), r.text(), r.u64(), r.u64(), r.fixed<32>()};
}

}  // namespace

// The signature is left out, so two grants with equal bodies share an id whatever signatures they
// carry.
std::expected<Digest, ErrorConcesion> CuerpoConcesion::id() const {
  auto bytes =
      detail::encode_with([&](Writer& w) { put_cuerpo(w, *this); }, ErrorConcesion{Codificacion{}});
  if (!bytes) return std::unexpected(bytes.error());
  return cable::hash(*bytes);
}

// Only the first failure is reported, version before window before pattern. `hasta` equal to
// `desde` counts as empty, because the end is exclusive.
std::expected<void, ErrorConcesion> CuerpoConcesion::validar() const {
  if (version != kVersion) return std::unexpected(VersionDesconocida{version});
  if (hasta <= desde) return std::unexpected(VentanaVacia{});
  if (!patron_bien_formado(patron)) return std::unexpected(PatronInvalido{});
  return {};
}

// Does not call `validar` and does not check the signature; a caller who built the body by hand
// must do both first.
bool CuerpoConcesion::permite(const Clave& identidad, std::string_view nombre,
                              std::uint64_t ahora) const {
  return titular == identidad && desde <= ahora && ahora < hasta && patron_cubre(patron, nombre);
}

std::expected<Digest, ErrorConcesion> ConcesionTejido::id() const {
  return cuerpo.id();
}

std::expected<Bytes, ErrorConcesion> ConcesionTejido::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        put_cuerpo(w, cuerpo);
        w.fixed(firma);
      },
      ErrorConcesion{Codificacion{}});
}

std::expected<ConcesionTejido, ErrorConcesion> ConcesionTejido::deserializar(
    std::span<const std::uint8_t> bytes) {
  auto c = detail::decode_with<ConcesionTejido>(
      bytes,
      [](Reader& r) {
        return ConcesionTejido{take_cuerpo(r), r.fixed<64>()};
      },
      ErrorConcesion{Codificacion{}});
  if (!c) return c;
  // `serializar` does not validate, so a grant with a bad window or pattern can be written but is
  // refused here on the way back.
  if (auto valid = c->cuerpo.validar(); !valid) return std::unexpected(valid.error());
  return c;
}

bool patron_cubre(std::string_view patron, std::string_view nombre) {
  if (patron == "*") return true;
  // For "app.*" the part kept is "app.", so "app.x" and "app.x.y" are covered while "app", "app."
  // and "apple.x" are not.
  if (patron.ends_with(".*")) {
    // The prefix and its dot, then at least one more byte.
    const std::string_view con_punto = patron.substr(0, patron.size() - 1);
    return nombre.size() > con_punto.size() && nombre.starts_with(con_punto);
  }
  return patron == nombre;
}

// Accepts three shapes: "*", one dotless prefix followed by ".*", and a literal name with a dot
// inside it. `patron_cubre` does not repeat these checks.
bool patron_bien_formado(std::string_view patron) {
  if (patron == "*") return true;
  if (patron.ends_with(".*")) {
    const std::string_view prefijo = patron.substr(0, patron.size() - 2);
    // Refuses ".*", "a.b.*" and "*.*".
    return !prefijo.empty() && !prefijo.contains('.') && !prefijo.contains('*');
  }
  if (patron.contains('*')) return false;
  const std::size_t punto = patron.find('.');
  // Only the first dot is examined: "a.b" and "a.b.c" pass, while "ab", ".b" and "a." fail.
  return punto != std::string_view::npos && punto > 0 && punto + 1 < patron.size();
}

}  // namespace format::concesion_tejido

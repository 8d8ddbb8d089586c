// The JSON forms of the chord sheet's records. Pattern indexes read as "usize" and the seed as
// "u64"; since both are the same C++ type here, slots and settings go through file-side mirrors
// that hold the index in a type of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>

#include "korin_acordes/cancion.hpp"
#include "korin_core/json_forms.hpp"
#include "korin_genesis/style_json.hpp"
#include "plat/json.hpp"

namespace korin_acordes::detail {

// Codecs are chosen by type, so a bare std::size_t would share the seed's codec and its "u64"
// wording. The wrapper exists only on the file side: the codecs for slots and settings add it on
// writing and strip it on reading.
struct Indice {
  std::size_t valor = 0;
};

// The zeros are only starting values for reading, not a new slot's defaults. Codec<Ranura> fills
// this struct by position, so the member order must match the braces there.
struct RanuraArchivo {
  korin_core::Chord acorde;
  float compases = 0.f;
  std::optional<Indice> patron;
  std::int32_t octava = 0;
  std::uint8_t inversion = 0;
};

// Filled by position as well, and several neighbours share a type: swapping `bpm` and
// `beats_por_compas` would still compile but exchange their values. The initial zeros are not the
// playback defaults, which live in Ajustes.
struct AjustesArchivo {
  float bpm = 0.f;
  float beats_por_compas = 0.f;
  Indice patron;
  bool bajo = false;
  std::int32_t octava_bajo = 0;
  bool bateria = false;
  korin_genesis::Style estilo = korin_genesis::Style::Pop;
  std::uint64_t semilla = 0;
  float swing = 0.f;
};

}  // namespace korin_acordes::detail

namespace plat::json {

template <>
struct Codec<korin_acordes::detail::Indice> {
  static bool read(Source& in, korin_acordes::detail::Indice& out) {
    Integer i;
    // The lower bound of 0 means the magnitude alone holds the value, and the upper bound means
    // the cast below cannot cut it.
    if (!read_integer(in, i, 0, std::numeric_limits<std::size_t>::max(), "usize")) return false;
    out.valor = static_cast<std::size_t>(i.magnitude);
    return true;
  }
  static void write(Sink& s, korin_acordes::detail::Indice v) {
    s.integer(Integer::of(static_cast<std::uint64_t>(v.valor)));
  }
};

// The strings are what saved songs contain, so an enumerator can be renamed freely but its string
// cannot without making older files unreadable.
template <>
struct Enum<korin_acordes::TipoTonalidad> {
  using T = korin_acordes::TipoTonalidad;
  static constexpr std::string_view name = "TipoTonalidad";
  static constexpr std::array variants{named("Mayor", T::Mayor), named("Menor", T::Menor)};
};

template <>
struct Record<korin_acordes::Paleta> {
  using P = korin_acordes::Paleta;
  static constexpr std::string_view name = "Paleta";
  static constexpr auto fields = std::tuple{field("tonica", &P::tonica), field("tipo", &P::tipo),
                                            field("septimas", &P::septimas)};
};

template <>
struct Record<korin_acordes::detail::RanuraArchivo> {
  using R = korin_acordes::detail::RanuraArchivo;
  // The mirror carries the name of the type it stands for, not its own.
  static constexpr std::string_view name = "Ranura";
  static constexpr auto fields = std::tuple{
      field("acorde", &R::acorde), field("compases", &R::compases), field("patron", &R::patron),
      field("octava", &R::octava), field("inversion", &R::inversion)};
};

template <>
struct Codec<korin_acordes::Ranura> {
  // Reads into the mirror first and assigns at the end, so a failed read leaves `out` as it was.
  static bool read(Source& in, korin_acordes::Ranura& out) {
    korin_acordes::detail::RanuraArchivo r;
    if (!Codec<korin_acordes::detail::RanuraArchivo>::read(in, r)) return false;
    // The optional is converted by hand because its content changes type. An empty one stays
    // empty, which makes the slot follow the song's pattern. The index is not compared with the
    // bank here; rendering uses the first pattern when it is out of range.
    out = {r.acorde, r.compases,
           r.patron ? std::optional<std::size_t>{r.patron->valor} : std::nullopt, r.octava,
           r.inversion};
    return true;
  }
  static void write(Sink& s, const korin_acordes::Ranura& v) {
    // The inverse of read. In the double braces around the index, the inner pair makes the Indice
    // and the outer pair the optional.
    Codec<korin_acordes::detail::RanuraArchivo>::write(
        s, {v.acorde, v.compases,
            v.patron ? std::optional<korin_acordes::detail::Indice>{{*v.patron}} : std::nullopt,
            v.octava, v.inversion});
  }
};

// A progression is an object with one key, "ranuras", rather than a bare list.
template <>
struct Record<korin_acordes::Progresion> {
  static constexpr std::string_view name = "Progresion";
  static constexpr auto fields = std::tuple{field("ranuras", &korin_acordes::Progresion::ranuras)};
};

template <>
struct Record<korin_acordes::detail::AjustesArchivo> {
  using A = korin_acordes::detail::AjustesArchivo;
  static constexpr std::string_view name = "Ajustes";
  static constexpr auto fields = std::tuple{
      field("bpm", &A::bpm),
      field("beats_por_compas", &A::beats_por_compas),
      field("patron", &A::patron),
      field("bajo", &A::bajo),
      field("octava_bajo", &A::octava_bajo),
      field("bateria", &A::bateria),
      field("estilo", &A::estilo),
      field("semilla", &A::semilla),
      field("swing", &A::swing),
  };
};

template <>
struct Codec<korin_acordes::Ajustes> {
  // Numbers are copied as read, without musical limits. Rendering applies those: it raises the
  // beats per bar to at least 1 and holds swing within 0..0.49.
  static bool read(Source& in, korin_acordes::Ajustes& out) {
    korin_acordes::detail::AjustesArchivo a;
    if (!Codec<korin_acordes::detail::AjustesArchivo>::read(in, a)) return false;
    // The values go in by position, so this list must follow the member order of Ajustes.
    out = {a.bpm,     a.beats_por_compas, a.patron.valor, a.bajo, a.octava_bajo,
           a.bateria, a.estilo,           a.semilla,      a.swing};
    return true;
  }
  static void write(Sink& s, const korin_acordes::Ajustes& v) {
    Codec<korin_acordes::detail::AjustesArchivo>::write(s, {v.bpm,
                                                            v.beats_por_compas,
                                                            {v.patron},
                                                            v.bajo,
                                                            v.octava_bajo,
                                                            v.bateria,
                                                            v.estilo,
                                                            v.semilla,
                                                            v.swing});
  }
};

template <>
struct Enum<korin_acordes::Direccion> {
  using D = korin_acordes::Direccion;
  static constexpr std::string_view name = "Direccion";
  static constexpr std::array variants{named("Abajo", D::Abajo), named("Arriba", D::Arriba)};
};

// The stroke has no object of its own: only its direction is stored.
template <>
struct Codec<korin_acordes::Golpe::Rasgueo>
    : Transparent<&korin_acordes::Golpe::Rasgueo::direccion> {};

// The stored index counts from zero, so {"Voz": 2} is the voice that simbolo shows as "3".
template <>
struct Codec<korin_acordes::Golpe::Voz> : Transparent<&korin_acordes::Golpe::Voz::indice> {};

// "Silencio", {"Rasgueo": "Abajo"}, {"Voz": 2}, "Fundamental".
template <>
struct Variants<korin_acordes::Golpe::Kind> {
  using G = korin_acordes::Golpe;
  static constexpr std::string_view name = "Golpe";
  static constexpr auto alternatives =
      std::tuple{unit_variant<G::Silencio>("Silencio"), newtype_variant<G::Rasgueo>("Rasgueo"),
                 newtype_variant<G::Voz>("Voz"), unit_variant<G::Fundamental>("Fundamental")};
};

// Passes straight through to the variant, so files have no "kind" key.
template <>
struct Codec<korin_acordes::Golpe> : Transparent<&korin_acordes::Golpe::kind> {};

// `largo` is stored in steps, so the rhythm keeps its proportions when the song's bar length
// changes.
template <>
struct Record<korin_acordes::Paso> {
  using P = korin_acordes::Paso;
  static constexpr std::string_view name = "Paso";
  static constexpr auto fields = std::tuple{
      field("golpe", &P::golpe), field("velocidad", &P::velocidad), field("largo", &P::largo)};
};

// An empty "pasos" list is not filled in here as Patron::desde would do; the renderer treats such
// a pattern as one silent step.
template <>
struct Record<korin_acordes::Patron> {
  using P = korin_acordes::Patron;
  static constexpr std::string_view name = "Patron";
  static constexpr auto fields =
      std::tuple{field("nombre", &P::nombre), field("ancho_rasgueo", &P::ancho_rasgueo),
                 field("pasos", &P::pasos)};
};

// Only the user's patterns are stored, since the factory ones come from code. `propios` alone is
// marked or_default, so a song without that key loads with none. The specialisations above must be
// declared before anything instantiates them, so new ones belong before their first use.
template <>
struct Record<korin_acordes::Cancion> {
  using C = korin_acordes::Cancion;
  static constexpr std::string_view name = "Cancion";
  static constexpr auto fields = std::tuple{
      field("nombre", &C::nombre),
      field("paleta", &C::paleta),
      field("progresion", &C::progresion),
      field("ajustes", &C::ajustes),
      field("propios", &C::propios, or_default),
  };
};

}  // namespace plat::json

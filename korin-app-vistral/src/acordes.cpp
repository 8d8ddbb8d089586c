/*
 * Applies user actions to the state of the chord editor and derives scores and text from it.
 * aplicar sends an action to the matching overload of Reductor, which changes the Estado in place
 * and returns a Reaccion: empty, or a request the caller has to carry out, such as sounding a slot
 * or playing the loop. Slot edits look up the selection first and do nothing without one; pattern
 * edits share one path that makes the pattern editable beforehand. The remaining functions only
 * read the state.
 */
#include "korin_app_vistral/acordes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/paleta.hpp"
#include "korin_acordes/patron.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_acordes/quintas.hpp"
#include "korin_acordes/render.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/num.hpp"

namespace korin_app_vistral::acordes {

namespace {

namespace ka = korin_acordes;
using korin_core::Chord;
using korin_core::PitchClass;

// Taken from the table's type, so the limit moves along when qualities are added or removed.
constexpr std::size_t kUltimaCualidad =
    std::tuple_size_v<std::remove_cvref_t<decltype(ka::paleta::kCualidades)>> - 1;  // 16

// Joins several lambdas into one overload set for std::visit, which picks by the type held. A type
// that no lambda accepts stops the build.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Lower bound first, then the upper one; a value that is not a number ends at the lower bound.
float acotar(float x, float lo, float hi) {
  return std::fmin(std::fmax(x, lo), hi);
}
std::int64_t acotar(std::int64_t x, std::int64_t lo, std::int64_t hi) {
  return std::min(std::max(x, lo), hi);
}

// Wraps instead of rejecting: with twelve pitch classes, 14 becomes 2.
PitchClass clase(std::size_t n) {
  return static_cast<PitchClass>(n % korin_core::kPitchClassCount);
}

// Only 1 means minor; each other value falls back to major.
ka::TipoTonalidad tipo(std::size_t t) {
  return t == 1 ? ka::TipoTonalidad::Menor : ka::TipoTonalidad::Mayor;
}

// The step kinds in the order a click walks them; a voice past 3 goes back to silence.
ka::Golpe siguiente(const ka::Golpe& golpe) {
  using G = ka::Golpe;
  // Silence, strum down, strum up, root, voices 0 to 3, silence: eight clicks bring a step back to
  // where it began. Each lambda returns a whole Golpe because visit needs one common return type.
  return std::visit(Overloaded{[](G::Silencio) { return G{G::Rasgueo{ka::Direccion::Abajo}}; },
                               [](G::Rasgueo r) {
                                 return r.direccion == ka::Direccion::Abajo
                                            ? G{G::Rasgueo{ka::Direccion::Arriba}}
                                            : G{G::Fundamental{}};
                               },
                               [](G::Fundamental) { return G{G::Voz{0}}; },
                               [](G::Voz v) {
                                 return v.indice < 3
                                            ? G{G::Voz{static_cast<std::uint8_t>(v.indice + 1)}}
                                            : G{G::Silencio{}};
                               }},
                    golpe.kind);
}

// One handling per action, in tag order.
struct Reductor {
  // A reference, which is why the const methods below can still change the state.
  Estado& e;

  using R = Reaccion;

  // Null when the selection lies past the slots, as it does with an empty progression. The pointer
  // goes into the vector, so it must not be kept across adding, removing or duplicating slots.
  ka::Ranura* seleccionada() const {
    auto& ranuras = e.cancion.progresion.ranuras;
    return e.ranura_sel < ranuras.size() ? &ranuras[e.ranura_sel] : nullptr;
  }

  // The new slot becomes the selection and is the one to be heard.
  R agregar(const Chord& acorde) const {
    e.ranura_sel = e.cancion.progresion.agregar(acorde);
    return {R::Oir{e.ranura_sel}};
  }

  // The selected pattern made a user one (a factory pattern is copied first), then edited;
  // nothing is edited when it still is not one.
  template <class Edit>
  R editar_patron(Edit&& edit) const {
    // editar may answer with the index of a copy, so the selection must take it before con_mut
    // uses it. Slots and the song settings keep the index they had and do not switch to the copy
    // by themselves.
    e.patron_sel = e.banco.editar(e.patron_sel);
    e.banco.con_mut(e.patron_sel, std::forward<Edit>(edit));
    return {};
  }

  R operator()(const Accion::Tonica& a) const {
    e.cancion.paleta.tonica = clase(a.n);
    return {};
  }
  R operator()(const Accion::Modo& a) const {
    e.cancion.paleta.tipo = tipo(a.m);
    return {};
  }
  R operator()(const Accion::Septimas&) const {
    e.cancion.paleta.septimas = !e.cancion.paleta.septimas;
    return {};
  }
  R operator()(const Accion::Cadencia& a) const {
    // Replaces the whole progression with one built from the current palette, so the old selection
    // has no meaning and returns to the first slot.
    e.cancion.progresion = ka::Progresion::cadencia(e.cancion.paleta, a.i);
    e.ranura_sel = 0;
    return {R::Oir{0}};
  }
  R operator()(const Accion::Circulo&) const {
    e.ver_circulo = !e.ver_circulo;
    return {};
  }
  R operator()(const Accion::Paleta& a) const {
    e.cancion.paleta.tonica = clase(a.n);
    e.cancion.paleta.tipo = tipo(a.t);
    return {};
  }
  R operator()(const Accion::Prestado& a) const {
    // Worked out again from the current palette; an index past this list adds nothing.
    const auto prestados = ka::quintas::prestados(e.cancion.paleta);
    if (a.i >= prestados.size()) return {};
    return agregar(prestados[a.i].acorde);
  }
  R operator()(const Accion::Grado& a) const { return agregar(e.cancion.paleta.grado(a.i)); }
  R operator()(const Accion::PaletaLibre&) const {
    e.paleta_libre = !e.paleta_libre;
    return {};
  }
  R operator()(const Accion::Cualidad& a) const {
    e.cualidad_libre = std::min(a.i, kUltimaCualidad);
    return {};
  }
  R operator()(const Accion::Libre& a) const {
    // The quality is capped at the lookup as well, so the table is indexed within range whatever
    // the state holds.
    return agregar(
        Chord{clase(a.n), ka::paleta::kCualidades[std::min(e.cualidad_libre, kUltimaCualidad)]});
  }
  R operator()(const Accion::Seleccionar& a) const {
    // Stored without a check. An index past the slots acts as no selection: seleccionada gives
    // null and blip_de_ranura no score.
    e.ranura_sel = a.i;
    return {R::Oir{a.i}};
  }
  R operator()(const Accion::Quitar&) const {
    e.cancion.progresion.quitar(e.ranura_sel);
    const std::size_t n = e.cancion.progresion.ranuras.size();
    // Removing the last of three slots leaves n = 2 and moves the selection from 2 to 1. The test
    // for zero comes first because n - 1 would wrap.
    e.ranura_sel = n == 0 ? 0 : std::min(e.ranura_sel, n - 1);
    return {};
  }
  R operator()(const Accion::Duplicar&) const {
    // Without a copy the selection stays where it was.
    if (const auto copia = e.cancion.progresion.duplicar(e.ranura_sel)) e.ranura_sel = *copia;
    return {};
  }
  R operator()(const Accion::Mover& a) const {
    // A selection past the slots moves nothing; below them it fits a signed 64-bit sum.
    if (!seleccionada()) return {};
    const std::int64_t destino = static_cast<std::int64_t>(e.ranura_sel) + a.d;
    // Must come before the cast: moving slot 0 by -1 gives -1, which would turn into a huge
    // unsigned index.
    if (destino < 0) return {};
    const auto hasta = static_cast<std::size_t>(destino);
    // The upper end is left to mover; the selection follows only when the slot really moved.
    if (e.cancion.progresion.mover(e.ranura_sel, hasta)) e.ranura_sel = hasta;
    return {};
  }
  R operator()(const Accion::Compases& a) const {
    // A slot lasts from half a bar to eight; a step beyond either end stays at the limit.
    if (ka::Ranura* r = seleccionada()) r->compases = acotar(r->compases + a.d, 0.5f, 8.f);
    return {};
  }
  R operator()(const Accion::Octava& a) const {
    // The sum is made in 64 bits and clamped to 1 to 7 before it is narrowed, so the cast back
    // fits.
    if (ka::Ranura* r = seleccionada())
      r->octava = static_cast<std::int32_t>(acotar(std::int64_t{r->octava} + a.d, 1, 7));
    return {R::Oir{e.ranura_sel}};
  }
  R operator()(const Accion::Inversion& a) const {
    if (ka::Ranura* r = seleccionada()) {
      // A chord of three voices allows inversions 0 to 2, so adding 1 at 2 stays at 2. The inner
      // max keeps the upper bound at 0 for a chord without voices.
      const auto voces = static_cast<std::int64_t>(r->acorde.voice_count());
      r->inversion = static_cast<std::uint8_t>(
          acotar(std::int64_t{r->inversion} + a.d, 0, std::max<std::int64_t>(voces - 1, 0)));
    }
    return {R::Oir{e.ranura_sel}};
  }
  R operator()(const Accion::CiclarPatron&) const {
    // Walks the slot through no pattern of its own, then 0, 1 and so on to the last, then none
    // again. The pattern selection follows each index but stays on the last one when the slot's
    // pattern is cleared.
    ka::Ranura* r = seleccionada();
    if (!r) {
      e.patron_sel = 0;
    } else if (!r->patron) {
      r->patron = 0;
      e.patron_sel = 0;
    } else if (*r->patron < e.banco.patrones.size() - 1) {  // k + 1 without wrapping
      r->patron = *r->patron + 1;
      e.patron_sel = *r->patron;
    } else {
      r->patron.reset();
    }
    return {};
  }
  R operator()(const Accion::PatronEnTodo&) const {
    // Sets the song-wide pattern only; patterns chosen for single slots are left as they are.
    e.cancion.ajustes.patron = e.patron_sel;
    return {};
  }
  R operator()(const Accion::ElegirPatron& a) const {
    e.patron_sel = std::min(a.i, e.banco.patrones.size() - 1);
    return {};
  }
  R operator()(const Accion::NuevoPatron&) const {
    e.patron_sel = e.banco.agregar(ka::Patron::vacio("Mi ritmo", 8));
    return {};
  }
  R operator()(const Accion::CiclarPaso& a) const {
    return editar_patron([&](ka::Patron& p) {
      // A step past the end changes nothing, though by then a factory pattern has already been
      // copied and the copy selected.
      if (a.s < p.pasos.size()) p.pasos[a.s].golpe = siguiente(p.pasos[a.s].golpe);
    });
  }
  R operator()(const Accion::Pasos& a) const {
    return editar_patron([&](ka::Patron& p) { p.redimensionar(a.n); });
  }
  R operator()(const Accion::Rotar& a) const {
    return editar_patron([&](ka::Patron& p) { p.rotar(a.k); });
  }
  R operator()(const Accion::LimpiarPatron&) const {
    return editar_patron([](ka::Patron& p) {
      // Only the strokes are cleared, so the pattern keeps its number of steps and its other
      // settings.
      for (ka::Paso& paso : p.pasos)
        paso.golpe = ka::Golpe{ka::Golpe::Silencio{}};
    });
  }
  R operator()(const Accion::HacerMio&) const {
    // The empty edit is enough, as editar_patron makes the user copy before calling it.
    return editar_patron([](ka::Patron&) {});
  }
  R operator()(const Accion::Rasgueo& a) const {
    return editar_patron(
        [&](ka::Patron& p) { p.ancho_rasgueo = acotar(p.ancho_rasgueo + a.d, 0.f, 0.9f); });
  }
  R operator()(const Accion::Tempo& a) const {
    e.cancion.ajustes.bpm = acotar(e.cancion.ajustes.bpm + a.d, 30.f, 240.f);
    return {};
  }
  R operator()(const Accion::Compas& a) const {
    e.cancion.ajustes.beats_por_compas = a.v;
    return {};
  }
  R operator()(const Accion::Swing& a) const {
    e.cancion.ajustes.swing = acotar(e.cancion.ajustes.swing + a.d, 0.f, 0.45f);
    return {};
  }
  R operator()(const Accion::Bajo&) const {
    e.cancion.ajustes.bajo = !e.cancion.ajustes.bajo;
    return {};
  }
  R operator()(const Accion::Bateria&) const {
    e.cancion.ajustes.bateria = !e.cancion.ajustes.bateria;
    return {};
  }
  R operator()(const Accion::Transponer& a) const {
    // The chords and the palette's tonic shift by the same amount, so they keep their relation.
    // Flooring matters for downward shifts: tonic 0 moved by -1 gives 11, where % would give -1.
    e.cancion.progresion.transponer(a.n);
    const std::int64_t tonica = korin_core::number(e.cancion.paleta.tonica);
    e.cancion.paleta.tonica = static_cast<PitchClass>(
        plat::num::mod_floor<std::int64_t>(tonica + a.n, korin_core::kPitchClassCount));
    return {};
  }
  R operator()(const Accion::Repetir&) const {
    e.cancion.progresion.repetir(2);
    return {};
  }
  R operator()(const Accion::TocarLoop&) const { return {R::Loop{}}; }
  R operator()(const Accion::AlPianoRoll&) const { return {R::PianoRoll{}}; }
};

}  // namespace

Reaccion aplicar(Estado& estado, const Accion& accion) {
  // The temporary Reductor lives until visit returns, and a Reaccion holds no reference to it.
  return std::visit(Reductor{estado}, accion.v);
}

korin_core::Score Estado::score() const {
  return ka::render::render(cancion.progresion, banco, cancion.ajustes);
}

std::string Estado::resumen() const {
  const std::vector<ka::Patron>& patrones = banco.patrones;
  // An index outside the bank shows the first pattern's name; an empty bank gives a blank name
  // instead of an access to element 0.
  const std::size_t patron = cancion.ajustes.patron < patrones.size() ? cancion.ajustes.patron : 0;
  const std::string nombre_patron = patrones.empty() ? std::string() : patrones[patron].nombre;
  std::string acordes;
  for (const ka::Ranura& r : cancion.progresion.ranuras) {
    if (!acordes.empty()) acordes += ' ';
    acordes += r.nombre();
  }
  if (cancion.progresion.ranuras.empty())
    acordes = loqen_localize::t(loqen_localize::korin_ids::no_chords);
  return fmt::format("{} · {} · {} bpm · {}", cancion.paleta.nombre(), nombre_patron,
                     plat::num::saturating_cast<std::int64_t>(cancion.ajustes.bpm), acordes);
}

// Builds a short preview of one slot, or nothing when the slot does not exist or has no voices.
// The voices enter 0.03 beats apart like a quick strum: at the fixed 120 bpm a beat lasts 0.5 s,
// so that is 15 ms each, and a fourth voice starts 45 ms after the first. The song's own tempo
// plays no part.
std::optional<korin_core::Score> blip_de_ranura(const Estado& estado, std::size_t ranura) {
  const auto& ranuras = estado.cancion.progresion.ranuras;
  if (ranura >= ranuras.size()) return std::nullopt;
  const std::vector<korin_core::Pitch> voces = ka::render::voces_de(ranuras[ranura]);
  if (voces.empty()) return std::nullopt;
  korin_core::Track track{.name = "Acordes"};
  for (std::size_t k = 0; k < voces.size(); ++k)
    track.add(korin_core::ScoreNote::make(voces[k], static_cast<float>(k) * 0.03f, 1.f, 96));
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.add_track(std::move(track));
  return score;
}

}  // namespace korin_app_vistral::acordes

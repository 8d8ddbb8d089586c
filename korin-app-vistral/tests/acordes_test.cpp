// The chord screen's reducer, its summary line and its one-slot audition, on plain states: no
// update, no files, no device. Texts come from the es-PE catalog.
#include "korin_app_vistral/acordes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/cancion.hpp"
#include "korin_acordes/patron.hpp"

namespace korin_app_vistral::acordes {

// Drives aplicar with one Accion at a time and compares the resulting Estado and Reaccion with the
// expected ones. Most cases are table rows: antes prepares the starting song, despues edits a copy
// of that prepared state, and the action must turn one into the other, so an unintended change in
// a field that igual compares fails the row. Further tests walk the step cycle, protect the
// factory patterns, and check the summary text, the audition of one slot and the full score.
// PrintTo makes a failed comparison of reactions readable.
void PrintTo(const Reaccion& r, std::ostream* os) {
  // Indexed by the position in the variant, so the names must follow the order of Reaccion's
  // alternatives. An alternative added there needs a name here, or the lookup reads past the
  // array.
  static constexpr const char* kNombres[] = {"Ninguna", "Oir", "Loop", "PianoRoll"};
  *os << kNombres[r.v.index()];
  if (const auto* oir = std::get_if<Reaccion::Oir>(&r.v)) *os << " " << oir->ranura;
}

}  // namespace korin_app_vistral::acordes

namespace acordes_test {

namespace ka = korin_acordes;
using korin_app_vistral::acordes::Accion;
using korin_app_vistral::acordes::aplicar;
using korin_app_vistral::acordes::blip_de_ranura;
using korin_app_vistral::acordes::Estado;
using korin_app_vistral::acordes::Reaccion;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using G = ka::Golpe;

// Adding this to a number gives a non-number again, and every ordering comparison with it is
// false, so it slips through a range check written the wrong way round. The rows expect the lower
// bound instead: 0.5 for Compases and 30 for Tempo.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The largest index there is. Adding 1 to it wraps to 0, so a test such as i + 1 < size would take
// it for a valid slot or pattern.
constexpr std::size_t kLejos = std::numeric_limits<std::size_t>::max();

const Chord kC{PitchClass::C, ChordQuality::Major};
const Chord kG{PitchClass::G, ChordQuality::Major};
const Chord kAm{PitchClass::A, ChordQuality::Minor};
const Chord kF{PitchClass::F, ChordQuality::Major};

// Only the chord is set. The rows rely on the defaults of the other fields: length 1, octave 4,
// inversion 0 and no pattern, the same as in the slots of the starting song.
std::vector<ka::Ranura> ranuras(std::initializer_list<Chord> acordes) {
  std::vector<ka::Ranura> out;
  for (const Chord& c : acordes)
    out.push_back(ka::Ranura{.acorde = c});
  return out;
}

// The starting song: "Sin título" in C major, C G Am F, the factory bank, "Rasgueo pop" chosen.
Estado inicial() {
  Estado e;
  e.cancion = ka::Cancion::de_arranque(ka::Paleta{});
  // The bank is the working set that the step editor changes. It is derived from the song, so the
  // song has to be set first.
  e.banco = e.cancion.banco();
  e.patron_sel = 2;
  return e;
}

// A user pattern at index 11 ("Mío": strum 0.9, steps ↓ · ↑ with velocities 100, 90, 80), chosen.
Estado con_propio() {
  Estado e = inicial();
  // The steps differ in stroke and velocity, and the first also in length, so a rotation that
  // moves only part of a step, or a resize that drops the wrong end, shows up.
  e.banco.agregar(ka::Patron::desde("Mío", 0.9f,
                                    {{G{G::Rasgueo{ka::Direccion::Abajo}}, 100, 2.f},
                                     {G{G::Silencio{}}, 90, 1.f},
                                     {G{G::Rasgueo{ka::Direccion::Arriba}}, 80, 1.f}}));
  // The factory patterns fill 0 to 10, so the first one added lands at 11.
  e.patron_sel = 11;
  return e;
}

// Returns a copy, which stays valid when the bank grows. A bad index throws instead of reading
// past the end.
std::vector<ka::Paso> pasos_de(const Estado& e, std::size_t i) {
  return e.banco.patrones.at(i).pasos;
}

// Collects each differing part by name instead of stopping at the first, so one failed row shows
// the whole extent of a wrong change. The two selections are printed with their values because an
// index that is off by one is easiest to recognise that way.
testing::AssertionResult igual(const Estado& got, const Estado& want) {
  std::string diff;
  if (got.cancion != want.cancion) diff += " cancion";
  if (got.banco.patrones != want.banco.patrones) diff += " banco";
  if (got.banco.fabrica != want.banco.fabrica) diff += " fabrica";
  if (got.ranura_sel != want.ranura_sel)
    diff += " ranura_sel=" + std::to_string(got.ranura_sel) + " (want " +
            std::to_string(want.ranura_sel) + ")";
  if (got.patron_sel != want.patron_sel)
    diff += " patron_sel=" + std::to_string(got.patron_sel) + " (want " +
            std::to_string(want.patron_sel) + ")";
  if (got.cualidad_libre != want.cualidad_libre) diff += " cualidad_libre";
  if (got.paleta_libre != want.paleta_libre) diff += " paleta_libre";
  if (got.ver_circulo != want.ver_circulo) diff += " ver_circulo";
  if (diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "differs in" << diff;
}

using Cambio = std::function<void(Estado&)>;
// As antes it leaves the starting song untouched; as despues it claims that the action changes
// nothing.
const Cambio kNada = [](Estado&) {};

// One row of the reducer table. despues has to list the full difference, so a side effect such as
// a moved selection is written there too, or igual reports it.
struct Fila {
  const char* que;
  Cambio antes;  // applied to the starting song
  Accion accion;
  Cambio despues;  // what the action must change, applied to a copy of the state before
  Reaccion reaccion;
};

// The index may lie past the slots: the reducer hands on the selection without checking it, and
// blip_de_ranura answers with nothing for such a slot.
Reaccion oir(std::size_t i) {
  return {Reaccion::Oir{i}};
}
// A default-made Reaccion holds the first alternative, Ninguna.
const Reaccion kNinguna{};

TEST(Reducer, EachActionChangesWhatItNamesAndAnswersWhatTheUpdateDoes) {
  // Rows capture this by reference, so it must be declared before the table and live as long as
  // it. A row whose song has no slot 0 throws here.
  const auto r0 = [](Estado& e) -> ka::Ranura& { return e.cancion.progresion.ranuras.at(0); };
  // Rows are independent of each other, since each one runs on a new starting song, and their
  // order is free. Each action needs at least one row, which is checked after the loop.
  const Fila filas[] = {
      // The palette.
      {"Tonica takes the class mod 12 and keeps the sevenths",
       [](Estado& e) { e.cancion.paleta.septimas = true; },
       {Accion::Tonica{14}},
       [](Estado& e) { e.cancion.paleta.tonica = PitchClass::D; },
       kNinguna},
      {"Modo 1 is minor",
       kNada,
       {Accion::Modo{1}},
       [](Estado& e) { e.cancion.paleta.tipo = ka::TipoTonalidad::Menor; },
       kNinguna},
      {"Modo other than 1 is major, sevenths kept",
       [](Estado& e) {
         // The starting song is already major, so the row begins in minor to make the change
         // visible.
         e.cancion.paleta.tipo = ka::TipoTonalidad::Menor;
         e.cancion.paleta.septimas = true;
       },
       {Accion::Modo{2}},
       [](Estado& e) { e.cancion.paleta.tipo = ka::TipoTonalidad::Mayor; },
       kNinguna},
      {"Septimas toggles",
       kNada,
       {Accion::Septimas{}},
       [](Estado& e) { e.cancion.paleta.septimas = true; },
       kNinguna},
      {"Paleta sets tonic and kind at once, sevenths kept",
       [](Estado& e) { e.cancion.paleta.septimas = true; },
       {Accion::Paleta{21, 1}},
       [](Estado& e) {
         // 21 mod 12 is 9, which is A when C counts as 0.
         e.cancion.paleta.tonica = PitchClass::A;
         e.cancion.paleta.tipo = ka::TipoTonalidad::Menor;
       },
       kNinguna},
      {"changing the palette never rewrites the slots",
       kNada,
       {Accion::Paleta{2, 1}},
       [](Estado& e) {
         // The slots are not mentioned, so C G Am F must remain as they are although the key is
         // now D minor. Chords are stored as such, not as degrees of the palette.
         e.cancion.paleta.tonica = PitchClass::D;
         e.cancion.paleta.tipo = ka::TipoTonalidad::Menor;
       },
       kNinguna},
      {"Circulo toggles",
       kNada,
       {Accion::Circulo{}},
       [](Estado& e) { e.ver_circulo = true; },
       kNinguna},
      {"PaletaLibre toggles",
       [](Estado& e) { e.paleta_libre = true; },
       {Accion::PaletaLibre{}},
       [](Estado& e) { e.paleta_libre = false; },
       kNinguna},
      {"Cualidad 40 is the last quality",
       kNada,
       {Accion::Cualidad{40}},
       [](Estado& e) { e.cualidad_libre = 16; },
       kNinguna},

      // Cadences and appended chords.
      {"Cadencia past the table is template 0, slot 0 heard",
       [](Estado& e) {
         // A single F and a selection of 7 show that a cadence replaces the whole progression and
         // resets the selection, where the chord actions below append instead.
         e.cancion.progresion.ranuras = ranuras({kF});
         e.ranura_sel = 7;
       },
       {Accion::Cadencia{12}},
       [](Estado& e) {
         // Index 12 falls back to template 0, whose degrees I, V, vi and IV read C G Am F in C
         // major.
         e.cancion.progresion.ranuras = ranuras({kC, kG, kAm, kF});
         e.ranura_sel = 0;
       },
       oir(0)},
      {"Cadencia ii–V–I takes the palette's degrees",
       [](Estado& e) { e.cancion.paleta.tonica = PitchClass::D; },
       {Accion::Cadencia{4}},
       [](Estado& e) {
         // In D major the second, fifth and first degrees are E minor, A and D. The selection was
         // 0 already, so only the slots differ.
         e.cancion.progresion.ranuras = ranuras({{PitchClass::E, ChordQuality::Minor},
                                                 {PitchClass::A, ChordQuality::Major},
                                                 {PitchClass::D, ChordQuality::Major}});
       },
       oir(0)},
      {"Prestado 2 of C major appends bVII and selects it",
       kNada,
       {Accion::Prestado{2}},
       [](Estado& e) {
         // B flat, the lowered seventh of C, is spelled As here. The starting slots occupy 0 to 3,
         // so the new one is 4.
         e.cancion.progresion.ranuras.push_back({.acorde = {PitchClass::As, ChordQuality::Major}});
         e.ranura_sel = 4;
       },
       oir(4)},
      {"Prestado 5 appends nothing", kNada, {Accion::Prestado{5}}, kNada, kNinguna},
      {"Grado 4 with sevenths is the dominant seventh",
       [](Estado& e) { e.cancion.paleta.septimas = true; },
       {Accion::Grado{4}},
       [](Estado& e) {
         // Degrees count from 0, so 4 is the fifth one. In C major that is G, and its seventh
         // chord within the key is G7.
         e.cancion.progresion.ranuras.push_back(
             {.acorde = {PitchClass::G, ChordQuality::Dominant7}});
         e.ranura_sel = 4;
       },
       oir(4)},
      {"Grado wraps past the seventh degree",
       kNada,
       {Accion::Grado{8}},
       [](Estado& e) {
         // 8 mod 7 is 1, the second degree, which is D minor in C major.
         e.cancion.progresion.ranuras.push_back({.acorde = {PitchClass::D, ChordQuality::Minor}});
         e.ranura_sel = 4;
       },
       oir(4)},
      {"Libre 4 with quality 16 is E augmented",
       [](Estado& e) { e.cualidad_libre = 16; },
       {Accion::Libre{4}},
       [](Estado& e) {
         // Pitch class 4 is E, and 16 is the last quality, the same one at which Cualidad 40 ends.
         e.cancion.progresion.ranuras.push_back(
             {.acorde = {PitchClass::E, ChordQuality::Augmented}});
         e.ranura_sel = 4;
       },
       oir(4)},
      {"Libre with a quality past the list uses the last one",
       [](Estado& e) { e.cualidad_libre = 99; },
       {Accion::Libre{13}},
       [](Estado& e) {
         // 13 mod 12 is 1, C sharp. The quality 99 is limited to 16 for this chord only:
         // cualidad_libre is not listed as changed, so it must still be 99 afterwards.
         e.cancion.progresion.ranuras.push_back(
             {.acorde = {PitchClass::Cs, ChordQuality::Augmented}});
         e.ranura_sel = 4;
       },
       oir(4)},

      // Slots.
      {"Seleccionar past the slots keeps the index",
       kNada,
       {Accion::Seleccionar{9}},
       [](Estado& e) { e.ranura_sel = 9; },
       oir(9)},
      {"Quitar past the slots removes nothing and comes back to the last",
       [](Estado& e) { e.ranura_sel = 9; },
       {Accion::Quitar{}},
       [](Estado& e) { e.ranura_sel = 3; },
       kNinguna},
      {"Quitar removes the selected slot",
       [](Estado& e) { e.ranura_sel = 1; },
       {Accion::Quitar{}},
       [](Estado& e) {
         // G at index 1 goes away and Am moves up into its place. The selection stays 1 and so now
         // points at Am.
         e.cancion.progresion.ranuras = ranuras({kC, kAm, kF});
       },
       kNinguna},
      {"Quitar the last slot selects the new last",
       [](Estado& e) { e.ranura_sel = 3; },
       {Accion::Quitar{}},
       [](Estado& e) {
         // Index 3 no longer exists once three slots are left, so the selection has to step back
         // to 2.
         e.cancion.progresion.ranuras = ranuras({kC, kG, kAm});
         e.ranura_sel = 2;
       },
       kNinguna},
      {"Quitar the only slot leaves none and slot 0",
       [](Estado& e) { e.cancion.progresion.ranuras = ranuras({kG}); },
       {Accion::Quitar{}},
       [](Estado& e) { e.cancion.progresion.ranuras.clear(); },
       kNinguna},
      {"Duplicar copies after and selects the copy",
       [](Estado& e) { e.ranura_sel = 1; },
       {Accion::Duplicar{}},
       [](Estado& e) {
         // The copy of slot 1 is inserted at 2 and pushes Am and F on to 3 and 4.
         e.cancion.progresion.ranuras = ranuras({kC, kG, kG, kAm, kF});
         e.ranura_sel = 2;
       },
       kNinguna},
      {"Duplicar past the slots does nothing",
       [](Estado& e) { e.ranura_sel = 4; },
       {Accion::Duplicar{}},
       kNada,
       kNinguna},
      {"Mover -1 on slot 0 does nothing", kNada, {Accion::Mover{-1}}, kNada, kNinguna},
      {"Mover +1 on the last slot does nothing",
       [](Estado& e) { e.ranura_sel = 3; },
       {Accion::Mover{1}},
       kNada,
       kNinguna},
      {"Mover +1 on slot 0 of 3 moves it and selects 1",
       [](Estado& e) {
         e.cancion.progresion.ranuras = ranuras({kC, kG, kAm});
       },
       {Accion::Mover{1}},
       [](Estado& e) {
         e.cancion.progresion.ranuras = ranuras({kG, kC, kAm});
         e.ranura_sel = 1;
       },
       kNinguna},
      {"Mover -3 from the last slot to the front",
       [](Estado& e) { e.ranura_sel = 3; },
       {Accion::Mover{-3}},
       [](Estado& e) {
         // The slot is taken out and put back in at the target, so C, G and Am each shift by one
         // and keep their order. Swapping slots 3 and 0 would give F G Am C instead.
         e.cancion.progresion.ranuras = ranuras({kF, kC, kG, kAm});
         e.ranura_sel = 0;
       },
       kNinguna},
      {"Mover by the most negative step stays negative",
       [](Estado& e) { e.ranura_sel = 3; },
       {Accion::Mover{std::numeric_limits<std::int32_t>::min()}},
       kNada,
       kNinguna},
      {"Mover from a selection far past the slots does nothing",
       [](Estado& e) { e.ranura_sel = kLejos; },
       {Accion::Mover{-1}},
       kNada,
       kNinguna},
      {"Compases +0.5 at 8 stays",
       [&](Estado& e) { r0(e).compases = 8.f; },
       {Accion::Compases{0.5f}},
       kNada,
       kNinguna},
      {"Compases -0.5 at 0.5 stays",
       [&](Estado& e) { r0(e).compases = 0.5f; },
       {Accion::Compases{-0.5f}},
       kNada,
       kNinguna},
      {"Compases +0.5 at 1",
       kNada,
       {Accion::Compases{0.5f}},
       [&](Estado& e) { r0(e).compases = 1.5f; },
       kNinguna},
      {"Compases by a non-number ends at the lower bound",
       kNada,
       {Accion::Compases{kNaN}},
       [&](Estado& e) { r0(e).compases = 0.5f; },
       kNinguna},
      {"Compases without a selected slot",
       [](Estado& e) { e.ranura_sel = 4; },
       {Accion::Compases{1.f}},
       kNada,
       kNinguna},
      {"Octava +1 at 7 stays and is heard",
       [&](Estado& e) { r0(e).octava = 7; },
       {Accion::Octava{1}},
       kNada,
       oir(0)},
      {"Octava -1",
       [](Estado& e) { e.ranura_sel = 2; },
       {Accion::Octava{-1}},
       [](Estado& e) { e.cancion.progresion.ranuras[2].octava = 3; },
       oir(2)},
      {"Octava by the most negative step is octave 1",
       kNada,
       {Accion::Octava{std::numeric_limits<std::int32_t>::min()}},
       [&](Estado& e) { r0(e).octava = 1; },
       oir(0)},
      {"Octava from an octave read past the range",
       [&](Estado& e) { r0(e).octava = 2147483647; },
       {Accion::Octava{1}},
       [&](Estado& e) { r0(e).octava = 7; },
       oir(0)},
      {"Octava without a selected slot is still heard",
       [](Estado& e) { e.ranura_sel = 9; },
       {Accion::Octava{1}},
       kNada,
       oir(9)},
      {"Inversion +1 on a power chord stops at 1",
       [&](Estado& e) {
         // The highest inversion is one less than the number of chord tones: 1 for the two tones
         // of a power chord, 2 for a triad and 4 for a ninth chord with five tones.
         r0(e).acorde.quality = ChordQuality::Power5;
         r0(e).inversion = 1;
       },
       {Accion::Inversion{1}},
       kNada,
       oir(0)},
      {"Inversion +5 on a triad stops at 2",
       kNada,
       {Accion::Inversion{5}},
       [&](Estado& e) { r0(e).inversion = 2; },
       oir(0)},
      {"Inversion -1 at 0 stays", kNada, {Accion::Inversion{-1}}, kNada, oir(0)},
      {"Inversion on a ninth chord reaches 4",
       [&](Estado& e) { r0(e).acorde.quality = ChordQuality::Dominant9; },
       {Accion::Inversion{9}},
       [&](Estado& e) { r0(e).inversion = 4; },
       oir(0)},
      {"Inversion without a selected slot is still heard",
       [](Estado& e) { e.ranura_sel = 4; },
       {Accion::Inversion{1}},
       kNada,
       oir(4)},

      // Patterns chosen for slots and for the song.
      {"CiclarPatron on a slot without one gives pattern 0",
       kNada,
       {Accion::CiclarPatron{}},
       [&](Estado& e) {
         // The pattern given to the slot also becomes the chosen one, so the step editor follows
         // from 2 to 0.
         r0(e).patron = 0;
         e.patron_sel = 0;
       },
       kNinguna},
      {"CiclarPatron steps to the next pattern",
       [&](Estado& e) { r0(e).patron = 4; },
       {Accion::CiclarPatron{}},
       [&](Estado& e) {
         // The cycle of a slot runs from none through 0 to 10 and back to none. The chosen pattern
         // follows each step that lands on a pattern, but stays as it was when the slot's pattern
         // is cleared, as the next two rows expect.
         r0(e).patron = 5;
         e.patron_sel = 5;
       },
       kNinguna},
      {"CiclarPatron past the last bank entry clears it",
       [&](Estado& e) { r0(e).patron = 10; },
       {Accion::CiclarPatron{}},
       [&](Estado& e) { r0(e).patron.reset(); },
       kNinguna},
      {"CiclarPatron on the largest index clears it instead of wrapping to 0",
       [&](Estado& e) { r0(e).patron = kLejos; },
       {Accion::CiclarPatron{}},
       [&](Estado& e) { r0(e).patron.reset(); },
       kNinguna},
      {"CiclarPatron without a selected slot chooses pattern 0",
       [](Estado& e) { e.ranura_sel = 4; },
       {Accion::CiclarPatron{}},
       [](Estado& e) { e.patron_sel = 0; },
       kNinguna},
      {"PatronEnTodo makes the chosen one the song's",
       [](Estado& e) { e.patron_sel = 7; },
       {Accion::PatronEnTodo{}},
       [](Estado& e) { e.cancion.ajustes.patron = 7; },
       kNinguna},
      {"ElegirPatron 99 is the last pattern",
       kNada,
       {Accion::ElegirPatron{99}},
       [](Estado& e) { e.patron_sel = 10; },
       kNinguna},
      {"ElegirPatron within the bank",
       kNada,
       {Accion::ElegirPatron{4}},
       [](Estado& e) { e.patron_sel = 4; },
       kNinguna},

      // The step editor.
      {"NuevoPatron appends eight silent steps as Mi ritmo",
       kNada,
       {Accion::NuevoPatron{}},
       [](Estado& e) {
         // Written out field by field, so the row also fixes what an empty pattern is made of:
         // strum width 0.18 and default steps, which are silent at velocity 96.
         e.banco.patrones.push_back(ka::Patron{
             .nombre = "Mi ritmo", .ancho_rasgueo = 0.18f, .pasos = std::vector<ka::Paso>(8)});
         e.patron_sel = 11;
       },
       kNinguna},
      {"a second NuevoPatron is Mi ritmo 2",
       [](Estado& e) { e.banco.agregar(ka::Patron::vacio("Mi ritmo", 8)); },
       {Accion::NuevoPatron{}},
       [](Estado& e) {
         // The plain name is taken, so a number is added, starting at 2. The earlier pattern holds
         // index 11, which puts this one at 12.
         e.banco.patrones.push_back(ka::Patron{
             .nombre = "Mi ritmo 2", .ancho_rasgueo = 0.18f, .pasos = std::vector<ka::Paso>(8)});
         e.patron_sel = 12;
       },
       kNinguna},
      {"CiclarPaso on a factory pattern edits a copy",
       kNada,
       {Accion::CiclarPaso{0}},
       [](Estado& e) {
         // Pattern 2 belongs to the factory, so the edit goes into a copy at the end of the bank,
         // with a numbered name, and the original stays as it is. Step 0 was a downstroke, and the
         // cycle makes it an upstroke.
         ka::Patron copia = e.banco.patrones[2];
         copia.nombre = "Rasgueo pop 2";
         copia.pasos[0].golpe = G{G::Rasgueo{ka::Direccion::Arriba}};
         e.banco.patrones.push_back(copia);
         e.patron_sel = 11;
       },
       kNinguna},
      {"CiclarPaso past the steps still copies, changes no step",
       kNada,
       {Accion::CiclarPaso{8}},
       [](Estado& e) {
         // The copy is made even though the step index turns out to be invalid, so the action is
         // not without effect: the bank has grown and the copy is chosen.
         ka::Patron copia = e.banco.patrones[2];
         copia.nombre = "Rasgueo pop 2";
         e.banco.patrones.push_back(copia);
         e.patron_sel = 11;
       },
       kNinguna},
      {"CiclarPaso on a user pattern edits it in place",
       [](Estado& e) { e = con_propio(); },
       {Accion::CiclarPaso{1}},
       [](Estado& e) { e.banco.patrones[11].pasos[1].golpe = G{G::Rasgueo{ka::Direccion::Abajo}}; },
       kNinguna},
      {"Pasos 0 leaves one step",
       [](Estado& e) { e = con_propio(); },
       {Accion::Pasos{0}},
       [](Estado& e) { e.banco.patrones[11].pasos.resize(1); },
       kNinguna},
      {"Pasos 100 gives 64 steps, the new ones silent at 96",
       [](Estado& e) { e = con_propio(); },
       {Accion::Pasos{100}},
       [](Estado& e) { e.banco.patrones[11].pasos.resize(64); },
       kNinguna},
      {"Rotar 1 moves the last step first",
       [](Estado& e) { e = con_propio(); },
       {Accion::Rotar{1}},
       [](Estado& e) {
         // A positive turn moves steps later: down, rest, up becomes up, down, rest, each with its
         // own velocity and length. The braced list copies the three steps before p is
         // overwritten.
         auto& p = e.banco.patrones[11].pasos;
         p = {p[2], p[0], p[1]};
       },
       kNinguna},
      {"Rotar -1 moves the first step last",
       [](Estado& e) { e = con_propio(); },
       {Accion::Rotar{-1}},
       [](Estado& e) {
         // A negative turn moves steps earlier: down, rest, up becomes rest, up, down.
         auto& p = e.banco.patrones[11].pasos;
         p = {p[1], p[2], p[0]};
       },
       kNinguna},
      {"LimpiarPatron silences every step, velocities and lengths kept",
       [](Estado& e) { e = con_propio(); },
       {Accion::LimpiarPatron{}},
       [](Estado& e) {
         // Only the stroke is replaced. Velocities 100, 90, 80 and lengths 2, 1, 1 must survive,
         // so assigning default steps would not do.
         for (ka::Paso& p : e.banco.patrones[11].pasos)
           p.golpe = G{G::Silencio{}};
       },
       kNinguna},
      {"HacerMio copies a factory pattern",
       [](Estado& e) { e.patron_sel = 1; },
       {Accion::HacerMio{}},
       [](Estado& e) {
         // The same copying that an edit triggers, but without a change to the steps, so the name
         // is the only difference from the original.
         ka::Patron copia = e.banco.patrones[1];
         copia.nombre = "Negras 2";
         e.banco.patrones.push_back(copia);
         e.patron_sel = 11;
       },
       kNinguna},
      {"HacerMio on a user pattern changes nothing",
       [](Estado& e) { e = con_propio(); },
       {Accion::HacerMio{}},
       kNada,
       kNinguna},
      {"Rasgueo +0.05 at 0.9 stays",
       [](Estado& e) { e = con_propio(); },
       {Accion::Rasgueo{0.05f}},
       kNada,
       kNinguna},
      {"Rasgueo below 0 ends at 0",
       [](Estado& e) { e = con_propio(); },
       {Accion::Rasgueo{-2.f}},
       [](Estado& e) { e.banco.patrones[11].ancho_rasgueo = 0.f; },
       kNinguna},

      // The song's settings.
      {"Tempo +4 at 238 is 240",
       [](Estado& e) { e.cancion.ajustes.bpm = 238.f; },
       {Accion::Tempo{4.f}},
       [](Estado& e) { e.cancion.ajustes.bpm = 240.f; },
       kNinguna},
      {"Tempo -4 at 31 is 30",
       [](Estado& e) { e.cancion.ajustes.bpm = 31.f; },
       {Accion::Tempo{-4.f}},
       [](Estado& e) { e.cancion.ajustes.bpm = 30.f; },
       kNinguna},
      {"Tempo by a non-number ends at 30",
       kNada,
       {Accion::Tempo{kNaN}},
       [](Estado& e) { e.cancion.ajustes.bpm = 30.f; },
       kNinguna},
      {"Compas 3.0 is three beats per bar",
       kNada,
       {Accion::Compas{3.f}},
       [](Estado& e) { e.cancion.ajustes.beats_por_compas = 3.f; },
       kNinguna},
      {"Swing +0.05 at 0.45 stays",
       [](Estado& e) { e.cancion.ajustes.swing = 0.45f; },
       {Accion::Swing{0.05f}},
       kNada,
       kNinguna},
      {"Swing -0.1 at 0.05 is 0",
       [](Estado& e) { e.cancion.ajustes.swing = 0.05f; },
       {Accion::Swing{-0.1f}},
       [](Estado& e) { e.cancion.ajustes.swing = 0.f; },
       kNinguna},
      {"Bajo toggles",
       kNada,
       {Accion::Bajo{}},
       [](Estado& e) { e.cancion.ajustes.bajo = false; },
       kNinguna},
      {"Bateria toggles",
       kNada,
       {Accion::Bateria{}},
       [](Estado& e) { e.cancion.ajustes.bateria = true; },
       kNinguna},

      // The whole progression.
      {"Transponer -1 from C is B with every slot moved, sevenths kept",
       [](Estado& e) { e.cancion.paleta.septimas = true; },
       {Accion::Transponer{-1}},
       [](Estado& e) {
         // -1 as a non-negative rest mod 12 is 11, which is B. Each root goes down a semitone and
         // keeps its quality, so C G Am F becomes B F# G#m E.
         e.cancion.paleta.tonica = PitchClass::B;
         e.cancion.progresion.ranuras = ranuras({{PitchClass::B, ChordQuality::Major},
                                                 {PitchClass::Fs, ChordQuality::Major},
                                                 {PitchClass::Gs, ChordQuality::Minor},
                                                 {PitchClass::E, ChordQuality::Major}});
       },
       kNinguna},
      {"Transponer -2 from C is A#",
       [](Estado& e) { e.cancion.progresion.ranuras.clear(); },
       {Accion::Transponer{-2}},
       [](Estado& e) { e.cancion.paleta.tonica = PitchClass::As; },
       kNinguna},
      {"Transponer by the most negative step is E (-2^31 mod 12 = 4)",
       [](Estado& e) { e.cancion.progresion.ranuras = ranuras({kC}); },
       {Accion::Transponer{std::numeric_limits<std::int32_t>::min()}},
       [](Estado& e) {
         // 2^31 is 12 × 178956970 + 8, so -2^31 leaves -8, which is 4 as a non-negative rest: E.
         // Code that negates the step first would overflow, since 2^31 does not fit in 32 signed
         // bits.
         e.cancion.paleta.tonica = PitchClass::E;
         e.cancion.progresion.ranuras = ranuras({{PitchClass::E, ChordQuality::Major}});
       },
       kNinguna},
      {"Repetir on 3 slots gives 6",
       [](Estado& e) {
         e.cancion.progresion.ranuras = ranuras({kC, kG, kAm});
       },
       {Accion::Repetir{}},
       [](Estado& e) {
         // The progression is appended to itself once in the same order, and the selection stays
         // on slot 0.
         e.cancion.progresion.ranuras = ranuras({kC, kG, kAm, kC, kG, kAm});
       },
       kNinguna},

      // Handed to the update.
      {"TocarLoop", kNada, {Accion::TocarLoop{}}, kNada, {Reaccion::Loop{}}},
      {"AlPianoRoll", kNada, {Accion::AlPianoRoll{}}, kNada, {Reaccion::PianoRoll{}}},
  };

  // One mark for each alternative of the action variant. An action added to it without a row in
  // the table fails the check at the end, so the table cannot fall behind unnoticed.
  std::vector<bool> cubiertas(std::variant_size_v<Accion::Variant>, false);
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.que);
    cubiertas[f.accion.v.index()] = true;
    Estado e = inicial();
    f.antes(e);
    // Copied after antes and before the action, so want holds the prepared state and differs from
    // it only by what despues does.
    Estado want = e;
    f.despues(want);
    // aplicar changes e in place, so it has to run before the states are compared.
    EXPECT_EQ(aplicar(e, f.accion), f.reaccion);
    EXPECT_TRUE(igual(e, want));
  }
  for (std::size_t tag = 0; tag < cubiertas.size(); ++tag)
    EXPECT_TRUE(cubiertas[tag]) << "no row for action " << tag;
}

TEST(Reducer, CiclarPasoWalksEveryKindBackToSilenceKeepingVelocityAndLength) {
  Estado e = inicial();
  // Velocity 70 differs from the default 96, so a step that is rebuilt instead of having only its
  // stroke replaced is noticed.
  e.banco.agregar(ka::Patron::desde("Uno", 0.f, {{G{G::Silencio{}}, 70, 2.5f}}));
  e.patron_sel = 11;
  // What each press must lead to, beginning after silence and ending in it, so eight presses bring
  // the step back to where it started.
  const std::vector<G> walk = {G{G::Rasgueo{ka::Direccion::Abajo}},
                               G{G::Rasgueo{ka::Direccion::Arriba}},
                               G{G::Fundamental{}},
                               G{G::Voz{0}},
                               G{G::Voz{1}},
                               G{G::Voz{2}},
                               G{G::Voz{3}},
                               G{G::Silencio{}}};
  for (const G& next : walk) {
    SCOPED_TRACE(next.simbolo());
    EXPECT_EQ(aplicar(e, {Accion::CiclarPaso{0}}), kNinguna);
    // Comparing the whole list also checks that the pattern still has exactly one step.
    EXPECT_EQ(pasos_de(e, 11), (std::vector<ka::Paso>{{next, 70, 2.5f}}));
  }
  EXPECT_EQ(e.banco.patrones.size(), 12u) << "a user pattern is never copied";

  // A voice read from a file past the four the walk knows goes back to silence.
  e.banco.patrones[11].pasos[0].golpe = G{G::Voz{7}};
  aplicar(e, {Accion::CiclarPaso{0}});
  EXPECT_EQ(pasos_de(e, 11)[0].golpe, G{G::Silencio{}});
}

TEST(Reducer, TheFactoryPatternsNeverChangeWhateverIsEdited) {
  Estado e = inicial();
  const std::vector<ka::Patron> fabrica = ka::banco::de_fabrica();
  // On a factory pattern the first edit appends a copy and chooses it. The other five then work on
  // that copy, and HacerMio finds a user pattern and adds nothing.
  const Accion edits[] = {{Accion::CiclarPaso{0}},   {Accion::Pasos{3}},      {Accion::Rotar{2}},
                          {Accion::LimpiarPatron{}}, {Accion::Rasgueo{0.3f}}, {Accion::HacerMio{}}};
  for (std::size_t k = 0; k < fabrica.size(); ++k) {
    // Goes back to a factory pattern, since the edits of the previous round left its copy chosen.
    e.patron_sel = k;
    for (const Accion& a : edits)
      aplicar(e, a);
  }
  // Copies are appended behind the factory patterns, so the first eleven entries must still equal
  // a newly made factory bank.
  const std::vector<ka::Patron> head(e.banco.patrones.begin(), e.banco.patrones.begin() + 11);
  EXPECT_EQ(head, fabrica);
  EXPECT_EQ(e.banco.patrones.size(), 22u) << "one copy per factory pattern";
  // Factory pattern 10 is the last to be copied and its copy lands at 11 + 10 = 21. Pasos 3
  // applied to it, which the step count confirms.
  EXPECT_EQ(e.banco.patrones[21].nombre, "Vals 2");
  EXPECT_EQ(e.banco.patrones[21].pasos.size(), 3u);
}

TEST(Summary, KeyPatternWholeTempoAndTheChords) {
  struct Caso {
    const char* que;
    Cambio cambio;
    const char* resumen;
  };
  // The text joins key, pattern name, tempo and chords. The odd tempos matter because converting a
  // float that is not a number or is out of range to an integer is undefined in C++. The
  // conversion therefore has to be guarded: 0 for a non-number and the largest 64-bit value for
  // infinity.
  const Caso casos[] = {
      {"the starting song", kNada, "C mayor · Rasgueo pop · 100 bpm · C G Am F"},
      {"minor key, own pattern, sevenths",
       [](Estado& e) {
         e.cancion.paleta = {PitchClass::Cs, ka::TipoTonalidad::Menor, true};
         e.cancion.progresion.ranuras = ranuras({{PitchClass::Cs, ChordQuality::Minor7},
                                                 {PitchClass::B, ChordQuality::HalfDiminished}});
         // The pattern is added only to the working bank and not to the song's own list, so its
         // name can appear only if the summary looks it up in the bank.
         e.banco.agregar(ka::Patron::vacio("Mi ritmo", 8));
         e.cancion.ajustes.patron = 11;
       },
       "C# menor · Mi ritmo · 100 bpm · C#m7 Bm7b5"},
      {"a pattern past the bank names pattern 0", [](Estado& e) { e.cancion.ajustes.patron = 50; },
       "C mayor · Redonda · 100 bpm · C G Am F"},
      {"no slots", [](Estado& e) { e.cancion.progresion.ranuras.clear(); },
       "C mayor · Rasgueo pop · 100 bpm · sin acordes"},
      {"the tempo truncated", [](Estado& e) { e.cancion.ajustes.bpm = 99.9f; },
       "C mayor · Rasgueo pop · 99 bpm · C G Am F"},
      {"a negative tempo truncated toward zero", [](Estado& e) { e.cancion.ajustes.bpm = -3.7f; },
       "C mayor · Rasgueo pop · -3 bpm · C G Am F"},
      {"a tempo that is not a number", [](Estado& e) { e.cancion.ajustes.bpm = kNaN; },
       "C mayor · Rasgueo pop · 0 bpm · C G Am F"},
      {"an enormous tempo saturates",
       [](Estado& e) { e.cancion.ajustes.bpm = std::numeric_limits<float>::infinity(); },
       "C mayor · Rasgueo pop · 9223372036854775807 bpm · C G Am F"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Estado e = inicial();
    c.cambio(e);
    EXPECT_EQ(e.resumen(), c.resumen);
  }
}

TEST(Blip, AQuickUpwardStrumOfTheSlotOnOneTrack) {
  Estado e = inicial();
  const std::optional<korin_core::Score> blip = blip_de_ranura(e, 0);
  ASSERT_TRUE(blip);
  // The audition has its own tempo and does not take the song's 100.
  EXPECT_EQ(blip->tempo_bpm, 120.f);
  ASSERT_EQ(blip->tracks.size(), 1u);
  EXPECT_EQ(blip->tracks[0].name, "Acordes");
  using N = korin_core::ScoreNote;
  // 60, 64 and 67 are C4, E4 and G4. Each tone starts 0.03 after the one below it, and all have
  // length 1 and velocity 96.
  EXPECT_EQ(blip->tracks[0].notes,
            (std::vector<N>{{{60}, 0.f, 1.f, 96}, {{64}, 0.03f, 1.f, 96}, {{67}, 0.06f, 1.f, 96}}));

  // An inversion strums from its own lowest tone.
  e.cancion.progresion.ranuras[1].inversion = 1;  // G: B4 D5 G5
  // Stops the test if there is no score, since the next line dereferences the optional.
  ASSERT_TRUE(blip_de_ranura(e, 1));
  // In root position the chord is 67, 71, 74. The first inversion lifts the G by an octave to 79,
  // so the B at 71 is now the lowest tone and sounds first.
  EXPECT_EQ(blip_de_ranura(e, 1)->tracks[0].notes,
            (std::vector<N>{{{71}, 0.f, 1.f, 96}, {{74}, 0.03f, 1.f, 96}, {{79}, 0.06f, 1.f, 96}}));

  EXPECT_FALSE(blip_de_ranura(e, 4)) << "past the slots";
  EXPECT_FALSE(blip_de_ranura(e, kLejos));
  e.cancion.progresion.ranuras[2].octava = 12;  // read from a file: no tone exists there
  // A4 is 69, so A in octave 12 would be 69 + 8 × 12 = 165, beyond the highest MIDI note, 127.
  // With no tone left the answer is no score at all, not one with an empty track.
  EXPECT_FALSE(blip_de_ranura(e, 2)) << "an empty voicing";
}

TEST(Score, TheWholeSongWithItsWorkingBankAndSettings) {
  Estado e = inicial();
  aplicar(e, {Accion::CiclarPaso{0}});  // the copy of "Rasgueo pop" at 11, not yet in `propios`
  e.cancion.ajustes.patron = 11;
  e.cancion.ajustes.bpm = 90.f;
  // The state renders with its working bank, so edits can be heard before they are saved. The
  // song's own score can use only the patterns stored in the song, which is why the two differ at
  // the end.
  const korin_core::Score score = e.score();
  EXPECT_EQ(score.tempo_bpm, 90.f);
  // Chords and bass: in the starting settings the bass is on and the drums are off.
  ASSERT_EQ(score.tracks.size(), 2u);
  EXPECT_EQ(score.tracks[0].name, "Acordes");
  EXPECT_EQ(score.tracks[1].name, "Bajo");
  // The edited copy's first step strums upward: the highest tone of C (G4) sounds first.
  ASSERT_FALSE(score.tracks[0].notes.empty());
  EXPECT_EQ(score.tracks[0].notes[0].pitch.number, 67);
  EXPECT_NE(score, e.cancion.score()) << "the song alone has no pattern 11";
}

}  // namespace acordes_test

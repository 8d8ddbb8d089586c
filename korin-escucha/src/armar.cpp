/*
 * Builds an arrangement from an audio clip, a track or a list of chords. The material is first
 * reduced to notes, a tempo and perhaps a drum groove. The key is inferred from those notes, and
 * the chords are either taken as given or fitted to the notes in that key. What the material
 * supplies goes into a plan beside the brief, and korin_genesis composes the score from the two.
 */
#include "korin_escucha/armar.hpp"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "bounds.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/groove.hpp"
#include "korin_escucha/key.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "korin_genesis/arrange.hpp"
#include "material.hpp"
#include "plat/num.hpp"

namespace korin_escucha {

namespace {

using korin_core::Scale;
using korin_core::ScoreNote;

constexpr float kDefaultBpm = 96.f;

// Whether the scale's third note lies 3 semitones above the root.
bool is_minor(const Scale& s) {
  if (s.intervals.empty()) return false;
  const int root = korin_core::number(s.root);
  // The modulo on the index keeps a scale of one or two notes from being read past its end. For A
  // minor, root 9 and interval 3 give 12 % 12 − 9 = −9, which the next line lifts to 3.
  const int third = (root + s.intervals[2 % s.intervals.size()]) % 12 - root;
  return (third < 0 ? third + 12 : third) == 3;
}

bool any_on(const LoopRitmo& r) {
  for (const std::vector<bool>* lane : {&r.bombo, &r.caja, &r.hihat})
    for (bool on : *lane)
      if (on) return true;
  return false;
}

struct Material {
  std::vector<ScoreNote> notes;
  float bpm = kDefaultBpm;
  std::optional<LoopRitmo> groove;
};

Material read_material(const Semilla& material, const OpcionesArmado& o) {
  if (const auto* audio = std::get_if<Semilla::Audio>(&material.kind)) {
    Material m;
    // A tempo in the options wins over the estimate. It is settled first because the transcription
    // and the groove below both take it.
    m.bpm = o.bpm ? *o.bpm : detail::tempo_de_clip(audio->clip);
    m.notes = tararear_a_notas(audio->clip, m.bpm);
    if (o.ritmo_de_audio) {
      LoopRitmo r = deducir_ritmo_audio(audio->clip, m.bpm, 16);
      // A groove without a single hit is dropped, so the plan's drums stay unset.
      if (any_on(r)) m.groove = std::move(r);
    }
    return m;
  }
  const float bpm = o.bpm.value_or(kDefaultBpm);
  if (const auto* pista = std::get_if<Semilla::Pista>(&material.kind))
    return {pista->track.notes, bpm, std::nullopt};
  std::vector<ScoreNote> tones;
  // Chord tones last four beats whatever the gap to the next chord; the key and the length are
  // read from them.
  for (const AcordeEnTiempo& c : std::get<Semilla::Acordes>(material.kind).acordes)
    for (korin_core::Pitch p : c.acorde.voicing(4))
      tones.push_back(ScoreNote::make(p, c.tiempo, 4.f, 80));
  return {std::move(tones), bpm, std::nullopt};
}

}  // namespace

Armado armar(const Semilla& material, const OpcionesArmado& opciones) {
  Material m = read_material(material, opciones);
  const Scale key = inferir_tonalidad(detail::perfil_de_notas(m.notes));

  float duracion = 4.f;
  if (!m.notes.empty()) {
    // Rounded up to whole four-beat bars, at least one: notes ending at beat 9.5 give ceil(2.375)
    // = 3 bars, 12 beats.
    const auto bars =
        plat::num::saturating_cast<std::size_t>(std::ceil(detail::fin_de_notas(m.notes) / 4.f));
    duracion = static_cast<float>(std::max<std::size_t>(bars, 1)) * 4.f;
  }

  const auto* given = std::get_if<Semilla::Acordes>(&material.kind);
  std::vector<AcordeEnTiempo> acordes;
  // An empty chord list goes to the harmoniser too, which without notes fills every window with
  // the first degree's chord.
  if (given && !given->acordes.empty()) {
    acordes = given->acordes;
  } else {
    // A note at beat 1e9 of an imported track would otherwise ask for 250 million windows.
    const float span = std::min(duracion, detail::max_beats(m.bpm));
    acordes = armonizar_diatonico(m.notes, key, opciones.beats_por_acorde, span);
  }

  korin_genesis::Brief brief;
  brief.root = static_cast<std::uint8_t>(korin_core::number(key.root));
  brief.scale = is_minor(key) ? korin_genesis::ScaleKind::Menor : korin_genesis::ScaleKind::Mayor;
  brief.tempo_bpm = m.bpm;
  brief.bars = std::max<std::size_t>(opciones.bars, 2);
  brief.mood = opciones.mood;
  brief.style = opciones.style;
  brief.parts = opciones.parts;
  brief.seed = opciones.seed;

  korin_core::Track melodia;
  melodia.name = "Melodía";
  for (const ScoreNote& n : m.notes)
    melodia.add(n);

  korin_genesis::PlanArreglo plan;
  if (!acordes.empty()) {
    std::vector<korin_core::Chord> progression;
    progression.reserve(acordes.size());
    for (const AcordeEnTiempo& c : acordes)
      progression.push_back(c.acorde);
    plan.progresion = std::move(progression);
  }
  // Tones that came from given chords stay out of the plan's melody, though the result still
  // returns them. This is a copy because the original is moved into the result below.
  if (!given && !melodia.notes.empty()) plan.melodia = melodia;
  if (m.groove) plan.bateria = m.groove->a_track(1);

  korin_core::Score score = korin_genesis::compose_con(brief, plan);
  std::vector<korin_genesis::Section> secciones = korin_genesis::arrangement(brief);
  return Armado{
      .escala = key,
      .bpm = m.bpm,
      .duracion = duracion,
      .melodia = std::move(melodia),
      .acordes = std::move(acordes),
      .secciones = std::move(secciones),
      .score = std::move(score),
      .ritmo = std::move(m.groove),
      .brief = brief,
  };
}

std::string Armado::resumen() const {
  std::string chords;
  for (std::size_t i = 0; i < acordes.size() && i < 8; ++i) {
    if (i > 0) chords += ' ';
    chords += acordes[i].acorde.name();
  }
  return fmt::format("{} {} · {} BPM · {} · {} secciones", korin_core::display_name(escala.root),
                     is_minor(escala) ? "menor" : "mayor",
                     plat::num::saturating_round<std::int64_t>(bpm), chords, secciones.size());
}

}  // namespace korin_escucha

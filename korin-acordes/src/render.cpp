#include "korin_acordes/render.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "korin_genesis/rhythm.hpp"
#include "korin_genesis/rng.hpp"
#include "plat/num.hpp"

namespace korin_acordes::render {

using korin_core::Pitch;
using korin_core::ScoreNote;
using korin_core::Track;

namespace {

constexpr float kLargoMin = 0.05f;     // beats: no note is shorter
constexpr float kCompasesMin = 0.05f;  // bars: no slot plays shorter
constexpr int kInversionesMax = 4;

// What is left to produce before the bound.
struct Presupuesto {
  float beats;               // beats of music
  std::uint64_t posiciones;  // step positions
};

// The slot's pattern, else the song's, else the first; a bank without patterns plays silence.
const Patron* patron_de(const Banco& banco, std::size_t indice) {
  if (banco.patrones.empty()) return nullptr;
  return &banco.patrones[indice < banco.patrones.size() ? indice : 0];
}

// The root in the bass octave (two below the slot's), counted in 64 bits.
std::optional<Pitch> nota_de_bajo(const Ranura& r) {
  const std::int64_t n =
      12 * (std::int64_t{r.octava} - 2 + 1) + std::int64_t{korin_core::number(r.acorde.root)};
  if (n < 0 || n > 127) return std::nullopt;
  return Pitch{static_cast<std::uint8_t>(n)};
}

void nota(Track& track, Pitch p, float inicio, float largo, int velocidad) {
  track.add(ScoreNote::make(p, inicio, largo, static_cast<std::uint8_t>(velocidad)));
}

// The chord steps of one slot: J its start, K its length, `u` the beats of a bar.
void rasguear(Track& acordes, const std::vector<Pitch>& V, const Patron* patron, float J, float K,
              float u, const Ajustes& ajustes, Presupuesto& quedan) {
  // A pattern with no steps (only a hand-edited file holds one) is one silent step.
  const std::size_t n = patron ? std::max<std::size_t>(patron->pasos.size(), 1) : 1;
  const float E = J + K;
  const float S = u / static_cast<float>(n);
  const float N_real = std::round(K / S);
  const std::uint64_t N =
      std::isfinite(N_real)
          ? std::max<std::uint64_t>(plat::num::saturating_cast<std::uint64_t>(N_real), 1)
          : std::numeric_limits<std::uint64_t>::max();
  const float W = std::fmin(std::fmax(ajustes.swing, 0.f), 0.49f) * S;
  const float P = patron ? std::fmax(patron->ancho_rasgueo, 0.f) * S : 0.f;
  const std::size_t m = V.size();

  for (std::uint64_t l = 0; l < N; ++l) {
    const float desplazamiento = static_cast<float>(l) * S;
    if (!(desplazamiento < quedan.beats) || quedan.posiciones == 0) return;
    --quedan.posiciones;
    if (!patron || patron->pasos.empty()) continue;
    const Paso& paso = patron->pasos[l % n];
    if (paso.golpe.silencio()) continue;
    float t = J + desplazamiento;
    if (l % 2 == 1) t += W;
    if (t >= E) return;
    // fmin and fmax pass over a NaN operand: a NaN minimum can only be a NaN largo × S,
    // which the floor then turns into the shortest note.
    const float D = std::fmax(std::fmin(paso.largo * S, E - t), kLargoMin);
    const int v = paso.velocidad;

    if (const auto* r = std::get_if<Golpe::Rasgueo>(&paso.golpe.kind)) {
      for (std::size_t i = 0; i < m; ++i) {
        // k: the tone's place in the strum's order of attack.
        const std::size_t k = r->direccion == Direccion::Abajo ? i : m - 1 - i;
        // The first tone starts on the step even when a hand-edited spread is infinite
        // (0 × ∞ would be NaN).
        const float ti = k == 0 ? t : t + static_cast<float>(k) * P;
        if (ti >= E) continue;
        const int vel = std::clamp(v - 3 * static_cast<int>(k), 1, 127);
        nota(acordes, V[i], ti, std::fmax(t + D - ti, kLargoMin), vel);
      }
    } else if (const auto* voz = std::get_if<Golpe::Voz>(&paso.golpe.kind)) {
      nota(acordes, V[voz->indice % m], t, D, v);
    } else {
      nota(acordes, V[0], t, D, v);
    }
  }
}

void bajo_de(Track& bajo, const Ranura& r, const std::vector<Pitch>& V, float J, float K, float u,
             float quedan) {
  std::optional<Pitch> p = nota_de_bajo(r);
  if (!p && !V.empty()) p = V[0];
  if (!p) return;
  if (K >= u) {
    nota(bajo, *p, J, std::fmin(K / 2.f, u / 2.f), 96);
    if (!(K / 2.f < quedan)) return;
    const Pitch quinta =
        p->number + 7 <= 127 ? Pitch{static_cast<std::uint8_t>(p->number + 7)} : *p;
    nota(bajo, quinta, J + K / 2.f, K - K / 2.f, 84);
  } else {
    nota(bajo, *p, J, K, 96);
  }
}

Track bateria(const Progresion& progresion, const Ajustes& ajustes, float limite) {
  const float compases = std::ceil(progresion.compases());
  const auto max_compases = plat::num::saturating_cast<std::size_t>(std::ceil(limite / 4.f));
  const std::size_t compases_bateria =
      std::isfinite(compases)
          ? std::min(std::max<std::size_t>(plat::num::saturating_cast<std::size_t>(compases), 1),
                     max_compases)
          : max_compases;

  korin_genesis::Brief brief;
  brief.root = 0;
  brief.scale = korin_genesis::ScaleKind::Mayor;
  brief.tempo_bpm = ajustes.bpm;
  brief.bars = compases_bateria;
  brief.mood = korin_genesis::Mood::Brillante;
  brief.style = ajustes.estilo;
  brief.parts = korin_genesis::Parts{true, true, true, true};
  brief.seed = 1;
  korin_genesis::Rng rng = korin_genesis::Rng::make(ajustes.semilla);
  return korin_genesis::drum_section(brief, compases_bateria, 0, 1.f, false, false, false, rng);
}

}  // namespace

float beats_max(float bpm) {
  const float tempo = std::isnan(bpm) ? 1000.f : std::clamp(bpm, 1.f, 1000.f);
  return kMinutosMax * tempo;
}

std::vector<Pitch> voces_de(const Ranura& ranura) {
  std::vector<Pitch> v = ranura.acorde.voicing(ranura.octava);
  const int veces = std::min<int>(ranura.inversion, kInversionesMax);
  for (int k = 0; k < veces && !v.empty(); ++k) {
    const Pitch primera = v.front();
    if (primera.number + 12 > 127) break;
    v.erase(v.begin());
    v.push_back(Pitch{static_cast<std::uint8_t>(primera.number + 12)});
  }
  std::ranges::sort(v);
  return v;
}

korin_core::Score render(const Progresion& progresion, const Banco& banco, const Ajustes& ajustes) {
  const float u = std::fmax(ajustes.beats_por_compas, 1.f);
  korin_core::Score score;
  score.tempo_bpm = ajustes.bpm;
  Track acordes{.name = "Acordes"};
  Track bajo{.name = "Bajo"};

  const float limite = beats_max(ajustes.bpm);
  Presupuesto quedan{
      limite, kPosicionesPorBeat * plat::num::saturating_cast<std::uint64_t>(std::ceil(limite))};
  const std::vector<float> inicios = progresion.inicios();
  for (std::size_t i = 0; i < progresion.ranuras.size(); ++i) {
    const Ranura& r = progresion.ranuras[i];
    const float J = inicios[i] * u;
    if (!std::isfinite(J) || !(quedan.beats > 0.f)) break;
    const float K = std::fmax(r.compases, kCompasesMin) * u;
    const std::vector<Pitch> V = voces_de(r);
    const float antes = quedan.beats;
    if (!V.empty()) {
      rasguear(acordes, V, patron_de(banco, r.patron.value_or(ajustes.patron)), J, K, u, ajustes,
               quedan);
    }
    if (ajustes.bajo) bajo_de(bajo, r, V, J, K, u, antes);
    quedan.beats = antes - std::fmin(K, antes);
  }

  score.add_track(std::move(acordes));
  if (ajustes.bajo && !bajo.notes.empty()) score.add_track(std::move(bajo));

  if (ajustes.bateria && std::fabs(u - 4.f) < std::numeric_limits<float>::epsilon()) {
    Track d = bateria(progresion, ajustes, limite);
    if (!d.notes.empty()) score.add_track(std::move(d));
  }
  return score;
}

}  // namespace korin_acordes::render

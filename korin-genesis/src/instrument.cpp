/*
 * Supplies five preset patches and derives a patch from a prompt and a seed. The prompt first
 * selects a preset, then separate keyword tests adjust waveform, cutoff, envelope and detune, so
 * several can act on one patch. Two draws add a small variation at the end, and sanitized() runs
 * last, over the combined result.
 */
#include "korin_genesis/instrument.hpp"

#include <algorithm>
#include <string>

#include "keywords.hpp"
#include "korin_genesis/rng.hpp"
#include "plat/unicode/text.hpp"

namespace korin_genesis {

using detail::any_of;
using korin_core::Patch;
using korin_core::Wave;

Patch pad() {
  return Patch{"Pad cálido", Wave::Saw, 0.5f, 0.3f, 0.85f, 0.8f, 2600.f, 12.f, 0.55f}.sanitized();
}
Patch bass() {
  return Patch{"Bajo", Wave::Square, 0.01f, 0.15f, 0.7f, 0.15f, 1000.f, 0.f, 0.9f}.sanitized();
}
Patch keys() {
  return Patch{"Teclas", Wave::Triangle, 0.01f, 0.3f, 0.4f, 0.3f, 3500.f, 0.f, 0.8f}.sanitized();
}
Patch lead() {
  return Patch{"Lead", Wave::Saw, 0.01f, 0.2f, 0.75f, 0.25f, 4600.f, 8.f, 0.8f}.sanitized();
}
Patch pluck() {
  return Patch{"Pluck", Wave::Triangle, 0.005f, 0.18f, 0.05f, 0.15f, 3000.f, 4.f, 0.8f}.sanitized();
}

// For "pad oscuro" the pad's cutoff of 2600 is halved to 1300, and the seed then moves it by up to
// a tenth.
Patch patch_from_prompt(std::string_view text, std::uint64_t seed) {
  const std::string lower = plat::unicode::to_lower(text);

  Patch p;
  // The first matching group wins, so "pad bajo" starts from the pad; with no match the keys
  // preset is used.
  if (any_of(lower, {"pad", "cálid", "calid", "warm", "atmos", "cuerda", "string"})) {
    p = pad();
  } else if (any_of(lower, {"bajo", "bass", "sub"})) {
    p = bass();
  } else if (any_of(lower, {"pluck", "punteado", "arp", "plectro", "mallet"})) {
    p = pluck();
  } else if (any_of(lower, {"piano", "teclas", "keys", "rhodes", "órgano", "organo"})) {
    p = keys();
  } else if (any_of(lower, {"lead", "solo", "melodía", "melodia", "brillante", "bright", "sinte",
                            "synth"})) {
    p = lead();
  } else {
    p = keys();
  }

  if (any_of(lower, {"saw", "sierra"})) {
    p.wave = Wave::Saw;
  } else if (any_of(lower, {"square", "cuadrad", "pulso", "pulse"})) {
    p.wave = Wave::Square;
  } else if (any_of(lower, {"sine", "seno", "senoidal"})) {
    p.wave = Wave::Sine;
  } else if (any_of(lower, {"triangle", "triáng", "triang"})) {
    p.wave = Wave::Triangle;
  }

  // Independent of the next test: a prompt with both dark and bright words ends at 0.5 × 1.7 =
  // 0.85 of the cutoff.
  if (any_of(lower, {"oscur", "dark", "grave", "apagad", "suave", "mate"})) p.cutoff_hz *= 0.5f;
  if (any_of(lower, {"brillante", "bright", "agud", "filoso", "abierto", "cristal"}))
    p.cutoff_hz *= 1.7f;

  // Only ever lengthens, so a slower preset keeps its own times.
  if (any_of(lower, {"lento", "slow", "suave", "pad", "aire", "evolv"})) {
    p.attack = std::max(p.attack, 0.35f);
    p.release = std::max(p.release, 0.6f);
  }
  // Runs after the slow test and so overrides its attack, but a lengthened release stays.
  if (any_of(lower, {"corto", "seco", "percus", "punch", "staccato", "pluck"})) {
    p.attack = 0.005f;
    p.decay = std::min(p.decay, 0.18f);
    p.sustain = std::min(p.sustain, 0.3f);
  }

  if (any_of(lower, {"ancho", "wide", "gordo", "fat", "unison", "coro", "ensemble"}))
    p.detune_cents = std::max(p.detune_cents, 14.f);

  Rng rng = Rng::make(seed);
  const float f = rng.next_f32();
  // The factor runs from 0.9 to just under 1.1.
  p.cutoff_hz *= 1.f + (f - 0.5f) * 0.2f;
  const std::uint64_t d = rng.next_u64();
  // Gives −3..3 cents. The cast to signed comes before the subtraction, which would otherwise wrap
  // for remainders below 3.
  p.detune_cents += static_cast<float>(static_cast<std::int64_t>(d % 7) - 3);

  return p.sanitized();
}

}  // namespace korin_genesis

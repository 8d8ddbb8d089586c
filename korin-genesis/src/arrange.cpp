/*
 * Turns a brief into a complete score: two progressions are drawn, then the style's sections are
 * walked from bar 0 and each one's material is appended to one track per part. A single generator,
 * seeded from the brief, runs through the whole piece in the order verse, chorus, then melody,
 * bass and drums of each section, so a moved or skipped draw changes what comes after it. A plan
 * can replace chords, melody or drums; replaced material is still drawn first and then dropped,
 * and replacement loops are tiled to fit each section.
 */
#include "korin_genesis/arrange.hpp"

#include <algorithm>
#include <cmath>

#include "korin_genesis/harmony.hpp"
#include "korin_genesis/instrument.hpp"
#include "korin_genesis/melody.hpp"
#include "korin_genesis/rhythm.hpp"
#include "korin_genesis/rng.hpp"
#include "korin_genesis/sections.hpp"
#include "notes.hpp"
#include "plat/num.hpp"

namespace korin_genesis {

using korin_core::Chord;
using korin_core::ScoreNote;
using korin_core::Track;

namespace {

// What a kind of section plays. Factors of kinds without the part are never read.
struct SectionRole {
  bool melody;
  // Multiplied by the mood's density: with Mood::Brillante (0.7) a chorus gets 0.7 and a verse
  // 0.49.
  float density;
  // Scales bass and drums as well as melody, so the outro's 0.5 matters although it has no melody.
  float velocity;
  // Semitones for melody, chords and bass alike, which keeps them in tune with one another; drums
  // are not moved.
  std::int32_t transpose;
  bool bass;
  bool drums;
};

SectionRole role_of(SectionKind kind) {
  switch (kind) {
    case SectionKind::Intro:
      return {false, 0.f, 1.f, 0, false, false};
    case SectionKind::Verso:
      return {true, 0.7f, 0.85f, 0, true, true};
    case SectionKind::Estribillo:
      return {true, 1.0f, 1.0f, 5, true, true};
    case SectionKind::Puente:
      return {true, 0.8f, 0.9f, 0, true, false};
    case SectionKind::Outro:
      return {false, 0.f, 0.5f, 0, true, false};
  }
  return {};
}

// Holds the same six values, in enum order, as the densities in melody_mood. Changing one table
// alone makes compose and melody_track disagree.
float mood_density(Mood mood) {
  static constexpr std::array<float, 6> kFactors = {0.7f, 0.5f, 0.35f, 0.85f, 0.45f, 0.5f};
  return kFactors[static_cast<std::size_t>(mood)];
}

bool is_main(SectionKind kind) {
  return kind == SectionKind::Verso || kind == SectionKind::Estribillo;
}

void add_all(Track& into, const Track& from) {
  for (const ScoreNote& n : from.notes)
    into.add(n);
}

Track with_settings(std::string name, float volume, float pan,
                    std::optional<korin_core::Patch> instrument) {
  Track t = detail::named_track(std::move(name));
  t.volume = volume;
  t.pan = pan;
  t.instrument = std::move(instrument);
  return t;
}

}  // namespace

// Bar b gets chord b mod size, so four chords over 6 bars run 0 1 2 3 0 1. The progression must
// not be empty unless bars is 0, because of the modulo.
std::vector<Chord> tile(std::span<const Chord> chords, std::size_t bars) {
  std::vector<Chord> out;
  out.reserve(bars);
  for (std::size_t b = 0; b < bars; ++b)
    out.push_back(chords[b % chords.size()]);
  return out;
}

// Repeats a loop whose length is its latest note end rounded up to whole bars. A loop ending at
// beat 9 counts as 3 bars, so an 8-bar section gets copies at its bars 0, 3 and 6, the last one
// cut at the section's end.
Track tile_notes(std::span<const ScoreNote> notes, std::size_t start_bar, std::size_t bars,
                 std::string name) {
  Track track = detail::named_track(std::move(name));
  if (notes.empty() || bars == 0) return track;

  float loop_end = 0.f;
  for (const ScoreNote& n : notes) {
    const float end = n.start + n.duration;
    if (end > loop_end) loop_end = end;
  }
  // The minimum of 1 keeps the divisor below from being zero.
  const std::size_t loop_bars =
      std::max<std::size_t>(plat::num::saturating_cast<std::size_t>(std::ceil(loop_end / 4.f)), 1);

  const float section_end = static_cast<float>(start_bar + bars) * 4.f;
  // Division rounded up, so a partial last copy still fills the remaining bars.
  const std::size_t copies = bars / loop_bars + (bars % loop_bars != 0 ? 1 : 0);
  for (std::size_t o = 0; o < copies; ++o) {
    const float offset = static_cast<float>(start_bar + loop_bars * o) * 4.f;
    for (const ScoreNote& n : notes) {
      const float start = n.start + offset;
      // The negated test also skips a NaN start.
      if (!(start < section_end)) continue;
      // A note that would ring into the next section is shortened to end on the boundary.
      const float duration = std::min(n.duration, section_end - start);
      if (!(duration > 0.f)) continue;
      track.add(ScoreNote::make(n.pitch, start, duration, n.velocity));
    }
  }
  return track;
}

// Notes that cannot be transposed are left out, not clamped. With a non-zero shift only the name
// and notes carry over, so volume, pan and instrument have to come from the destination track.
Track lift_notes(const Track& track, std::int32_t semitones) {
  if (semitones == 0) return track;
  Track out = detail::named_track(track.name);
  for (const ScoreNote& n : track.notes) {
    if (const auto p = n.pitch.transpose(semitones))
      out.notes.push_back(ScoreNote{*p, n.start, n.duration, n.velocity});
  }
  return out;
}

korin_core::Score compose(const Brief& brief) {
  return compose_con(brief, PlanArreglo{});
}

korin_core::Score compose_con(const Brief& brief, const PlanArreglo& plan) {
  const korin_core::Scale scale = brief.to_scale();
  Rng rng = Rng::make(brief.seed);

  // Both progressions are always drawn, so an override does not shift later draws.
  std::vector<Chord> verse = base_progression(brief, rng);
  std::vector<Chord> chorus = base_progression(brief, rng);
  // An empty override is ignored, since tile needs at least one chord.
  if (plan.progresion && !plan.progresion->empty()) verse = *plan.progresion;
  if (plan.progresion_estribillo && !plan.progresion_estribillo->empty())
    chorus = *plan.progresion_estribillo;

  const std::vector<Section> sections = arrangement(brief);

  // A part switched off in the brief stays empty and also skips its draws, so disabling the melody
  // changes the bass and drums that follow.
  std::optional<Track> melody, chords, bass, drums;
  if (brief.parts.melody) melody = with_settings("Melodía", 1.0f, 0.f, lead());
  if (brief.parts.chords) chords = with_settings("Acordes", 0.7f, -0.15f, pad());
  if (brief.parts.bass) bass = with_settings("Bajo", 0.9f, 0.f, korin_genesis::bass());
  if (brief.parts.drums) drums = with_settings("Batería", 0.9f, 0.f, std::nullopt);

  std::vector<korin_core::SectionMarker> markers;
  std::size_t start_bar = 0;
  for (std::size_t j = 0; j < sections.size(); ++j) {
    const Section& section = sections[j];
    const SectionRole role = role_of(section.kind);
    const bool is_chorus = section.kind == SectionKind::Estribillo;
    const std::vector<Chord> bar_chords = tile(is_chorus ? chorus : verse, section.bars);

    if (melody && role.melody) {
      Track part = melody_section(brief, bar_chords, start_bar,
                                  role.density * mood_density(brief.mood), role.velocity, rng);
      // Replaces the notes after the draws are spent; the chorus lift of 5 semitones below applies
      // to this melody too.
      if (plan.melodia) part = tile_notes(plan.melodia->notes, start_bar, section.bars, "Melodía");
      add_all(*melody, lift_notes(part, role.transpose));
    }

    if (chords) {
      Track block = detail::named_track("Acordes");
      for (std::size_t b = 0; b < bar_chords.size(); ++b) {
        const float beat = static_cast<float>(start_bar + b) * 4.f;
        // Lasts 3.92 of the bar's 4 beats, leaving a short gap before the next chord. This part
        // takes no draws.
        for (korin_core::Pitch p : bar_chords[b].voicing(3))
          block.add(ScoreNote::make(p, beat, 3.92f, 70));
      }
      add_all(*chords, lift_notes(block, role.transpose));
    }

    if (bass && role.bass) {
      const Track part = bass_section(brief, bar_chords, start_bar, role.velocity, rng);
      add_all(*bass, lift_notes(part, role.transpose));
    }

    if (drums && role.drums) {
      const bool even_steps = !is_chorus;
      // The test of j comes before sections[j - 1] and guards that access. A verse after an intro
      // or bridge gets a crash, a verse after a chorus does not.
      const bool crash = is_chorus || j == 0 || !is_main(sections[j - 1].kind);
      // Leads into a following verse or chorus; the last section has no successor and gets no
      // fill.
      const bool fill = j + 1 < sections.size() && is_main(sections[j + 1].kind);
      Track part =
          drum_section(brief, section.bars, start_bar, role.velocity, even_steps, crash, fill, rng);
      if (plan.bateria) part = tile_notes(plan.bateria->notes, start_bar, section.bars, "Batería");
      add_all(*drums, part);
    }

    // Marker positions are in beats: a section starting at bar 8 is marked at 32.
    markers.push_back({std::string(label(section.kind)), static_cast<float>(start_bar * 4)});
    start_bar += section.bars;
  }

  korin_core::Score score;
  score.tempo_bpm = brief.tempo_bpm;
  score.key = scale;
  score.sections = std::move(markers);
  for (std::optional<Track>* t : {&melody, &chords, &bass, &drums})
    if (*t) score.add_track(std::move(**t));
  return score;
}

}  // namespace korin_genesis

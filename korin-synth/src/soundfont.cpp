/*
 * Turns a score into audio by playing the notes of its tracks on channel 0 of one synth, all with
 * the same program. The score first becomes a sorted list of note-on and note-off events at frame
 * positions, and that list both fixes the length of the output and drives the synth. render makes
 * the synth and hands it to render_with, which plays on whatever Synth it is given.
 */
#include "korin_synth/soundfont.hpp"

#include <ostream>

#include "playback.hpp"

namespace korin_synth::soundfont {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

SoundFontRenderer::Schedule SoundFontRenderer::schedule(const korin_core::Score& score) const {
  const float spb = detail::seconds_per_beat(score);
  Schedule events;
  for (const korin_core::Track& track : score.tracks) {
    for (const korin_core::ScoreNote& note : track.notes) {
      const std::uint64_t s = detail::frame_at(note.start, spb, sample_rate);
      const std::uint64_t e = detail::frame_at(note.start + note.duration, spb, sample_rate);
      events.emplace_back(s, NoteOn{note.pitch.number, note.velocity});
      // The off event comes at least one frame after the on: if both round to frame 100, it goes
      // to 101.
      events.emplace_back(std::max(e, detail::saturating_add(s, 1)), NoteOff{note.pitch.number});
    }
  }
  detail::sort_schedule(events);
  return events;
}

audio::AudioBuffer SoundFontRenderer::render(const korin_core::Score& score) const {
  auto synth = make_fluid_synth(soundfont, sample_rate);
  // The frame count is derived as in render_with, so the silence requested has the length of the
  // performance.
  if (!synth) {
    const std::uint64_t frames = detail::render_frames(schedule(score), sample_rate, tail_seconds);
    return detail::silence_after(synth.error(), sample_rate, frames);
  }
  return render_with(**synth, score);
}

audio::AudioBuffer SoundFontRenderer::render_with(Synth& synth,
                                                  const korin_core::Score& score) const {
  const Schedule events = schedule(score);
  const std::uint64_t frames = detail::render_frames(events, sample_rate, tail_seconds);
  // Sent before playback starts, so the first note already uses it.
  synth.program_change(0, program);
  return detail::play_schedule(synth, events, frames, sample_rate, score, [&](const Event& event) {
    std::visit(Overloaded{
                   [&](const NoteOn& on) { synth.note_on(0, on.key, on.velocity); },
                   [&](const NoteOff& off) { synth.note_off(0, off.key); },
               },
               event);
  });
}

std::ostream& operator<<(std::ostream& out, const SoundFontRenderer& r) {
  return out << fmt::format(
             "SoundFontRenderer {{ sample_rate: {}, program: {}, tail_seconds: {}, .. }}",
             r.sample_rate, r.program, r.tail_seconds);
}

}  // namespace korin_synth::soundfont

/*
 * Renders a score with a program for each track, spreading the tracks over fifteen channels. Each
 * channel first gets its program, volume and pan; then a sorted schedule of notes and automation
 * changes from the audible tracks is played. The schedule also determines the frame count, which
 * lets a render without a synth ask for silence of the same length. Tracks whose indices differ by
 * a multiple of fifteen share a channel, and with it the program and controllers.
 */
#include "korin_synth/soundfont_multi.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ostream>

#include "playback.hpp"

namespace korin_synth::soundfont_multi {

namespace {

constexpr std::uint8_t kVolume = 7;
constexpr std::uint8_t kPan = 10;

// Merges the lambdas' call operators into one overload set; std::visit then fails to compile if an
// event type has no matching lambda.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Round halves away from zero to a signed 32-bit value (NaN 0, saturating), then into 0..127.
std::uint8_t controller_value(float x) {
  return static_cast<std::uint8_t>(
      std::clamp(plat::num::saturating_round<std::int32_t>(x), 0, 127));
}

// A volume of 1 maps to 100, which leaves headroom: 1.27 reaches 127 and 2 is cut to 127. Negative
// values give 0, and so does NaN, because std::max keeps its first argument when the comparison is
// false.
std::uint8_t volume_value(float volume) {
  return controller_value(std::max(0.f, volume) * 100.f);
}

// Full left gives 0 and full right 127. The centre works out as 1 · 0.5 · 127 = 63.5, which rounds
// to 64.
std::uint8_t pan_value(float pan) {
  return controller_value((std::clamp(pan, -1.f, 1.f) + 1.f) * 0.5f * 127.f);
}

// A lane that exists but has no points counts as no automation, so the track's fixed value stays
// in force.
bool has_points(const std::optional<korin_core::AutomationLane>& lane) {
  return lane && !lane->points.empty();
}

}  // namespace

std::expected<MultiProgramRenderer, soundfont::LoadError> MultiProgramRenderer::from_path(
    const std::filesystem::path& path) {
  auto sf = soundfont::SoundFont::from_path(path);
  if (!sf) return std::unexpected(sf.error());
  return MultiProgramRenderer{.soundfont = std::move(*sf)};
}

MultiProgramRenderer MultiProgramRenderer::with_track_program(std::size_t index,
                                                              std::uint8_t program) const {
  MultiProgramRenderer out = *this;
  // Any gap is filled with the present default: on an empty list, index 2 gives entries 0 and 1
  // default_program. Those entries are then fixed and no longer follow later changes to the
  // default.
  if (index >= out.track_programs.size()) out.track_programs.resize(index + 1, default_program);
  out.track_programs[index] = program;
  return out;
}

std::uint8_t MultiProgramRenderer::channel_of(std::size_t track) {
  // Zero-based channel 9 is skipped, as General MIDI reserves it for percussion: track 8 gets
  // channel 8, track 9 gets 10, track 14 gets 15 and track 15 wraps to 0.
  const auto r = static_cast<std::uint8_t>(track % 15);
  return r <= 8 ? r : static_cast<std::uint8_t>(r + 1);
}

MultiProgramRenderer::Schedule MultiProgramRenderer::schedule(
    const korin_core::Score& score) const {
  const float spb = detail::seconds_per_beat(score);
  Schedule events;
  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    // Skipped tracks add nothing to the frame count, but i still advances, so muting a track
    // doesn't move the others to different channels.
    if (!score.track_is_audible(i)) continue;
    const korin_core::Track& track = score.tracks[i];
    const std::uint8_t ch = channel_of(i);
    const bool volume_lane = has_points(track.volume_automation);
    const bool pan_lane = has_points(track.pan_automation);
    for (const korin_core::ScoreNote& note : track.notes) {
      const std::uint64_t s = detail::frame_at(note.start, spb, sample_rate);
      const std::uint64_t e = detail::frame_at(note.start + note.duration, spb, sample_rate);
      // Automation changes only at note starts, one frame before the note.
      const std::uint64_t before = std::max<std::uint64_t>(s, 1) - 1;
      // A note at frame 0 has its change at frame 0 too, since the maximum is taken before
      // subtracting to keep the unsigned value from wrapping.
      if (volume_lane) {
        events.emplace_back(before,
                            ControlChange{ch, kVolume, volume_value(track.volume_at(note.start))});
      }
      if (pan_lane) {
        events.emplace_back(before, ControlChange{ch, kPan, pan_value(track.pan_at(note.start))});
      }
      events.emplace_back(s, NoteOn{ch, note.pitch.number, note.velocity});
      // Keeps a note whose start and end round to the same frame one frame long.
      events.emplace_back(std::max(e, detail::saturating_add(s, 1)),
                          NoteOff{ch, note.pitch.number});
    }
  }
  detail::sort_schedule(events);
  return events;
}

audio::AudioBuffer MultiProgramRenderer::render(const korin_core::Score& score) const {
  auto synth = soundfont::make_fluid_synth(soundfont, sample_rate);
  if (!synth) {
    const std::uint64_t frames = detail::render_frames(schedule(score), sample_rate, tail_seconds);
    return detail::silence_after(synth.error(), sample_rate, frames);
  }
  return render_with(**synth, score);
}

audio::AudioBuffer MultiProgramRenderer::render_with(soundfont::Synth& synth,
                                                     const korin_core::Score& score) const {
  // Every track, audible or not, in order: of two tracks sharing a channel the later one's
  // settings hold.
  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    const korin_core::Track& track = score.tracks[i];
    const std::uint8_t ch = channel_of(i);
    // Tracks past the end of the list take the default program.
    synth.program_change(ch, i < track_programs.size() ? track_programs[i] : default_program);
    synth.control_change(ch, kVolume, score.track_is_audible(i) ? volume_value(track.volume) : 0);
    synth.control_change(ch, kPan, pan_value(track.pan));
  }
  // Built after the channel setup, whose values hold until a scheduled ControlChange replaces
  // them.
  const Schedule events = schedule(score);
  const std::uint64_t frames = detail::render_frames(events, sample_rate, tail_seconds);
  return detail::play_schedule(synth, events, frames, sample_rate, score, [&](const Event& event) {
    std::visit(
        Overloaded{
            [&](const NoteOn& e) { synth.note_on(e.channel, e.key, e.velocity); },
            [&](const NoteOff& e) { synth.note_off(e.channel, e.key); },
            [&](const ControlChange& e) { synth.control_change(e.channel, e.controller, e.value); },
        },
        event);
  });
}

std::ostream& operator<<(std::ostream& out, const MultiProgramRenderer& r) {
  return out << fmt::format(
             "MultiProgramRenderer {{ sample_rate: {}, track_programs: [{}], default_program: {}, "
             "tail_seconds: {}, .. }}",
             r.sample_rate, fmt::join(r.track_programs, ", "), r.default_program, r.tail_seconds);
}

}  // namespace korin_synth::soundfont_multi

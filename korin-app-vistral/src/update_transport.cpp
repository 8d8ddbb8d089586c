// The transport: playback starts and stops, the tick that notices their end, the metronome and
// loop toggles, the active track's SoundFont program, the lazy output and the note auditions.
// Every start renders the whole buffer here, on the UI thread, before handing it to the player.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "korin_app/gm.hpp"
#include "korin_app_vistral/audio.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "update_cycle.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using namespace std::chrono_literals;

// Renders and rapid events closer than this keep the first audition only.
constexpr auto kAuditionGuard = 80ms;
constexpr float kLoopBeats = 16.f;

// Starts the edited score on the open player; the buffer's length in seconds.
float start_transport(Model& model, float from_beat, bool count_in) {
  audio::PlayStart play = audio::build_play(
      model.editor, model.sf2,
      {.sample_rate = model.player->sample_rate(), .from_beat = from_beat, .count_in = count_in});
  const float duration = play.buffer.duration_seconds();
  model.play_bpm = model.editor.score.tempo_bpm;
  model.player->play_with(std::move(play.buffer), play.options);
  model.playing = true;
  return duration;
}

// The beat under the playhead; while a count-in plays it counts the count-in's frames too.
float transport_beat(const Model& model) {
  return model.player->position_seconds() * model.play_bpm / 60.f;
}

// The program the SoundFont gives the active track; its default past the end of its list.
std::uint8_t active_track_program(const audio::MultiProgramRenderer& sf2, std::size_t track) {
  return track < sf2.track_programs.size() ? sf2.track_programs[track] : sf2.default_program;
}

}  // namespace

void ensure_player(Model& model) {
  if (model.player) return;
  std::expected<korin_playback::Player, korin_playback::OpenError> opened =
      appmodel::open_output(model.plataforma);
  if (!opened) {
    const std::string why = korin_playback::to_string(opened.error());
    model.status = loqen_localize::t_args(ids::no_audio, {{"err", why}});
    return;
  }
  const std::string hz = fmt::format("{}", opened->sample_rate());
  const std::string ch = fmt::format("{}", opened->channels());
  model.status = loqen_localize::t_args(ids::audio_ready, {{"hz", hz}, {"ch", ch}});
  model.player = std::move(*opened);
}

void audition_blip(Model& model, korin_core::Score score) {
  if (!model.player || model.playing) return;
  const plat::sys::MonotonicClock::time_point now = model.plataforma.clock.now();
  if (model.last_blip && now - *model.last_blip < kAuditionGuard) return;
  audio::Sf2Renderer renderer;
  if (model.sf2)
    renderer = model.sf2->with_track_program(
        0, active_track_program(*model.sf2, model.editor.active_track));
  model.player->play_with(audio::render_score(score, renderer, model.player->sample_rate()),
                          korin_playback::PlayOptions{});
  model.last_blip = now;
}

void audition_pitch(Model& model, std::uint8_t pitch) {
  if (pitch >= 128) return;
  korin_core::Track track{.name = "audition"};
  track.add(korin_core::ScoreNote::make(korin_core::Pitch{pitch}, 0.f, 0.5f, 96));
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  score.add_track(std::move(track));
  audition_blip(model, std::move(score));
}

void play_toggle(Model& model) {
  ensure_player(model);
  if (!model.player) return;
  if (model.playing) {
    model.player->stop();
    model.playing = false;
    model.status = "stopped";
    return;
  }
  const float duration = start_transport(model, 0.f, false);
  model.status =
      fmt::format("playing · {:.1f}s{}", duration, audio::play_status_extras(model.editor));
}

void play_count_in(Model& model) {
  if (!model.player) return;
  const float duration = start_transport(model, 0.f, true);
  model.status = fmt::format("count-in + playing · {:.1f}s{}", duration,
                             audio::play_status_extras(model.editor));
}

void seek_play(Model& model, const msg::Msg::SeekPlay& m) {
  if (!model.player) return;
  const float duration = start_transport(model, m.beat, false);
  model.status = fmt::format("seek → beat {:.1f} · playing · {:.1f}s", m.beat, duration);
}

void tick(Model& model) {
  if (model.playing && (!model.player || !model.player->is_playing())) {
    model.playing = false;
    // A keyboard take keeps its own status while its backing runs out.
    if (!model.recording) model.status = "stopped";
  }
  if (model.recording) {
    const std::chrono::duration<float> elapsed =
        model.plataforma.clock.now() - model.recording->start;
    model.recording->beat = elapsed.count() * model.recording->bpm / 60.f;
  }
  if (model.voz) model.voz->refresh();
}

void toggle_metronome(Model& model) {
  // A running playback keeps its clicks (or their absence) until the next start.
  model.status = model.editor.toggle_metronome();
}

void toggle_loop(Model& model) {
  std::optional<korin_editor_core::LoopRegion> region;
  if (!model.editor.loop_region) {
    float start = 0.f;
    if (model.player && model.playing)
      // fmax: a tempo or position that is not a number counts as the bound.
      start = std::fmax(
          std::floor(std::fmax(model.play_bpm, 1.f) * model.player->position_seconds() / 60.f),
          0.f);
    region = korin_editor_core::LoopRegion{start, start + kLoopBeats};
  }
  if (std::optional<std::string> text = model.editor.set_loop_region(region))
    model.status = std::move(*text);
  // Restarted where it is, so the loop applies (or stops applying) at once.
  if (model.playing && model.player) start_transport(model, transport_beat(model), false);
}

void track_program_step(Model& model, const msg::Msg::TrackProgramStep& m) {
  if (!model.sf2) {
    model.status = loqen_localize::t(ids::no_sf2_program);
    return;
  }
  const std::size_t track = model.editor.active_track;
  // Unsigned, so any delta wraps instead of overflowing; only the low 7 bits count.
  const std::uint32_t sum =
      std::uint32_t{active_track_program(*model.sf2, track)} + static_cast<std::uint32_t>(m.delta);
  const auto program = static_cast<std::uint8_t>(sum & 0x7fu);
  model.sf2 = model.sf2->with_track_program(track, program);
  model.status = fmt::format("pista {} → program {} ({})", track, program,
                             korin_app::gm::gm_program_name(program));
}

}  // namespace korin_app_vistral::update

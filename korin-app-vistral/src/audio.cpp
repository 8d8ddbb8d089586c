/*
 * Renders a score to an audio buffer, with SoundFont programs when a renderer is loaded and with
 * oscillators otherwise, and prepares that buffer for playback. A score without edits or clips
 * goes through the renderer in one pass. Otherwise each audible track is rendered alone, scaled by
 * its edit gains and given its clip, and the tracks are then summed. Master delay and reverb
 * belong to that sum, so the one-track renders leave them out. Playback mixes clicks over the
 * finished music, then puts the count-in in front and moves the loop by the same number of frames.
 */
#include "korin_app_vistral/audio.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "korin_app/gm.hpp"
#include "korin_synth/effects.hpp"
#include "korin_synth/metronome.hpp"
#include "plat/par.hpp"
#include "plat/sys/diag.hpp"
#include "plat/unicode.hpp"
#include "render_common.hpp"

namespace korin_app_vistral::audio {

namespace {

using korin_core::Score;
using korin_core::Track;
namespace synth_audio = korin_synth::audio;

// Tracks rendered side by side; each holds a whole-length buffer until it is mixed in.
constexpr std::size_t kTracksAtOnce = 3;

// An edit list that exists but is empty counts as no edits, so it does not force the slower
// per-track path.
bool has_edits(const Track& track) {
  return track.wave && !track.wave->ops.empty();
}

bool has_clip(const Track& track) {
  return track.audio && !track.audio->samples.empty();
}

// The renderer at `sample_rate`; the copy shares the loaded SoundFont.
MultiProgramRenderer at_rate(const MultiProgramRenderer& sf2, std::uint32_t sample_rate) {
  MultiProgramRenderer copy = sf2;
  copy.sample_rate = sample_rate;
  return copy;
}

// A clip placed two hours or more in can never sound; left in the score it would still stretch
// every render to the two-hour bound. None when the score has no such clip.
std::optional<Score> without_unreachable_clips(const Score& score, std::uint32_t sample_rate) {
  // Both the test and the later mixing turn beats into frames with the same helper and rate, so
  // they agree on which clips lie past the bound.
  const float spb = timing::seconds_per_beat(score.tempo_bpm);
  const auto unreachable = [&](const Track& track) {
    return has_clip(track) && timing::beats_to_frames(track.audio->start_beat, spb, sample_rate) >=
                                  synth_audio::max_frames(sample_rate);
  };
  if (std::none_of(score.tracks.begin(), score.tracks.end(), unreachable)) return std::nullopt;
  // Only the clip is dropped from the copy. The track stays in its place, so track indices, and
  // the programs looked up by them, still match.
  Score bounded = score;
  for (Track& track : bounded.tracks)
    if (unreachable(track)) track.audio.reset();
  return bounded;
}

// Carries over only the tempo and the track. The master delay and reverb stay behind because they
// must act once on the sum, not once per track.
Score one_track_score(const Score& score, const Track& track) {
  Score alone;
  alone.tempo_bpm = score.tempo_bpm;
  alone.add_track(track);
  return alone;
}

AudioBuffer render_track(const Score& score, std::size_t index, const Sf2Renderer& sf2,
                         std::uint32_t sample_rate) {
  const Score alone = one_track_score(score, score.tracks[index]);
  if (!sf2) return timing::oscillators(sample_rate).render(alone);
  // The programs are stored by position in the full score, but the track is number 0 in its own
  // score, so its program is moved to slot 0. With three stored programs, track 5 has no entry and
  // takes the default program.
  const std::uint8_t program =
      index < sf2->track_programs.size() ? sf2->track_programs[index] : sf2->default_program;
  return at_rate(*sf2, sample_rate).with_track_program(0, program).render(alone);
}

// Multiplies every frame by the track's edit gain where it differs from 1.
void apply_edit_gain(AudioBuffer& buffer, const Track& track, float spb) {
  // At least one channel is assumed, so a buffer that reports zero does not cause a division by
  // zero.
  const std::size_t channels = std::max<std::size_t>(buffer.channels, 1);
  const std::size_t frames = buffer.samples.size() / channels;
  for (std::size_t j = 0; j < frames; ++j) {
    // Frame j is counted from the start of the song, so the buffer has to begin at beat 0 for the
    // gains to land on the right notes.
    const float g = track.wave_gain_at(timing::frame_to_beat(j, spb, buffer.sample_rate));
    // Neighbouring floats around 1 are farther apart than this tolerance, so in effect only a gain
    // of exactly 1 skips the multiplication.
    if (std::fabs(g - 1.f) > 0.000000001f)
      for (std::size_t c = 0; c < channels; ++c)
        buffer.samples[j * channels + c] *= g;
  }
}

// Adds the track's clip, resampled and shifted as playback shapes it, from its start frame.
void mix_clip(AudioBuffer& buffer, const Track& track, float spb, std::uint32_t sample_rate) {
  // The caller must have checked that the track has a clip, since the pointer is used without a
  // test.
  const korin_core::AudioClip& clip = *track.audio;
  // The shaped samples may live in this vector, so it has to outlast the span that views them.
  std::vector<float> storage;
  const std::span<const float> samples = timing::shaped_clip(clip, sample_rate, storage);
  if (samples.empty()) return;

  // Only inside the renders' two-hour bound: a clip past it is skipped, one across it cut.
  const std::uint64_t bound = synth_audio::max_frames(sample_rate);
  const std::uint64_t start = timing::beats_to_frames(clip.start_beat, spb, sample_rate);
  if (start >= bound) return;
  // With a bound of 1000 frames, a clip of 300 samples starting at frame 900 keeps its first 100
  // and ends at frame 1000.
  const std::uint64_t length = std::min<std::uint64_t>(samples.size(), bound - start);
  const std::size_t channels = std::max<std::size_t>(buffer.channels, 1);
  std::uint64_t end_frame = 0;
  std::uint64_t needed = 0;
  // Frame and sample counts are checked for overflow before the buffer grows. On failure the
  // track's own render is returned without the clip.
  if (__builtin_add_overflow(start, length, &end_frame) ||
      __builtin_mul_overflow(end_frame, channels, &needed) || needed > buffer.samples.max_size())
    return;
  // A clip that outlasts the notes lengthens the buffer with silence first; the buffer is never
  // shortened.
  if (buffer.samples.size() < needed) buffer.samples.resize(static_cast<std::size_t>(needed), 0.f);

  // The clip is added after the track's render, so volume and pan are applied to it here. A
  // negative or NaN volume becomes 0.
  const float gain = std::fmax(track.volume, 0.f);
  const auto [left, right] = track.pan_gains();
  const bool edits = has_edits(track);
  const auto first = static_cast<std::size_t>(start);
  for (std::size_t k = 0; k < length; ++k) {
    const std::size_t frame = first + k;
    // The edit gain is looked up at the frame's place in the song, not its place in the clip.
    const float w =
        edits ? track.wave_gain_at(timing::frame_to_beat(frame, spb, sample_rate)) : 1.f;
    const float s = samples[k];
    // Clip samples are mono: they go to the first two channels with the pan gains, or unpanned
    // into a single channel.
    if (channels >= 2) {
      buffer.samples[frame * channels] += left * s * gain * w;
      buffer.samples[frame * channels + 1] += right * s * gain * w;
    } else {
      buffer.samples[frame] += s * gain * w;
    }
  }
}

// A clip's samples as playback shapes them and the frames they cover, cut at the renders'
// two-hour bound; empty when nothing of it can sound.
struct PlacedClip {
  // The span may view this vector, so the struct should be moved, not copied. A move hands over
  // the same heap block and the span stays valid; a copy's span would still point at the first
  // object's storage.
  std::vector<float> storage;
  std::span<const float> samples;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Applies the same bound and overflow rules as mix_clip but only reports where the clip goes. The
// early returns give an empty span and an end of 0, so such a clip adds nothing and extends
// nothing.
PlacedClip place_clip(const Track& track, float spb, std::uint32_t sample_rate) {
  PlacedClip placed;
  placed.samples = timing::shaped_clip(*track.audio, sample_rate, placed.storage);
  const std::uint64_t bound = synth_audio::max_frames(sample_rate);
  const std::uint64_t start = timing::beats_to_frames(track.audio->start_beat, spb, sample_rate);
  if (placed.samples.empty() || start >= bound) return {};
  const std::uint64_t length = std::min<std::uint64_t>(placed.samples.size(), bound - start);
  std::uint64_t end = 0;
  std::uint64_t needed = 0;
  // Two samples per frame, because the stretches this placement is used with are interleaved
  // stereo.
  if (__builtin_add_overflow(start, length, &end) || __builtin_mul_overflow(end, 2, &needed) ||
      needed > std::vector<float>().max_size())
    return {};
  placed.start = start;
  placed.end = end;
  return placed;
}

// The oscillators' mix: each audible track rendered alone, then its edit gains and its clip
// added stretch by stretch as the stretches are mixed, so no track is ever held whole.
AudioBuffer mix_with_oscillators(const Score& score, const std::vector<std::size_t>& audible,
                                 float spb, std::uint32_t sample_rate) {
  // Parts, reach and clips are all indexed by position in the audible list, not by track number.
  // If tracks 0 and 3 are audible, part 1 is track 3.
  std::vector<Score> parts;
  std::vector<std::uint64_t> reach(audible.size(), 0);
  std::vector<PlacedClip> clips(audible.size());
  for (std::size_t i : audible)
    parts.push_back(one_track_score(score, score.tracks[i]));
  // Resampling and voice shifts run before the render, a track per core.
  plat::par::for_each_index(audible.size(), [&](std::size_t k) {
    // Each call writes only its own slots of vectors sized beforehand, so the calls need no lock.
    const Track& track = score.tracks[audible[k]];
    if (!has_clip(track)) return;
    clips[k] = place_clip(track, spb, sample_rate);
    // The clip's end frame tells the renderer how far the part extends; it stays 0 for a part
    // without a clip.
    reach[k] = clips[k].end;
  });

  // Works in place on one stretch of one part. Frame numbers are absolute in the song, so the
  // stretch's first frame is subtracted to index its samples.
  const auto shape = [&](const korin_synth::renderer::PartStretch& s) {
    const Track& track = score.tracks[audible[s.part]];
    const std::size_t first = s.first;
    const std::size_t end = first + s.samples.size() / 2;
    const bool edits = has_edits(track);
    const auto gain_at = [&](std::size_t frame) {
      return track.wave_gain_at(timing::frame_to_beat(frame, spb, sample_rate));
    };
    // The edit gains apply to the track's own render, not to the silence the clip adds past it.
    if (edits)
      for (std::size_t frame = first; frame < std::min(end, s.own_frames); ++frame) {
        const float g = gain_at(frame);
        if (std::fabs(g - 1.f) > 0.000000001f) {
          s.samples[2 * (frame - first)] *= g;
          s.samples[2 * (frame - first) + 1] *= g;
        }
      }
    const PlacedClip& clip = clips[s.part];
    if (clip.samples.empty()) return;
    const float gain = std::fmax(track.volume, 0.f);
    const auto [left, right] = track.pan_gains();
    // Only the overlap of stretch and clip is mixed. A stretch of frames 4096 to 8192 and a clip
    // from 5000 to 6000 give 5000 to 6000; the first step reads clip sample 0 and writes from
    // sample index 1808. Without overlap the loop does not run.
    const std::size_t from = std::max<std::size_t>(first, clip.start);
    const std::size_t to = std::min<std::size_t>(end, clip.end);
    for (std::size_t frame = from; frame < to; ++frame) {
      // The clip takes its edit gain here because the loop above ran before it was added; the
      // other order would apply the gain twice.
      const float w = edits ? gain_at(frame) : 1.f;
      const float x = clip.samples[frame - clip.start];
      s.samples[2 * (frame - first)] += left * x * gain * w;
      s.samples[2 * (frame - first) + 1] += right * x * gain * w;
    }
  };
  // The master effects are handed to the renderer because render_with_wave returns this mix
  // directly, without reaching its own effect stage.
  return timing::oscillators(sample_rate)
      .render_parts({.parts = parts,
                     .reach = reach,
                     .shape = shape,
                     .seconds_per_beat = spb,
                     .delay = score.master_delay,
                     .reverb = score.master_reverb});
}

// Adds sample by sample without looking at rate or channel count, so both buffers must share the
// same layout. A shorter part leaves the tail of the sum as it was.
void add_into(AudioBuffer& sum, const AudioBuffer& part) {
  if (sum.samples.size() < part.samples.size()) sum.samples.resize(part.samples.size(), 0.f);
  // Each block's sums are its own: the result does not depend on the thread count.
  constexpr std::size_t kBlock = 1 << 16;
  const std::size_t n = part.samples.size();
  // Rounds the block count up: 100000 samples make two blocks, the second ending at 100000, and an
  // empty part makes none. The sum was resized beforehand because growing it inside the parallel
  // loop would move the samples under other threads.
  plat::par::for_each_index((n + kBlock - 1) / kBlock, [&](std::size_t b) {
    const std::size_t end = std::min(n, (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i)
      sum.samples[i] += part.samples[i];
  });
}

}  // namespace

// The renderer is copied only when its rate differs from the requested one.
AudioBuffer render_score(const Score& score, const Sf2Renderer& sf2, std::uint32_t sample_rate) {
  if (!sf2) return timing::oscillators(sample_rate).render(score);
  if (sf2->sample_rate == sample_rate) return sf2->render(score);
  return at_rate(*sf2, sample_rate).render(score);
}

AudioBuffer render_with_wave(const Score& whole, const Sf2Renderer& sf2,
                             std::uint32_t sample_rate) {
  // Held in a local because the reference below may point into it for the rest of the function.
  const std::optional<Score> bounded = without_unreachable_clips(whole, sample_rate);
  const Score& score = bounded ? *bounded : whole;
  const bool per_track = std::any_of(score.tracks.begin(), score.tracks.end(),
                                     [](const Track& t) { return has_edits(t) || has_clip(t); });
  if (!per_track) return render_score(score, sf2, sample_rate);

  const float spb = timing::seconds_per_beat(score.tempo_bpm);
  std::vector<std::size_t> audible;
  for (std::size_t i = 0; i < score.tracks.size(); ++i)
    if (score.track_is_audible(i)) audible.push_back(i);

  // With no audible track this is skipped, and the whole-score render further down supplies the
  // buffer instead.
  if (!sf2 && !audible.empty()) return mix_with_oscillators(score, audible, spb, sample_rate);

  // A few tracks render at once, so one's single-threaded stretches overlap another's work;
  // they are added in track order, so the mix does not depend on how they were scheduled.
  std::optional<AudioBuffer> mix;
  std::vector<AudioBuffer> batch;
  for (std::size_t first = 0; first < audible.size(); first += kTracksAtOnce) {
    // Seven audible tracks make batches of 3, 3 and 1. Fresh buffers each time keep samples of one
    // batch out of the next.
    batch.assign(std::min(kTracksAtOnce, audible.size() - first), AudioBuffer{});
    plat::par::for_each_index(batch.size(), [&](std::size_t k) {
      const std::size_t i = audible[first + k];
      const Track& track = score.tracks[i];
      batch[k] = render_track(score, i, sf2, sample_rate);
      // Edit gains come before the clip, since mix_clip weights the clip's samples itself.
      if (has_edits(track)) apply_edit_gain(batch[k], track, spb);
      if (has_clip(track)) mix_clip(batch[k], track, spb, sample_rate);
    });
    for (AudioBuffer& buffer : batch) {
      if (!mix)
        mix = std::move(buffer);
      else
        add_into(*mix, buffer);
      // Releases the samples as soon as they are summed, so at most one batch is held beside the
      // mix.
      buffer = AudioBuffer{};
    }
  }
  AudioBuffer out = mix ? std::move(*mix) : render_score(score, sf2, sample_rate);

  // Delay runs before reverb, so the echoes are reverberated too. Normalising comes last because
  // both effects can raise the peaks.
  if (score.master_delay) korin_synth::effects::apply_master_delay(out, spb, *score.master_delay);
  if (score.master_reverb) korin_synth::effects::apply_master_reverb(out, *score.master_reverb);
  out.normalize_if_clipping();
  return out;
}

PlayStart build_play(const korin_editor_core::EditorState& editor, const Sf2Renderer& sf2,
                     const PlayRequest& request) {
  const Score& score = editor.score;
  const std::uint32_t rate = request.sample_rate;
  const float spb = timing::seconds_per_beat(score.tempo_bpm);
  PlayStart play{.buffer = render_with_wave(score, sf2, rate)};

  korin_synth::metronome::ClickParams clicks;  // the application's click sound
  // With the metronome off, the count-in still needs a bar length and uses 4 beats.
  clicks.beats_per_bar = editor.metronome.value_or(4);
  // Clicks are mixed in while frame 0 is still the first beat of the music; after the count-in is
  // prepended they would be out of place.
  if (editor.metronome)
    korin_synth::metronome::mix_clicks(play.buffer.samples, play.buffer.sample_rate,
                                       play.buffer.channels, spb, clicks, 0, std::nullopt);

  std::uint64_t count_in_frames = 0;
  if (request.count_in) {
    const std::size_t before = play.buffer.frames();
    play.buffer = korin_synth::metronome::prepend_count_in(std::move(play.buffer), spb,
                                                           clicks.beats_per_bar, clicks);
    // What was put in front, so the loop lands on the same frames as the music.
    count_in_frames = play.buffer.frames() - before;
  }

  if (editor.loop_region) {
    const auto shifted = [&](float beat) {
      const std::uint64_t frames = timing::beats_to_frames(beat, spb, rate);
      std::uint64_t sum = 0;
      // An overflowing sum becomes the largest value, which then fails the range check below
      // instead of wrapping to a small frame.
      return __builtin_add_overflow(frames, count_in_frames, &sum) ? UINT64_MAX : sum;
    };
    const std::uint64_t start = shifted(editor.loop_region->start);
    const std::uint64_t end = shifted(editor.loop_region->end);
    // With a count-in of 96000 frames, a loop start at frame 24000 moves to 120000. An empty or
    // reversed loop, or one that ends past the buffer, is not passed on.
    if (start < end && end <= play.buffer.frames()) play.options.loop_region = {start, end};
  }
  // A count-in sits at the front of the buffer, so playback then starts at frame 0 and the
  // requested beat is not used.
  play.options.start = request.count_in ? 0 : timing::beats_to_frames(request.from_beat, spb, rate);
  return play;
}

// A loop from beat 4 to 8 with a click of 3 gives " · loop [4, 8) · click 3/4". Beats are rounded
// to whole numbers in the text only.
std::string play_status_extras(const korin_editor_core::EditorState& editor) {
  std::string extras;
  if (editor.loop_region)
    extras +=
        fmt::format(" · loop [{:.0f}, {:.0f})", editor.loop_region->start, editor.loop_region->end);
  if (editor.metronome) extras += fmt::format(" · click {}/4", unsigned{*editor.metronome});
  return extras;
}

SoundFontChoice load_sf2(const Score& score, std::uint32_t sample_rate, const plat::sys::Env& env) {
  const std::optional<std::string> path = env.get("KORIN_SF2");
  // Without the variable no renderer is set, and the render functions fall back to oscillators.
  if (!path) return {.engine = "engine osc"};

  auto loaded = MultiProgramRenderer::from_path(*path);
  if (!loaded) {
    // A font that fails to load is not fatal: the reason goes to the error stream and into the
    // engine text, and oscillators take over.
    const std::string why = korin_synth::soundfont::to_string(loaded.error());
    plat::sys::write_line(plat::sys::Stream::Err,
                          fmt::format("korin · SF2 {} no cargó ({}) — cayendo a osc", *path, why));
    return {.engine = fmt::format("engine osc (SF2 error: {})", why)};
  }

  MultiProgramRenderer renderer = std::move(*loaded);
  renderer.sample_rate = sample_rate;
  // Programs are chosen from the track names as they are at load time and stored by track
  // position. A later rename does not change them here, and render_track gives positions without
  // an entry the default program.
  for (std::size_t i = 0; i < score.tracks.size(); ++i)
    renderer = renderer.with_track_program(
        i, korin_app::gm::gm_program_for_track_name(score.tracks[i].name));

  // A path ending in a slash has no file name, so the engine text shows the whole path instead.
  const std::string file = std::filesystem::path(*path).filename().string();
  const bool named = !file.empty() && plat::unicode::is_valid_utf8(file);
  return {.renderer = std::move(renderer),
          .engine = fmt::format("engine sf2 {}", named ? file : *path)};
}

}  // namespace korin_app_vistral::audio

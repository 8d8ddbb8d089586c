// The audio of a score's clips on disk: one WAV file per distinct clip in the folder
// "korin-audio" beside the score file, named by the clip's content key, so the score JSON only
// keeps each clip's `hash`. Also korin's WAV reader (16-bit PCM and 32-bit float, any channel
// count, read as mono).
//
//   auto dir = clipstore::audio_dir("songs/pieza.json");       // songs/korin-audio
//   if (auto saved = clipstore::save_clips(copy, dir); !saved) ...  // copy's clips get a hash
//   clipstore::load_clips(score, dir);                          // silent where a file is missing
//   auto clip = clipstore::import_wav("toma.wav");              // or an error to show
//
// Every error is a std::error_code: the system's own, or a korin_app::Fault whose message is the
// localized text.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/score.hpp"

namespace korin_app::clipstore {

// The range of sample rates the reader accepts; beyond it a tiny file could ask the resamplers
// for billions of samples.
inline constexpr std::uint32_t kMinRate = 8000;
inline constexpr std::uint32_t kMaxRate = 192000;

struct WavData {
  std::vector<float> samples;  // mono, every value finite
  std::uint32_t sample_rate = 0;
  bool operator==(const WavData&) const = default;
};

// The score file's folder joined with "korin-audio"; "./korin-audio" for a bare file name.
std::filesystem::path audio_dir(const std::filesystem::path& score_path);

// True for a clip key as save_clips writes it: 64 lower-case hexadecimal digits. Only such a
// `hash` names a file; anything else could point outside the folder.
bool is_clip_key(std::string_view hash);

// Stores every clip that has samples as "{key}.wav" in `dir` (made with its parents, 0700, before
// the first one) through "{key}.wav.tmp", skipping files already there, and sets each such
// clip's `hash` to its key. Clips without samples keep their `hash`. Stops at the first error;
// the clips before it keep their new keys, and no temporary stays behind.
std::expected<void, std::error_code> save_clips(korin_core::Score& score,
                                                const std::filesystem::path& dir);

// Fills the samples of every clip that has a valid `hash` and no samples from its file in `dir`,
// taking the file's rate and dropping the backup. A missing, unreadable or malformed file leaves
// that clip as it was; nothing is reported.
void load_clips(korin_core::Score& score, const std::filesystem::path& dir);

// Decodes a whole WAV file held in memory: chunks walked from byte 12 (sizes cut to the file,
// a header that does not fit ends the walk), the last "fmt " and "data" chunks used, frames
// averaged to mono (16-bit values ÷ 32767), a partial last frame ignored, non-finite floats
// read as 0. Fault::NotWav, Fault::NoDataChunk or Fault::WavUnsupported (a format other than
// 16-bit tag 1 or 32-bit tag 3, or a rate outside kMinRate..kMaxRate).
std::expected<WavData, std::error_code> parse_f32_wav(std::string_view bytes);

// The file's bytes through parse_f32_wav; a read failure is the system's error.
std::expected<WavData, std::error_code> read_f32_wav(const std::filesystem::path& path);

// A new clip from a user's WAV file: its samples and rate, no hash, no backup, start 0, shifts 0.
// A file without samples is Fault::WavEmpty.
std::expected<korin_core::AudioClip, std::error_code> import_wav(const std::filesystem::path& path);

}  // namespace korin_app::clipstore

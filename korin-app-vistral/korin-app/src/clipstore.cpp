/*
 * Keeps clip audio as mono float WAV files named by content hash, and reads WAVs back into mono
 * float samples. Saving goes from samples to hash to file and then records the hash in the clip;
 * loading goes from that hash to the file and fills clips that hold no samples. Loading and
 * importing share one parser, which walks the chunks first and decodes afterwards. A score's JSON
 * has to be written after its clips are saved, since the hash is what leads back to the audio.
 */
#include "korin_app/clipstore.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "korin_app/faults.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/make_dirs.hpp"
#include "plat/sys/memory.hpp"
#include "plat/sys/read_file.hpp"

namespace korin_app::clipstore {

namespace fs = std::filesystem;

static_assert(std::endian::native == std::endian::little,
              "clip files hold the in-memory float bytes as little-endian");

namespace {

constexpr std::size_t kHeaderBytes = 44;

void put_u16(std::byte* at, std::uint16_t v) {
  at[0] = std::byte(v & 0xFF);
  at[1] = std::byte(v >> 8);
}

void put_u32(std::byte* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    at[i] = std::byte((v >> (8 * i)) & 0xFF);
}

// The clip file's 44-byte header: mono 32-bit float.
std::array<std::byte, kHeaderBytes> clip_header(std::uint32_t rate, std::uint32_t data_size) {
  std::array<std::byte, kHeaderBytes> header{};
  std::byte* h = header.data();
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 header bytes plus the samples,
  // so 176400 bytes of data give 176436.
  put_u32(h + 4, data_size + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  put_u16(h + 20, 3);  // IEEE float
  put_u16(h + 22, 1);  // mono
  put_u32(h + 24, rate);
  put_u32(h + 28, rate * 4u);  // wraps as the field does for absurd rates
  put_u16(h + 32, 4);
  put_u16(h + 34, 32);
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, data_size);
  return header;
}

// Header and samples straight from the clip's storage: a copy of a long take would cost a fresh
// buffer of its size.
std::expected<void, std::error_code> write_clip_file(const korin_core::AudioClip& clip,
                                                     const fs::path& file, const fs::path& temp) {
  const auto samples = clip.samples.view();
  // The 36 keeps the RIFF size within 32 bits as well as the data size: at most 1073741814
  // samples.
  constexpr std::size_t max_samples = (std::numeric_limits<std::uint32_t>::max() - 36) / 4;
  // Wrapped 32-bit sizes would make a file no reader decodes whole.
  if (samples.size() > max_samples)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  const auto header = clip_header(clip.sample_rate, static_cast<std::uint32_t>(samples.size() * 4));
  // The clip goes to the temporary name until commit; save_clips takes a file found under its key
  // as complete, so a half-written one must not appear there.
  auto out = plat::sys::AtomicFile::open(file, temp);
  if (!out) return std::unexpected(out.error());
  if (auto w = out->write(header); !w) return w;
  if (auto w = out->write(std::as_bytes(samples)); !w) return w;
  return out->commit();
}

// The caller must make sure that at + 1 is inside b. Going through unsigned char keeps a byte such
// as 0xFF from being sign-extended over the other one.
std::uint16_t u16_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t u32_at(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// Without a fmt chunk these defaults pass as 16-bit PCM, and the rate of 0 is what gets the file
// refused.
struct Format {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 0;
  std::uint16_t bits = 16;
};

// Room for n samples, not yet touched: filled once by push_back, without zeroing first, and
// with huge pages for a long take.
std::vector<float> room_for(std::size_t n) {
  std::vector<float> out;
  out.reserve(n);
  plat::sys::advise_huge_pages(out.data(), n * sizeof(float));
  return out;
}

std::vector<float> decode_pcm16(std::string_view data, std::size_t channels) {
  // Whole frames: 10 bytes of stereo hold two 4-byte frames and the last 2 bytes are dropped.
  // channels must not be 0.
  const std::size_t frames = data.size() / (2 * channels);
  std::vector<float> out = room_for(frames);
  const float count = static_cast<float>(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.f;
    for (std::size_t c = 0; c < channels; ++c) {
      const auto v = static_cast<std::int16_t>(u16_at(data, (f * channels + c) * 2));
      // 32767 maps to exactly 1, so -32768 lands just below -1.
      sum += static_cast<float>(v) / 32767.0f;
    }
    out.push_back(sum / count);
  }
  return out;
}

float finite_f32_at(std::string_view data, std::size_t i) {
  float v = 0.f;
  // memcpy because a data chunk may start at an address not aligned for float.
  std::memcpy(&v, data.data() + i * 4, 4);
  return std::isfinite(v) ? v : 0.f;
}

std::vector<float> decode_f32(std::string_view data, std::size_t channels) {
  const std::size_t frames = data.size() / (4 * channels);
  std::vector<float> out = room_for(frames);
  if (channels == 1) {
    for (std::size_t f = 0; f < frames; ++f)
      out.push_back(finite_f32_at(data, f));
    return out;
  }
  // The sum of several large finite values could overflow a float; their mean cannot.
  const double count = static_cast<double>(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0.0;
    for (std::size_t c = 0; c < channels; ++c)
      sum += static_cast<double>(finite_f32_at(data, f * channels + c));
    out.push_back(static_cast<float>(sum / count));
  }
  return out;
}

}  // namespace

fs::path audio_dir(const fs::path& score_path) {
  const fs::path parent = score_path.parent_path();
  return (parent.empty() ? fs::path(".") : parent) / "korin-audio";
}

// 64 lower-case hex digits, so a hash read from a score file can hold no slash or dot and names a
// file directly in the clip folder.
bool is_clip_key(std::string_view hash) {
  if (hash.size() != 64) return false;
  for (char c : hash)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Stops at the first failure: clips already stored keep their new hash and their files, the
// failing one keeps the hash it had.
std::expected<void, std::error_code> save_clips(korin_core::Score& score, const fs::path& dir) {
  bool dir_ready = false;
  for (auto& track : score.tracks) {
    if (!track.audio || track.audio->samples.empty()) continue;
    korin_core::AudioClip& clip = *track.audio;
    std::string key = clip.content_hash();
    if (!dir_ready) {
      if (auto made = plat::sys::make_dirs(dir, plat::sys::owner_only_dir); !made) return made;
      dir_ready = true;
    }
    const fs::path file = dir / (key + ".wav");
    std::error_code ec;
    // The name stands for the content, so a file already there is reused, also by identical clips
    // in one score. A failed status counts as not there and leads to a write.
    if (!fs::exists(fs::status(file, ec))) {
      if (auto written = write_clip_file(clip, file, dir / (key + ".wav.tmp")); !written)
        return written;
    }
    // Set after the file is in place, so a new hash has its audio on disk.
    clip.hash = std::move(key);
  }
  return {};
}

void load_clips(korin_core::Score& score, const fs::path& dir) {
  for (auto& track : score.tracks) {
    if (!track.audio || !track.audio->hash || !track.audio->samples.empty()) continue;
    korin_core::AudioClip& clip = *track.audio;
    if (!is_clip_key(*clip.hash)) continue;
    auto wav = read_f32_wav(dir / (*clip.hash + ".wav"));
    // A missing or unreadable file is no error: the clip stays empty with its hash, and the other
    // tracks still load.
    if (!wav) continue;
    clip.samples = std::move(wav->samples);
    clip.sample_rate = wav->sample_rate;
    clip.original.reset();
  }
}

std::expected<WavData, std::error_code> parse_f32_wav(std::string_view bytes) {
  const std::size_t size = bytes.size();
  if (size < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return std::unexpected(make_error_code(Fault::NotWav));
  if (size < 20) return std::unexpected(make_error_code(Fault::NoDataChunk));

  Format format;
  std::optional<std::string_view> data;
  std::size_t at = 12;
  while (size - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t chunk = u32_at(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t left = size - body;
    if (id == "fmt " && left >= 16) {
      format = Format{.tag = u16_at(bytes, body),
                      .channels = u16_at(bytes, body + 2),
                      .rate = u32_at(bytes, body + 4),
                      .bits = u16_at(bytes, body + 14)};
    } else if (id == "data") {
      // A size field that claims more than is left is cut to what is there; a later data chunk
      // replaces an earlier one.
      data = bytes.substr(body, std::min<std::size_t>(chunk, left));
    }
    // An odd body is followed by a pad byte: 15 bytes skip 16. The sum is made in size_t because a
    // chunk size of 0xFFFFFFFF plus 1 would wrap in 32 bits.
    const std::size_t skip = std::size_t{chunk} + (chunk & 1u);
    if (skip >= left) break;
    at = body + skip;
  }
  if (!data) return std::unexpected(make_error_code(Fault::NoDataChunk));

  // Judged after the walk, so a fmt chunk may come after the data it describes.
  const bool pcm16 = format.tag == 1 && format.bits == 16;
  const bool float32 = format.tag == 3 && format.bits == 32;
  if ((!pcm16 && !float32) || format.rate < kMinRate || format.rate > kMaxRate)
    return std::unexpected(make_error_code(Fault::WavUnsupported));
  // Both decoders divide by the channel count.
  const std::size_t channels = format.channels == 0 ? 1 : format.channels;
  return WavData{.samples = pcm16 ? decode_pcm16(*data, channels) : decode_f32(*data, channels),
                 .sample_rate = format.rate};
}

std::expected<WavData, std::error_code> read_f32_wav(const fs::path& path) {
  const auto bytes = plat::sys::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return parse_f32_wav(*bytes);
}

std::expected<korin_core::AudioClip, std::error_code> import_wav(const fs::path& path) {
  auto wav = read_f32_wav(path);
  if (!wav) return std::unexpected(wav.error());
  if (wav->samples.empty()) return std::unexpected(make_error_code(Fault::WavEmpty));
  korin_core::AudioClip clip;
  clip.sample_rate = wav->sample_rate;
  clip.samples = std::move(wav->samples);
  return clip;
}

}  // namespace korin_app::clipstore

// The compact binary form of scores, commits and the project file. Equal values always give
// equal bytes and any difference (a float's sign of zero included) gives different bytes: the
// store tells versions apart by the digest of these bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/cable.hpp"
#include "korin_core/score.hpp"
#include "plat/binform.hpp"

namespace korin_proyecto {

// The BLAKE3-256 digest naming a stored object.
using Key = format::cable::Digest;
using Bytes = std::vector<std::uint8_t>;

// One version of a project; its own key is the digest of its encoding.
struct Commit {
  Key score{};               // the version's encoded Score in the store
  std::vector<Key> parents;  // none for the first version, else the head it was made on
  std::string author;
  std::uint64_t timestamp = 0;  // whole seconds since the UNIX epoch
  std::string message;

  bool operator==(const Commit&) const = default;
};

// The mono audio of one clip content, stored once however many versions use it.
struct AudioBlob {
  std::uint32_t sample_rate = 0;
  korin_core::Samples samples;

  bool operator==(const AudioBlob&) const = default;
};

using Objetos = std::map<Key, Bytes>;
// Keyed by AudioClip::content_hash (64 lower-case hex digits).
using AudioMap = std::map<std::string, AudioBlob>;

// The project file record. Written, never read back; it borrows what it writes.
struct Disco {
  std::string_view nombre;
  const Objetos& objetos;
  std::optional<Key> head;
  std::span<const std::uint8_t> trabajo;  // the encoded working Score
  const AudioMap& audio;
};

// Encoding fails only on a text that is not UTF-8: such bytes could never be decoded again.
// A clip's samples and their backup are left out.
std::expected<Bytes, plat::binform::EncodeError> encode(const korin_core::Score& score);
std::expected<Bytes, plat::binform::EncodeError> encode(const Commit& commit);
std::expected<Bytes, plat::binform::EncodeError> encode(const Disco& disco);

// One value from the front of the bytes; anything after it is ignored. A decoded clip has no
// samples and no backup. A forged count never allocates more than the input could hold.
std::expected<korin_core::Score, plat::binform::DecodeError> decode_score(
    std::span<const std::uint8_t> bytes);
std::expected<Commit, plat::binform::DecodeError> decode_commit(
    std::span<const std::uint8_t> bytes);

}  // namespace korin_proyecto

// Shared immutable bytes with a 64-bit identity: the pixel data of images and the bytes of
// fonts. Copies share the bytes and the identity; caches and fingerprints key on the identity,
// never on the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plat::vector {

class Blob {
 public:
  // No bytes, identity 0.
  Blob() = default;
  // Takes the bytes and gives them a fresh identity, unique in this process.
  explicit Blob(std::vector<std::uint8_t> bytes);
  // Bytes under an identity the caller chooses: new pixels that keep an image's identity
  // (the rasterizer shows them after its mark_changed).
  static Blob with_id(std::vector<std::uint8_t> bytes, std::uint64_t id);

  std::span<const std::uint8_t> bytes() const;
  std::size_t size() const { return data_ ? data_->size() : 0; }
  std::uint64_t id() const { return id_; }

  // Same identity.
  bool operator==(const Blob& other) const { return id_ == other.id_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> data_;
  std::uint64_t id_ = 0;
};

// One face of a font file: the file's bytes and the face's index in it (0 for a single font).
struct FontData {
  Blob data;
  std::uint32_t index = 0;

  bool operator==(const FontData&) const = default;
};

}  // namespace plat::vector

// A project under version control: its working score, a content-addressed store of encoded
// scores and commits, the current version and the audio of its clips kept apart from the scores.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_proyecto/binario.hpp"

namespace korin_proyecto {

struct ProyectoError {
  // Encoding failed; `contexto` is "trabajo" (the working score) or "disco" (the file record).
  struct Formato {
    std::string_view contexto;
    bool operator==(const Formato&) const = default;
  };
  struct Io {
    std::error_code error;
    bool operator==(const Io&) const = default;
  };
  std::variant<Formato, Io> kind;

  bool operator==(const ProyectoError&) const = default;
};

// "serialización: trabajo", "io: No such file or directory".
std::string to_string(const ProyectoError& e);

// The last walk of `Proyecto::historia` (proyecto.cpp).
struct HistoriaMemo;

// Where a project keeps its last history walk. Copies share the walk, which is never changed
// once made; reading and replacing it are atomic, so `historia` may run on several threads.
class HistoriaMemoSlot {
 public:
  HistoriaMemoSlot() = default;
  HistoriaMemoSlot(const HistoriaMemoSlot& other) noexcept : memo_(other.load()) {}
  HistoriaMemoSlot& operator=(const HistoriaMemoSlot& other) noexcept {
    store(other.load());
    return *this;
  }
  std::shared_ptr<const HistoriaMemo> load() const noexcept { return memo_.load(); }
  void store(std::shared_ptr<const HistoriaMemo> memo) const noexcept {
    memo_.store(std::move(memo));
  }

 private:
  mutable std::atomic<std::shared_ptr<const HistoriaMemo>> memo_;
};

struct Proyecto {
  std::string nombre;
  korin_core::Score trabajo;  // the working copy
  Objetos objetos;            // only ever added to; a key keeps its first bytes
  std::optional<Key> head;    // none before the first commit
  AudioMap audio;

  // No objects, no audio, no head.
  static Proyecto nuevo(std::string nombre, korin_core::Score score);

  // Commits the working copy on top of the head and returns the new commit's key; none when its
  // encoding equals the head version's stored score, or when encoding fails. Stamps the working
  // copy's clips and stores their audio first.
  std::optional<Key> push(std::string_view author, std::string_view message,
                          std::uint64_t timestamp);

  // Stores the bytes under their digest (first bytes kept) and returns the key.
  Key put_bytes(Bytes bytes);

  // The commit stored under the key; none when missing or not a commit.
  std::optional<Commit> commit(const Key& key) const;

  // The commit's score with its clips refilled from `audio`; none when missing or undecodable.
  std::optional<korin_core::Score> score_de(const Commit& c) const;

  // Makes any stored version the working copy and the head; false, and no change, when the key
  // names no readable commit and score.
  bool checkout(const Key& key);

  // The versions reachable from the head, each once, every parent before its children, the head
  // last. Unreadable commits are left out. Walks without recursion; the last walk is reused
  // while the head and the bytes under every key it read are the same.
  std::vector<std::pair<Key, Commit>> historia() const;
  std::size_t num_versiones() const { return historia().size(); }

  void set_score(korin_core::Score score) { trabajo = std::move(score); }

  // The last walk of `historia`; nothing else reads it.
  HistoriaMemoSlot historia_memo;

  // Writes the project file atomically through `<path with extension "korinproj.tmp">`. The
  // project is not changed; on failure the target is untouched and no temporary remains. A
  // target that is a regular file already holding exactly these bytes is not rewritten.
  std::expected<void, ProyectoError> guardar(const std::filesystem::path& path) const;
};

// Stamps every clip with samples with its content hash and stores a copy of the samples under
// that hash when the map lacks it. Clips without samples are left as they are.
void absorber(korin_core::Score& score, AudioMap& audio);

// Fills every clip that has a hash and no samples from the map, rate included, when the map
// holds that hash.
void rehidratar_con(const AudioMap& audio, korin_core::Score& score);

}  // namespace korin_proyecto

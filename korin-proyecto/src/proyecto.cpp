#include "korin_proyecto/proyecto.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include "plat/sys/atomic_file.hpp"

namespace korin_proyecto {

using korin_core::Score;

namespace {

// The keys a walk has met, in open addressing on a digest's first eight bytes (a BLAKE3 digest
// spreads them evenly): one table for the whole walk instead of a tree node per version.
class SeenKeys {
 public:
  explicit SeenKeys(std::size_t expected) { grow_to(expected); }

  // True when the key is new.
  bool insert(const Key& key) {
    if (2 * (count_ + 1) > slots_.size()) grow_to(slots_.size());
    if (!place(key)) return false;
    ++count_;
    return true;
  }

 private:
  bool place(const Key& key) {
    std::uint64_t h = 0;
    std::memcpy(&h, key.data(), sizeof h);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
      if (!used_[i]) {
        used_[i] = 1;
        slots_[i] = key;
        return true;
      }
      if (slots_[i] == key) return false;
    }
  }

  // Room for at least twice `n` keys, the ones held moved over.
  void grow_to(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n + 2)
      size *= 2;
    std::vector<Key> old_slots = std::exchange(slots_, std::vector<Key>(size));
    std::vector<std::uint8_t> old_used = std::exchange(used_, std::vector<std::uint8_t>(size, 0));
    for (std::size_t i = 0; i < old_slots.size(); ++i)
      if (old_used[i]) place(old_slots[i]);
  }

  std::vector<Key> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t count_ = 0;
};

}  // namespace

std::string to_string(const ProyectoError& e) {
  if (const auto* f = std::get_if<ProyectoError::Formato>(&e.kind)) {
    return "serialización: " + std::string(f->contexto);
  }
  return "io: " + std::get<ProyectoError::Io>(e.kind).error.message();
}

void absorber(Score& score, AudioMap& audio) {
  for (auto& track : score.tracks) {
    if (!track.audio || track.audio->samples.empty()) continue;
    auto& clip = *track.audio;
    clip.hash = clip.content_hash();
    if (!audio.contains(*clip.hash)) {
      audio.emplace(*clip.hash, AudioBlob{clip.sample_rate, clip.samples});
    }
  }
}

void rehidratar_con(const AudioMap& audio, Score& score) {
  for (auto& track : score.tracks) {
    if (!track.audio || !track.audio->samples.empty() || !track.audio->hash) continue;
    const auto blob = audio.find(*track.audio->hash);
    if (blob == audio.end()) continue;
    track.audio->samples = blob->second.samples;
    track.audio->sample_rate = blob->second.sample_rate;
  }
}

Proyecto Proyecto::nuevo(std::string nombre, Score score) {
  return {.nombre = std::move(nombre), .trabajo = std::move(score)};
}

Key Proyecto::put_bytes(Bytes bytes) {
  const Key key = format::cable::hash(bytes);
  objetos.try_emplace(key, std::move(bytes));
  return key;
}

std::optional<Key> Proyecto::push(std::string_view author, std::string_view message,
                                  std::uint64_t timestamp) {
  absorber(trabajo, audio);
  auto encoded = encode(trabajo);
  if (!encoded) return std::nullopt;
  const Key score_key = put_bytes(std::move(*encoded));

  std::vector<Key> parents;
  if (head) {
    const auto current = commit(*head);
    if (current && current->score == score_key) return std::nullopt;
    parents.push_back(*head);
  }
  auto bytes = encode(Commit{.score = score_key,
                             .parents = std::move(parents),
                             .author = std::string(author),
                             .timestamp = timestamp,
                             .message = std::string(message)});
  if (!bytes) return std::nullopt;
  head = put_bytes(std::move(*bytes));
  return head;
}

std::optional<Commit> Proyecto::commit(const Key& key) const {
  const auto found = objetos.find(key);
  if (found == objetos.end()) return std::nullopt;
  auto decoded = decode_commit(found->second);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::optional<Score> Proyecto::score_de(const Commit& c) const {
  const auto found = objetos.find(c.score);
  if (found == objetos.end()) return std::nullopt;
  auto decoded = decode_score(found->second);
  if (!decoded) return std::nullopt;
  rehidratar_con(audio, *decoded);
  return std::move(*decoded);
}

bool Proyecto::checkout(const Key& key) {
  const auto c = commit(key);
  if (!c) return false;
  auto score = score_de(*c);
  if (!score) return false;
  trabajo = std::move(*score);
  head = key;
  return true;
}

// A walk reads nothing but the head and the objects under the keys it looks up: the same head
// and the same bytes under those keys (or the same keys missing) give the same list.
struct HistoriaMemo {
  Key head{};
  std::vector<std::pair<Key, std::optional<Bytes>>> read;
  std::vector<std::pair<Key, Commit>> versions;

  bool holds_for(const Key& current_head, const Objetos& objetos) const {
    if (head != current_head) return false;
    for (const auto& [key, bytes] : read) {
      const auto found = objetos.find(key);
      if ((found == objetos.end()) != !bytes) return false;
      if (bytes && found->second != *bytes) return false;
    }
    return true;
  }
};

std::vector<std::pair<Key, Commit>> Proyecto::historia() const {
  if (!head) return {};
  if (const auto memo = historia_memo.load(); memo && memo->holds_for(*head, objetos))
    return memo->versions;

  auto memo = std::make_shared<HistoriaMemo>();
  memo->head = *head;
  std::vector<std::pair<Key, Commit>>& out = memo->versions;

  // Depth-first, parents in list order, each key emitted after its parents: an explicit stack
  // instead of recursion, as a history can hold any number of versions.
  struct Frame {
    Key key;
    std::optional<Commit> commit;
    std::size_t next_parent = 0;
  };
  // About half the objects are commits (each version stores its score too): one allocation
  // each for the walk and the list in the usual case.
  const std::size_t expected = objetos.size() / 2 + 1;
  SeenKeys visited(expected);
  std::vector<Frame> stack;
  stack.reserve(expected);
  out.reserve(expected);
  memo->read.reserve(expected);
  auto enter = [&](const Key& key) {
    if (!visited.insert(key)) return;
    const auto found = objetos.find(key);
    if (found == objetos.end()) {
      memo->read.emplace_back(key, std::nullopt);
      stack.push_back({key, std::nullopt});
      return;
    }
    memo->read.emplace_back(key, found->second);
    auto decoded = decode_commit(found->second);
    stack.push_back({key, decoded ? std::optional<Commit>(std::move(*decoded)) : std::nullopt});
  };

  enter(*head);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.commit && top.next_parent < top.commit->parents.size()) {
      const Key parent = top.commit->parents[top.next_parent++];
      enter(parent);  // may move the stack; `top` is not used after this
      continue;
    }
    if (top.commit) out.emplace_back(top.key, std::move(*top.commit));
    stack.pop_back();
  }
  std::vector<std::pair<Key, Commit>> result = out;
  historia_memo.store(std::move(memo));
  return result;
}

std::expected<void, ProyectoError> Proyecto::guardar(const std::filesystem::path& path) const {
  Score copia = trabajo;
  AudioMap audio_copia = audio;
  absorber(copia, audio_copia);

  const auto trabajo_bytes = encode(copia);
  if (!trabajo_bytes) return std::unexpected(ProyectoError{ProyectoError::Formato{"trabajo"}});
  const auto disco = encode(Disco{.nombre = nombre,
                                  .objetos = objetos,
                                  .head = head,
                                  .trabajo = *trabajo_bytes,
                                  .audio = audio_copia});
  if (!disco) return std::unexpected(ProyectoError{ProyectoError::Formato{"disco"}});

  std::filesystem::path temp = path;
  temp.replace_extension("korinproj.tmp");
  // A project left unchanged would rewrite tens of megabytes of audio for nothing: a file that
  // already holds these very bytes is kept.
  const auto written = plat::sys::write_atomic(path, temp, std::as_bytes(std::span(*disco)),
                                               {.skip_if_same = true});
  if (!written) return std::unexpected(ProyectoError{ProyectoError::Io{written.error()}});
  return {};
}

}  // namespace korin_proyecto

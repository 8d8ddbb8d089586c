/*
 * Turns scores, commits and the project file record into bytes, and reads scores and commits back.
 * The records inside a score each have a put overload and a get function that handle the fields in
 * the same order, and lists and optionals are given these functions for their elements. No field
 * names are written, so both sides must change together, and a change of order also changes the
 * digests by which versions are stored. Reading runs through to the end without checks on each
 * field; finish then turns a failure noted by the Reader into the returned error.
 */
#include "korin_proyecto/binario.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace korin_proyecto {

using namespace korin_core;
using plat::binform::DecodeError;
using plat::binform::EncodeError;
using plat::binform::Reader;
using plat::binform::Writer;

namespace {

// --- writing, one function per record, fields in declaration order ---

void put(Writer& w, const Scale& s) {
  w.index(static_cast<std::uint32_t>(number(s.root)));
  w.bytes(s.intervals);
}

void put(Writer& w, const DelayParams& d) {
  w.f32(d.time_beats);
  w.f32(d.feedback);
  w.f32(d.mix);
}

void put(Writer& w, const ReverbParams& r) {
  w.f32(r.room_size);
  w.f32(r.damping);
  w.f32(r.mix);
}

void put(Writer& w, const SectionMarker& m) {
  w.text(m.name);
  w.f32(m.start_beat);
}

void put(Writer& w, const ScoreNote& n) {
  w.u8(n.pitch.number);
  w.f32(n.start);
  w.f32(n.duration);
  w.u8(n.velocity);
}

void put(Writer& w, const WaveOp& op) {
  // The variant's index is what gets stored, so the order of the alternatives in WaveOp::Kind is
  // part of the format. Reordering them would make stored scores read back as other operations,
  // and get_wave_op's cases would no longer match.
  w.index(static_cast<std::uint32_t>(op.kind.index()));
  std::visit(
      [&](const auto& k) {
        w.f32(k.from);
        w.f32(k.to);
        // Gain alone has a third number; it follows from and to, where get_wave_op reads it.
        if constexpr (std::is_same_v<std::decay_t<decltype(k)>, WaveOp::Gain>) w.f32(k.factor);
      },
      op.kind);
}

void put(Writer& w, const WaveLayer& l) {
  w.list(std::span(l.ops), [](Writer& w, const WaveOp& op) { put(w, op); });
}

void put(Writer& w, const AudioClip& c) {
  // With the samples left out, this hash is the only link from a stored clip to its audio.
  w.optional(c.hash, [](Writer& w, const std::string& h) { w.text(h); });
  w.u32(c.sample_rate);
  w.f32(c.start_beat);
  w.f32(c.pitch_semitones);
  w.f32(c.formant_semitones);
}

void put(Writer& w, const Patch& p) {
  w.text(p.name);
  // The enum's numeric value goes into the bytes, so renumbering the waves would change the
  // meaning of stored patches.
  w.index(static_cast<std::uint32_t>(p.wave));
  w.f32(p.attack);
  w.f32(p.decay);
  w.f32(p.sustain);
  w.f32(p.release);
  w.f32(p.cutoff_hz);
  w.f32(p.detune_cents);
  w.f32(p.gain);
}

void put(Writer& w, const AutomationPoint& p) {
  w.f32(p.beat);
  w.f32(p.value);
}

void put(Writer& w, const AutomationLane& l) {
  w.list(std::span(l.points), [](Writer& w, const AutomationPoint& p) { put(w, p); });
}

void put(Writer& w, const Track& t) {
  // Picks the put overload by the element's type. The records live in another namespace, so only
  // overloads declared above this lambda are found: a new nested record needs its put placed
  // before this function.
  auto each = [](Writer& w, const auto& v) { put(w, v); };
  w.text(t.name);
  w.list(std::span(t.notes), each);
  w.index(static_cast<std::uint32_t>(t.view));
  w.boolean(t.visible);
  w.optional(t.wave, each);
  w.optional(t.audio, each);
  w.optional(t.instrument, each);
  w.f32(t.volume);
  w.boolean(t.mute);
  w.boolean(t.solo);
  w.f32(t.pan);
  w.optional(t.volume_automation, each);
  w.optional(t.pan_automation, each);
}

// The delay, reverb and sections are written ahead of the tracks, and get_score relies on exactly
// this order.
void put(Writer& w, const Score& s) {
  auto each = [](Writer& w, const auto& v) { put(w, v); };
  w.f32(s.tempo_bpm);
  w.optional(s.key, each);
  w.optional(s.master_delay, each);
  w.optional(s.master_reverb, each);
  w.list(std::span(s.sections), each);
  w.list(std::span(s.tracks), each);
}

// Has a name of its own because a Key is only a digest, not a record; get_digest must ask for the
// same 32 bytes.
void put_digest(Writer& w, const Key& k) {
  w.fixed(k);
}

// --- reading, the mirror image ---

Scale get_scale(Reader& r) {
  Scale s;
  // The bound must cover each root that put can write, or a valid scale would not read back.
  s.root = static_cast<PitchClass>(r.index(kPitchClassCount));
  s.intervals = r.bytes();
  return s;
}

DelayParams get_delay(Reader& r) {
  DelayParams d;
  d.time_beats = r.f32();
  d.feedback = r.f32();
  d.mix = r.f32();
  return d;
}

ReverbParams get_reverb(Reader& r) {
  ReverbParams v;
  v.room_size = r.f32();
  v.damping = r.f32();
  v.mix = r.f32();
  return v;
}

SectionMarker get_section(Reader& r) {
  SectionMarker m;
  m.name = r.text();
  m.start_beat = r.f32();
  return m;
}

ScoreNote get_note(Reader& r) {
  ScoreNote n;
  n.pitch = Pitch{r.u8()};
  n.start = r.f32();
  n.duration = r.f32();
  n.velocity = r.u8();
  return n;
}

WaveOp get_wave_op(Reader& r) {
  // Taking the bound from the variant keeps it in step when an alternative is added, but the
  // switch below still needs a case for it.
  const std::uint32_t kind = r.index(std::variant_size_v<WaveOp::Kind>);
  // These two are read before the switch because they come first for each kind of operation.
  // Separate statements also fix the order of the reads.
  const float from = r.f32();
  const float to = r.f32();
  switch (kind) {
    case 1:
      return {WaveOp::Gain{from, to, r.f32()}};
    case 2:
      return {WaveOp::FadeIn{from, to}};
    case 3:
      return {WaveOp::FadeOut{from, to}};
    // Kind 0 is Silence. Making it the default leaves no path without a return value, even after a
    // failed read.
    default:
      return {WaveOp::Silence{from, to}};
  }
}

WaveLayer get_wave_layer(Reader& r) {
  // The list calls get_wave_op for each element, so an operation must consume exactly the bytes
  // that its put wrote or the ones after it are misread.
  return {r.list<WaveOp>(get_wave_op)};
}

AudioClip get_clip(Reader& r) {
  // Fields that aren't read here keep their defaults, which is why a decoded clip comes without
  // samples until it is refilled by hash.
  AudioClip c;
  c.hash = r.optional<std::string>([](Reader& r) { return r.text(); });
  c.sample_rate = r.u32();
  c.start_beat = r.f32();
  c.pitch_semitones = r.f32();
  c.formant_semitones = r.f32();
  return c;
}

Patch get_patch(Reader& r) {
  Patch p;
  p.name = r.text();
  // The 4 is the number of waves that can be read back and must grow with the enum; otherwise a
  // patch with a new wave would encode but not decode.
  p.wave = static_cast<Wave>(r.index(4));
  p.attack = r.f32();
  p.decay = r.f32();
  p.sustain = r.f32();
  p.release = r.f32();
  p.cutoff_hz = r.f32();
  p.detune_cents = r.f32();
  p.gain = r.f32();
  return p;
}

AutomationPoint get_point(Reader& r) {
  AutomationPoint p;
  p.beat = r.f32();
  p.value = r.f32();
  return p;
}

AutomationLane get_lane(Reader& r) {
  return {r.list<AutomationPoint>(get_point)};
}

Track get_track(Reader& r) {
  Track t;
  t.name = r.text();
  t.notes = r.list<ScoreNote>(get_note);
  // The same holds for the 2 here and the track views.
  t.view = static_cast<TrackView>(r.index(2));
  t.visible = r.boolean();
  t.wave = r.optional<WaveLayer>(get_wave_layer);
  t.audio = r.optional<AudioClip>(get_clip);
  t.instrument = r.optional<Patch>(get_patch);
  t.volume = r.f32();
  t.mute = r.boolean();
  t.solo = r.boolean();
  t.pan = r.f32();
  t.volume_automation = r.optional<AutomationLane>(get_lane);
  t.pan_automation = r.optional<AutomationLane>(get_lane);
  return t;
}

Score get_score(Reader& r) {
  Score s;
  s.tempo_bpm = r.f32();
  s.key = r.optional<Scale>(get_scale);
  s.master_delay = r.optional<DelayParams>(get_delay);
  s.master_reverb = r.optional<ReverbParams>(get_reverb);
  s.sections = r.list<SectionMarker>(get_section);
  s.tracks = r.list<Track>(get_track);
  return s;
}

Key get_digest(Reader& r) {
  return r.fixed<32>();
}

// The get functions carry on after a failed read, so the value may be partly filled. Each decoder
// must return through this check, which gives the error in place of such a value.
template <class T>
std::expected<T, DecodeError> finish(const Reader& r, T value) {
  if (!r.ok()) return std::unexpected(*r.error());
  return value;
}

}  // namespace

std::expected<Bytes, EncodeError> encode(const Score& score) {
  Writer w;
  put(w, score);
  return std::move(w).finish();
}

std::expected<Bytes, EncodeError> encode(const Commit& c) {
  Writer w;
  // A commit has no put overload: its order is set here and must match decode_commit, field by
  // field.
  w.fixed(c.score);
  w.list(std::span(c.parents), [](Writer& w, const Key& k) { put_digest(w, k); });
  w.text(c.author);
  w.u64(c.timestamp);
  w.text(c.message);
  return std::move(w).finish();
}

std::expected<Bytes, EncodeError> encode(const Disco& d) {
  // Reserved whole up front: a project with a take runs to tens of megabytes.
  std::size_t size = d.nombre.size() + d.trabajo.size() + 64;
  // The constants leave some room beyond the payload: an object with a 32-byte key and 100 bytes
  // of data counts as 142. The sum is used only for the reservation and is not written, so a wrong
  // estimate can't change the bytes.
  for (const auto& [key, bytes] : d.objetos)
    size += key.size() + bytes.size() + 10;
  for (const auto& [hash, blob] : d.audio)
    size += hash.size() + blob.samples.size() * sizeof(float) + 20;
  Writer w;
  w.reserve(size);
  w.text(d.nombre);
  // A std::map is ordered by key, so the order in which objects were added doesn't show in its
  // iteration.
  w.map(d.objetos, [](Writer& w, const Key& k, const Bytes& v) {
    w.fixed(k);
    w.bytes(v);
  });
  w.optional(d.head, [](Writer& w, const Key& k) { put_digest(w, k); });
  // The working score arrives already encoded and goes in as plain bytes, not through put.
  w.bytes(d.trabajo);
  w.map(d.audio, [](Writer& w, const std::string& hash, const AudioBlob& blob) {
    w.text(hash);
    w.u32(blob.sample_rate);
    // The samples are passed as one block, not float by float, which matters for takes with
    // millions of them.
    w.f32s(blob.samples.view());
  });
  return std::move(w).finish();
}

std::expected<Score, DecodeError> decode_score(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  Score s = get_score(r);
  return finish(r, std::move(s));
}

std::expected<Commit, DecodeError> decode_commit(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  Commit c;
  // The reads must stay in the order that encode writes, whatever the order of the struct's
  // members.
  c.score = r.fixed<32>();
  c.parents = r.list<Key>(get_digest);
  c.author = r.text();
  c.timestamp = r.u64();
  c.message = r.text();
  return finish(r, std::move(c));
}

}  // namespace korin_proyecto

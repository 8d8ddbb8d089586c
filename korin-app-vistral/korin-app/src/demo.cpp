#include "korin_app/demo.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <string_view>

#include "korin_app/io.hpp"
#include "korin_midi/smf.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/json/error.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/read_file.hpp"

namespace korin_app::demo {

namespace {

using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::ScoreNote;
using korin_core::Track;

struct DemoNote {
  PitchClass pc;
  std::int32_t octave;
  float start;
};

void add_notes(Track& track, std::span<const DemoNote> notes, float duration,
               std::uint8_t velocity) {
  for (const DemoNote& n : notes)
    track.add(
        ScoreNote::make(*Pitch::from_class_octave(n.pc, n.octave), n.start, duration, velocity));
}

void report(std::string_view text) {
  plat::sys::write_line(plat::sys::Stream::Err, fmt::format("korin · {}", text));
}

bool names_midi(std::string_view value) {
  std::string lower(value);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".mid") || lower.ends_with(".midi");
}

std::optional<StartScore> import_midi(const std::string& value) {
  const auto bytes = plat::sys::read_file(value);
  if (!bytes) {
    report(fmt::format("error leyendo {}: {}", value, bytes.error().message()));
    return std::nullopt;
  }
  auto score = korin_midi::from_smf(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!score) {
    report(fmt::format("error parseando MIDI {}: {}", value, to_string(score.error())));
    return std::nullopt;
  }
  return StartScore{.score = std::move(*score), .source = fmt::format("MIDI {}", value)};
}

std::optional<StartScore> read_json(const std::string& value) {
  auto score = io::load_score(value);
  if (!score) {
    if (const auto* io = std::get_if<io::LoadError::Io>(&score.error().kind)) {
      report(fmt::format("error leyendo {}: {}", value, io->code.message()));
    } else {
      report(fmt::format(
          "error parseando {}: {}", value,
          plat::json::to_string(std::get<io::LoadError::Json>(score.error().kind).error)));
    }
    return std::nullopt;
  }
  return StartScore{
      .score = std::move(*score), .source = fmt::format("JSON {}", value), .save_path = value};
}

}  // namespace

korin_core::Score demo_score() {
  using enum PitchClass;
  static constexpr std::array<DemoNote, 8> kMelody{{{C, 4, 0.f},
                                                    {D, 4, 1.f},
                                                    {E, 4, 2.f},
                                                    {F, 4, 3.f},
                                                    {G, 4, 4.f},
                                                    {A, 4, 5.f},
                                                    {B, 4, 6.f},
                                                    {C, 5, 7.f}}};
  static constexpr std::array<DemoNote, 4> kBass{
      {{C, 2, 0.f}, {G, 2, 2.f}, {C, 2, 4.f}, {G, 2, 6.f}}};

  korin_core::Score score;
  score.tempo_bpm = 120.f;
  Track melody{.name = loqen_localize::t(loqen_localize::korin_ids::melody)};
  add_notes(melody, kMelody, 0.9f, 100);
  Track bass{.name = "bajo"};
  add_notes(bass, kBass, 2.f, 110);
  score.add_track(std::move(melody));
  score.add_track(std::move(bass));
  return score;
}

}  // namespace korin_app::demo

namespace korin_app::demo {

StartScore load_score_or_demo(const plat::sys::Env& env) {
  // A value that is not valid UTF-8 counts as unset.
  if (const std::optional<std::string> value = env.get("KORIN_SCORE_JSON")) {
    auto start = names_midi(*value) ? import_midi(*value) : read_json(*value);
    if (start) return std::move(*start);
  }
  return StartScore{.score = demo_score(), .source = "demo built-in"};
}

}  // namespace korin_app::demo

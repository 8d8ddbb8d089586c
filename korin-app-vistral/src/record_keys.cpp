/*
 * Ties the typed keys to MIDI notes in both directions. Both functions count from octave × 12 +
 * 12, so octave 4 starts at note 60, and both must keep that base for labels to match what the
 * keys play.
 */
#include <string>

#include "korin_app_vistral/record.hpp"

namespace korin_app_vistral::record {

std::optional<std::uint8_t> key_to_midi(std::string_view text, std::int32_t octave) {
  std::string lower(text);
  // Folds ASCII capitals only; other bytes pass unchanged.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const LayoutKey& k : kLayout) {
    if (k.key != lower) continue;
    // Wide, so no octave can overflow the sum.
    const std::int64_t n = (std::int64_t{octave} + k.octave_offset) * 12 + k.semitone + 12;
    if (n < 0 || n >= 128) return std::nullopt;
    return static_cast<std::uint8_t>(n);
  }
  return std::nullopt;
}

}  // namespace korin_app_vistral::record

namespace korin_app_vistral::record {

std::optional<std::string_view> label_for_midi(std::uint8_t note, std::int32_t octave) {
  // Signed, so a note below the octave's start turns negative and is refused.
  const std::int64_t k = std::int64_t{note} - (std::int64_t{octave} * 12 + 12);
  if (k < 0 || k >= static_cast<std::int64_t>(kLayoutLabels.size())) return std::nullopt;
  return kLayoutLabels.substr(static_cast<std::size_t>(k), 1);
}

}  // namespace korin_app_vistral::record

// The computer keyboard played as a piano: the 29-key layout and a key's MIDI note. Toolkit-free,
// so the key routing and the recording panel's labels share one table.
//
//   record::key_to_midi("z", 4);   // 60, middle C
//   record::key_to_midi("P", 8);   // none: 136 is past MIDI's range
//   record::label_for_midi(61, 4); // "s"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korin_app_vistral::record {

struct LayoutKey {
  std::string_view key;
  std::int32_t octave_offset = 0;
  std::int32_t semitone = 0;
};

// Two rows of a piano, index = octave offset × 12 + semitone: z s x d c v g b h n j m, then
// q 2 w 3 e r 5 t 6 y 7 u, then i 9 o 0 p.
inline constexpr std::array<LayoutKey, 29> kLayout{{
    {"z", 0, 0}, {"s", 0, 1}, {"x", 0, 2}, {"d", 0, 3}, {"c", 0, 4},  {"v", 0, 5},
    {"g", 0, 6}, {"b", 0, 7}, {"h", 0, 8}, {"n", 0, 9}, {"j", 0, 10}, {"m", 0, 11},
    {"q", 1, 0}, {"2", 1, 1}, {"w", 1, 2}, {"3", 1, 3}, {"e", 1, 4},  {"r", 1, 5},
    {"5", 1, 6}, {"t", 1, 7}, {"6", 1, 8}, {"y", 1, 9}, {"7", 1, 10}, {"u", 1, 11},
    {"i", 2, 0}, {"9", 2, 1}, {"o", 2, 2}, {"0", 2, 3}, {"p", 2, 4},
}};

// The note of a key's text at `octave`: the text lower-cased in ASCII must equal a layout key
// whole; then (octave + offset) × 12 + semitone + 12, none unless that lies in 0..127.
std::optional<std::uint8_t> key_to_midi(std::string_view text, std::int32_t octave);

// The layout's keys as one string, by index.
inline constexpr std::string_view kLayoutLabels = "zsxdcvgbhnjmq2w3er5t6y7ui9o0p";

// The key that plays `note` at `octave`, one character of `kLayoutLabels`; none for a note below
// the octave's C or 29 and more semitones above it. The inverse of `key_to_midi`.
std::optional<std::string_view> label_for_midi(std::uint8_t note, std::int32_t octave);

}  // namespace korin_app_vistral::record

// General MIDI names and the program a track plays by default with a SoundFont.
//
//   gm::gm_program_name(33)                     == "Bass"
//   gm::gm_program_for_track_name("Cuerdas")   == 48   // string ensemble
#pragma once

#include <cstdint>
#include <string_view>

namespace korin_app::gm {

// The family of a program (one name per eight programs); "?" from 128 on.
std::string_view gm_program_name(std::uint8_t program);

// The program the first matching keyword names, found anywhere in the fully lower-cased name
// (so "ÓRGANO" is an organ): bass 32, guitar 24, strings 48, organ 19, flute 73, trumpet 56,
// pad 88, tried in that order; 0 (grand piano) when none matches.
std::uint8_t gm_program_for_track_name(std::string_view name);

}  // namespace korin_app::gm

// Every text of the describe module. {} is an argument in plain form, {:.N} a float with N
// digits after the point (plat::num::Fixed).
#pragma once

#include <array>
#include <string_view>

namespace korin_editor_core::describe::texts {

// By KeyMode.
inline constexpr std::array<std::string_view, 3> kKeyModeNames = {"major", "minor", "pent5"};

inline constexpr char kNoKey[] = "none";
inline constexpr char kKey[] = "{} {}";  // root name, mode name

inline constexpr char kEffectOff[] = "off";

struct NamedValue {
  float value;
  std::string_view name;
};

// Compared in this order; a value matches when less than 0.001 away.
inline constexpr float kNameTolerance = 0.001f;

inline constexpr char kDelay[] = "{} · fb {:.2} · mix {:.2}";  // time, feedback, mix
inline constexpr std::array<NamedValue, 5> kDelayTimeNames = {{
    {0.25f, "1/16"},
    {0.5f, "1/8"},
    {0.75f, "1/8·"},
    {1.0f, "1/4"},
    {1.5f, "1/4·"},
}};
inline constexpr char kDelayTimeBeats[] = "{:.2}b";

inline constexpr char kReverb[] = "{} · damp {:.2} · mix {:.2}";  // room, damping, mix
inline constexpr std::array<NamedValue, 3> kReverbRoomNames = {{
    {0.25f, "cuarto"},
    {0.5f, "sala"},
    {0.85f, "catedral"},
}};
inline constexpr char kReverbRoomSize[] = "room {:.2}";

inline constexpr char kVolumePoints[] = "v{}";
inline constexpr char kPanPoints[] = "p{}";

}  // namespace korin_editor_core::describe::texts

// The arrangement overview, screen 1: a ribbon of section markers, one lane per track (name,
// toggles and a strip of its notes or its waveform) and a footer that adds a track. The screen
// keeps no state; its two canvases carry painters that own copies taken when the view is built.
//
//   MsgView content = overview::body(model, theme);
//   MsgView strip = overview::lane_strip(i, Strip{.wave = true, .peaks = peaks}, theme);
//   overview::paint_strip(scene, rect, strip_data);  // what the strip's painter calls
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::overview {

// A lane's enter animation: key base + track index, so a new lane (after adding a track) is
// recognised and slides in, while lanes that keep their index keep their key.
inline constexpr std::uint64_t kLaneEnterKey = 0xa100000;
inline constexpr std::chrono::milliseconds kLaneEnter{160};

// A section marker as the ribbon draws it.
struct Section {
  std::string name;
  float start = 0.f;  // beats
};

// A note as a strip draws it.
struct NoteSpan {
  std::uint8_t pitch = 0;
  float start = 0.f;     // beats
  float duration = 0.f;  // beats
};

// Everything one strip draws.
struct Strip {
  bool wave = false;  // the waveform, else the notes
  std::vector<NoteSpan> notes;
  std::uint8_t lowest = 127;  // over `notes`; 127 and 0 when there are none
  std::uint8_t highest = 0;
  std::optional<std::vector<float>> peaks;
  float beats = 8.f;              // visible beats B
  std::optional<float> playhead;  // beat, only while playing
  paint::TrackColour colour;
};

// The section ribbon: a band per section from its start to the next one's (the last reaches the
// right edge), in stored order and unsorted, with a start line and the name.
void paint_section_ribbon(plat::vector::Scene& scene, vistral_text::TypesetterProsa& text,
                          vistral_compositor::PaintRect rect, std::span<const Section> sections,
                          float beats);

// A lane's strip: the grid every fourth beat (up to beat 512), then the waveform's envelope or
// the notes, then the playhead.
void paint_strip(plat::vector::Scene& scene, vistral_compositor::PaintRect rect,
                 const Strip& strip);

// The "secciones" label and the ribbon canvas: a click sends its x and the ribbon's width, every
// drag event its dx and phase.
MsgView section_ribbon_row(std::vector<Section> sections, float beats,
                           const vistral_theme::Theme& theme);

// Track `index`'s strip canvas; a click anywhere on it selects the track.
MsgView lane_strip(std::size_t index, Strip strip, const vistral_theme::Theme& theme);

// A small toggle button `width` wide, in the accent while active.
MsgView mini(std::string_view label, float width, bool active, const vistral_theme::Theme& theme,
             msg::Msg on_click);

// The body itself is declared with the other screens (screens.hpp).

}  // namespace korin_app_vistral::overview

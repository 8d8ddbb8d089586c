// The track editor's two bodies driven by hand: a dropped WAV edited in the waveform editor and
// exported, and a keyboard take recorded in the recording panel and undone.
#include <cmath>

#include "guion.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/overview_screen.hpp"

namespace korin_guion {

namespace {

// The editor's canvas spans the 1200 px window over the demo's 8 beats.
constexpr float kWavePpb = 1200.f / 8.f;

Node waveedit_lane(std::size_t i) {
  return where("lane " + std::to_string(i), [i](const vistral_compositor::MountedNode& n) {
    return n.rare && n.rare->animation &&
           n.rare->animation->key == korin_app_vistral::overview::kLaneEnterKey + i;
  });
}

// Below the row of buttons and the label: the canvas is the body's second child.
Node wave_canvas() {
  return child(parent(parent(parent(where("the editor's label",
                                   [](const vistral_compositor::MountedNode& n) {
                                     return n.text && n.text->text.starts_with("onda · ");
                                   })))),
               1);
}

// Press or release alone, with what a press types and the modifiers held.
Step key_edge(std::string_view name, bool down, std::string text = {}, Uint16 mod = KMOD_NONE) {
  return {std::string(down ? "press " : "release ") + std::string(name),
          Push{[n = std::string(name), down, text, mod](Uint32 window) {
            return key_events(window, n, down, text, mod);
          }}};
}

// Ctrl with a letter: no text typed.
std::vector<Step> ctrl(std::string_view letter) {
  return {key_edge(letter, true, {}, KMOD_LCTRL), key_edge(letter, false, {}, KMOD_LCTRL)};
}

bool near_beat(float got, float want) {
  return std::fabs(got - want) <= 1.f / kWavePpb;
}

const std::vector<float>* wave_peaks(const Model& m, std::size_t i) {
  const auto it = m.onda_peaks.find(i);
  return it == m.onda_peaks.end() ? nullptr : &it->second;
}

Guion joined(std::vector<std::vector<Step>> parts) {
  Guion out;
  for (auto& p : parts)
    for (auto& s : p)
      out.push_back(std::move(s));
  return out;
}

}  // namespace

// Frames kept: the editor before the drag, after "Silenciar" (the selection dropped by a click at
// beat 3.2), after Ctrl+Z; the canvas's box reported after the first.
Guion editor_onda() {
  const float mid_y = 100.f;  // any height on the canvas: only x counts
  return joined({
      {key("Escape"),
       wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
       drop_file(kFrontCenter),
       wait_until("the clip as track 2", 40,
                  [](const Model& m) {
                    const auto& t = m.editor.score.tracks;
                    return t.size() == 3 && t[2].name == "Front_Center" && wave_peaks(m, 2);
                  }),
       // Soloed, so that the export holds the clip alone.
       wait_node(inside(waveedit_lane(2), text("S")), 20),
       click_node(inside(waveedit_lane(2), text("S"))),
       wait_until("the clip soloed", 20,
                  [](const Model& m) { return m.editor.score.tracks[2].solo; }),
       click_node(where("lane 2's name",
                        [](const vistral_compositor::MountedNode& n) {
                          return n.text && n.text->text.ends_with("Front_Center");
                        })),
       wait_until("the waveform editor of track 2", 20,
                  [](const Model& m) { return m.screen == 2 && m.editor.active_track == 2; }),
       wait_node(text("Silenciar"), 20),
       pointer_move(1100.f, 630.f),
       wait_ticks(10),  // past the screen's entry slide
       checkpoint(),
       wait_ticks(2),
       report_box(wave_canvas()),
       Step{"drag over the clip's middle third",
            AtNode{.node = wave_canvas(),
                   .gesture = AtNode::Gesture::Drag,
                   .dx = 0.952f * kWavePpb,
                   .dy = 0.f,
                   .offset = std::pair(0.952f * kWavePpb, mid_y)}},
       wait_until("the selection over 0.952 .. 1.904 beats", 20,
                  [](const Model& m) {
                    return m.wave_selection && near_beat(m.wave_selection->first, 0.952f) &&
                           near_beat(m.wave_selection->second, 1.904f);
                  }),
       click_text("Silenciar"),
       wait_until("one silence on track 2", 20,
                  [](const Model& m) {
                    const auto& w = m.editor.score.tracks[2].wave;
                    return w && w->ops.size() == 1;
                  }),
       Step{"click at beat 3.2: the selection no longer counts",
            AtNode{.node = wave_canvas(), .offset = std::pair(3.2f * kWavePpb, mid_y)}},
       wait_until("no counting selection", 20,
                  [](const Model& m) {
                    return !m.wave_selection ||
                           std::fabs(m.wave_selection->second - m.wave_selection->first) <= 0.001f;
                  }),
       pointer_move(1100.f, 630.f),
       wait_ticks(3),
       checkpoint(),
       wait_ticks(2)},
      ctrl("R"),
      {wait_until("the WAV exported", 40,
                  [](const Model& m) { return m.status.starts_with("wav → "); })},
      ctrl("Z"),
      {wait_until("the silence undone, its peaks back", 20,
                  [](const Model& m) {
                    const auto& w = m.editor.score.tracks[2].wave;
                    const auto* p = wave_peaks(m, 2);
                    return (!w || w->ops.empty()) && p &&
                           *p == korin_app_vistral::overview::compute_onda_peaks(m.editor.score, 2);
                  }),
       wait_ticks(3),
       checkpoint(),
       wait_ticks(2),
       end()},
  });
}

// A take on a new track: z x c, then z held across an octave step, then z at the new octave;
// the frame kept while z is held (before the step) and the keyboard's box reported.
Guion teclado_graba() {
  const auto notes_are = [](std::vector<std::uint8_t> want) {
    return [want](const Model& m) {
      const auto& t = m.editor.score.tracks;
      if (t.size() != 3) return false;
      std::vector<std::uint8_t> got;
      float last = -1.f;
      for (const auto& n : t[2].notes) {
        if (n.start <= last) return false;  // rising beats
        last = n.start;
        got.push_back(n.pitch.number);
      }
      return got == want;
    };
  };
  const Node keyboard =
      child(parent(parent(parent(where("the panel's header", [](const vistral_compositor::MountedNode& n) {
              return n.text && n.text->text.starts_with("\u25cf GRABANDO");
            })))),
            1);
  // The new track is the active one: its name reads "▶ " and the name it was given.
  const Node new_name =
      inside(waveedit_lane(2), where("the new lane's name", [](const vistral_compositor::MountedNode& n) {
               return n.text && n.text->text.starts_with("\u25b6 ");
             }));
  const auto tap = [](std::string_view k) {
    return std::vector<Step>{key_edge(k, true, std::string(k)), wait_ticks(2),
                             key_edge(k, false), wait_ticks(2)};
  };
  return joined({
      {key("Escape"),
       wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
       wait_node(text("+ pista nueva"), 20),
       click_text("+ pista nueva"),
       wait_until("a third track", 20,
                  [](const Model& m) { return m.editor.score.tracks.size() == 3; }),
       wait_node(new_name, 20),
       click_node(new_name),
       wait_until("the track editor of track 2", 20,
                  [](const Model& m) { return m.screen == 2 && m.editor.active_track == 2; }),
       wait_node(text("grab"), 20),
       click_text("grab"),
       wait_until("recording", 20, [](const Model& m) { return m.recording.has_value(); }),
       pointer_move(600.f, 630.f),
       wait_node(keyboard, 20)},
      tap("z"),
      tap("x"),
      tap("c"),
      {key_edge("z", true, "z"),
       wait_until("z held", 20,
                  [](const Model& m) { return m.recording && m.recording->held.contains(60); }),
       wait_ticks(10),  // past the screen's entry slide
       checkpoint(),
       wait_ticks(2),
       report_box(keyboard),
       key_edge("Up", true),
       key_edge("Up", false),
       wait_until("octave 5", 20,
                  [](const Model& m) { return m.recording && m.recording->octave == 5; }),
       key_edge("z", false),
       wait_ticks(2)},
      tap("z"),
      {key("Escape"),
       wait_until("stopped with 60 62 64 60 72", 20,
                  [notes_are](const Model& m) {
                    return !m.recording && notes_are({60, 62, 64, 60, 72})(m);
                  })},
      ctrl("Z"),
      {wait_until("the whole take undone", 20,
                  [notes_are](const Model& m) { return notes_are({})(m); }),
       end()},
  });
}

}  // namespace korin_guion

// segmented: a rounded track holding one segment per option, the selected one filled and glossed.
// `on_select` is called once per option while building, never at click time; each segment keeps
// its message. A selected index past the end selects nothing.
//
//   segmented::segmented_view<Msg>({"Do", "Re", "Mi"}, s.tonic,
//                                  [](std::uint64_t i) { return Msg::tonic(i); }, palette)
//
// The node building is compiled once (`*_core`); the templates only call back and type it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vistral_compositor/view.hpp"

namespace segmented {

using vistral_compositor::Color;

struct SegmentedPalette {
  Color track;          // the whole control
  Color selected;       // the selected segment
  Color selected_text;  // the selected segment's text
  Color text;           // every other segment's text
  Color hover;          // hover fill of the unselected segments
};

vistral_compositor::ViewCore segment_core(std::string_view label, bool selected,
                                          vistral_compositor::MsgBox on_click,
                                          const SegmentedPalette& palette);
// messages[i] is option i's click message; both lists have the same length.
vistral_compositor::ViewCore segmented_core(const std::vector<std::string>& options,
                                            std::uint64_t selected,
                                            std::vector<vistral_compositor::MsgBox> messages,
                                            const SegmentedPalette& palette);

template <class Msg>
vistral_compositor::View<Msg> segment_view(std::string_view label, bool selected, Msg on_click,
                                           const SegmentedPalette& palette) {
  return vistral_compositor::View<Msg>(segment_core(
      label, selected, vistral_compositor::MsgBox::of(std::move(on_click)), palette));
}

// on_select: std::uint64_t → Msg.
template <class Msg, class F>
vistral_compositor::View<Msg> segmented_view(const std::vector<std::string>& options,
                                             std::uint64_t selected, F&& on_select,
                                             const SegmentedPalette& palette) {
  std::vector<vistral_compositor::MsgBox> messages;
  messages.reserve(options.size());
  for (std::uint64_t i = 0; i < options.size(); ++i)
    messages.push_back(vistral_compositor::MsgBox::of(Msg(on_select(i))));
  return vistral_compositor::View<Msg>(
      segmented_core(options, selected, std::move(messages), palette));
}

}  // namespace segmented

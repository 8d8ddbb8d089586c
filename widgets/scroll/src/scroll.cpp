#include "scroll/scroll.hpp"

#include <algorithm>

namespace scroll {

float clamp_offset(float offset, float content, float viewport) {
  // Zero first: a NaN offset or size then comes out as 0 rather than spreading into the state.
  const float max_offset = std::max(0.f, content - viewport);
  return std::min(std::max(0.f, offset), max_offset);
}

ScrollStep scroll_step(float offset, float delta, float px_per_step, float content,
                       float viewport) {
  if (!(px_per_step > 0.f)) return {offset, delta};
  const float wanted = offset + delta * px_per_step;
  const float got = clamp_offset(wanted, content, viewport);
  if (got == wanted) return {got, 0.f};
  // What the pane could not take, never more than it was given nor against its direction.
  const float rest = (wanted - got) / px_per_step;
  return {got, delta >= 0.f ? std::clamp(rest, 0.f, delta) : std::clamp(rest, delta, 0.f)};
}

}  // namespace scroll

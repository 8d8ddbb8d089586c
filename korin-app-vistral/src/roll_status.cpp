// The piano roll's status line, a pure function of its snapshot.
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>

#include "korin_app_vistral/paint.hpp"
#include "korin_editor_core/describe.hpp"
#include "plat/num/fixed.hpp"

namespace korin_app_vistral::paint {

namespace {

namespace describe = korin_editor_core::describe;
using plat::num::Fixed;

// Numbers go through Fixed: ties to even, as the describe texts round.
constexpr char kLine[] =
    "{}  ·  {}  ·  {:.0} bpm · key {}{} · snap {} · undo {}{}{}{}{}  ·  active: {}·{}{}  ·  {}";
// This and the other optional pieces carry their own leading separator, so one that is left out as
// an empty string leaves no stray dot in the line.
constexpr char kSnapKey[] = " · snap-key{}";
constexpr char kNoKeyStar[] = "*";
constexpr char kMetronome[] = " · \U0001F3BC";
constexpr char kLoop[] = " · loop {:.0}..{:.0}";
constexpr char kDelay[] = " · delay {}";
constexpr char kReverb[] = " · reverb {}";
constexpr char kNoTrack[] = "?";
constexpr char kTrackInfo[] = " [{}]";
constexpr char kJoin[] = " · ";
constexpr char kMuted[] = "M";
constexpr char kSolo[] = "S";
constexpr char kVolume[] = "vol {:.2}";
constexpr char kPanLeft[] = "pan L{:.0}";
constexpr char kPanRight[] = "pan R{:.0}";
constexpr char kAuto[] = "auto {}";
// A pan closer to the centre than this is not shown.
constexpr float kPanShown = 0.05f;

// " [M · S · vol 1.00 · pan L35 · auto v3p2]" for a track.
std::string track_info(const korin_core::Track& track) {
  // Pieces are joined as they come, with the separator put only before a piece that follows
  // another. The volume is added unconditionally, so the brackets are never empty.
  std::string pieces;
  const auto add = [&](std::string_view piece) {
    if (!pieces.empty()) pieces += kJoin;
    pieces += piece;
  };
  if (track.mute) add(kMuted);
  if (track.solo) add(kSolo);
  add(fmt::format(kVolume, Fixed{track.volume}));
  // The sign picks the side and the size is shown as a percentage: -0.35 gives "pan L35", 0.05
  // gives "pan R5", and 0.04 gives nothing.
  if (std::fabs(track.pan) >= kPanShown)
    add(track.pan < 0.f ? fmt::format(kPanLeft, Fixed{std::fabs(track.pan) * 100.f})
                        : fmt::format(kPanRight, Fixed{track.pan * 100.f}));
  if (const std::string lanes = describe::describe_track_automation(track); !lanes.empty())
    add(fmt::format(kAuto, lanes));
  return fmt::format(kTrackInfo, pieces);
}

}  // namespace

// Builds each optional piece first, as text or as an empty string, then fills the one template
// with all of them.
std::string status_line(const RollSnapshot& s) {
  const korin_core::Score& score = s.score;
  // The star marks snapping that is switched on while there is no key to snap to.
  const std::string snap_key =
      s.snap_to_key ? fmt::format(kSnapKey, s.key ? std::string_view() : kNoKeyStar) : "";
  const std::string loop =
      s.loop_region ? fmt::format(kLoop, Fixed{s.loop_region->start}, Fixed{s.loop_region->end})
                    : "";
  const std::string delay =
      score.master_delay ? fmt::format(kDelay, describe::describe_master_delay(score.master_delay))
                         : "";
  const std::string reverb =
      score.master_reverb
          ? fmt::format(kReverb, describe::describe_master_reverb(score.master_reverb))
          : "";
  // Guards both uses of the track below. With an index past the tracks the line still shows that
  // number, followed by "?" and no details: "active: 5·?".
  const bool valid = s.active_track < score.tracks.size();
  const std::string_view name =
      valid ? std::string_view(score.tracks[s.active_track].name) : std::string_view(kNoTrack);
  const std::string info = valid ? track_info(score.tracks[s.active_track]) : "";
  // The arguments match the template's fifteen places by position alone, so a piece added or moved
  // there must be added or moved here too. The track number is the raw index, counted from 0.
  return fmt::format(kLine, s.source, s.engine, Fixed{score.tempo_bpm}, s.key_text, snap_key,
                     s.snap_name, s.undo_count,
                     s.metronome ? std::string_view(kMetronome) : std::string_view(), loop, delay,
                     reverb, s.active_track, name, info, s.status);
}

}  // namespace korin_app_vistral::paint

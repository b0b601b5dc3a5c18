#pragma once
#include "engine/input/ScriptedInputSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

/// Replay files: one JSON object per line, each a scripted input change at game time "t":
///   {"t": 0.5, "head": {"position": [x, y, z], "rotation": [ex, ey, ez]}}
///   {"t": 1.0, "hand": "right", "position": [x, y, z], "rotation": [ex, ey, ez]}
///   {"t": 1.2, "hand": "right", "control": "grip", "value": 1}
///   {"t": 1.4, "hand": "left", "control": "thumbstick", "value": [-1, 0]}
/// Positions are metres and rotations Euler angles in degrees, both in tracking space; either may
/// be left out of a pose line. Blank lines are skipped.
class ReplayFile {
public:
    /// The changes of a replay text, in file order; none with "line N: reason" in `error` for the
    /// first malformed line.
    static std::optional<std::vector<ScriptedInputEvent>> Parse(std::string_view text, std::string& error);
};

/// Reads a replay file and schedules its changes on `source`; false with a message naming the
/// file (and the line) in `error` when it cannot be read or parsed, in which case nothing is
/// scheduled.
bool LoadReplay(const std::string& path, ScriptedInputSource& source, std::string& error);

} // namespace bl

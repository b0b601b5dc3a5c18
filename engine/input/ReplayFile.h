#pragma once
#include "engine/input/ScriptedInputSource.h"

#include <istream>
#include <memory>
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

/// Reads replay text from a stream as it plays, in bounded memory however long the replay: it
/// holds the next `window` changes read ahead and hands out the earliest of them, so lines up to
/// `window` lines out of time order (after lines of later times) come out sorted, equal times in
/// file order. A line further out of order than that, if its change would come too late, is
/// refused with its number, and so is a line longer than `maxLineBytes`.
class ReplayReader final : public ScriptedInputStream {
public:
    struct Limits {
        /// = 4096. Changes read ahead, and so how far out of time order a line may be.
        std::size_t window = 4096;
        /// = 1 MiB. Longest line accepted: a line is one change of a few numbers and names, and
        /// a longer one (a file of NUL bytes, one huge string) is refused before it is held.
        std::size_t maxLineBytes = std::size_t{1} << 20;
    };

    /// Reads `text` from its current place.
    explicit ReplayReader(std::unique_ptr<std::istream> text);
    ReplayReader(std::unique_ptr<std::istream> text, const Limits& limits);

    /// The earliest change not yet handed out; null at the end of the text or once a line was
    /// refused (see Error), after which nothing more is handed out.
    const ScriptedInputEvent* Next() override;
    void Pop() override;
    /// Reads on to the end, handing everything out; false at the first line refused.
    bool ReadToEnd();

    /// "line N: reason" for the line that stopped the reading; empty while none did.
    const std::string& Error() const { return error_; }
    /// Lines read so far, blank ones included.
    std::size_t LinesRead() const { return lineNumber_; }
    /// Memory the reader holds for the text: its read-ahead of changes, its read buffer and its
    /// line buffer. It grows with the longest line (up to the limit), never with the count.
    std::size_t HeldBytes() const;

private:
    struct Entry {
        ScriptedInputEvent event;
        std::size_t line = 0;
    };
    enum class Read { Line, End, Failed };
    /// Heap order: the earliest change on top, of equal times the one from the earlier line.
    static bool Later(const Entry& a, const Entry& b);
    /// Reads until `window` changes are held beyond the next one, or the text ends.
    void ReadAhead();
    Read ReadLine();
    void Fail(std::string reason);

    std::unique_ptr<std::istream> text_;
    Limits limits_;
    /// A min-heap by time, then line.
    std::vector<Entry> ahead_;
    std::vector<char> chunk_;
    std::size_t chunkStart_ = 0;
    std::size_t chunkEnd_ = 0;
    std::string line_;
    std::size_t lineNumber_ = 0;
    /// Time of the latest change handed out: no line read later may come before it.
    double handedOut_ = 0.0;
    bool anyHandedOut_ = false;
    bool ended_ = false;
    std::string error_;
};

/// Opens a replay file and plays it on `source` as a stream (see ReplayReader); false with a
/// message naming the file (and the line) in `error` when it cannot be read or a line is refused,
/// in which case nothing of it plays. A file is checked whole before it plays, its changes kept
/// in time order in a temporary spool file that then plays without parsing or allocating (where
/// there is no room for one, the text is read again as it plays); a device or pipe is read as it
/// plays, checked as far as the first window before, and a line refused later ends its play with
/// an error in the log.
bool LoadReplay(const std::string& path, ScriptedInputSource& source, std::string& error);

} // namespace bl

#pragma once
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace bl {

/// The run's trace: one JSON object per line for what a player would notice or a tester would
/// check. Every event carries "frame", "time" and "event"; the rest depends on the event.
/// Recording is off until a file or an in-memory buffer is opened, and then costs nothing when off.
class Trace {
public:
    /// Starts writing to `path`; false (and the trace stays off) when the file cannot be opened.
    static bool OpenFile(const std::string& path);
    /// Starts recording into memory, for tests.
    static void OpenMemory();
    /// Stops recording. False when a write to the file or its final flush failed (see
    /// WriteError): the file then lacks events.
    static bool Close();
    /// Why writing the trace file failed, naming the file; empty while every write succeeded.
    /// The first failed write stops the file's recording, so the file ends at that event.
    static const std::string& WriteError();
    static bool Enabled();

    /// Records one event; `fields` must be a JSON object (or null for none). Text that is not
    /// valid UTF-8 is recorded with each bad sequence replaced by U+FFFD.
    static void Emit(const char* event, nlohmann::json fields = nullptr);
    /// Events recorded in memory since OpenMemory.
    static const std::vector<nlohmann::json>& Events();

    /// Stamps events with the current frame and game time.
    static void SetClock(std::uint64_t frame, double time);
};

/// Log sink that writes each message to the trace as a "log" event.
class TraceLogSink final : public LogSink {
public:
    void Write(const LogMessage& message) override;
};

} // namespace bl

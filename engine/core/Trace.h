#pragma once
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bl {

class World;

/// A world's trace: one JSON object per line for what a player would notice or a tester would
/// check. Every event carries "frame", "time" and "event"; the rest depends on the event.
/// Recording is off until a file or an in-memory buffer is opened, and then costs nothing when off.
/// While it records, the log messages of its world (those whose context object belongs to it, and
/// those without a context) are recorded as "log" events.
class Trace {
public:
    explicit Trace(World* world = nullptr);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// The world whose log messages and clock the trace takes (World::UseTrace sets it).
    void SetWorld(World* world) { world_ = world; }

    /// Starts writing to `path`; false (and the trace stays off) when the file cannot be opened.
    bool OpenFile(const std::string& path);
    /// Starts recording into memory, for tests.
    void OpenMemory();
    /// Stops recording. False when a write to the file or its final flush failed (see
    /// WriteError): the file then lacks events.
    bool Close();
    /// Why writing the trace file failed, naming the file; empty while every write succeeded.
    /// The first failed write stops the file's recording, so the file ends at that event.
    const std::string& WriteError() const { return writeError_; }
    bool Enabled() const { return file_ != nullptr || memory_; }

    /// Records one event; `fields` must be a JSON object (or null for none). Text that is not
    /// valid UTF-8 is recorded with each bad sequence replaced by U+FFFD.
    void Emit(const char* event, nlohmann::json fields = nullptr);
    /// Events recorded in memory since OpenMemory.
    const std::vector<nlohmann::json>& Events() const { return events_; }

    /// Stamps events with the current frame and game time.
    void SetClock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

private:
    /// Writes the world's log messages to the trace while it records.
    class LogRecorder final : public LogSink {
    public:
        explicit LogRecorder(Trace& trace) : trace_(trace) {}
        void Write(const LogMessage& message) override;

    private:
        Trace& trace_;
    };
    void StartLogging();
    void StampWithWorldClock();
    /// Records why the file could not be written (from errno, read before anything else can
    /// change it) and closes it: a trace with a hole in it would mislead, so it ends at the failure.
    void FailWrite();
    void StopLogging();

    World* world_ = nullptr;
    // A C stream rather than an ofstream: its failures leave errno, so the reason can be told.
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string writeError_;
    bool memory_ = false;
    std::vector<nlohmann::json> events_;
    std::uint64_t frame_ = 0;
    double time_ = 0;
    LogRecorder logRecorder_{*this};
    bool logging_ = false;
};

} // namespace bl

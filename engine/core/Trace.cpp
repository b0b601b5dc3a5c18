#include "engine/core/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace bl {
namespace {
struct TraceState {
    // A C stream rather than an ofstream: its failures leave errno, so the reason can be told.
    std::FILE* file = nullptr;
    std::string path;
    std::string writeError;
    bool memory = false;
    std::vector<nlohmann::json> events;
    std::uint64_t frame = 0;
    double time = 0;
};
TraceState& State() {
    static TraceState state;
    return state;
}

/// Records why the file could not be written (from errno, read before anything else can change
/// it) and closes it: a trace with a hole in it would mislead, so it ends at the failure.
void FailWrite(TraceState& state) {
    const int code = errno;
    if (state.writeError.empty())
        state.writeError = "cannot write the trace file '" + state.path +
                           "': " + (code ? std::strerror(code) : "the write failed");
    std::fclose(state.file);
    state.file = nullptr;
}
} // namespace

bool Trace::OpenFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    TraceState& state = State();
    if (state.file)
        std::fclose(state.file);
    state.file = file;
    state.path = path;
    state.writeError.clear();
    // A trace starts at frame 0: a second run in the same process must not stamp its first
    // events (the scene load before any frame) with the last frame of the run before.
    SetClock(0, 0.0);
    return true;
}

void Trace::OpenMemory() {
    State().memory = true;
    State().events.clear();
    SetClock(0, 0.0);
}

bool Trace::Close() {
    TraceState& state = State();
    if (state.file) {
        errno = 0;
        // The last buffered events reach the file only here, so a full disk often shows first here.
        const bool flushed = std::fflush(state.file) == 0;
        if (!flushed)
            FailWrite(state);
        else if (std::fclose(std::exchange(state.file, nullptr)) != 0 && state.writeError.empty())
            state.writeError = "cannot write the trace file '" + state.path + "': " + std::strerror(errno);
    }
    state.memory = false;
    return state.writeError.empty();
}

const std::string& Trace::WriteError() {
    return State().writeError;
}

bool Trace::Enabled() {
    const TraceState& state = State();
    return state.file || state.memory;
}

void Trace::SetClock(std::uint64_t frame, double time) {
    State().frame = frame;
    State().time = time;
}

void Trace::Emit(const char* event, nlohmann::json fields) {
    TraceState& state = State();
    if (!state.file && !state.memory)
        return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = state.frame;
    line["time"] = state.time;
    line["event"] = event;
    if (fields.is_object())
        for (auto& [key, value] : fields.items())
            line[key] = value;
    // Texts come from files, names and the command line, so they may hold bytes that are not
    // UTF-8: each such sequence is written as U+FFFD rather than stopping the program.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (state.file) {
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), state.file) != text.size() ||
            std::fputc('\n', state.file) == EOF)
            FailWrite(state);
    }
    if (state.memory)
        state.events.push_back(nlohmann::json::parse(text));
}

const std::vector<nlohmann::json>& Trace::Events() {
    return State().events;
}

void TraceLogSink::Write(const LogMessage& message) {
    Trace::Emit(
        "log",
        {{"level", ToString(message.level)}, {"text", message.text}, {"context", message.contextName}});
}

} // namespace bl

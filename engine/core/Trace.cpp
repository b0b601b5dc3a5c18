#include "engine/core/Trace.h"

#include <memory>

namespace bl {
namespace {
struct TraceState {
    std::unique_ptr<std::ofstream> file;
    bool memory = false;
    std::vector<nlohmann::json> events;
    std::uint64_t frame = 0;
    double time = 0;
};
TraceState& State() {
    static TraceState state;
    return state;
}
} // namespace

bool Trace::OpenFile(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file)
        return false;
    State().file = std::move(file);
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

void Trace::Close() {
    TraceState& state = State();
    if (state.file)
        state.file->flush();
    state.file.reset();
    state.memory = false;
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
    if (state.file)
        *state.file << text << '\n';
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

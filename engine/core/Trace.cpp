#include "engine/core/Trace.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace bl {
namespace {
/// The world a log message's context object belongs to, or null for a message without one.
const World* WorldOf(const Object* context) {
    if (const auto* component = dynamic_cast<const Component*>(context))
        return &component->GetGameObject().GetWorld();
    if (const auto* object = dynamic_cast<const GameObject*>(context))
        return object->TryWorld();
    return nullptr;
}
} // namespace

Trace::Trace(World* world) : world_(world) {}

Trace::~Trace() {
    Close();
}

bool Trace::OpenFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    if (file_)
        std::fclose(file_);
    file_ = file;
    path_ = path;
    writeError_.clear();
    StampWithWorldClock();
    StartLogging();
    return true;
}

void Trace::OpenMemory() {
    memory_ = true;
    events_.clear();
    StampWithWorldClock();
    StartLogging();
}

bool Trace::Close() {
    StopLogging();
    if (file_) {
        errno = 0;
        // The last buffered events reach the file only here, so a full disk often shows first here.
        if (std::fflush(file_) != 0)
            FailWrite();
        else if (std::fclose(std::exchange(file_, nullptr)) != 0 && writeError_.empty())
            writeError_ = "cannot write the trace file '" + path_ + "': " + std::strerror(errno);
    }
    memory_ = false;
    return writeError_.empty();
}

void Trace::FailWrite() {
    const int code = errno;
    if (writeError_.empty())
        writeError_ = "cannot write the trace file '" + path_ + "': " + (code ? std::strerror(code) : "the write failed");
    std::fclose(file_);
    file_ = nullptr;
}

void Trace::StampWithWorldClock() {
    // Events recorded before the next frame (a scene load) carry the world's frame and time, not
    // those of whatever the trace recorded before.
    if (world_)
        SetClock(world_->GetClock().frameCount, world_->GetClock().time);
    else
        SetClock(0, 0.0);
}

void Trace::StartLogging() {
    if (!logging_) {
        Log::AddSink(&logRecorder_);
        logging_ = true;
    }
}

void Trace::StopLogging() {
    if (logging_) {
        Log::RemoveSink(&logRecorder_);
        logging_ = false;
    }
}

void Trace::Emit(const char* event, nlohmann::json fields) {
    if (!file_ && !memory_)
        return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = frame_;
    line["time"] = time_;
    line["event"] = event;
    if (fields.is_object())
        for (auto& [key, value] : fields.items())
            line[key] = value;
    // Texts come from files, names and the command line, so they may hold bytes that are not
    // UTF-8: each such sequence is written as U+FFFD rather than stopping the program.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (file_) {
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF)
            FailWrite();
    }
    if (memory_)
        events_.push_back(nlohmann::json::parse(text));
}

void Trace::LogRecorder::Write(const LogMessage& message) {
    // Another world's messages belong to its own trace.
    if (const World* owner = WorldOf(message.context.Get()); owner && trace_.world_ && owner != trace_.world_)
        return;
    trace_.Emit("log", {{"level", ToString(message.level)}, {"text", message.text}, {"context", message.contextName}});
}

} // namespace bl

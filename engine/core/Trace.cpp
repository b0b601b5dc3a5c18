#include "engine/core/Trace.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <memory>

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
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file)
        return false;
    file_ = std::move(file);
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

void Trace::Close() {
    StopLogging();
    if (file_)
        file_->flush();
    file_.reset();
    memory_ = false;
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
    if (file_)
        *file_ << text << '\n';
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

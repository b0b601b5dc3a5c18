/*
 * Passes each log message to the registered sinks, or to standard error when there are none. Info,
 * Warning and Error all go through Log::Write, which builds one LogMessage and hands it to the
 * sinks in turn. The list holds plain pointers and owns nothing, so a sink must be removed before
 * it dies, as CapturingLogSink does in its destructor.
 */
#include "engine/core/Log.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstdio>

namespace bl {
namespace {
std::vector<LogSink*>& Sinks() {
    // Created on first use, so a sink may register even during static initialisation.
    static std::vector<LogSink*> sinks;
    return sinks;
}
} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void StderrLogSink::Write(const LogMessage& message) {
    std::fprintf(stderr, "[%s] %s\n", ToString(message.level), message.text.c_str());
}

CapturingLogSink::CapturingLogSink() {
    Log::AddSink(this);
}
CapturingLogSink::~CapturingLogSink() {
    Log::RemoveSink(this);
}

int CapturingLogSink::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [&](const LogMessage& m) {
        // The default empty fragment is found in every text, so Count then counts by level alone.
        return m.level == level && m.text.find(fragment) != std::string::npos;
    }));
}

void Log::Info(std::string_view text, const Object* context) {
    Write(LogLevel::Info, text, context);
}
void Log::Warning(std::string_view text, const Object* context) {
    Write(LogLevel::Warning, text, context);
}
void Log::Error(std::string_view text, const Object* context) {
    Write(LogLevel::Error, text, context);
}

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
    std::string contextName;
    // Components are asked for their object's name; the copy stays readable after the context is
    // gone.
    if (auto* component = dynamic_cast<const Component*>(context); component)
        contextName = component->ObjectName();
    else if (context)
        contextName = context->Name();
    LogMessage message{level, std::string(text), Ref<Object>(const_cast<Object*>(context)), contextName};
    auto& sinks = Sinks();
    if (sinks.empty()) {
        StderrLogSink fallback;
        fallback.Write(message);
        return;
    }
    // A sink may unregister itself while writing; walk a copy.
    std::vector<LogSink*> current = sinks;
    for (LogSink* sink : current)
        sink->Write(message);
}

void Log::AddSink(LogSink* sink) {
    Sinks().push_back(sink);
}
void Log::RemoveSink(LogSink* sink) {
    auto& sinks = Sinks();
    // Drops every entry for this sink, even if it was added twice; an unknown sink changes
    // nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

} // namespace bl

#pragma once
#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace bl {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

/// One message of the platform log.
struct LogMessage {
    LogLevel level;
    std::string text;
    /// The object the message is about (usually the reporting component); may read as none.
    Ref<Object> context;
    /// Name of the context object when the message was logged.
    std::string contextName;
};

/// Receives log messages. Sinks are registered with Log and called in registration order.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogMessage& message) = 0;
};

/// Writes "[level] text" lines to standard error.
class StderrLogSink final : public LogSink {
public:
    void Write(const LogMessage& message) override;
};

/// Keeps every message for tests to query. Registers itself while it lives.
class CapturingLogSink final : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    void Write(const LogMessage& message) override { messages_.push_back(message); }

    const std::vector<LogMessage>& Messages() const { return messages_; }
    /// Number of messages of that level whose text contains `fragment`.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    void Clear() { messages_.clear(); }

private:
    std::vector<LogMessage> messages_;
};

/// The platform log. Messages go to every registered sink; with no sink registered they go to
/// standard error, so nothing is lost silently.
class Log {
public:
    static void Info(std::string_view text, const Object* context = nullptr);
    static void Warning(std::string_view text, const Object* context = nullptr);
    static void Error(std::string_view text, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view text, const Object* context);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
};

} // namespace bl

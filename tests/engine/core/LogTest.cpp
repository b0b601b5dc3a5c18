/*
 * Sends messages through Log and checks what the registered sinks receive, in which order, and
 * what happens when there are none. Sinks are registered by address and shared by the whole
 * process, so each must be gone before its test ends. The last test depends on that, as it expects
 * no sink at all.
 */
#include "engine/core/Log.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

struct Speaker : Component {};

/// Remembers what it got and, when asked, unregisters itself while writing.
class RecordingSink : public LogSink {
public:
    explicit RecordingSink(std::vector<std::string>& out, std::string name, bool leaveOnWrite = false)
        : out_(out), name_(std::move(name)), leaveOnWrite_(leaveOnWrite) {}
    void Write(const LogMessage& message) override {
        out_.push_back(name_ + ":" + message.text);
        // Leaves in the middle of the log's own walk over its sinks, which must still reach those
        // after this one.
        if (leaveOnWrite_)
            Log::RemoveSink(this);
    }

private:
    std::vector<std::string>& out_;
    std::string name_;
    bool leaveOnWrite_;
};

TEST(Log, MessagesCarryLevelTextAndContext) {
    // Takes part from construction: no AddSink call is needed.
    CapturingLogSink sink;
    World world;
    GameObject& object = world.CreateObject("Door");
    Speaker& speaker = object.AddComponent<Speaker>();
    Log::Info("opened", &speaker);
    Log::Warning("creaks", &object);
    Log::Error("jammed");
    ASSERT_EQ(sink.Messages().size(), 3u);
    const LogMessage& info = sink.Messages()[0];
    EXPECT_EQ(info.level, LogLevel::Info);
    EXPECT_EQ(info.text, "opened");
    EXPECT_EQ(info.context.Get(), &speaker);
    EXPECT_EQ(info.contextName, "Door"); // a component is named after its object
    EXPECT_EQ(sink.Messages()[1].contextName, "Door");
    EXPECT_FALSE(sink.Messages()[2].context);
    EXPECT_EQ(sink.Messages()[2].contextName, "");

    // The context reads as none once destroyed; the name logged stays.
    world.DestroyImmediate(&object);
    // The stored message must not hold a dangling pointer to the destroyed component.
    EXPECT_FALSE(sink.Messages()[0].context);
    EXPECT_EQ(sink.Messages()[0].contextName, "Door");

    EXPECT_EQ(sink.Count(LogLevel::Error), 1);
    EXPECT_EQ(sink.Count(LogLevel::Warning, "creak"), 1);
    EXPECT_EQ(sink.Count(LogLevel::Info, "creak"), 0);
    EXPECT_TRUE(sink.Contains(LogLevel::Info, "open"));
    sink.Clear();
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(Log, SinksAreCalledInOrderAndMayLeaveWhileWriting) {
    std::vector<std::string> out;
    RecordingSink first(out, "first", true), second(out, "second");
    Log::AddSink(&first);
    Log::AddSink(&second);
    Log::Info("one");
    Log::Info("two");
    // Needed before the local sink goes out of scope, as the log holds its address.
    Log::RemoveSink(&second);
    Log::RemoveSink(&second); // not registered any more: nothing happens
    // "first" leaves while writing "one", so "two" reaches only "second".
    EXPECT_EQ(out, (std::vector<std::string>{"first:one", "second:one", "second:two"}));
}

TEST(Log, WithoutSinksMessagesGoToStandardError) {
    ::testing::internal::CaptureStderr();
    Log::Warning("nobody listens");
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[warning] nobody listens\n");
}

} // namespace
} // namespace bl

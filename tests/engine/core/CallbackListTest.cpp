#include "engine/core/CallbackList.h"

#include "bench/AllocationCounter.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace bl {
namespace {

struct Listener {
    std::string* out;
    char mark;
    void Heard(int value) { *out += std::string(1, mark) + std::to_string(value); }
};

struct ListeningComponent : Component {
    int heard = 0;
    void Heard(int) { ++heard; }
};

/// Raises its own hook from an operation: a callback of the hook that calls the operation leads
/// back into the hook.
struct RelayComponent : Component {
    CallbackList<int> OnRelay;
    void Relay(int value) { OnRelay.Invoke(value); }
    static void Reflect(TypeBuilder<RelayComponent>& type) {
        type.Field("OnRelay", &RelayComponent::OnRelay)
            .Operation("Relay", &RelayComponent::Relay)
            .Raises("OnRelay");
    }
};

// Free functions carry no state, so they reach the fixture's string through this pointer, which is
// set only while a test runs.
std::string* g_out = nullptr;
void FreeA(int) {
    *g_out += "a";
}
void FreeB(int) {
    *g_out += "b";
}

class CallbackListTest : public ::testing::Test {
protected:
    void SetUp() override { g_out = &out; }
    void TearDown() override { g_out = nullptr; }
    std::string out;
    CallbackList<int> list;
};

TEST_F(CallbackListTest, CallsInSubscriptionOrderIncludingDuplicates) {
    Listener x{&out, 'x'};
    list.Add(&FreeA);
    list.Add(&x, &Listener::Heard);
    list.Add(&FreeB);
    list.Add(&FreeA);
    list.Add([this](int v) { out += "l" + std::to_string(v); });
    list.Invoke(7);
    EXPECT_EQ(out, "ax7bal7");
    EXPECT_EQ(list.Count(), 5u);
}

TEST_F(CallbackListTest, RemoveTakesOutOneSubscriptionOfThatCallback) {
    Listener x{&out, 'x'}, y{&out, 'y'};
    list.Add(&FreeA);
    list.Add(&x, &Listener::Heard);
    list.Add(&y, &Listener::Heard);
    list.Add(&FreeB);
    list.Add(&FreeA);
    // A lambda cannot be named again for removal, so the key that Add returns is what identifies
    // it.
    CallbackKey lambda = list.Add([this](int) { out += "l"; });
    CallbackKey other = list.Add([this](int) { out += "m"; });

    // FreeA is subscribed first and fifth. The later one goes: "a" still leads the result "ay1bm",
    // where dropping the first would give "y1bam".
    list.Remove(&FreeA);
    list.Remove(&x, &Listener::Heard);
    list.Remove(lambda);
    list.Invoke(1);
    EXPECT_EQ(out, "ay1bm");

    // Callbacks that are not (or no longer) subscribed are left alone.
    out.clear();
    list.Remove(lambda);
    list.Remove(&x, &Listener::Heard);
    list.Remove(CallbackKey{});
    CallbackList<int> empty;
    empty.Remove(&FreeA);
    // Left are FreeA, y, FreeB and the second lambda.
    EXPECT_EQ(list.Count(), 4u);
    list.Remove(other);
    list.Invoke(2);
    EXPECT_EQ(out, "ay2b");
}

TEST_F(CallbackListTest, ChangesDuringARaiseAffectOnlyLaterRaises) {
    // Declared ahead of the lambda, which captures it by reference. The key is assigned when Add
    // returns, before the first raise reads it.
    CallbackKey self{};
    self = list.Add([&](int) {
        out += "s";
        list.Remove(self);
        list.Add(&FreeB);
    });
    list.Add(&FreeA);
    list.Invoke(0);
    // FreeB, added during this raise, is first called by the next one, and the removed lambda does
    // not stop FreeA after it.
    EXPECT_EQ(out, "sa");
    out.clear();
    list.Invoke(0);
    EXPECT_EQ(out, "ab");

    // Clearing the list from inside a raise finishes that raise.
    out.clear();
    list.Add([&](int) { list.Clear(); });
    list.Add(&FreeA);
    // The list holds FreeA, FreeB, the clearing lambda and FreeA again. The last FreeA still runs
    // after the clear, hence "aba".
    list.Invoke(0);
    EXPECT_EQ(out, "aba");
    EXPECT_TRUE(list.Empty());
}

TEST_F(CallbackListTest, ARaiseFromInsideItsOwnRaiseIsSkippedWithOneWarningPerHook) {
    testing::TestWorld t;
    TypeRegistry::Get().Register<RelayComponent>("RelayComponent");
    RelayComponent& relay = t.Create("Relay").AddComponent<RelayComponent>();
    RelayComponent& other = t.Create("Other").AddComponent<RelayComponent>();
    // Each hook calls its own operation back; the other one is raised from inside the first.
    // The depth bound only keeps the stack whole should the guard fail.
    int calls = 0;
    int otherCalls = 0;
    relay.OnRelay.Add([&](int value) {
        ++calls;
        if (calls < 50)
            relay.Relay(value + 1);
        other.Relay(value);
    });
    other.OnRelay.Add([&](int value) {
        ++otherCalls;
        if (otherCalls < 50)
            other.Relay(value);
    });
    CallbackList<int>& plain = list;
    plain.Add([&](int value) {
        out += std::to_string(value);
        if (value < 50)
            plain.Invoke(value + 1);
    });

    relay.Relay(1);
    relay.Relay(1);
    plain.Invoke(1);
    plain.Invoke(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(otherCalls, 2); // another hook raised from inside one is raised as usual
    EXPECT_EQ(out, "12");
    // One warning per hook instance, naming the hook where the registry knows it.
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "raised again from inside its own raise"), 3);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "Event hook 'OnRelay' of the RelayComponent of 'Relay'"), 1);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "Event hook 'OnRelay' of the RelayComponent of 'Other'"), 1);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "An event hook was raised again"), 1);

    // A raise that ended, even by an exception, leaves the hook free to be raised again.
    CallbackList<> throwing;
    throwing.Add([] { throw std::runtime_error("out"); });
    EXPECT_THROW(throwing.Invoke(), std::runtime_error);
    EXPECT_THROW(throwing.Invoke(), std::runtime_error);
}

TEST_F(CallbackListTest, MemberCallbacksOfDestroyedComponentsAreSkipped) {
    testing::TestWorld t;
    ListeningComponent& gone = t.Create("Gone").AddComponent<ListeningComponent>();
    ListeningComponent& kept = t.Create("Kept").AddComponent<ListeningComponent>();
    list.Add(&gone, &ListeningComponent::Heard);
    list.Add(&kept, &ListeningComponent::Heard);
    list.Invoke(1);
    t.world().Destroy(&gone.GetGameObject());
    list.Invoke(1);
    // Destroy silences the component at once, before the step that carries the destruction out.
    // The count is read here, while the reference can still be used.
    EXPECT_EQ(gone.heard, 1);
    t.Step();
    list.Invoke(1);
    EXPECT_EQ(kept.heard, 3);
    // Removing by object and method still works after the object is gone.
    list.Remove(&gone, &ListeningComponent::Heard);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(CallbackListTest, RaisingAllocatesNothing) {
    testing::TestWorld t;
    ListeningComponent& component = t.Create("Listener").AddComponent<ListeningComponent>();
    Listener plain{&out, 'p'};
    int total = 0;
    list.Add(&component, &ListeningComponent::Heard);
    list.Add(&plain, &Listener::Heard);
    list.Add([&total](int v) { total += v; });
    list.Add(&FreeA);
    // Each pass appends "p1" and "a", so 100 passes need 300 characters. Without the reserve the
    // growing string would allocate and be counted against the raise.
    out.reserve(4096);
    CallbackList<> none;
    none.Add([&total] { ++total; });

    const long long before = bench::AllocationCount();
    for (int i = 0; i < 100; ++i) {
        list.Invoke(1);
        none.Invoke();
    }
    const long long during = bench::AllocationCount() - before;
    EXPECT_EQ(during, 0);
    EXPECT_EQ(component.heard, 100);
    // Each pass adds 1 from the list's argument and 1 from the list without arguments.
    EXPECT_EQ(total, 200);
    // The counter sees allocations at all: subscribing does allocate.
    list.Add(&FreeB);
    EXPECT_GT(bench::AllocationCount(), before);
}

} // namespace
} // namespace bl

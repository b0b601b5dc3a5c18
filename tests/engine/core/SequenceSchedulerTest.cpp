/*
 * Drives coroutine sequences through a test world and checks in which frame each of their steps
 * runs. Runner's routines push the world's frame number into vectors owned by the test, so an
 * expectation such as {0, 1, 2} is a timeline: started in frame 0, resumed in frames 1 and 2.
 * StartSequence runs the body up to its first wait before it returns, and each Step then moves the
 * clock one frame and resumes what is due. The tests go from plain waits through stopping,
 * deactivation, destruction and exceptions to sequences that are stopped and started while others
 * are being resumed.
 */
#include "engine/core/SequenceScheduler.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace bl {
namespace {

using Frames = std::vector<std::uint64_t>;

/// Owns the sequences of a test; each routine records the frame of every step it takes.
class Runner : public Component {
public:
    /// The frame its world is in.
    std::uint64_t FrameCount() const { return GetWorld().GetClock().frameCount; }
    /// Records, then waits a frame, `waits` times, then records once more and ends.
    Sequence Ticks(Frames& frames, int waits) {
        // A count of n waits gives n + 1 entries: with 2 waits, started in frame 0, the vector
        // ends as {0, 1, 2}. With 0 waits the body ends inside StartSequence.
        for (int i = 0; i < waits; ++i) {
            frames.push_back(FrameCount());
            co_await NextFrame{};
        }
        frames.push_back(FrameCount());
    }
    Sequence Forever(Frames& frames) {
        for (;;) {
            frames.push_back(FrameCount());
            co_await NextFrame{};
        }
    }
    // Leaves exactly two entries, so the second minus the first is the length of the wait in
    // frames. The vector is held by reference and must outlive the sequence.
    Sequence Sleep(Frames& frames, double seconds) {
        frames.push_back(FrameCount());
        co_await Seconds(seconds);
        frames.push_back(FrameCount());
    }
    // The handle is taken by value, so the coroutine keeps its own copy across the wait.
    Sequence AwaitOther(Frames& frames, SequenceHandle other) {
        frames.push_back(FrameCount());
        co_await other;
        frames.push_back(FrameCount());
    }
    /// Starts a child sequence and waits for it.
    Sequence Parent(Frames& frames, Frames& childFrames, int childWaits) {
        frames.push_back(FrameCount());
        co_await StartSequence(Ticks(childFrames, childWaits));
        frames.push_back(FrameCount());
    }
};

class SequenceTest : public ::testing::Test {
protected:
    testing::HookLog log; // outlives the world, whose teardown still runs hooks
    testing::TestWorld t;
    // Initialised from the world above it, so it has to stay declared after it.
    Runner& runner = t.Create("Runner").AddComponent<Runner>();
};

TEST_F(SequenceTest, FirstStepRunsAtOnceAndNextFrameResumesOnTheNextFrame) {
    Frames outside;
    runner.StartSequence(runner.Ticks(outside, 2));
    EXPECT_EQ(outside, (Frames{0}));
    // The sequence ends in frame 2, so the third step shows that an ended one adds nothing.
    t.Step(3);
    EXPECT_EQ(outside, (Frames{0, 1, 2}));

    // Started during an update, the wait still lasts into the next frame although the frame's
    // resumption comes after the updates.
    Frames inUpdate, inLate;
    // The world is in frame 3 here and the five steps below run frames 4 to 8, so both hooks act
    // in the second of them. The frames left after 5 are enough for the two waits to end.
    t.Create("Starter").AddComponent<testing::Probe>(
        log, "Starter",
        testing::ProbeActions{.onUpdate =
                                  [&](testing::Probe&) {
                                      if (t.world().GetClock().frameCount == 5)
                                          runner.StartSequence(runner.Ticks(inUpdate, 2));
                                  },
                              .onLateUpdate =
                                  [&](testing::Probe&) {
                                      if (t.world().GetClock().frameCount == 5)
                                          runner.StartSequence(runner.Ticks(inLate, 1));
                                  }});
    t.Step(5);
    EXPECT_EQ(inUpdate, (Frames{5, 6, 7}));
    EXPECT_EQ(inLate, (Frames{5, 6}));
}

TEST_F(SequenceTest, SecondsEndOnTheFirstFrameAtOrAfterTheirTime) {
    struct Case {
        float frameTime;
        double seconds;
        float timeScale;
        std::uint64_t frames;
    };
    // The last column is the wait divided by the scaled frame time, rounded up, and at least 1.
    // For instance 0.1 s at 72 frames a second is 7.2 frames and takes 8, and 0.5 s at half speed
    // takes 72. Zero and negative times still wait one frame. Rounding must not cost a frame:
    // fifty steps of 0.02f come to slightly less than 1 s, yet the wait is 50 frames and not 51.
    const Case cases[] = {
        {1.0f / 72, 0.5, 1, 36},     {1.0f / 72, 0.1, 1, 8},   {1.0f / 72, 0.0, 1, 1},
        {1.0f / 72, 1.0 / 72, 1, 1}, {1.0f / 72, -1.0, 1, 1},  {0.02f, 1.0, 1, 50},
        {0.1f, 0.25, 1, 3},          {1.0f / 60, 0.45, 1, 27}, {0.05f, 0.3, 1, 6},
        {1.0f / 72, 0.5, 0.5f, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.seconds << " s at " << c.frameTime << " s frames, scale " << c.timeScale);
        testing::TestWorld world;
        world.frameTime = c.frameTime;
        world.world().GetClock().timeScale = c.timeScale;
        Runner& owner = world.Create("Owner").AddComponent<Runner>();
        // Start after some frames, so that the wait begins at a time that is not zero.
        world.Step(10);
        Frames frames;
        owner.StartSequence(owner.Sleep(frames, c.seconds));
        // The three spare frames let a wait that ends late show up as a wrong difference instead
        // of a missing second entry.
        world.Step(static_cast<int>(c.frames) + 3);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1] - frames[0], c.frames);
    }
}

TEST_F(SequenceTest, WaitingOnAnotherSequenceResumesInTheFrameItEnds) {
    Frames parent, child;
    // The child is started from within the parent's first step and runs to its own first wait
    // there, so both record frame 0 before this call returns.
    runner.StartSequence(runner.Parent(parent, child, 3));
    EXPECT_EQ(parent, (Frames{0}));
    EXPECT_EQ(child, (Frames{0}));
    // The child's third wait ends in frame 3. The parent is resumed in that same frame, not in
    // frame 4.
    t.Step(5);
    EXPECT_EQ(child, (Frames{0, 1, 2, 3}));
    EXPECT_EQ(parent, (Frames{0, 3}));

    // A child that never waits has ended before its handle is awaited: no wait at all.
    Frames instantParent, instantChild;
    runner.StartSequence(runner.Parent(instantParent, instantChild, 0));
    EXPECT_EQ(instantParent, (Frames{5, 5}));

    // Waiting on a stopped sequence ends when it is stopped; waiting on none ends at once.
    Frames forever, waiter, onNone;
    // The world is in frame 5 from here on, which is the first entry of the routines started
    // below.
    SequenceHandle long_ = runner.StartSequence(runner.Forever(forever));
    runner.StartSequence(runner.AwaitOther(waiter, long_));
    runner.StartSequence(runner.AwaitOther(onNone, SequenceHandle{}));
    EXPECT_EQ(onNone, (Frames{5, 5}));
    t.Step(2);
    // Stopped between frames, after frame 7. The waiter is not resumed by the stop itself but in
    // the next frame, hence {5, 8}.
    runner.StopSequence(long_);
    t.Step();
    EXPECT_EQ(waiter, (Frames{5, 8}));
}

TEST_F(SequenceTest, StoppedSequencesNeverResumeAndTheirHandlesReadNotRunning) {
    Frames a, b;
    SequenceHandle first = runner.StartSequence(runner.Forever(a));
    EXPECT_TRUE(first.IsRunning());
    t.Step(2);
    runner.StopSequence(first);
    // Stopping the same handle again, or an empty one, has to do nothing.
    runner.StopSequence(first);
    runner.StopSequence(SequenceHandle{});
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(static_cast<bool>(first));
    t.Step(3);
    EXPECT_EQ(a, (Frames{0, 1, 2}));

    // A new sequence may take the stopped one's slot; the old handle does not reach it.
    SequenceHandle second = runner.StartSequence(runner.Forever(b));
    // The stale handle is used while the new sequence runs. If a handle named just a slot, this
    // call would stop the second sequence.
    runner.StopSequence(first);
    EXPECT_TRUE(second.IsRunning());
    // The second sequence started in frame 5, after the three steps above, and this step is frame
    // 6.
    t.Step();
    EXPECT_EQ(b, (Frames{5, 6}));

    Frames done;
    // A sequence that runs to its end must leave its handle not running, just as a stopped one
    // does.
    SequenceHandle finished = runner.StartSequence(runner.Ticks(done, 1));
    t.Step();
    EXPECT_FALSE(finished.IsRunning());
}

TEST_F(SequenceTest, StopAllFromInsideTheRunningSequenceEndsItAtItsNextWait) {
    // Records its progress as text, because what matters here is how far the body gets and not in
    // which frame.
    struct Stopper : Component {
        std::vector<std::string> steps;
        Sequence Run() {
            steps.push_back("before");
            co_await NextFrame{};
            // The call also stops the sequence that makes it. A running body cannot be cut off in
            // the middle, so it goes on to the next co_await and is ended there: "after stop" is
            // recorded and "never" is not.
            StopAllSequences();
            steps.push_back("after stop");
            co_await NextFrame{};
            steps.push_back("never");
        }
    };
    Stopper& stopper = t.Create("Stopper").AddComponent<Stopper>();
    Frames sibling;
    SequenceHandle own = stopper.StartSequence(stopper.Run());
    // The routine is a member of runner but is started by stopper. The starter is the owner, so
    // the stopper's StopAllSequences ends this one too.
    SequenceHandle other = stopper.StartSequence(runner.Forever(sibling));
    t.Step();
    EXPECT_EQ(stopper.steps, (std::vector<std::string>{"before", "after stop"}));
    EXPECT_FALSE(own.IsRunning());
    EXPECT_FALSE(other.IsRunning());
    t.Step(2);
    EXPECT_EQ(stopper.steps.size(), 2u);
    EXPECT_EQ(t.world().Sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, ASequenceMayStopTheOneThatStartedIt) {
    // Parent starts Child, and Child stops Parent either while Parent is still running the
    // StartSequence call or later, while it waits.
    struct Family : Component {
        std::vector<std::string> steps;
        SequenceHandle parent;
        Sequence Child(bool stopAtOnce) {
            if (stopAtOnce)
                StopSequence(parent); // the parent is the running caller
            steps.push_back("child first");
            co_await NextFrame{};
            // With stopAtOnce the parent was already stopped in the frame before, so this second
            // stop must be harmless.
            StopSequence(parent);
            steps.push_back("child second");
            co_await NextFrame{};
            steps.push_back("child third");
        }
        Sequence Parent(bool stopAtOnce) {
            // This first wait lets the test store the handle in family.parent before the child
            // runs. Without it the child would start inside the parent's own StartSequence call
            // and find the handle still empty.
            co_await NextFrame{};
            StartSequence(Child(stopAtOnce));
            steps.push_back("parent after start");
            co_await NextFrame{};
            steps.push_back("parent resumed");
            co_await NextFrame{};
            steps.push_back("parent resumed again");
        }
    };
    for (bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "stopped while running" : "stopped while waiting");
        testing::TestWorld world;
        Family& family = world.Create("Family").AddComponent<Family>();
        family.parent = family.StartSequence(family.Parent(stopAtOnce));
        world.Step(5);
        // Frame 1 gives the same two steps in both cases, since a parent stopped while running
        // still goes on to its next wait. In frame 2 a parent that was not stopped is resumed
        // before the child, so "parent resumed" comes ahead of "child second".
        std::vector<std::string> expected = {"child first", "parent after start"};
        if (!stopAtOnce)
            expected.push_back("parent resumed");
        expected.insert(expected.end(), {"child second", "child third"});
        EXPECT_EQ(family.steps, expected);
        EXPECT_FALSE(family.parent.IsRunning());
        EXPECT_EQ(world.world().Sequences().RunningCount(), 0u);
    }
}

TEST_F(SequenceTest, DeactivatingTheObjectEndsSequencesButDisablingTheComponentDoesNot) {
    Frames frames;
    SequenceHandle handle = runner.StartSequence(runner.Forever(frames));
    // Disabling is not a pause either: the two steps below still add frames 1 and 2.
    runner.SetEnabled(false);
    t.Step(2);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(frames, (Frames{0, 1, 2}));

    // The handle is checked without a step in between, so the sequence has to end inside
    // SetActive.
    runner.GetGameObject().SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    runner.GetGameObject().SetActive(true);
    runner.SetEnabled(true);
    // Activating the object again does not bring the ended sequence back, so the frames stay as
    // they were.
    t.Step(2);
    EXPECT_EQ(frames, (Frames{0, 1, 2}));

    // Deactivating a parent ends the sequences of components below it as well.
    GameObject& parent = t.Create("Parent");
    Runner& below = t.CreateChild(parent, "Below").AddComponent<Runner>();
    Frames belowFrames;
    SequenceHandle belowHandle = below.StartSequence(below.Forever(belowFrames));
    parent.SetActive(false);
    EXPECT_FALSE(belowHandle.IsRunning());
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequencesAtOnce) {
    Frames frames;
    SequenceHandle handle = runner.StartSequence(runner.Forever(frames));
    // Destroyed during an update: the same frame's resumption already skips it.
    t.Create("Destroyer")
        .AddComponent<testing::Probe>(log, "Destroyer",
                                      testing::ProbeActions{.onUpdate = [&](testing::Probe&) {
                                          if (t.world().GetClock().frameCount == 2)
                                              t.world().Destroy(&runner.GetGameObject());
                                      }});
    t.Step(3);
    // Frame 2 is missing because the owner was destroyed in that frame's update, before its
    // sequences would have been resumed.
    EXPECT_EQ(frames, (Frames{0, 1}));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(t.world().Sequences().RunningCount(), 0u);

    // Destroying the component alone ends its sequences too.
    Runner& other = t.Create("Other").AddComponent<Runner>();
    Frames otherFrames;
    SequenceHandle otherHandle = other.StartSequence(other.Forever(otherFrames));
    t.world().Destroy(&other);
    t.Step();
    EXPECT_FALSE(otherHandle.IsRunning());
    // Started in frame 3 and destroyed before frame 4, so the step in between must not add a 4.
    EXPECT_EQ(otherFrames, (Frames{3}));
}

TEST_F(SequenceTest, AnExceptionEndsTheSequenceWithAnError) {
    struct Thrower : Component {
        Sequence Run() {
            co_await NextFrame{};
            // Thrown after a wait, so it surfaces while the world resumes the sequence. It must
            // not leave Step, but end the sequence and be logged once as an error.
            throw std::runtime_error("door jammed");
        }
    };
    Thrower& thrower = t.Create("Thrower").AddComponent<Thrower>();
    SequenceHandle handle = thrower.StartSequence(thrower.Run());
    t.Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(t.log().Count(LogLevel::Error, "door jammed"), 1);
}

TEST_F(SequenceTest, SequencesStoppedAndStartedDuringResumptionStayConsistent) {
    // Each frame the killer stops the newest victim and starts another, which takes the freed
    // slot while the frame's pass is still walking the list.
    struct Arena : Component {
        int victimSteps = 0;
        int victimsStarted = 0;
        SequenceHandle victim;
        Sequence Victim() {
            ++victimsStarted;
            for (;;) {
                co_await NextFrame{};
                ++victimSteps;
            }
        }
        Sequence Killer() {
            for (;;) {
                co_await NextFrame{};
                StopSequence(victim);
                victim = StartSequence(Victim());
            }
        }
    };
    Arena& arena = t.Create("Arena").AddComponent<Arena>();
    // The killer is started before the first victim, so it is resumed first and stops the victim
    // before that one's wait can end.
    arena.StartSequence(arena.Killer());
    arena.victim = arena.StartSequence(arena.Victim());
    // Collects 11 handles, the first victim's and one for each frame. All but the last must read
    // not running, even though later victims may use the same slot.
    std::vector<SequenceHandle> seen{arena.victim};
    for (int frame = 0; frame < 10; ++frame) {
        t.Step();
        EXPECT_EQ(t.world().Sequences().RunningCount(), 2u);
        seen.push_back(arena.victim);
    }
    EXPECT_EQ(arena.victimsStarted, 11);
    // A victim stopped too late, or a new one resumed in the very frame it was started, would
    // raise this count above 0.
    EXPECT_EQ(arena.victimSteps, 0);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_FALSE(seen[i].IsRunning());
    EXPECT_TRUE(seen.back().IsRunning());
}

} // namespace
} // namespace bl

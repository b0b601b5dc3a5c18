/*
 * Replays a recorded session in the escape room scene and checks that an item dropped into an open
 * drawer is stored and then moves with the drawer as it closes. Two records of the same run are
 * compared: a Frame captured by the callback after every frame, and the state changes the run
 * reports with frame numbers. The reports give the frames of opening, storing and closing, and the
 * captured frames then show what the item did from the moment it was stored.
 */
#include "engine/core/World.h"
#include "game/DrawerStorableItem.h"
#include "game/DrawerStorageZone.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bl;
using bl::testing::ScenarioRun;

namespace {

/// What the test watches after every frame.
struct Frame {
    bool stored = false;
    /// The item is a child of the top drawer's moving body.
    bool inDrawer = false;
    Vector3 item{0.0f};
    Vector3 itemInDrawer{0.0f};
    Vector3 drawer{0.0f};
};

float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}

} // namespace

TEST(DrawerReplay, ItemDroppedIntoThePulledDrawerIsStoredAndRidesAlongWhenItCloses) {
    ScenarioRun run;
    run.options.scene = "EscapeRoom";
    run.options.replay = ScenarioRun::SourceFile("assets/replays/drawer-store.jsonl");
    run.options.seconds = 9.0;
    std::vector<Frame> frames;
    Vector3 closed{0.0f}, open{0.0f};
    const int exitCode = run.Run([&](World& world) {
        const auto* item = world.FindFirstOfType<DrawerStorableItem>();
        const GameObject* body = world.Find("Room/Desk/Drawer1/Body");
        if (!item || !body) {
            // An entry is added even when something is missing, so that index i keeps standing for
            // frame i + 1.
            frames.push_back({});
            return;
        }
        // Overwritten on every frame, so the values of the last frame are the ones compared below.
        closed = world.Find("Room/Desk/Drawer1/Closed")->GetTransform().Position();
        open = world.Find("Room/Desk/Drawer1/Open")->GetTransform().Position();
        const Transform& transform = item->GetTransform();
        frames.push_back({item->IsStored(), transform.Parent() == &body->GetTransform(), transform.Position(),
                          transform.LocalPosition(), body->GetTransform().Position()});
    });
    ASSERT_EQ(exitCode, 0);
    // 9 seconds at 72 frames per second.
    ASSERT_EQ(frames.size(), 648u);
    // The message is only evaluated when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
    EXPECT_TRUE(run.Logs("warning").empty()) << run.Logs("warning").front();

    // The top drawer opens all the way, then closes; the other one never moves.
    const auto slider = run.States("XRSlider", "Value");
    // Kept in step with valueFrames: the same index gives a value and the frame that reported it.
    std::vector<double> values;
    std::vector<int> valueFrames;
    for (const auto& event : slider)
        if (event["object"] == "Room/Desk/Drawer1") {
            values.push_back(event["value"]);
            valueFrames.push_back(event["frame"]);
        }
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 0.0);
    // Finds the first of equal maxima, so openedFrame is the frame where the drawer first reached
    // its widest.
    const auto peak = std::max_element(values.begin(), values.end());
    EXPECT_GE(*peak, 0.95);
    EXPECT_TRUE(std::is_sorted(values.begin(), peak + 1)) << "the pull only opens the drawer";
    EXPECT_LE(values.back(), 0.05) << "pushed closed at the end";
    const int openedFrame = valueFrames[static_cast<std::size_t>(peak - values.begin())];
    // The report after the peak marks the start of closing. It needs the peak not to be the last
    // entry, which follows from a peak of at least 0.95 and a last value of at most 0.05.
    const int closingFrame = valueFrames[static_cast<std::size_t>(peak - values.begin()) + 1];
    EXPECT_EQ(std::count_if(slider.begin(), slider.end(),
                            [](const auto& e) { return e["object"] == "Room/Desk/Drawer2"; }),
              1)
        << "the lower drawer reports its first value only";

    // Stored once, in the top drawer's zone, after the drawer was open and before it closed.
    const auto stored = run.States("DrawerStorableItem", "IsStored");
    const auto zone = run.States("DrawerStorableItem", "ActiveZone");
    // One report for the starting value and one for the change; a third would mean the item was
    // released or stored again.
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_EQ(zone.size(), 2u);
    EXPECT_EQ(stored[0]["value"], false);
    EXPECT_EQ(zone[0]["value"], nullptr);
    EXPECT_EQ(stored[1]["value"], true);
    EXPECT_EQ(zone[1]["value"], "Room/Desk/Drawer1/Body/Storage Zone");
    EXPECT_EQ(zone[1]["frame"], stored[1]["frame"]);
    const int storedFrame = stored[1]["frame"];
    EXPECT_GT(storedFrame, openedFrame);
    EXPECT_LT(storedFrame, closingFrame);

    // From then on the item is a child of the moving body, keeps its place in the drawer, and
    // travels with it from open to closed.
    const Frame& atStore = frames[static_cast<std::size_t>(storedFrame - 1)];
    // Frame numbers start at 1 and the vector at 0, hence the - 1 wherever storedFrame is used as
    // an index.
    const Frame& last = frames.back();
    EXPECT_LT(Distance(atStore.drawer, open), 0.01f);
    EXPECT_LT(Distance(last.drawer, closed), 0.01f);
    for (std::size_t i = static_cast<std::size_t>(storedFrame - 1); i < frames.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_TRUE(frames[i].stored);
        ASSERT_TRUE(frames[i].inDrawer);
        ASSERT_LT(Distance(frames[i].itemInDrawer, atStore.itemInDrawer), 1e-4f);
    }
    // Compares movement in the world, not positions: the item must have travelled the same way as
    // the drawer from open to closed, wherever in it the item lies.
    EXPECT_LT(Distance(last.item - atStore.item, closed - open), 1e-3f);
}

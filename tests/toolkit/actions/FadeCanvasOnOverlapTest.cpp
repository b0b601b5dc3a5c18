/*
 * Measures how FadeCanvasOnOverlap turns the distance to nearby colliders into a value from 0 to
 * 1. A rig puts the probe at the origin, records what its hook raises and steps the world once per
 * measurement. Tests place, turn or relabel boxes and then read the latest value.
 */
#include "toolkit/actions/FadeCanvasOnOverlap.h"

#include "engine/physics/BoxCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The world comes first among the members because the probe is a reference into it.
struct OverlapProbe {
    TestWorld w;
    FadeCanvasOnOverlap& probe;
    std::vector<float> raised;

    OverlapProbe() : probe(w.Create("Probe").AddComponent<FadeCanvasOnOverlap>()) {
        probe.overlapMask = AllLayers;
        // The listener keeps the address of this rig, so a rig must stay where it was built and
        // not be copied.
        probe.OnValueChange.Add([this](float value) { raised.push_back(value); });
    }
    BoxCollider& Box(const Vector3& position, const Vector3& size = {1, 1, 1}) {
        auto& box = w.Create("Box", position).AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    float Measure() {
        w.Step();
        // -1 lies outside the expected range and so means that nothing was raised.
        return raised.empty() ? -1.0f : raised.back();
    }
};

} // namespace

TEST(FadeCanvasOnOverlap, ClosenessFallsFromInsideToHalfTheCheckDistance) {
    struct Case {
        const char* name;
        float nearestFace; // distance from the probe to the nearest box face; < 0 inside
        float expected;
    };
    // Half the check distance is 0.25 m here, and the value is 1 minus distance over that: 0.1 m
    // gives 1 - 0.4 = 0.6, and 0.25 m or more gives 0.
    const Case cases[] = {
        {"inside a box", -1, 1},
        {"box 0.1 m away", 0.1f, 0.6f},
        {"box at half the check distance", 0.25f, 0},
        {"box within the sphere but beyond half", 0.4f, 0},
        {"nothing in range", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapProbe p;
        p.Box(c.nearestFace < 0 ? Vector3(0) : Vector3(c.nearestFace + 0.5f, 0, 0));
        EXPECT_NEAR(p.Measure(), c.expected, 1e-4f);
    }
}

TEST(FadeCanvasOnOverlap, UsesTheWorldBoundingBoxAndTheNearestCollider) {
    OverlapProbe p;
    // A box turned 45 degrees: the probe lies outside the box itself but inside its bounding box.
    BoxCollider& turned = p.Box({0.5f, 0, 0.5f});
    // The unit box now reaches 0.707 m from its centre along x and z, so its bounds run from
    // -0.207 to 1.207 and contain the origin, although the nearest face is about 0.207 m away.
    turned.GetTransform().SetRotation(math::Euler(0, 45, 0));
    p.Box({-0.6f, 0, 0}); // 0.1 m away on the other side
    EXPECT_NEAR(p.Measure(), 1.0f, 1e-4f);
    turned.GetTransform().SetPosition({5, 0, 0});
    EXPECT_NEAR(p.Measure(), 0.6f, 1e-4f);
}

TEST(FadeCanvasOnOverlap, IgnoresTriggersAndLayersOutsideTheMask) {
    OverlapProbe p;
    BoxCollider& box = p.Box({0, 0, 0});
    box.SetTrigger(true);
    EXPECT_FLOAT_EQ(p.Measure(), 0.0f);
    box.SetTrigger(false);
    box.GetGameObject().SetLayer(3);
    // The box is on layer 3 and this mask holds just layer 4.
    p.probe.overlapMask = 1u << 4;
    EXPECT_FLOAT_EQ(p.Measure(), 0.0f);
    p.probe.overlapMask = 1u << 3;
    EXPECT_FLOAT_EQ(p.Measure(), 1.0f);

    OverlapProbe defaults;
    defaults.probe.overlapMask = FadeCanvasOnOverlap().overlapMask;
    defaults.Box({0, 0, 0});
    EXPECT_FLOAT_EQ(defaults.Measure(), 0.0f) << "the default mask has no layers";
}

TEST(FadeCanvasOnOverlap, RaisesEveryFrameOnlyWhileEnabled) {
    OverlapProbe p;
    p.Box({0, 0, 0});
    p.w.Step(3);
    EXPECT_EQ(p.raised, (std::vector<float>{1, 1, 1})) << "raised every frame, changed or not";
    p.probe.SetEnabled(false);
    p.w.Step(3);
    // The count stays at three, so the disabled probe does not even raise a zero.
    EXPECT_EQ(p.raised.size(), 3u);
}

TEST(FadeCanvasOnOverlap, ZeroCheckDistanceRaisesZero) {
    OverlapProbe p;
    p.probe.checkDistance = 0;
    p.Box({0, 0, 0});
    // Half of zero leaves nothing to divide by; the expected result is 0 even though the probe is
    // inside the box.
    EXPECT_FLOAT_EQ(p.Measure(), 0.0f);
}

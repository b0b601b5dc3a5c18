/*
 * Casts rays and touch spheres at buttons on a canvas and checks which button is hit, where and
 * how far away. The canvas is scaled by 0.001, so button offsets and sizes are in millimetres
 * while origins, reaches and radii are in metres. Unless a test turns the canvas, its plane lies
 * at z = 2 and the player looks along +z from z = 0.
 */
#include "engine/ui/UiRaycaster.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A world-space canvas 2 m ahead at head height, 1 canvas unit = 1 mm, with buttons 200 × 100
/// units (0.2 m × 0.1 m).
struct CanvasFixture {
    CanvasFixture() {
        canvasObject = &w.Create("Canvas", Vector3(0, 1.5f, 2));
        canvasObject->GetTransform().SetLocalScale(Vector3(0.001f));
        canvas = &canvasObject->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
    }
    // `local` is the middle of the rectangle in canvas units, so a button reaches 0.1 m to either
    // side of it and 0.05 m up and down. The rectangle gets its size before the button is added.
    Button& AddButton(const std::string& name, const Vector3& local) {
        GameObject& object = w.CreateChild(*canvasObject, name, local);
        auto& rect = object.AddComponent<RectTransform>();
        rect.width = 200;
        rect.height = 100;
        return object.AddComponent<Button>();
    }
    TestWorld w;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace

TEST(UiRaycaster, RayLandsInsideTheButtonRectangle) {
    CanvasFixture f;
    Button& play = f.AddButton("Play", Vector3(0, 0, 0));
    // Play covers heights 1.45 to 1.55 m and Quit, 0.2 m lower, 1.25 to 1.35 m, which leaves a gap
    // for the ray aimed at 1.4 m.
    Button& quit = f.AddButton("Quit", Vector3(0, -200, 0));
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 target;
        const Button* expected;
    };
    // The edge cases pass 1 mm to either side of the right edge at x = 0.1 and 1 mm above the top
    // edge at y = 1.55, so a small error in the scale or the half size shows up.
    const Case cases[] = {
        {"centre", {0, 1.5f, 0}, {0, 1.5f, 2}, &play},
        {"near the right edge", {0, 1.5f, 0}, {0.099f, 1.5f, 2}, &play},
        {"just past the right edge", {0, 1.5f, 0}, {0.101f, 1.5f, 2}, nullptr},
        {"just above the top edge", {0, 1.5f, 0}, {0, 1.551f, 2}, nullptr},
        {"the lower button", {0.3f, 1.1f, 0.5f}, {0, 1.3f, 2}, &quit},
        {"between the two", {0, 1.5f, 0}, {0, 1.4f, 2}, nullptr},
        {"from behind the canvas", {0, 1.5f, 3}, {0, 1.5f, 2}, &play},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh hit for each case, so that a button left over from the case before cannot show
        // up in a miss.
        UiHit hit;
        // The direction is not of unit length. In the centre case it is 2 long, so the distance
        // must come out as 2 m and not as 1, the number of direction lengths travelled.
        const bool found = UiRaycaster::Raycast(f.w.world(), c.origin, c.target - c.origin, 30.0f, hit);
        EXPECT_EQ(found, c.expected != nullptr);
        EXPECT_EQ(hit.button.Get(), c.expected);
        if (c.expected) {
            EXPECT_NEAR(hit.point.z, 2.0f, 1e-4f);
            EXPECT_NEAR(hit.distance, glm::length(hit.point - c.origin), 1e-4f);
        }
    }
}

TEST(UiRaycaster, RayNeedsReachDirectionAndAWorldCanvas) {
    CanvasFixture f;
    Button& play = f.AddButton("Play", Vector3(0));
    const Vector3 origin(0, 1.5f, 0);
    UiHit hit;
    // The plane is 2 m away, so a reach of 1.9 falls just short while the 2.1 used further down
    // just gets there.
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 1), 1.9f, hit)) << "too short";
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, -1), 30.0f, hit)) << "pointing away";
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(1, 0, 0), 30.0f, hit))
        << "along the plane";
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0), 30.0f, hit)) << "no direction";
    // The direction is 5 long, yet the reach still counts in metres.
    EXPECT_TRUE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 5), 2.1f, hit))
        << "any length of direction";

    for (RenderMode mode : {RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera}) {
        f.canvas->renderMode = mode;
        EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 1), 30.0f, hit));
    }
    f.canvas->renderMode = RenderMode::WorldSpace;
    f.canvas->SetEnabled(false);
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 1), 30.0f, hit))
        << "canvas disabled";
    f.canvas->SetEnabled(true);
    play.GetGameObject().SetActive(false);
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 1), 30.0f, hit)) << "button hidden";
    play.GetGameObject().SetActive(true);
    // Hitting again at the end shows that the misses above came from what was switched off and not
    // from a setup that could no longer be hit.
    EXPECT_TRUE(UiRaycaster::Raycast(f.w.world(), origin, Vector3(0, 0, 1), 30.0f, hit));
}

TEST(UiRaycaster, NearestOfOverlappingButtonsWinsAndRotationCounts) {
    CanvasFixture f;
    Button& back = f.AddButton("Back", Vector3(0, 0, 0));
    Button& front = f.AddButton("Front", Vector3(0, 0, -100)); // 0.1 m nearer the player
    UiHit hit;
    ASSERT_TRUE(UiRaycaster::Raycast(f.w.world(), Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 30.0f, hit));
    EXPECT_EQ(hit.button.Get(), &front);
    front.GetGameObject().SetActive(false);
    ASSERT_TRUE(UiRaycaster::Raycast(f.w.world(), Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 30.0f, hit));
    EXPECT_EQ(hit.button.Get(), &back);

    // Turned a quarter about y, the 0.2 m width runs along z: a ray along z meets only its edge.
    f.canvasObject->GetTransform().SetLocalEulerAngles(Vector3(0, 90, 0));
    EXPECT_FALSE(UiRaycaster::Raycast(f.w.world(), Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 30.0f, hit));
    // The plane is now x = 0 and the rectangle spans z from 1.9 to 2.1, so this ray along +x
    // crosses it at z = 2.05, inside the width.
    ASSERT_TRUE(UiRaycaster::Raycast(f.w.world(), Vector3(-1, 1.5f, 2.05f), Vector3(1, 0, 0), 30.0f, hit));
    EXPECT_EQ(hit.button.Get(), &back);
}

TEST(UiRaycaster, TouchReachesThePlaneWithinTheRectangle) {
    CanvasFixture f;
    Button& play = f.AddButton("Play", Vector3(0));
    struct Case {
        const char* what;
        Vector3 center;
        float radius;
        bool touches;
    };
    // The centre's distance from the plane at z = 2 is held against the radius of 0.1: 0.05 and
    // 0.08 reach it from either side, 0.15 does not. In the last case the centre lies on the plane
    // but 0.05 m past the right edge. The sphere overlaps the button there and must still miss,
    // because the centre itself has to fall within the rectangle.
    const Case cases[] = {
        {"in front, within reach", {0.05f, 1.52f, 1.95f}, 0.1f, true},
        {"behind, within reach", {0, 1.5f, 2.08f}, 0.1f, true},
        {"too far in front", {0, 1.5f, 1.85f}, 0.1f, false},
        {"beside the rectangle", {0.15f, 1.5f, 2.0f}, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiHit hit;
        EXPECT_EQ(UiRaycaster::Touch(f.w.world(), c.center, c.radius, hit), c.touches);
        EXPECT_EQ(hit.button.Get(), c.touches ? &play : nullptr);
    }
}

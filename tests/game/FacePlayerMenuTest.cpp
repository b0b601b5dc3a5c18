/*
 * Places a menu before the head camera, steps a test world by frames of 1/72 s and compares the
 * menu's transform with values worked out from the head's pose. The tests set the component's
 * public fields before the step that is to use them. With a smoothing speed of 0 the goal is
 * reached in a single step; otherwise the exponential share covered per frame is recomputed in the
 * test.
 */
#include "game/FacePlayerMenu.h"

#include "engine/render/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A head camera (tagged main) at (0, 1.6, 0) and a menu 3 m to its right, both unrotated.
struct FaceFixture {
    explicit FaceFixture(bool withCamera = true) {
        // Without a camera, head stays null until a test calls MakeHead, so such a test must not
        // touch f.head before that.
        if (withCamera)
            MakeHead();
        menu = &w.Create("Menu", Vector3(3, 1, 0));
        face = &menu->AddComponent<FacePlayerMenu>();
    }
    GameObject& MakeHead() {
        head = &w.Create("Main Camera", Vector3(0, 1.6f, 0));
        head->SetTag("MainCamera");
        head->AddComponent<Camera>();
        return *head;
    }
    Vector3 Position() const { return menu->GetTransform().Position(); }
    Vector3 MenuForward() const { return menu->GetTransform().Forward(); }

    TestWorld w;
    GameObject* head = nullptr;
    GameObject* menu = nullptr;
    FacePlayerMenu* face = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(actual - expected), tolerance) << actual.x << ", " << actual.y << ", " << actual.z;
}

} // namespace

TEST(FacePlayerMenu, PinnedAtTheOffsetAndFacingThePlayerWithoutSmoothing) {
    struct Case {
        const char* what;
        Vector3 headEuler;
        Vector3 expected; // from the head
    };
    // At 60 degrees up the level part of the view direction has length cos 60 = 0.5, yet the
    // distance stays 2, so the heading is normalised after flattening. Straight down no level part
    // is left, and the yaw of 135 degrees must not leak into the result.
    const Case cases[] = {
        {"looking ahead", {0, 0, 0}, {0, -0.1f, 2}},
        {"turned right", {0, 90, 0}, {2, -0.1f, 0}},
        {"looking up: the heading stays level", {-60, 0, 0}, {0, -0.1f, 2}},
        {"looking straight down: world forward", {90, 0, 0}, {0, -0.1f, 2}},
        {"looking straight down, turned: still world forward", {90, 135, 0}, {0, -0.1f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceFixture f;
        f.head->GetTransform().SetLocalEulerAngles(c.headEuler);
        f.face->positionSmoothSpeed = 0;
        f.face->rotationSmoothSpeed = 0;
        f.w.Step();
        ExpectNear(f.Position(), Vector3(0, 1.6f, 0) + c.expected);
        // The default offset of 180 degrees turns the panel's back to the player.
        Vector3 away = f.Position() - Vector3(0, 1.6f, 0);
        away.y = 0;
        ExpectNear(f.MenuForward(), glm::normalize(away));
    }
}

TEST(FacePlayerMenu, SmoothingCoversAFixedShareOfTheWayEachFrame) {
    FaceFixture f;
    f.face->faceCamera = false;
    const Vector3 target(0, 1.5f, 2);
    const float k = 1.0f - std::exp(-8.0f / 72.0f); // about 10.5 %
    Vector3 expected = f.Position();
    for (int frame = 0; frame < 3; ++frame) {
        f.w.Step();
        // The remainder shrinks by the same factor per frame: x goes from 3 to 3 - 3 × 0.105 =
        // 2.68 in the first, and after three frames exp(-24/72) = 72 % of the way is left.
        expected += (target - expected) * k;
        ExpectNear(f.Position(), expected);
    }
    EXPECT_NEAR(math::Angle(f.menu->GetTransform().Rotation(), math::Identity()), 0.0f, 1e-4f)
        << "never turned while facing is off";

    // Turning eases the same way, at its own rate.
    FaceFixture g;
    g.face->followPosition = false;
    g.w.Step();
    // Facing the head from (3, 1, 0) with the back: forward +x; from identity that is 90 degrees.
    const float turned = math::Angle(g.menu->GetTransform().Rotation(), math::Identity());
    // exp(-10/72) is 0.870, so the first frame turns about 11.7 degrees of the 90.
    EXPECT_NEAR(turned, 90.0f * (1.0f - std::exp(-10.0f / 72.0f)), 0.05f);
    ExpectNear(g.Position(), Vector3(3, 1, 0)); // followPosition off: it stays put
    g.face->rotationSmoothSpeed = 0;
    g.w.Step();
    ExpectNear(g.MenuForward(), Vector3(1, 0, 0));
}

TEST(FacePlayerMenu, KeepsItsRotationWhenTheHeadIsAboveIt) {
    FaceFixture f;
    f.face->followPosition = false;
    f.face->rotationSmoothSpeed = 0;
    const Quaternion tilted = math::Euler(0, 30, 0);
    // The head is 5 mm to the side, so flattening leaves almost no direction to face, and the
    // rotation already there has to survive.
    f.menu->GetTransform().SetPositionAndRotation(Vector3(0.005f, 0.5f, 0), tilted);
    f.w.Step();
    EXPECT_NEAR(math::Angle(f.menu->GetTransform().Rotation(), tilted), 0.0f, 1e-3f);

    // Not flattened, the same place is 1.1 m below the head: it turns to face up at it.
    f.face->horizontalOnly = false;
    f.w.Step();
    EXPECT_NEAR(f.MenuForward().y, -1.0f, 1e-3f) << "its back to the head, above";
}

TEST(FacePlayerMenu, NotFlattenedItPitchesWithTheHeadButTheVerticalOffsetStaysWorldUp) {
    FaceFixture f;
    f.face->horizontalOnly = false;
    f.face->positionSmoothSpeed = 0;
    f.face->rotationSmoothSpeed = 0;
    f.head->GetTransform().SetLocalEulerAngles(Vector3(-30, 0, 0)); // looking up 30 degrees
    f.w.Step();
    const Vector3 forward(0, std::sin(30 * Deg2Rad), std::cos(30 * Deg2Rad));
    // Height is 1.6 + 2 × 0.5 - 0.1 = 2.5. An offset tilted with the head would give about 2.513
    // and fail the tolerance.
    ExpectNear(f.Position(), Vector3(0, 1.6f, 0) + forward * 2.0f + Vector3(0, -0.1f, 0));
    Vector3 away = glm::normalize(f.Position() - Vector3(0, 1.6f, 0));
    ExpectNear(f.MenuForward(), away);
}

TEST(FacePlayerMenu, WaitsForAMainCameraAndUsesAnExplicitTarget) {
    FaceFixture f(false);
    f.w.Step(3);
    ExpectNear(f.Position(), Vector3(3, 1, 0));
    EXPECT_FALSE(f.face->targetCamera);
    f.MakeHead();
    f.face->positionSmoothSpeed = 0;
    f.w.Step();
    EXPECT_EQ(f.face->targetCamera.Get(), &f.head->GetTransform());
    ExpectNear(f.Position(), Vector3(0, 1.5f, 2));

    // This object has neither the tag nor a Camera: a target set by hand is used as it is, in
    // place of the main camera found before.
    GameObject& other = f.w.Create("Other Head", Vector3(10, 2, 0));
    f.face->targetCamera = &other.GetTransform();
    f.w.Step();
    ExpectNear(f.Position(), Vector3(10, 1.9f, 2));
}

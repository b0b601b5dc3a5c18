/*
 * Checks the moves of TranslateObject: relative ones follow the object's own axes, absolute ones
 * set a single coordinate in the parent's space, and the reset returns to the world position and
 * rotation remembered at start.
 */
#include "toolkit/actions/TranslateObject.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// Compares by distance, so one tolerance covers all three coordinates, and prints the actual
// position on failure.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-5f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
} // namespace

TEST(TranslateObject, MovesAlongItsOwnAxes) {
    TestWorld w;
    GameObject& drawer = w.Create("Drawer", {1, 1, 1});
    drawer.GetTransform().SetRotation(math::Euler(0, 90, 0)); // turned 90 degrees to the right
    auto& move = drawer.AddComponent<TranslateObject>();
    // The yaw of 90 degrees turns local z into world +x, so x goes from 1 to 1.1.
    move.TranslateZ(0.1f);
    ExpectNear(drawer.GetTransform().Position(), {1.1f, 1, 1}, "forward is world +x");
    move.TranslateX(0.2f);
    // Local x now points along world -z, so z goes from 1 to 0.8.
    ExpectNear(drawer.GetTransform().Position(), {1.1f, 1, 0.8f}, "right is world -z");
    move.TranslateY(-0.5f);
    ExpectNear(drawer.GetTransform().Position(), {1.1f, 0.5f, 0.8f}, "up");
}

TEST(TranslateObject, SetsSingleLocalCoordinatesAndResetsToTheStartPose) {
    TestWorld w;
    GameObject& shelf = w.Create("Shelf", {0, 2, 0});
    GameObject& book = w.CreateChild(shelf, "Book", {0.1f, 0.2f, 0.3f});
    auto& move = book.AddComponent<TranslateObject>();
    w.Step(); // start remembers the pose
    move.SetLocalXPosition(1.0f);
    move.SetLocalYPosition(2.0f);
    move.SetLocalZPosition(3.0f);
    ExpectNear(book.GetTransform().LocalPosition(), {1, 2, 3}, "each call sets one coordinate");
    // Changes the rotation as well, so the reset has both parts of the pose to restore.
    book.GetTransform().SetRotation(math::Euler(0, 45, 0));
    move.ResetToStartingPosition();
    // World coordinates: the shelf's height of 2 plus the book's local 0.2 gives 2.2.
    ExpectNear(book.GetTransform().Position(), {0.1f, 2.2f, 0.3f}, "start position");
    EXPECT_LT(math::Angle(book.GetTransform().Rotation(), math::Identity()), 1e-3f) << "start rotation";
}

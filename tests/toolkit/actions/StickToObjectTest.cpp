/*
 * Checks that StickToObject turns its up axis to the negated normal of the first contact in a
 * collision record, and leaves the rotation alone without a contact.
 */
#include "toolkit/actions/StickToObject.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(StickToObject, TurnsUpToTheReverseOfTheFirstContactNormal) {
    TestWorld w;
    auto& stick = w.Create("Sticker").AddComponent<StickToObject>();
    CollisionRecord record;
    record.collision.contacts.push_back({.point = {0, 0, 0}, .normal = {1, 0, 0}});
    // A second contact that must be ignored: using it would give an up of (0, -1, 0).
    record.collision.contacts.push_back({.point = {0, 0, 0}, .normal = {0, 1, 0}});
    stick.AlignWithSurface(&record);
    const Vector3 up = stick.GetTransform().Up();
    EXPECT_NEAR(up.x, -1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);

    const Quaternion before = stick.GetTransform().Rotation();
    CollisionRecord empty;
    stick.AlignWithSurface(&empty);
    stick.AlignWithSurface(nullptr);
    EXPECT_EQ(stick.GetTransform().Rotation(), before) << "no contact, no change";
}

/*
 * Tests an axis-aligned box against points and other boxes, with touching faces counted as inside
 * or overlapping.
 */
#include "engine/core/Bounds.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(Bounds, ContainsAndClosestPointIncludeTheFaces) {
    // The second triple is a half-size, which is why Size() below is twice it.
    const Bounds box{{1, 0, 0}, {1, 2, 3}}; // x 0..2, y -2..2, z -3..3
    struct Case {
        Vector3 point;
        bool inside;
        Vector3 closest;
    };
    // Each axis clamps on its own: (-5, 9, -9) goes to x 0, y 2, z -3. A point inside or on a face
    // is its own closest point.
    const Case cases[] = {
        {{1, 0, 0}, true, {1, 0, 0}},     {{0, -2, 3}, true, {0, -2, 3}},   {{2.01f, 0, 0}, false, {2, 0, 0}},
        {{-5, 9, -9}, false, {0, 2, -3}}, {{1, 0, 3.5f}, false, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_EQ(box.Contains(c.point), c.inside);
        EXPECT_EQ(box.ClosestPoint(c.point), c.closest);
    }
    EXPECT_EQ(box.Min(), Vector3(0, -2, -3));
    EXPECT_EQ(box.Max(), Vector3(2, 2, 3));
    EXPECT_EQ(box.Size(), Vector3(2, 4, 6));
}

TEST(Bounds, EncapsulateGrowsToHoldBoth) {
    Bounds box = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    box.Encapsulate(Vector3(3, -1, 0.5f));
    EXPECT_EQ(box.Min(), Vector3(0, -1, 0));
    EXPECT_EQ(box.Max(), Vector3(3, 1, 1));
    // Given as centre and half-size, this box spans -1..1 in x and y and 4..6 in z, so only the
    // lower x and the upper z of the result move.
    box.Encapsulate(Bounds{{0, 0, 5}, {1, 1, 1}});
    EXPECT_EQ(box.Min(), Vector3(-1, -1, 0));
    EXPECT_EQ(box.Max(), Vector3(3, 1, 6));
}

TEST(Bounds, IntersectsCountsTouchingFaces) {
    const Bounds a = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    struct Case {
        Bounds other;
        bool intersects;
    };
    const Case cases[] = {
        {Bounds::FromMinMax({0.5f, 0.5f, 0.5f}, {2, 2, 2}), true},
        {Bounds::FromMinMax({1, 0, 0}, {2, 1, 1}), true},
        {Bounds::FromMinMax({1.01f, 0, 0}, {2, 1, 1}), false},
        {Bounds::FromMinMax({0, 0, -3}, {1, 1, -0.5f}), false},
        {Bounds::FromMinMax({-5, -5, -5}, {5, 5, 5}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.other), c.intersects);
        // Overlap has to be symmetric, also when one box holds the other entirely, as in the last
        // case.
        EXPECT_EQ(c.other.Intersects(a), c.intersects);
    }
}

} // namespace
} // namespace bl

/*
 * Draws many values from sources with fixed seeds, so a failure can be repeated. The first two
 * tests check the ends and the spread of the ranges, the third that equal seeds give equal
 * sequences, and the last that each world holds a source of its own. The world tests build worlds
 * from chosen seeds and compare their draws in order.
 */
#include "engine/core/Random.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>

namespace bl {
namespace {

TEST(Random, IntegerRangesIncludeBothEnds) {
    struct Case {
        int min, max;
    };
    // {3, 1} gives the ends in reverse and {5, 5} leaves a single value; both must work as ranges.
    const Case cases[] = {{1, 3}, {3, 1}, {-2, 2}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        Random random(7);
        const int lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = random.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            ++seen[v];
        }
        // Shows that both ends are reached: -2..2 must yield 5 distinct values.
        EXPECT_EQ(static_cast<int>(seen.size()), hi - lo + 1);
        // Roughly uniform: every value within a third of its share.
        const double share = 2000.0 / (hi - lo + 1);
        // For -2..2 the share is 400, so counts from 267 to 533 pass.
        for (const auto& [value, count] : seen)
            EXPECT_NEAR(count, share, share / 3) << value;
    }
}

TEST(Random, FloatRangesStayWithinTheirEnds) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0, 1}, {2, -2}, {0.5f, 0.5f}, {-10, -9}};
    for (const Case& c : cases) {
        Random random(3);
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        double sum = 0;
        for (int i = 0; i < 5000; ++i) {
            float v = random.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // The allowance is 5% of the width, 0.2 for -2..2; the extra 1e-6 keeps it above zero when
        // both ends are equal.
        EXPECT_NEAR(sum / 5000, (lo + hi) / 2.0, (hi - lo) * 0.05 + 1e-6);
    }
    Random random(3);
    for (int i = 0; i < 1000; ++i) {
        float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        float x = a.Value();
        EXPECT_EQ(x, b.Value());
        // One differing draw is enough, since two seeds may agree on single values by chance.
        differs = differs || x != c.Value();
    }
    EXPECT_TRUE(differs);

    a.Seed(42);
    b.Seed(42);
    EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));

    // A world's source is seeded from the world's seed.
    std::vector<float> first, second;
    {
        testing::TestWorld t(9);
        for (int i = 0; i < 5; ++i)
            first.push_back(t.world().Rng().Range(0.0f, 10.0f));
    }
    {
        testing::TestWorld t(9);
        for (int i = 0; i < 5; ++i)
            second.push_back(t.world().Rng().Range(0.0f, 10.0f));
    }
    EXPECT_EQ(first, second);
}

TEST(Random, TwoWorldsDrawFromTheirOwnSources) {
    // Alive at once and with the same seed: draws from one leave the other's sequence as it was.
    testing::TestWorld a(9), b(9), other(10);
    std::vector<int> fromA, fromB, fromOther;
    // a finishes its draws before b starts, so a shared source would hand b the ninth value first.
    for (int i = 0; i < 8; ++i)
        fromA.push_back(a.world().Rng().Range(0, 1000000));
    for (int i = 0; i < 8; ++i) {
        fromB.push_back(b.world().Rng().Range(0, 1000000));
        fromOther.push_back(other.world().Rng().Range(0, 1000000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromOther);
    EXPECT_NE(&a.world().Rng(), &b.world().Rng());
}

} // namespace
} // namespace bl

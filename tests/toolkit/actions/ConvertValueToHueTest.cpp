/*
 * Feeds hues to ConvertValueToHue and compares the colour its hook raises with a table, including
 * inputs outside zero to one.
 */
#include "toolkit/actions/ConvertValueToHue.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// Compares with a tolerance because the conversion works in floats and thirds are not exact.
void ExpectColor(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i << " of (" << actual.r << ", "
                                                   << actual.g << ", " << actual.b << ", " << actual.a << ")";
}
} // namespace

TEST(ConvertValueToHue, RaisesTheColourOfTheHueHeldToZeroToOne) {
    struct Case {
        float input, saturation, value;
        Color expected;
    };
    // 1.5 is held to 1, which is red again, and -0.5 to 0. A hue of 0.5 is cyan (0, 1, 1);
    // saturation 0.5 moves it halfway to white, giving (0.5, 1, 1).
    const Case cases[] = {
        {0.0f, 1, 0.5f, {0.5f, 0, 0, 1}},        {1.0f, 1, 0.5f, {0.5f, 0, 0, 1}},
        {1.0f / 3, 1, 0.5f, {0, 0.5f, 0, 1}},    {2.0f / 3, 1, 0.5f, {0, 0, 0.5f, 1}},
        {1.5f, 1, 0.5f, {0.5f, 0, 0, 1}},        {-0.5f, 1, 0.5f, {0.5f, 0, 0, 1}},
        {1.0f / 6, 1, 1, {1, 1, 0, 1}},          {0.5f, 0.5f, 1, {0.5f, 1, 1, 1}},
        {0.25f, 0, 0.8f, {0.8f, 0.8f, 0.8f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hue " << c.input << ", s " << c.saturation << ", v " << c.value);
        TestWorld w;
        auto& hue = w.Create("Hue").AddComponent<ConvertValueToHue>();
        hue.saturation = c.saturation;
        hue.value = c.value;
        std::vector<Color> raised;
        hue.OnColorChange.Add([&](Color color) { raised.push_back(color); });
        hue.SetHue(c.input);
        // Exactly one raise per call, checked before the first element is read.
        ASSERT_EQ(raised.size(), 1u);
        ExpectColor(raised[0], c.expected);
    }
}

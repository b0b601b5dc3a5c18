/*
 * Checks the colour that ConvertValueToHue raises through OnColorChange when SetHue is called, and
 * what happens when that hook leads back to SetHue. Such a loop is met twice: the scene loader
 * refuses it by reading the bindings, while a loop made in code shows only when the hook is
 * raised.
 */
#include "toolkit/actions/ConvertValueToHue.h"

#include "TemplateFolder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// Compares within 1e-5, since the conversion from hue works in floats; a failure prints the whole
// actual colour beside the channel that is off.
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
    // Inputs outside 0 to 1 are clamped, not wrapped: 1.5 gives the red of hue 1, where wrapping
    // to 0.5 would give cyan. With saturation 0.5 and value 1 the lowest channel is 1 * (1 - 0.5)
    // = 0.5, and with saturation 0 the hue no longer matters.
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
        ASSERT_EQ(raised.size(), 1u);
        ExpectColor(raised[0], c.expected);
    }
}

TEST(ConvertValueToHue, AColourHookLeadingBackToItsOwnSetHueIsRefusedAtLoadAndCutShortAtRunTime) {
    TestWorld w;
    bl::testing::TemplateFolder folder(w);
    folder.WriteScene("Dial", R"({ "objects": [ { "name": "Dial", "components": [
      { "type": "ConvertValueToHue", "fields": { "OnColorChange": [
        { "target": { "object": "Dial", "component": "ConvertValueToHue" }, "operation": "SetHue", "argument": 0.5 } ] } } ] } ] })");
    const std::string error = folder.Load("Dial");
    EXPECT_NE(error.find(
                  "object 'Dial', component 'ConvertValueToHue', field 'OnColorChange': binding 1: a binding "
                  "cycle (OnColorChange -> SetHue of the ConvertValueToHue of 'Dial', which raises "
                  "OnColorChange again)"),
              std::string::npos)
        << error;
    // The refused scene leaves none of its objects behind in the world.
    EXPECT_EQ(w.world().Find("Dial"), nullptr);

    // Bound by code, where no loader looks: the inner raise is skipped, with one warning.
    auto& hue = w.Create("Hue").AddComponent<ConvertValueToHue>();
    int raised = 0;
    hue.OnColorChange.Add([&](Color) {
        ++raised;
        hue.SetHue(0.25f);
    });
    // Two outer calls give two raises, as each inner SetHue(0.25) raises nothing. The second call
    // also shows that the hook works again after a skipped raise, and that the warning is not
    // repeated.
    hue.SetHue(0.5f);
    hue.SetHue(0.5f);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(w.log().Count(LogLevel::Warning,
                            "Event hook 'OnColorChange' of the ConvertValueToHue of 'Hue' was "
                            "raised again from inside its own raise"),
              1);
}

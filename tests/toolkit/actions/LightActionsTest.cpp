/*
 * Drives three actions that sit beside a Light on the same object and write to its colour,
 * intensity or enabled state. Each test builds a lamp, keeps pointers to the light and the action,
 * calls the action and reads the light straight away. The toggle test also steps once, because its
 * first state is applied at start.
 */
#include "toolkit/actions/SetLightColor.h"
#include "toolkit/actions/SetLightIntensity.h"
#include "toolkit/actions/ToggleLight.h"

#include "ActionRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::MakeObject;
using bl::testing::TestWorld;

namespace {
// Compares with a small tolerance, since converting to hue and back rounds. Alpha is compared as
// well.
void ExpectColor(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}
} // namespace

TEST(SetLightColor, SetHueKeepsSaturationAndBrightnessAboveOneToo) {
    struct Case {
        const char* name;
        Color start;
        float hue;
        Color expected;
    };
    // Saturation and brightness come from the largest and smallest channel. For {0.5, 0.25, 0} the
    // brightness is 0.5 and the saturation 1, so hue 0.5 gives {0, 0.5, 0.5}. For {1, 0.75, 0.5}
    // the saturation is 0.5, so the lowest channel stays at 0.5. A brightness of 2 is kept, hue 7
    // is held to 1, which is red again, and grey has no saturation for a hue to act on. The row
    // starting with alpha 0.5 expects alpha 1 afterwards.
    const Case cases[] = {
        {"half-bright orange to cyan", {0.5f, 0.25f, 0, 1}, 0.5f, {0, 0.5f, 0.5f, 1}},
        {"pale orange to pale cyan", {1, 0.75f, 0.5f, 1}, 0.5f, {0.5f, 1, 1, 1}},
        {"red to green", {1, 0, 0, 1}, 1.0f / 3, {0, 1, 0, 1}},
        {"over-bright red to blue", {2, 0, 0, 1}, 2.0f / 3, {0, 0, 2, 1}},
        {"hue held to 1", {0, 0, 1, 0.5f}, 7.0f, {1, 0, 0, 1}},
        {"grey stays grey", {0.4f, 0.4f, 0.4f, 1}, 0.3f, {0.4f, 0.4f, 0.4f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Light* light = nullptr;
        SetLightColor* action = nullptr;
        MakeObject(w, "Lamp", [&](GameObject& o) {
            light = &o.AddComponent<Light>();
            action = &o.AddComponent<SetLightColor>();
        });
        // Set after the action exists, so SetHue has to work from the light's present colour and
        // not from one remembered at creation.
        light->color = c.start;
        action->SetHue(c.hue);
        ExpectColor(light->color, c.expected);
    }
}

TEST(SetLightColor, SetsAndResetsTheColour) {
    TestWorld w;
    Light* light = nullptr;
    SetLightColor* action = nullptr;
    MakeObject(w, "Lamp", [&](GameObject& o) {
        light = &o.AddComponent<Light>();
        action = &o.AddComponent<SetLightColor>();
    });
    action->SetColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(light->color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    action->ResetColor();
    EXPECT_EQ(light->color, Color(1, 1, 1, 1));
}

TEST(SetLightIntensity, SetsTheIntensity) {
    TestWorld w;
    Light* light = nullptr;
    SetLightIntensity* action = nullptr;
    MakeObject(w, "Lamp", [&](GameObject& o) {
        light = &o.AddComponent<Light>();
        action = &o.AddComponent<SetLightIntensity>();
    });
    // Zero and a value above 1 are both passed through unchanged.
    for (float value : {0.0f, 0.35f, 4.0f}) {
        action->SetIntensity(value);
        EXPECT_FLOAT_EQ(light->intensity, value);
    }
}

TEST(ToggleLight, TheLightFollowsIsOnFromStart) {
    for (bool isOn : {false, true}) {
        SCOPED_TRACE(isOn);
        TestWorld w;
        Light* light = nullptr;
        ToggleLight* action = nullptr;
        MakeObject(w, "Lamp", [&](GameObject& o) {
            light = &o.AddComponent<Light>();
            action = &o.AddComponent<ToggleLight>();
            // Set while the object is built, so the value is in place when the action starts.
            action->isOn = isOn;
        });
        w.Step();
        EXPECT_EQ(light->Enabled(), isOn);
        action->Flip();
        EXPECT_EQ(action->isOn, !isOn);
        EXPECT_EQ(light->Enabled(), !isOn);
        // Flip has left the light on in one run and off in the other, so TurnOn is tried from both
        // states. The second call shows that it sets the state and does not toggle it.
        action->TurnOn();
        action->TurnOn();
        EXPECT_TRUE(light->Enabled());
        action->TurnOff();
        EXPECT_FALSE(light->Enabled());
        EXPECT_FALSE(action->isOn);
    }
}

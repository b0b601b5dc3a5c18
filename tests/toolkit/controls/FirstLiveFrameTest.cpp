#include "engine/physics/BoxCollider.h"
#include "toolkit/controls/ScriptedHand.h"
#include "toolkit/controls/XRSlider.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

// A hand that already grips where the handle rests when the slider comes alive must take the
// slider as its start set it up: starts run at the head of the frame, before interaction.
TEST(FirstLiveFrame, AGripHeldFromTheFirstFrameKeepsTheSlidersDefaultValue) {
    TestWorld w;
    // Track from x = -0.2 to 0.2; a default of 0.7 puts the handle at x = 0.08.
    GameObject& object = w.Create("Slider");
    object.SetActive(false);
    Transform& start = w.CreateChild(object, "Start", {-0.2f, 0, 0}).GetTransform();
    Transform& end = w.CreateChild(object, "End", {0.2f, 0, 0}).GetTransform();
    Transform& handle = w.CreateChild(object, "Handle").GetTransform();
    object.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.1f, 0.1f);
    XRSlider& slider = object.AddComponent<XRSlider>();
    slider.handle = &handle;
    slider.start = &start;
    slider.end = &end;
    slider.defaultValue = 0.7f;

    ScriptedHand hand(w, InputDevice::RightHand, Vector3(0.08f, 0, 0));
    hand.Grip(true);
    object.SetActive(true);
    for (int frame = 1; frame <= 3; ++frame) {
        w.Step();
        EXPECT_NEAR(slider.Value(), 0.7f, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(handle.Position().x, 0.08f, 1e-4f) << "frame " << frame;
    }
    EXPECT_TRUE(slider.IsSelected());
}

/*
 * Exercises FadeCanvas, which moves a CanvasGroup's alpha over time and places its canvas in front
 * of a camera. Adding the component reads the group's alpha and sets up the canvas, so the rig
 * adds it last; each start of a fade chooses the camera again and replaces the running routine.
 * Alpha is left slightly past 0 or 1 at the end, and that overshoot is how a later start knows
 * that the fade is already done.
 */
#include "toolkit/actions/FadeCanvas.h"

#include "engine/render/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The warning is counted by this text, which contains the name the rig gives its object.
const char* const NoCameraWarning =
    "FadeCanvas on 'Fade' could not find an active camera to render the fade canvas.";

Camera& MakeCamera(TestWorld& w, const char* name, bool mainTag, float nearClip = 0.3f) {
    GameObject& object = w.Create(name);
    if (mainTag)
        object.SetTag("MainCamera");
    auto& camera = object.AddComponent<Camera>();
    camera.nearClipPlane = nearClip;
    return camera;
}

// Builds the fading object with its parts in the order the component needs. The canvas pointer
// stays null when a test asks for none.
struct FadeRig {
    GameObject& object;
    Canvas* canvas = nullptr;
    CanvasGroup& group;
    FadeCanvas* fade = nullptr;

    FadeRig(TestWorld& w, RenderMode mode = RenderMode::ScreenSpaceOverlay, bool withCanvas = true)
        : object(w.Create("Fade")), group(object.AddComponent<CanvasGroup>()) {
        if (withCanvas) {
            canvas = &object.AddComponent<Canvas>();
            canvas->renderMode = mode;
        }
        // Set before FadeCanvas is added, because the component takes its starting alpha from the
        // group at that moment.
        group.alpha = 0.0f;
        fade = &object.AddComponent<FadeCanvas>();
    }
};

} // namespace

TEST(FadeCanvas, FadeInRisesLinearlyAndEndsAfterPassingOne) {
    TestWorld w;
    MakeCamera(w, "Head", true);
    FadeRig rig(w);
    rig.fade->StartFadeIn();
    EXPECT_FLOAT_EQ(rig.group.alpha, 0.0f) << "the first step runs at once";
    w.StepSeconds(0.5);
    // Half of the default one second gives 0.5. The tolerance is two frames at 72 frames per
    // second.
    EXPECT_NEAR(rig.group.alpha, 0.5f, 2.0f / 72.0f);
    EXPECT_TRUE(rig.fade->CurrentRoutine().IsRunning());

    int frames = 0;
    // The frame limit keeps a fade that does not finish from hanging the test.
    while (!(rig.group.alpha > 1.0f) && frames++ < 200)
        w.Step();
    EXPECT_TRUE(rig.fade->CurrentRoutine().IsRunning()) << "it ends one frame after writing above 1";
    w.Step();
    EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
    EXPECT_GT(rig.fade->Alpha(), 1.0f);
    // The last step can pass 1 by at most about one frame's share, 1/72; the limit leaves half a
    // frame more.
    EXPECT_LT(rig.fade->Alpha(), 1.0f + 1.5f / 72.0f);
}

TEST(FadeCanvas, QuickFadeOutReplacesAFadeInAndStartsFromOne) {
    TestWorld w;
    MakeCamera(w, "Head", true);
    FadeRig rig(w);
    rig.fade->QuickFadeIn();
    // Keeps a handle to the first routine, since CurrentRoutine refers to the new one after the
    // fade out starts.
    SequenceHandle fadeIn = rig.fade->CurrentRoutine();
    w.StepSeconds(0.1);
    // The quick fade takes 0.25 s, so 0.1 s gives 0.4. One frame is worth about 0.056, which sets
    // the tolerance.
    EXPECT_NEAR(rig.group.alpha, 0.4f, 0.06f);

    rig.fade->QuickFadeOut();
    EXPECT_FALSE(fadeIn.IsRunning()) << "the fade in stops where it is";
    EXPECT_FLOAT_EQ(rig.group.alpha, 1.0f) << "the fade out starts at 1, not at 0.4";
    // Half of the quick duration, so alpha has come down from 1 to 0.5.
    w.StepSeconds(0.125);
    EXPECT_NEAR(rig.group.alpha, 0.5f, 0.03f);
    w.StepSeconds(0.2);
    EXPECT_LT(rig.group.alpha, 0.0f);
    EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
}

TEST(FadeCanvas, StartingAFinishedFadeAgainEndsAtOnce) {
    TestWorld w;
    MakeCamera(w, "Head", true);
    FadeRig rig(w);
    rig.fade->defaultDuration = 0.2f;
    rig.fade->StartFadeIn();
    w.StepSeconds(0.5);
    const float finished = rig.group.alpha;
    // The value must really be above 1: that is what makes the second start count as finished.
    ASSERT_GT(finished, 1.0f);

    rig.fade->StartFadeIn();
    EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
    EXPECT_FLOAT_EQ(rig.group.alpha, finished) << "nothing changes";

    rig.fade->StartFadeOut();
    w.StepSeconds(0.5);
    const float cleared = rig.group.alpha;
    ASSERT_LT(cleared, 0.0f);
    // The other kind of fade out is used on purpose: whether the work is done depends on alpha,
    // not on which method did it.
    rig.fade->QuickFadeOut();
    EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
    EXPECT_FLOAT_EQ(rig.group.alpha, cleared);
}

TEST(FadeCanvas, ZeroOrNegativeDurationEndsPastTheEndLikeANormalFade) {
    TestWorld w;
    MakeCamera(w, "Head", true);
    // Both durations would break a plain division of time by duration, by giving infinity or a
    // step in the wrong direction.
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        FadeRig rig(w);
        rig.fade->defaultDuration = duration;
        rig.fade->StartFadeIn();
        EXPECT_GT(rig.group.alpha, 1.0f) << "past the end, as a finished fade in leaves it";
        // The overshoot is tiny but must exist, as an alpha of exactly 1 would not count as
        // finished.
        EXPECT_LT(rig.group.alpha, 1.001f);
        EXPECT_TRUE(rig.fade->CurrentRoutine().IsRunning()) << "it ends one frame after writing above 1";
        w.Step();
        EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());

        // A later fade in counts the view as already dark: no flash back to clear.
        const float dark = rig.group.alpha;
        // The quick fade has its own duration, so the zero set above does not help it; it ends at
        // once because alpha is already past 1.
        rig.fade->QuickFadeIn();
        EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
        EXPECT_FLOAT_EQ(rig.group.alpha, dark);
        rig.fade->StartFadeIn();
        EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
        EXPECT_FLOAT_EQ(rig.group.alpha, dark);

        rig.fade->StartFadeOut();
        EXPECT_LT(rig.group.alpha, 0.0f);
        EXPECT_GT(rig.group.alpha, -0.001f);
        w.Step();
        EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
        const float clear = rig.group.alpha;
        rig.fade->QuickFadeOut();
        EXPECT_FALSE(rig.fade->CurrentRoutine().IsRunning());
        EXPECT_FLOAT_EQ(rig.group.alpha, clear) << "no flash back to opaque";
    }
}

TEST(FadeCanvas, OverlayCanvasMovesJustBeyondTheCamerasNearPlane) {
    struct Case {
        float nearClip;
        float planeDistance;
    };
    // The distance is the near plane plus 0.1, but at least 0.5: 0.3 gives 0.4 and so 0.5, while
    // 0.6 gives 0.7.
    for (Case c : {Case{0.01f, 0.5f}, Case{0.3f, 0.5f}, Case{0.6f, 0.7f}}) {
        SCOPED_TRACE(c.nearClip);
        TestWorld w;
        Camera& head = MakeCamera(w, "Head", true, c.nearClip);
        FadeRig rig(w);
        // No fade has been started, so creation alone turned the overlay into a camera canvas.
        EXPECT_EQ(rig.canvas->renderMode, RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(rig.canvas->worldCamera.Get(), &head);
        EXPECT_FLOAT_EQ(rig.canvas->planeDistance, c.planeDistance);
    }
}

TEST(FadeCanvas, CameraChoiceFallsBackFromCanvasToMainToAnyActive) {
    TestWorld w;
    Camera& spare = MakeCamera(w, "Spare", false);
    Camera& offCamera = MakeCamera(w, "Off", false);
    offCamera.SetEnabled(false);

    FadeRig rig(w, RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(rig.canvas->worldCamera.Get(), &spare) << "no main camera: the first active camera";

    // Made after the rig, so it can be picked only because the next start looks for a camera
    // again.
    Camera& head = MakeCamera(w, "Head", true);
    rig.canvas->worldCamera = &offCamera;
    rig.fade->StartFadeIn();
    EXPECT_EQ(rig.canvas->worldCamera.Get(), &head)
        << "a disabled canvas camera gives way to the main camera";

    rig.canvas->worldCamera = &spare;
    rig.fade->StartFadeOut();
    EXPECT_EQ(rig.canvas->worldCamera.Get(), &spare) << "a usable canvas camera is kept";
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 0);
}

TEST(FadeCanvas, WorldCanvasIsLeftAsItIs) {
    TestWorld w;
    MakeCamera(w, "Head", true);
    FadeRig rig(w, RenderMode::WorldSpace);
    rig.fade->StartFadeIn();
    EXPECT_EQ(rig.canvas->renderMode, RenderMode::WorldSpace);
    EXPECT_FALSE(rig.canvas->worldCamera);
    // The rig does not set a plane distance, so 100 is the canvas's own default, left untouched.
    EXPECT_FLOAT_EQ(rig.canvas->planeDistance, 100.0f);
}

TEST(FadeCanvas, NoCameraWarnsAtCreationAndEachStartButStillFades) {
    TestWorld w;
    FadeRig rig(w);
    EXPECT_EQ(w.log().Count(LogLevel::Warning, NoCameraWarning), 1);
    ASSERT_EQ(w.log().Messages().size(), 1u);
    EXPECT_EQ(w.log().Messages()[0].context.Get(), rig.fade);

    rig.fade->QuickFadeIn();
    rig.fade->StartFadeIn();
    // One warning from creation and one from each of the two starts.
    EXPECT_EQ(w.log().Count(LogLevel::Warning, NoCameraWarning), 3);
    w.StepSeconds(0.5);
    // The slower fade replaced the quick one, which would have been finished after half a second.
    EXPECT_NEAR(rig.group.alpha, 0.5f, 0.02f);
}

TEST(FadeCanvas, WithoutCanvasOnlyTheGroupIsDriven) {
    TestWorld w;
    FadeRig rig(w, RenderMode::ScreenSpaceOverlay, false);
    // Differs from both ends, so the 1 read below shows that the fade out sets its own start.
    rig.group.alpha = 0.8f;
    rig.fade->QuickFadeOut();
    EXPECT_FLOAT_EQ(rig.group.alpha, 1.0f);
    w.StepSeconds(0.5);
    EXPECT_LT(rig.group.alpha, 0.0f);
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 0) << "no canvas: the camera step is skipped";
}

TEST(FadeCanvas, AlphaStartsFromTheGroup) {
    TestWorld w;
    GameObject& object = w.Create("Fade");
    // The group has to be there, with its alpha set, before FadeCanvas is added and reads it.
    object.AddComponent<CanvasGroup>().alpha = 0.3f;
    auto& fade = object.AddComponent<FadeCanvas>();
    EXPECT_FLOAT_EQ(fade.Alpha(), 0.3f);
}

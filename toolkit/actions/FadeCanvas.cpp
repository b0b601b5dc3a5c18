#include "toolkit/actions/FadeCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <limits>

namespace bl {

void FadeCanvas::OnCreate() {
    canvas_ = GetGameObject().GetComponent<Canvas>();
    canvasGroup_ = GetGameObject().GetComponent<CanvasGroup>();
    alpha_ = canvasGroup_ ? canvasGroup_->alpha : 0.0f;
    EnsureCanvasIsVisibleToXrCamera();
}

void FadeCanvas::StartFadeIn() {
    Start(true, defaultDuration);
}
void FadeCanvas::StartFadeOut() {
    Start(false, defaultDuration);
}
void FadeCanvas::QuickFadeIn() {
    Start(true, quickFadeDuration);
}
void FadeCanvas::QuickFadeOut() {
    Start(false, quickFadeDuration);
}

void FadeCanvas::Start(bool fadeIn, float duration) {
    EnsureCanvasIsVisibleToXrCamera();
    StopAllSequences();
    currentRoutine_ = StartSequence(fadeIn ? FadeIn(duration) : FadeOut(duration));
}

namespace {
// What a fade of no length writes for its only step: the first value past its end, as if the
// whole duration had gone by in no time. It must be past the end, not at it, so that the fade
// counts as done and a later fade the same way ends at once instead of starting over.
constexpr float PastOpaque = 1.0f + std::numeric_limits<float>::epsilon();
constexpr float PastClear = -std::numeric_limits<float>::epsilon();
} // namespace

Sequence FadeCanvas::FadeIn(float duration) {
    // A fade of no length (or a negative one, which would never end) takes the step it would
    // end on at once; otherwise it runs the same loop.
    const bool instant = !(duration > 0.0f);
    float elapsed = 0.0f;
    while (!(alpha_ > 1.0f)) {
        SetAlpha(instant ? PastOpaque : elapsed / duration);
        elapsed += GetWorld().GetClock().deltaTime;
        co_await NextFrame{};
    }
}

Sequence FadeCanvas::FadeOut(float duration) {
    const bool instant = !(duration > 0.0f);
    float elapsed = 0.0f;
    while (!(alpha_ < 0.0f)) {
        SetAlpha(instant ? PastClear : 1.0f - elapsed / duration);
        elapsed += GetWorld().GetClock().deltaTime;
        co_await NextFrame{};
    }
}

void FadeCanvas::SetAlpha(float value) {
    alpha_ = value;
    if (CanvasGroup* group = canvasGroup_.Get())
        group->alpha = value;
}

void FadeCanvas::EnsureCanvasIsVisibleToXrCamera() {
    Canvas* canvas = canvas_.Get();
    if (!canvas)
        return;
    if (canvas->renderMode == RenderMode::ScreenSpaceOverlay)
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
    if (canvas->renderMode != RenderMode::ScreenSpaceCamera)
        return;
    Camera* camera = canvas->worldCamera.Get();
    if (!camera || !camera->IsActiveAndEnabled())
        camera = Camera::Main(GetWorld());
    if (!camera)
        camera = GetWorld().FindFirstOfType<Camera>();
    if (!camera) {
        Log::Warning("FadeCanvas on '" + ObjectName() +
                         "' could not find an active camera to render the fade canvas.",
                     this);
        return;
    }
    canvas->worldCamera = camera;
    canvas->planeDistance = std::max(camera->nearClipPlane + 0.1f, 0.5f);
}

void FadeCanvas::Reflect(TypeBuilder<FadeCanvas>& type) {
    type.Field("defaultDuration", &FadeCanvas::defaultDuration,
               {.tooltip = "The speed at which the canvas fades"})
        .Operation("StartFadeIn", &FadeCanvas::StartFadeIn)
        .Operation("StartFadeOut", &FadeCanvas::StartFadeOut)
        .Operation("QuickFadeIn", &FadeCanvas::QuickFadeIn)
        .Operation("QuickFadeOut", &FadeCanvas::QuickFadeOut)
        .Requires("CanvasGroup");
}

} // namespace bl

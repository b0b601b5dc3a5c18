#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace bl {

/// Darkens the whole view by driving the alpha of the canvas group on the same object: a fade in
/// goes to opaque (hiding the world), a fade out to clear. It makes sure the headset's camera
/// draws the canvas: an overlay canvas is switched to be drawn by a camera, just beyond its near
/// plane. Each start operation replaces the running fade.
class FadeCanvas : public Component {
public:
    /// = 1. Duration of StartFadeIn and StartFadeOut, seconds.
    float defaultDuration = 1.0f;
    /// Duration of QuickFadeIn and QuickFadeOut, seconds.
    static constexpr float quickFadeDuration = 0.25f;

    /// Fades to opaque over defaultDuration.
    void StartFadeIn();
    /// Fades to clear over defaultDuration.
    void StartFadeOut();
    /// Fades to opaque over quickFadeDuration.
    void QuickFadeIn();
    /// Fades to clear over quickFadeDuration.
    void QuickFadeOut();

    /// The fade started last; wait for it to learn when that fade has finished.
    SequenceHandle CurrentRoutine() const { return currentRoutine_; }
    /// The alpha written last (a finished fade in leaves it a little above 1, a fade out a little
    /// below 0).
    float Alpha() const { return alpha_; }

    void OnCreate() override;

    static void Reflect(TypeBuilder<FadeCanvas>& type);

private:
    void Start(bool fadeIn, float duration);
    Sequence FadeIn(float duration);
    Sequence FadeOut(float duration);
    void SetAlpha(float value);
    void EnsureCanvasIsVisibleToXrCamera();

    SequenceHandle currentRoutine_;
    Ref<Canvas> canvas_;
    Ref<CanvasGroup> canvasGroup_;
    float alpha_ = 0.0f;
};

} // namespace bl

#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractor.h"

namespace bl {

/// Watches how far an interactor has moved since a check began: OnBegin when the distance first
/// exceeds `threshold`, OnEnd when it falls back to it or below, and OnEnd again at every end of
/// a check.
class OnPull : public Component {
public:
    /// = 1, metres. Distance the interactor must exceed ("Distance threshold the interactor must
    /// break").
    float threshold = 1.0f;
    /// Raised when the interactor gets beyond the threshold.
    CallbackList<> OnBegin;
    /// Raised when it comes back within, and at every EndCheck.
    CallbackList<> OnEnd;

    /// Starts watching an interactor from where it is now. Given an interactable (what the
    /// interaction events hand to scene bindings), watches the interactor selecting it.
    void BeginCheck(Object* interactor);
    /// Stops watching and raises OnEnd; the argument is not used.
    void EndCheck(Object* interactor);

    /// The interactor being watched, none when no check runs.
    XRBaseInteractor* PullInteractor() const { return pullInteractor_.Get(); }
    /// The interactor's world position when the check began; zero otherwise.
    Vector3 StartPosition() const { return startPosition_; }
    /// The result of the last test.
    bool WithinThreshold() const { return withinThreshold_; }

    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<OnPull>& type);

private:
    Ref<XRBaseInteractor> pullInteractor_;
    Vector3 startPosition_{0.0f};
    bool withinThreshold_ = false;
};

} // namespace bl

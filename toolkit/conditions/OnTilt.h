#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Watches how far its object is tipped from upright, as a tilt from 0 (upright) through 0.5 (on
/// its side) to 1 (upside down): OnBegin when the tilt reaches `threshold`, OnEnd when it falls
/// below again. Both raise with this component.
class OnTilt : public Component {
public:
    /// Raised with the raising component.
    struct TiltEvent : CallbackList<OnTilt*> {};

    /// = 0, 0..1. Tilt at which OnBegin is raised ("Tilt range, 0 - 180 degrees"). With 0 the
    /// condition always holds.
    float threshold = 0.0f;
    /// Raised when the tilt reaches the threshold.
    TiltEvent OnBegin;
    /// Raised when the tilt drops below it.
    TiltEvent OnEnd;

    /// The result of the last test; false before the first frame.
    bool WithinThreshold() const { return withinThreshold_; }
    /// (1 - cos a) / 2 for the angle a between the object's up axis and world up.
    float Tilt() const;

    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<OnTilt>& type);

private:
    bool withinThreshold_ = false;
};

} // namespace bl

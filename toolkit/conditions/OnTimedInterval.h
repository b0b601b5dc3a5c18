#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace bl {

/// A repeating timer of random length: from start on, it waits a random time between
/// `minInterval` and `maxInterval` (drawn afresh each time from the world's seeded source) and
/// raises OnIntervalElapsed, over and over, until its object is deactivated or destroyed. It is
/// not restarted afterwards.
class OnTimedInterval : public Component {
public:
    /// = 0, seconds. Shortest wait ("The minimum range").
    float minInterval = 0.0f;
    /// = 1, seconds. Longest wait ("The maximum range").
    float maxInterval = 1.0f;
    /// Raised at the end of each wait; at most once per frame, since a zero wait lasts until the
    /// next frame.
    CallbackList<> OnIntervalElapsed;

    void OnStart() override;

    static void Reflect(TypeBuilder<OnTimedInterval>& type);

private:
    Sequence IntervalSequence();
};

} // namespace bl

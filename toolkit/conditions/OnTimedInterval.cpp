#include "toolkit/conditions/OnTimedInterval.h"

#include "engine/core/Random.h"

namespace bl {

void OnTimedInterval::OnStart() {
    StartSequence(IntervalSequence());
}

Sequence OnTimedInterval::IntervalSequence() {
    // One sequence that loops behaves as a chain of one-wait sequences would, without making a
    // new coroutine frame at every interval.
    for (;;) {
        co_await Seconds(GetWorld().Rng().Range(minInterval, maxInterval));
        OnIntervalElapsed.Invoke();
    }
}

void OnTimedInterval::Reflect(TypeBuilder<OnTimedInterval>& type) {
    type.Field("minInterval", &OnTimedInterval::minInterval, {.tooltip = "The minimum range"})
        .Field("maxInterval", &OnTimedInterval::maxInterval, {.tooltip = "The maximum range"})
        .Field("OnIntervalElapsed", &OnTimedInterval::OnIntervalElapsed);
}

} // namespace bl

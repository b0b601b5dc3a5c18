/*
 * Forwards each time query to the clock of whichever world is current at the moment of the call;
 * nothing is cached here, so results follow a change of the current world.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace bl {

double Time::SinceStart() {
    return World::Current().GetClock().time;
}
double Time::UnscaledSinceStart() {
    return World::Current().GetClock().unscaledTime;
}
float Time::DeltaTime() {
    return World::Current().GetClock().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return World::Current().GetClock().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return World::Current().GetClock().fixedDeltaTime;
}
float Time::TimeScale() {
    return World::Current().GetClock().timeScale;
}
std::uint64_t Time::FrameCount() {
    return World::Current().GetClock().frameCount;
}

} // namespace bl

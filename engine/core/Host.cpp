/*
 * Steps the world by a fixed time per frame, calling afterFrame before shouldStop, and counts the
 * frame that ends the run.
 */
#include "engine/core/Host.h"

#include "engine/core/World.h"

namespace bl {

std::uint64_t HeadlessHost::Run(World& world) {
    std::uint64_t frame = 0;
    while (frame < frames_) {
        world.Step(frameTime_, world.GetClock().unscaledTime + frameTime_);
        ++frame;
        if (afterFrame)
            afterFrame(world);
        if (shouldStop && shouldStop())
            break;
    }
    return frame;
}

} // namespace bl

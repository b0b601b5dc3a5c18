// Replay text, parsed and played: every input either parses into changes that a scripted source
// applies without a non-finite pose or control, or is refused with the line that failed.
#include "FuzzSupport.h"

#include "engine/input/ReplayFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Serves positions, rotations and control values alike, since it needs only a static length() and
// indexing; one NaN or infinite component is enough for false.
template <class V> bool Finite(const V& value) {
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(value[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto events = bl::ReplayFile::Parse(text, error);
    // Matters only in a run whose inputs must all be refused: there a replay that parses aborts
    // here, before it is played.
    bl::fuzz::CheckRefused(events.has_value(), "the replay");
    if (!events) {
        if (!error.starts_with("line ")) {
            std::fprintf(stderr, "refusal without its line: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    bl::ScriptedInputSource source;
    source.Schedule(*events);
    // Starting at zero keeps the update time at 0 for an empty replay or one with only negative
    // times; times 0.5, 2 and 1 give 2.
    double last = 0;
    // The events need not be in time order for this maximum, and the finite test keeps an infinite
    // time from becoming the update time.
    for (const bl::ScriptedInputEvent& event : *events)
        if (std::isfinite(event.time) && event.time > last)
            last = event.time;
    // One jump to the latest time, so the checks below see only the state reached there, not those
    // between events.
    source.Update(last);
    for (int device = 0; device < bl::InputDeviceCount; ++device) {
        const bl::TrackedPose pose = source.Pose(static_cast<bl::InputDevice>(device));
        bool finite = Finite(pose.position) && Finite(pose.rotation);
        // Every device is asked for every control, the head included, until a value fails; after
        // that the && skips the remaining reads.
        for (int control = 0; control < bl::InputControlCount; ++control)
            finite = finite && Finite(source.ControlValue(static_cast<bl::InputDevice>(device),
                                                          static_cast<bl::InputControl>(control)));
        if (!finite) {
            std::fprintf(stderr, "a replay reached a device with a value that is not finite\n");
            std::abort();
        }
    }
    return 0;
}

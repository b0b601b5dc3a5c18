// Replay text, parsed and played: every input either parses into changes that a scripted source
// applies without a non-finite pose or control, or is refused with the line that failed. The
// same text read as a stream (a small window and line limit, so that short inputs reach both)
// hands out the parsed changes in time order, or refuses a line no later than the parse did, for
// its own reason only when the line is out of order or too long.
#include "FuzzSupport.h"

#include "engine/input/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

std::size_t LineOf(const std::string& error) {
    return static_cast<std::size_t>(std::strtoull(error.c_str() + 5, nullptr, 10));
}

bool SameChange(const bl::ScriptedInputEvent& a, const bl::ScriptedInputEvent& b) {
    return a.time == b.time && a.kind == b.kind && a.device == b.device && a.control == b.control &&
           a.value == b.value && a.hasPosition == b.hasPosition && a.hasRotation == b.hasRotation &&
           a.position == b.position && a.rotation == b.rotation;
}

/// The stream's view of the text against the parse's.
void CheckStream(std::string_view text, const std::optional<std::vector<bl::ScriptedInputEvent>>& parsed,
                 const std::string& parseError) {
    constexpr std::size_t Window = 4;
    constexpr std::size_t MaxLine = 256;
    bl::ReplayReader reader(std::make_unique<std::istringstream>(std::string(text)),
                            {.window = Window, .maxLineBytes = MaxLine});
    std::vector<bl::ScriptedInputEvent> streamed;
    double last = 0;
    while (const bl::ScriptedInputEvent* event = reader.Next()) {
        if (event->time < last)
            Fail("the stream handed out a change before an earlier one");
        last = event->time;
        streamed.push_back(*event);
        reader.Pop();
    }
    const std::string& error = reader.Error();
    if (error.empty()) {
        if (!parsed)
            Fail("the stream took text the parse refused:", parseError);
        std::vector<bl::ScriptedInputEvent> sorted = *parsed;
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const bl::ScriptedInputEvent& a, const bl::ScriptedInputEvent& b) { return a.time < b.time; });
        if (sorted.size() != streamed.size() ||
            !std::equal(sorted.begin(), sorted.end(), streamed.begin(), SameChange))
            Fail("the stream's changes are not the parse's in time order");
        return;
    }
    if (!error.starts_with("line "))
        Fail("stream refusal without its line:", error);
    if (error == parseError)
        return;
    const bool outOfOrder = error.find("out of time order") != std::string::npos;
    const bool tooLong = error.find("is longer than " + std::to_string(MaxLine)) != std::string::npos;
    if (!outOfOrder && !tooLong)
        Fail("the stream refused for another reason than the parse:", error + " / " + parseError);
    if (!parsed && LineOf(error) > LineOf(parseError))
        Fail("the stream refused a later line than the parse:", error + " / " + parseError);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto events = bl::ReplayFile::Parse(text, error);
    bl::fuzz::CheckRefused(events.has_value(), "the replay");
    if (!events && !error.starts_with("line "))
        Fail("refusal without its line:", error);
    CheckStream(text, events, error);
    if (!events)
        return 0;
    bl::ScriptedInputSource source;
    source.Schedule(*events);
    double last = 0;
    for (const bl::ScriptedInputEvent& event : *events)
        if (std::isfinite(event.time) && event.time > last)
            last = event.time;
    source.Update(last);
    for (int device = 0; device < bl::InputDeviceCount; ++device) {
        const bl::TrackedPose pose = source.Pose(static_cast<bl::InputDevice>(device));
        bool finite = Finite(pose.position) && Finite(pose.rotation);
        for (int control = 0; control < bl::InputControlCount; ++control) {
            const auto hand = static_cast<bl::InputDevice>(device);
            const auto which = static_cast<bl::InputControl>(control);
            const bl::Vector2 value = source.ControlValue(hand, which);
            finite = finite && Finite(value);
            // Every value a control took in the step lies within its range, the last one too.
            const bl::InputControlRange range = source.ControlRange(hand, which);
            const float magnitude = bl::ControlMagnitude(which, value);
            if (!(range.lowest <= magnitude && magnitude <= range.highest))
                Fail("a control's value lies outside its range for the step");
        }
        if (!finite)
            Fail("a replay reached a device with a value that is not finite");
    }
    return 0;
}

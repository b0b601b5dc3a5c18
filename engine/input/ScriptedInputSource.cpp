#include "engine/input/ScriptedInputSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bl {
namespace {
constexpr double Now = -std::numeric_limits<double>::infinity();

template <class V> bool AllFinite(const V& value) {
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(value[i]))
            return false;
    return true;
}
} // namespace

ScriptedInputSource::ScriptedInputSource() {
    for (TrackedPose& pose : poses_)
        pose.isTracked = true;
}

void ScriptedInputSource::Schedule(const ScriptedInputEvent& event) {
    // Keep pending changes sorted by time, equal times in scheduling order; a change for a past
    // time goes right after the applied ones so it applies at the next update.
    auto first = events_.begin() + static_cast<std::ptrdiff_t>(next_);
    auto at = std::upper_bound(first, events_.end(), event.time,
                               [](double time, const Pending& e) { return time < e.event.time; });
    events_.insert(at, Pending{event, nextOrder_++});
}

void ScriptedInputSource::Schedule(const std::vector<ScriptedInputEvent>& events) {
    // One sort of the new changes and one merge with the pending ones, whatever their order in
    // the list: inserting a reversed replay one change at a time costs a move of all the rest
    // for each. Both steps are stable, so equal times keep scheduling order.
    const auto byTime = [](const Pending& a, const Pending& b) { return a.event.time < b.event.time; };
    const std::ptrdiff_t pending = static_cast<std::ptrdiff_t>(next_);
    const std::ptrdiff_t added = static_cast<std::ptrdiff_t>(events_.size());
    events_.reserve(events_.size() + events.size());
    for (const ScriptedInputEvent& event : events)
        events_.push_back(Pending{event, nextOrder_++});
    std::stable_sort(events_.begin() + added, events_.end(), byTime);
    std::inplace_merge(events_.begin() + pending, events_.begin() + added, events_.end(), byTime);
}

void ScriptedInputSource::SetPose(double time, InputDevice device, const Vector3& position,
                                  const Quaternion& rotation) {
    ScriptedInputEvent event;
    event.time = time;
    event.kind = ScriptedInputEvent::Kind::Pose;
    event.device = device;
    event.hasPosition = true;
    event.hasRotation = true;
    event.position = position;
    event.rotation = rotation;
    Schedule(event);
}

void ScriptedInputSource::SetControl(double time, InputDevice hand, InputControl control,
                                     const Vector2& value) {
    ScriptedInputEvent event;
    event.time = time;
    event.kind = ScriptedInputEvent::Kind::Control;
    event.device = hand;
    event.control = control;
    event.value = value;
    Schedule(event);
}

void ScriptedInputSource::SetControl(double time, InputDevice hand, InputControl control, float value) {
    SetControl(time, hand, control, Vector2(value, 0.0f));
}

void ScriptedInputSource::SetPose(InputDevice device, const Vector3& position, const Quaternion& rotation) {
    SetPose(Now, device, position, rotation);
}

void ScriptedInputSource::SetPosition(InputDevice device, const Vector3& position) {
    ScriptedInputEvent event;
    event.time = Now;
    event.kind = ScriptedInputEvent::Kind::Pose;
    event.device = device;
    event.hasPosition = true;
    event.position = position;
    Schedule(event);
}

void ScriptedInputSource::SetControl(InputDevice hand, InputControl control, float value) {
    SetControl(Now, hand, control, value);
}

void ScriptedInputSource::SetControl(InputDevice hand, InputControl control, const Vector2& value) {
    SetControl(Now, hand, control, value);
}

void ScriptedInputSource::Play(std::unique_ptr<ScriptedInputStream> stream) {
    if (stream)
        streams_.push_back(Stream{std::move(stream), nextOrder_++});
}

void ScriptedInputSource::ClearPending() {
    events_.resize(next_);
    streams_.clear();
}

void ScriptedInputSource::Update(double time) {
    // This step's ranges start from the values of the previous one.
    for (int device = 0; device < InputDeviceCount; ++device)
        for (int control = 0; control < InputControlCount; ++control) {
            const float magnitude =
                ControlMagnitude(static_cast<InputControl>(control), controls_[device][control]);
            ranges_[device][control] = {magnitude, magnitude};
        }
    // A merge of the scheduled changes and the streams' next ones by time, then scheduling order.
    for (;;) {
        const ScriptedInputEvent* best = nullptr;
        std::uint64_t bestOrder = 0;
        Stream* from = nullptr;
        if (next_ < events_.size() && events_[next_].event.time <= time) {
            best = &events_[next_].event;
            bestOrder = events_[next_].order;
        }
        for (Stream& stream : streams_) {
            const ScriptedInputEvent* event = stream.stream->Next();
            if (event && event->time <= time &&
                (!best || event->time < best->time ||
                 (event->time == best->time && stream.order < bestOrder))) {
                best = event;
                bestOrder = stream.order;
                from = &stream;
            }
        }
        if (!best)
            break;
        Apply(*best);
        if (from)
            from->stream->Pop();
        else
            ++next_;
    }
    std::erase_if(streams_, [](Stream& stream) { return stream.stream->Next() == nullptr; });
    // Drop applied changes once in a while so a long replay does not keep them all.
    if (next_ > 0 && next_ == events_.size()) {
        events_.clear();
        next_ = 0;
    }
}

void ScriptedInputSource::Apply(const ScriptedInputEvent& event) {
    const int device = static_cast<int>(event.device);
    // A value that is not finite would spread NaN through everything that follows the device;
    // such a part of a change is dropped and the device keeps its last value.
    if (event.kind == ScriptedInputEvent::Kind::Pose) {
        TrackedPose& pose = poses_[device];
        if (event.hasPosition && AllFinite(event.position))
            pose.position = event.position;
        if (event.hasRotation && AllFinite(event.rotation) && glm::length(event.rotation) > 0.0f)
            pose.rotation = glm::normalize(event.rotation);
        pose.isTracked = true;
    } else if (event.control != InputControl::Pose && AllFinite(event.value)) {
        controls_[device][static_cast<int>(event.control)] = event.value;
        InputControlRange& range = ranges_[device][static_cast<int>(event.control)];
        const float magnitude = ControlMagnitude(event.control, event.value);
        range.lowest = std::min(range.lowest, magnitude);
        range.highest = std::max(range.highest, magnitude);
    }
}

TrackedPose ScriptedInputSource::Pose(InputDevice device) const {
    return poses_[static_cast<int>(device)];
}

Vector2 ScriptedInputSource::ControlValue(InputDevice hand, InputControl control) const {
    return controls_[static_cast<int>(hand)][static_cast<int>(control)];
}

InputControlRange ScriptedInputSource::ControlRange(InputDevice hand, InputControl control) const {
    return ranges_[static_cast<int>(hand)][static_cast<int>(control)];
}

} // namespace bl

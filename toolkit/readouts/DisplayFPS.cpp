#include "toolkit/readouts/DisplayFPS.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bl {

void DisplayFPS::OnCreate() {
    textOutput_ = GetGameObject().GetComponentInChildren<Text>(true);
    readout_.reserve(32);
}

void DisplayFPS::OnStart() {
    StartSequence(RefreshReadout());
}

void DisplayFPS::OnUpdate(const Clock& clock) {
    deltaTime_ += (clock.unscaledDeltaTime - deltaTime_) * 0.1f;
    milliseconds_ = deltaTime_ * 1000.0f;
    // Before any frame has been averaged the rate would be infinite; the readout shows 0 then.
    const float rate = deltaTime_ > 0.0f ? 1.0f / deltaTime_ : 0.0f;
    framesPerSecond_ = rate < static_cast<float>(std::numeric_limits<int>::max())
                           ? static_cast<int>(rate)
                           : std::numeric_limits<int>::max();
}

Sequence DisplayFPS::RefreshReadout() {
    while (true) {
        ShowReadout();
        co_await WaitSeconds{updateInteval};
    }
}

namespace {

/// Appends `value` (not negative) with one rounded digit after the point and no integer digit
/// below 1, as the readout's number pattern does.
void AppendMilliseconds(std::string& out, float value) {
    const long long tenths = std::llround(std::fabs(static_cast<double>(value)) * 10.0);
    char digits[24];
    if (tenths >= 10) {
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, tenths / 10);
        out.append(digits, error == std::errc() ? end : digits);
    }
    out.push_back('.');
    out.push_back(static_cast<char>('0' + tenths % 10));
}

} // namespace

std::string DisplayFPS::FormatMilliseconds(float value) {
    std::string out;
    AppendMilliseconds(out, value);
    return out;
}

void DisplayFPS::ShowReadout() {
    Text* output = textOutput_.Get();
    if (!output)
        return;
    if (framesPerSecond_ >= goodFpsThreshold)
        output->color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    else if (framesPerSecond_ >= badFpsThreshold)
        output->color = Color(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    else
        output->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    // Built into kept storage, then copied into the label, whose own capacity is reused.
    char digits[16];
    readout_.assign("FPS:");
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, framesPerSecond_);
    readout_.append(digits, error == std::errc() ? end : digits);
    readout_.append("\nMS:");
    AppendMilliseconds(readout_, milliseconds_);
    output->text = readout_;
}

void DisplayFPS::Reflect(TypeBuilder<DisplayFPS>& type) {
    type.Field("updateInteval", &DisplayFPS::updateInteval, {.limit = FieldLimit::Min(0)})
        .State("framesPerSecond", &DisplayFPS::FramesPerSecond);
}

} // namespace bl

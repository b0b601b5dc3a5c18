#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

#include <string>

namespace bl {

/// Shows a smoothed frame rate and frame time in a text component ("FPS:72\nMS:13.9"), green at
/// or above 72 frames per second, yellow at or above 50, red below. The average follows the real
/// frame time, unaffected by time scaling; the text is refreshed every `updateInteval` seconds.
class DisplayFPS : public Component {
public:
    /// At or above this rate the readout is green.
    static constexpr float goodFpsThreshold = 72.0f;
    /// At or above this rate (and below the good one) the readout is yellow; below it, red.
    static constexpr float badFpsThreshold = 50.0f;

    /// = 0.5, seconds. Time between two refreshes of the readout.
    float updateInteval = 0.5f;

    /// Smoothed frame time, seconds.
    float DeltaTime() const { return deltaTime_; }
    /// Smoothed frame time, milliseconds.
    float Milliseconds() const { return milliseconds_; }
    /// Smoothed frame rate, truncated.
    int FramesPerSecond() const { return framesPerSecond_; }
    /// The text component written, or nullptr.
    Text* TextOutput() const { return textOutput_.Get(); }

    /// `value` (not negative) as the readout writes milliseconds: one digit after the point,
    /// rounded, and no integer digit below 1 (13.888 gives "13.9", 0.46 gives ".5").
    static std::string FormatMilliseconds(float value);

    /// Finds the first text component on its object or its children.
    void OnCreate() override;
    /// Begins refreshing the readout.
    void OnStart() override;
    /// Folds this frame's real duration into the average.
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<DisplayFPS>& type);

private:
    Sequence RefreshReadout();
    void ShowReadout();

    Ref<Text> textOutput_;
    float deltaTime_ = 0.0f;
    float milliseconds_ = 0.0f;
    int framesPerSecond_ = 0;
    /// The readout's text, kept so that refreshing reuses its storage.
    std::string readout_;
};

} // namespace bl

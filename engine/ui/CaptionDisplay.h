#pragma once
#include "engine/audio/CaptionTrack.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>
#include <string>

namespace bl {

/// Shows the captions of what the player hears: every line of a caption track (CaptionTrack)
/// whose time has come in a clip that plays in the world, on a label of a canvas. Put on a
/// camera canvas of the head camera, the lines stay in front of the eyes, in the window and in
/// each eye of a headset. Lines show from their start to their end in clip time, the newest at
/// the bottom; a long line wraps at spaces. Each line shown is traced once, as a "caption" event
/// (text, clip, the playing object, the line's start and end). Disabling it (the player's
/// caption setting) clears the label.
class CaptionDisplay final : public Component {
public:
    /// = none: the Text on the own object. The label the lines are written to.
    Ref<Text> label;
    /// = none. Shown while there is a line and hidden otherwise (a dark panel behind the label).
    Ref<GameObject> background;
    /// = 2, 1..4. Most lines shown at once; the newest win.
    int maxLines = 2;
    /// = 48, characters, at least 10. Where a long line wraps (at the last space before it).
    int wrapColumn = 48;

    /// Most lines ever shown at once (maxLines' upper limit).
    static constexpr int MaxLines = 4;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate(const Clock& clock) override;

    /// The text shown now ("" when nothing is said).
    const std::string& Shown() const { return shown_; }

    static void Reflect(TypeBuilder<CaptionDisplay>& type);

private:
    /// A line on show: which line of which voice.
    struct Showing {
        const CaptionTrack::Caption* caption = nullptr;
        std::uint64_t voice = 0;
        bool operator==(const Showing&) const = default;
    };
    void Show(const std::array<Showing, MaxLines>& lines, int count);

    std::array<Showing, MaxLines> showing_{};
    int showingCount_ = 0;
    std::string shown_;
};

} // namespace bl

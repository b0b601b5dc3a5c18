#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <string>

namespace bl {

class TrailRenderer;

/// Draws trails in the air: StartTrail puts a copy of a template carrying a trail renderer on its
/// object, so the line follows it; EndTrail lets the copy go, so the line stays where it was drawn.
class CreateTrail : public Component {
public:
    /// = "". The template (a file of the templates folder, named without ".json") whose copy
    /// carries the trail renderer.
    std::string trailTemplate;

    /// Starts a trail when none is being drawn.
    void StartTrail();
    /// Detaches the trail being drawn from this object and forgets it; nothing when none is.
    void EndTrail();
    /// Width multiplier of the next trail.
    void SetWidth(float value);
    /// Start and end colour of the next trail.
    void SetColor(Color value);

    /// The copy being drawn, or nullptr.
    GameObject* CurrentTrail() const { return currentTrail_.Get(); }
    float Width() const { return width_; }
    const Color& TrailColor() const { return color_; }

    static void Reflect(TypeBuilder<CreateTrail>& type);

private:
    Ref<GameObject> currentTrail_;
    /// = 0.05, metres.
    float width_ = 0.05f;
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace bl

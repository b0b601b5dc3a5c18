#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {

class World;

class Button;

/// Where a pointer met a button.
struct UiHit {
    /// The button met; none for no hit.
    Ref<Button> button;
    /// The point on the button's plane, world space.
    Vector3 point{0.0f};
    /// Along the ray, metres (0 for a touch).
    float distance = 0.0f;
};

/// Finds the button under a pointer among the live buttons (Button::All()) on enabled
/// world-space canvases: a ray meets the plane of each button's rectangle and must land inside
/// it; a touch is a sphere that reaches the plane within the rectangle. Buttons without a
/// RectTransform, on no canvas, or on an overlay or camera canvas are never hit. Allocates nothing.
class UiRaycaster {
public:
    UiRaycaster() = delete;

    /// The nearest button whose rectangle the ray from `origin` along `direction` (any length but
    /// zero) meets within `maxDistance` metres, from the front or the back. False when none.
    static bool Raycast(World& world, const Vector3& origin, const Vector3& direction, float maxDistance, UiHit& hit);
    /// The button whose plane lies nearest to `center` among those within `radius` metres of it,
    /// with the centre's projection onto the plane inside the rectangle. False when none.
    static bool Touch(World& world, const Vector3& center, float radius, UiHit& hit);
    /// Whether pointers can reach the button now: live, with a rectangle, under an enabled
    /// world-space canvas.
    static bool IsPointable(const Button& button);
};

} // namespace bl

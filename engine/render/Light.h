#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

enum class LightType { Directional, Point, Spot };

/// Whether a light's light is stopped by what stands between it and a surface: not at all, with
/// a sharp edge, or with an edge softened over a few texels of its shadow map.
enum class LightShadows { None, Hard, Soft };

/// A light source at the object's position, shining along its forward (directional and spot
/// lights). It lights the scene while the component is enabled.
class Light final : public Component {
public:
    /// = Point.
    LightType type = LightType::Point;
    /// = 30. Full cone angle of a spot light, degrees.
    float spotAngle = 30.0f;
    /// = white.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// = 1. Brightness multiplier.
    float intensity = 1.0f;
    /// = 10. Reach of point and spot lights, metres.
    float range = 10.0f;
    /// = None. Whether opaque lit surfaces between the light and a surface cast a shadow on it
    /// (a spot or directional light through one shadow map, a point light through six).
    LightShadows shadows = LightShadows::None;
    /// = false. An ultraviolet spot light is the only light that shows a UV-reveal material's marks.
    bool ultraviolet = false;

    /// Joins the render world's live lights.
    void OnEnable() override;
    /// Leaves the render world's live lights.
    void OnDisable() override;

    static void Reflect(TypeBuilder<Light>& type) {
        type.EnumField("type", &Light::type, {{"Directional", 0}, {"Point", 1}, {"Spot", 2}})
            .Field("spotAngle", &Light::spotAngle, {.limit = FieldLimit::Range(1, 179)})
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity, {.limit = FieldLimit::Min(0)})
            .Field("range", &Light::range, {.limit = FieldLimit::Min(0)})
            .EnumField("shadows", &Light::shadows, {{"None", 0}, {"Hard", 1}, {"Soft", 2}})
            .Field("ultraviolet", &Light::ultraviolet)
            .SinglePerObject();
    }
};

} // namespace bl

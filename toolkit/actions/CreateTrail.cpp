/*
 * Manages one trail at a time as a copy of a template attached to this object. The reference to
 * the copy marks a trail as running: StartTrail sets it and EndTrail clears it, while width and
 * colour wait in fields until the next start.
 */
#include "toolkit/actions/CreateTrail.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"
#include "engine/render/TrailRenderer.h"

namespace bl {

void CreateTrail::StartTrail() {
    if (currentTrail_)
        return;
    // Instantiate logs its own error when the template cannot be built.
    GameObject* copy = Instantiate(GetWorld(), trailTemplate, &GetTransform());
    if (!copy)
        return;
    copy->GetTransform().SetPositionAndRotation(GetTransform().Position(), GetTransform().Rotation());
    // The renderer may sit on a child of the copy. Width and colour are copied once here, so later
    // SetWidth and SetColor calls leave this trail alone.
    if (TrailRenderer* trail = copy->GetComponentInChildren<TrailRenderer>()) {
        trail->widthMultiplier = width_;
        trail->startColor = color_;
        trail->endColor = color_;
    }
    currentTrail_ = copy;
}

void CreateTrail::EndTrail() {
    GameObject* trail = currentTrail_.Get();
    if (!trail)
        return;
    trail->GetTransform().SetParent(nullptr, true);
    // Clearing the reference is what lets StartTrail run again.
    currentTrail_.Reset();
}

void CreateTrail::SetWidth(float value) {
    width_ = value;
}

void CreateTrail::SetColor(Color value) {
    color_ = value;
}

void CreateTrail::Reflect(TypeBuilder<CreateTrail>& type) {
    type.Field("trailTemplate", &CreateTrail::trailTemplate, {.check = &CheckTemplateName})
        .State("currentTrail", &CreateTrail::CurrentTrail)
        .Operation("StartTrail", &CreateTrail::StartTrail)
        .Operation("EndTrail", &CreateTrail::EndTrail)
        .Operation("SetWidth", &CreateTrail::SetWidth)
        .Operation("SetColor", &CreateTrail::SetColor);
}

} // namespace bl

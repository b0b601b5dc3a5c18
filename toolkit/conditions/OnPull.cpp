/*
 * Compares, on each update, the straight-line distance between a watched interactor and its
 * starting point with the threshold, and raises an event when the result differs from the stored
 * one. BeginCheck has to supply an interactor first; without one the update does nothing. EndCheck
 * raises OnEnd directly, whatever the distance was.
 */
#include "toolkit/conditions/OnPull.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

void OnPull::BeginCheck(Object* interactor) {
    XRBaseInteractor* watched = dynamic_cast<XRBaseInteractor*>(interactor);
    if (!watched)
        if (auto* interactable = dynamic_cast<XRBaseInteractable*>(interactor))
            watched = interactable->FirstInteractorSelecting();
    pullInteractor_ = watched;
    startPosition_ = watched ? watched->GetTransform().Position() : Vector3(0.0f);
}

void OnPull::EndCheck(Object*) {
    pullInteractor_.Reset();
    startPosition_ = Vector3(0.0f);
    OnEnd.Invoke();
}

void OnPull::OnUpdate(const Clock& /*clock*/) {
    const XRBaseInteractor* interactor = pullInteractor_.Get();
    if (!interactor)
        return;
    const float distance = glm::length(interactor->GetTransform().Position() - startPosition_);
    // True means beyond the threshold, despite the name: with a threshold of 1, a distance of 1.2
    // gives true and exactly 1 gives false.
    const bool within = distance > threshold;
    // An unchanged result is not a crossing, so holding the pull raises nothing more.
    if (within == withinThreshold_)
        return;
    withinThreshold_ = within;
    if (within)
        OnBegin.Invoke();
    else
        OnEnd.Invoke();
}

void OnPull::Reflect(TypeBuilder<OnPull>& type) {
    type.Field("threshold", &OnPull::threshold, {.tooltip = "Distance threshold the interactor must break"})
        .Field("OnBegin", &OnPull::OnBegin)
        .Field("OnEnd", &OnPull::OnEnd)
        .Operation("BeginCheck", &OnPull::BeginCheck)
        .Operation("EndCheck", &OnPull::EndCheck)
        .Raises("OnEnd")
        .State("pullInteractor", &OnPull::PullInteractor)
        .State("startPosition", &OnPull::StartPosition)
        .State("withinThreshold", &OnPull::WithinThreshold);
}

} // namespace bl

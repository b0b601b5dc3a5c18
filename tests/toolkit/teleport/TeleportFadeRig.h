#pragma once
// A player rig with a teleportation provider, a fade canvas in front of the view and a touchable
// teleport target in reach of the right hand, whose spot is 3 m along x.
#include "engine/physics/SphereCollider.h"
#include "engine/xr/TeleportationProvider.h"
#include "engine/xr/XrTestRig.h"
#include "toolkit/actions/FadeCanvas.h"

#include <string>
#include <vector>

namespace bl::testing {

struct TeleportFadeRig {
    TeleportFadeRig() {
        provider = &rig.origin->AddComponent<TeleportationProvider>();
        rig.head->SetTag("MainCamera");
        fadeObject = &rig.test.Create("Fade");
        fadeObject->AddComponent<Canvas>();
        fadeObject->AddComponent<CanvasGroup>().alpha = 0.0f;
        fade = &fadeObject->AddComponent<FadeCanvas>();
        spot = &rig.test.Create("Spot", {3, 0, 0});
    }
    /// Makes the target of type T on an inactive object, lets `configure` set it, then activates.
    template <class T, class F> T& Target(F&& configure) {
        GameObject& object = rig.test.Create("Pad", {0, 1, 0.5f});
        object.SetActive(false);
        object.AddComponent<SphereCollider>().radius = 0.1f;
        T& target = object.AddComponent<T>();
        configure(target);
        object.SetActive(true);
        target.selectEntered.Add([this](const SelectEnterEventArgs&) { Note("selectEntered"); });
        target.selectExited.Add([this](const SelectExitEventArgs&) { Note("selectExited"); });
        target.activated.Add([this](const ActivateEventArgs&) { Note("activated"); });
        target.deactivated.Add([this](const DeactivateEventArgs&) { Note("deactivated"); });
        return target;
    }
    void Grab() {
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
    }
    void Release() { rig.Grip(InputDevice::RightHand, 0.0f); }
    /// Steps one frame and notes "teleported" in the frame the head arrives at the spot.
    void Step() {
        rig.Step();
        const bool there = std::abs(rig.xrOrigin->CameraPosition().x - 3.0f) < 1e-3f;
        if (there && !arrived)
            Note("teleported");
        arrived = there;
    }
    void StepSeconds(double seconds) {
        const double end = rig.test.world().GetClock().time + seconds - 1e-9;
        while (rig.test.world().GetClock().time < end)
            Step();
    }
    void Note(const std::string& event) {
        // The world's teardown cancels the selection; nothing is recorded by then.
        if (closing)
            return;
        events.push_back(event + "@" + std::to_string(rig.test.world().GetClock().frameCount));
    }
    std::uint64_t Frame() { return rig.test.world().GetClock().frameCount; }
    /// The events noted since the last call, without their frames.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const std::string& e : events)
            names.push_back(e.substr(0, e.find('@')));
        events.clear();
        return names;
    }
    /// The frame an event was noted in (0 if it was not).
    std::uint64_t FrameOf(const std::string& event) const {
        for (const std::string& e : events)
            if (e.substr(0, e.find('@')) == event)
                return std::stoull(e.substr(e.find('@') + 1));
        return 0;
    }

    ~TeleportFadeRig() { closing = true; }

    // Declared before the rig, so that they outlive the world that raises into them.
    std::vector<std::string> events;
    bool closing = false;
    XrTestRig rig;
    TeleportationProvider* provider = nullptr;
    GameObject* fadeObject = nullptr;
    FadeCanvas* fade = nullptr;
    GameObject* spot = nullptr;
    bool arrived = false;
};

} // namespace bl::testing

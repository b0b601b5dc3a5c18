#pragma once
// A player rig for interaction tests: an interaction manager, an XROrigin with a camera offset,
// a tracked head camera and two tracked hands with touch interactors, driven through the
// scripted input source. Hand positions are in tracking space (the rig starts at the origin).
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XROrigin.h"
#include "support/TestWorld.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl::testing {

/// Records interaction events as "event:interactor" strings, in the order they were raised. The
/// record outlives the recorder: the world's teardown may still raise events after a test's end.
class InteractionRecorder {
public:
    void Watch(XRBaseInteractable& interactable) {
        interactable.hoverEntered.Add(
            [events = events_](const HoverEnterEventArgs& a) { Note(*events, "hoverEntered", a); });
        interactable.hoverExited.Add(
            [events = events_](const HoverExitEventArgs& a) { Note(*events, "hoverExited", a); });
        interactable.firstSelectEntered.Add(
            [events = events_](const SelectEnterEventArgs& a) { Note(*events, "firstSelectEntered", a); });
        interactable.selectEntered.Add(
            [events = events_](const SelectEnterEventArgs& a) { Note(*events, "selectEntered", a); });
        interactable.selectExited.Add([events = events_](const SelectExitEventArgs& a) {
            Note(*events, a.isCanceled ? "selectCanceled" : "selectExited", a);
        });
        interactable.lastSelectExited.Add(
            [events = events_](const SelectExitEventArgs& a) { Note(*events, "lastSelectExited", a); });
        interactable.activated.Add(
            [events = events_](const ActivateEventArgs& a) { Note(*events, "activated", a); });
        interactable.deactivated.Add(
            [events = events_](const DeactivateEventArgs& a) { Note(*events, "deactivated", a); });
    }
    void Watch(XRBaseInteractor& interactor) {
        interactor.hoverEntered.Add([events = events_](const HoverEnterEventArgs& a) {
            Note(*events, "interactor.hoverEntered", a);
        });
        interactor.hoverExited.Add(
            [events = events_](const HoverExitEventArgs& a) { Note(*events, "interactor.hoverExited", a); });
        interactor.selectEntered.Add([events = events_](const SelectEnterEventArgs& a) {
            Note(*events, "interactor.selectEntered", a);
        });
        interactor.selectExited.Add([events = events_](const SelectExitEventArgs& a) {
            Note(*events, "interactor.selectExited", a);
        });
    }
    /// The events since the last call.
    std::vector<std::string> Take() { return std::exchange(*events_, {}); }

private:
    static void Note(std::vector<std::string>& events, const char* event,
                     const BaseInteractionEventArgs& args) {
        XRBaseInteractor* interactor = args.interactorObject.Get();
        events.push_back(std::string(event) + ":" + (interactor ? interactor->ObjectName() : "none"));
    }
    std::shared_ptr<std::vector<std::string>> events_ = std::make_shared<std::vector<std::string>>();
};

class XrTestRig {
public:
    XrTestRig() {
        GameObject& managerObject = test.Create("XR Interaction Manager");
        manager = &managerObject.AddComponent<XRInteractionManager>();
        origin = &test.Create("XR Origin");
        cameraOffset = &test.CreateChild(*origin, "Camera Offset");
        head = &test.CreateChild(*cameraOffset, "Main Camera");
        head->AddComponent<Camera>();
        head->AddComponent<TrackedPoseDriver>().device = InputDevice::Head;
        xrOrigin = &origin->AddComponent<XROrigin>();
        xrOrigin->cameraFloorOffsetObject = cameraOffset;
        hands[0] = &MakeHand("Left Hand", InputDevice::LeftHand, Handedness::Left);
        hands[1] = &MakeHand("Right Hand", InputDevice::RightHand, Handedness::Right);
        left = hands[0]->GetComponent<XRDirectInteractor>();
        right = hands[1]->GetComponent<XRDirectInteractor>();
        // Hands start far apart and away from anything a test places near the origin.
        SetHand(InputDevice::LeftHand, Vector3(-5, 1, 0));
        SetHand(InputDevice::RightHand, Vector3(5, 1, 0));
        SetHead(Vector3(0, 1.6f, 0));
        Step();
    }

    ScriptedInputSource& input() { return test.world().System<InputSystem>().Scripted(); }
    InputSystem& inputSystem() { return test.world().System<InputSystem>(); }

    /// Moves a tracked device (tracking space), taking effect at the next step.
    void SetHand(InputDevice hand, const Vector3& position) { input().SetPosition(hand, position); }
    void SetHead(const Vector3& position) { input().SetPosition(InputDevice::Head, position); }
    void Grip(InputDevice hand, float value) { input().SetControl(hand, InputControl::Grip, value); }
    void Trigger(InputDevice hand, float value) { input().SetControl(hand, InputControl::Trigger, value); }
    void Step(int frames = 1) { test.Step(frames); }

    /// A grabbable ball: sphere collider, rigid body without gravity, grab interactable.
    XRGrabInteractable& Ball(const std::string& name, const Vector3& position, float radius = 0.05f) {
        GameObject& object = test.Create(name, position);
        object.AddComponent<SphereCollider>().radius = radius;
        object.AddComponent<Rigidbody>().useGravity = false;
        return object.AddComponent<XRGrabInteractable>();
    }

    TestWorld test;
    XRInteractionManager* manager = nullptr;
    GameObject* origin = nullptr;
    GameObject* cameraOffset = nullptr;
    GameObject* head = nullptr;
    XROrigin* xrOrigin = nullptr;
    GameObject* hands[2] = {nullptr, nullptr};
    XRDirectInteractor* left = nullptr;
    XRDirectInteractor* right = nullptr;

private:
    GameObject& MakeHand(const std::string& name, InputDevice device, Handedness handedness) {
        GameObject& hand = test.CreateChild(*cameraOffset, name);
        hand.AddComponent<TrackedPoseDriver>().device = device;
        hand.AddComponent<XRDirectInteractor>().handedness = handedness;
        return hand;
    }
};

} // namespace bl::testing

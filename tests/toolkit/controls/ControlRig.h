#pragma once
/// A player rig for checking that a control reads the hand in its own frame: the rig's root holds
/// a touching right hand, driven in the rig's tracking space, and a mount that carries the
/// control. Moved, the root is translated, turned 30 degrees about x and 45 about y and scaled
/// 2x, and the mount and the control are turned and placed in it too; otherwise everything is the
/// identity and the control's frame is the world's.
///
/// The hand is placed in the control's own frame (HandAt), so the same motion on both rigs must
/// give the same readings.
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/xr/XRDirectInteractor.h"
#include "support/TestWorld.h"

namespace bl::testing {

struct ControlRig {
    ControlRig(TestWorld& w, bool moved)
        : world(w.world()), root(w.Create("Rig")), mount(w.CreateChild(root, "Mount")),
          control(w.CreateChild(mount, "Control")), hand(w.CreateChild(root, "Right Hand")) {
        if (moved) {
            root.GetTransform().SetPositionAndRotation({3, -1, 2}, math::Euler(30, 45, 0));
            root.GetTransform().SetLocalScale(Vector3(2.0f));
            // Past 90 degrees about z, the control's up points below the world's horizon.
            mount.GetTransform().SetLocalPosition({0.2f, 1.0f, 0.4f});
            mount.GetTransform().SetLocalRotation(math::Euler(10, 0, 110));
            control.GetTransform().SetLocalPosition({0, 0.1f, 0.3f});
            control.GetTransform().SetLocalRotation(math::Euler(0, -25, 0));
        }
        control.AddComponent<BoxCollider>().size = Vector3(0.4f);
        hand.SetActive(false);
        hand.AddComponent<TrackedPoseDriver>().device = InputDevice::RightHand;
        auto& interactor = hand.AddComponent<XRDirectInteractor>();
        interactor.handedness = Handedness::Right;
        interactor.touchRadius = 0.05f;
        hand.SetActive(true);
        HandAt({0, 0.05f, 0});
    }

    /// Places the hand at a pose given in the control's frame (metres of the control's local
    /// space), taking effect at the next step.
    void HandAt(const Vector3& position, const Quaternion& rotation = math::Identity()) {
        // The control's pose in tracking space: the mount carries no scale, so it is rigid.
        const Transform& m = mount.GetTransform();
        const Transform& c = control.GetTransform();
        const Vector3 origin = m.LocalPosition() + m.LocalRotation() * c.LocalPosition();
        const Quaternion turn = m.LocalRotation() * c.LocalRotation();
        world.System<InputSystem>().Scripted().SetPose(InputDevice::RightHand, origin + turn * position,
                                                       glm::normalize(turn * rotation));
    }
    void Grip(bool held) {
        world.System<InputSystem>().Scripted().SetControl(InputDevice::RightHand, InputControl::Grip,
                                                          held ? 1.0f : 0.0f);
    }

    World& world;
    GameObject& root;
    GameObject& mount;
    GameObject& control;
    GameObject& hand;
};

} // namespace bl::testing

/*
 * Checks when a socket takes hold of a grab ball and when it lets go: after a hand's release, when
 * a hand grips the ball again, and when the socket is switched off. SocketRig starts each test
 * with the key already in the right hand. The tests then script the hand's position and grip, and
 * step frames so that the input reaches the selection state before it is checked.
 */
#include "engine/xr/XRSocketInteractor.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {

struct SocketRig : XrTestRig {
    SocketRig() {
        GameObject& lock = test.Create("Lock", Vector3(1, 1, 1));
        // World attach point: (1, 1 + 0.05, 1), where the tests expect the key to rest.
        GameObject& keyhole = test.CreateChild(lock, "Keyhole", Vector3(0, 0.05f, 0));
        socket = &lock.AddComponent<XRSocketInteractor>();
        socket->attachTransform = &keyhole.GetTransform();
        key = &Ball("Key", Vector3(0, 1, 0.5f), 0.02f);
        // Pick the key up with the right hand.
        SetHand(InputDevice::RightHand, Vector3(0, 1, 0.5f));
        Grip(InputDevice::RightHand, 1.0f);
        Step();
    }
    void DropKeyInSocket() {
        SetHand(InputDevice::RightHand, Vector3(1, 1.05f, 1));
        // Carries the key over while still gripped; releasing before this frame would drop it back
        // at its start.
        Step();
        Grip(InputDevice::RightHand, 0.0f);
        Step(2);
    }
    XRSocketInteractor* socket = nullptr;
    XRGrabInteractable* key = nullptr;
};

} // namespace

TEST(XRSocketInteractor, TakesAReleasedGrabInteractableInItsVolume) {
    SocketRig rig;
    ASSERT_TRUE(rig.key->IsSelectedBy(*rig.right));
    rig.SetHand(InputDevice::RightHand, Vector3(1, 1.05f, 1));
    rig.Step(3);
    EXPECT_FALSE(rig.key->IsSelectedBy(*rig.socket)); // a hand holds it
    EXPECT_TRUE(rig.key->IsSelectedBy(*rig.right));

    // The hand ends 0.25 above the keyhole, so a key still following it would fail the 1e-4
    // position check.
    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.SetHand(InputDevice::RightHand, Vector3(1, 1.3f, 1)); // the hand leaves; the key stays
    rig.Step(2);
    ASSERT_TRUE(rig.key->IsSelectedBy(*rig.socket));
    EXPECT_TRUE(rig.key->GetRigidbody()->IsKinematic());
    EXPECT_LT(glm::length(rig.key->GetTransform().Position() - Vector3(1, 1.05f, 1)), 1e-4f);
}

TEST(XRSocketInteractor, AHandTakesTheInteractableOut) {
    SocketRig rig;
    rig.DropKeyInSocket();
    ASSERT_TRUE(rig.key->IsSelectedBy(*rig.socket));
    int socketExits = 0;
    rig.socket->selectExited.Add([&](const SelectExitEventArgs&) { ++socketExits; });
    // The hand is still at the keyhole from the drop, so gripping is enough.
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_TRUE(rig.key->IsSelectedBy(*rig.right));
    EXPECT_EQ(socketExits, 1);
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0));
    rig.Step(3);
    EXPECT_FALSE(rig.socket->HasSelection());
}

TEST(XRSocketInteractor, DisablingOrDeactivatingTheSocketReleases) {
    for (bool disable : {true, false}) {
        SocketRig rig;
        rig.DropKeyInSocket();
        ASSERT_TRUE(rig.key->IsSelectedBy(*rig.socket));
        if (disable)
            rig.socket->SetEnabled(false);
        else
            rig.socket->socketActive = false;
        rig.Step(2);
        EXPECT_FALSE(rig.key->IsSelected()) << disable;
        // The socket holds the key kinematic; letting go must hand the body back to the
        // simulation.
        EXPECT_FALSE(rig.key->GetRigidbody()->IsKinematic()) << disable;
    }
}

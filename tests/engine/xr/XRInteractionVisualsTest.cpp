/*
 * Checks the box, socket and ray helpers drawn around XR hands by posing scripted hands, stepping
 * the world and reading back the counts and objects that the interaction system's visuals report.
 * Input is set first and takes effect in the following step, so the checks come after a step. The
 * shared rig adds a socket and a small key to the base player rig, and installs a device that
 * counts as showing frames unless a test asks for a headless run.
 */
#include "engine/xr/XRInteractionVisuals.h"

#include "XrTestRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/xr/XRInteractionSystem.h"
#include "engine/xr/XRRayInteractor.h"
#include "engine/xr/XRSocketInteractor.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {

/// A device that shows frames (as a window or a headset does), drawing nothing.
class ShowingDevice final : public RenderDevice {
public:
    std::string_view Name() const override { return "showing"; }
};

struct VisualsRig : XrTestRig {
    explicit VisualsRig(bool showing = true) {
        // XrTestRig's constructor has already stepped once with the default device; the Step()
        // below is the first with this one, the socket and the key.
        if (showing)
            test.world().System<RenderSystem>().SetDevice(std::make_unique<ShowingDevice>());
        GameObject& lock = test.Create("Lock", Vector3(1, 1, 1));
        socket = &lock.AddComponent<XRSocketInteractor>();
        key = &Ball("Key", Vector3(0, 1, 0.5f), 0.02f);
        Step();
    }
    const XRInteractionVisuals& Visuals() { return test.world().System<XRInteractionSystem>().Visuals(); }
    static bool Shown(const GameObject* object) {
        const auto* renderer = object ? object->GetComponent<MeshRenderer>() : nullptr;
        return renderer && renderer->IsActiveAndEnabled();
    }

    XRSocketInteractor* socket = nullptr;
    XRGrabInteractable* key = nullptr;
};

} // namespace

TEST(XRInteractionVisuals, AHandShowsWhatItWouldTakeAndASocketWhereACarriedItemGoes) {
    VisualsRig rig;
    EXPECT_EQ(rig.Visuals().HoverShown(), 0);
    // The hand comes near the key: a box around the key.
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Step();
    ASSERT_EQ(rig.Visuals().HoverShown(), 1);
    const GameObject* box = rig.Visuals().HoverObject(0);
    ASSERT_TRUE(VisualsRig::Shown(box));
    EXPECT_LT(glm::length(box->GetTransform().Position() - Vector3(0, 1, 0.5f)), 1e-3f);
    // The key's radius is 0.02, so its collider is 0.04 across and a box enclosing it must be
    // larger.
    EXPECT_GT(box->GetTransform().LocalScale().x, 0.04f) << "around the key's collider";
    EXPECT_EQ(box->GetComponent<Collider>(), nullptr) << "no query may meet a visual";

    // Taken, it is held, not offered: the box goes. Carried near the socket, the socket glows.
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(rig.Visuals().HoverShown(), 0);
    // Reads the pointer taken before the grab, so the box has to be hidden rather than destroyed.
    EXPECT_FALSE(VisualsRig::Shown(box));
    EXPECT_EQ(rig.Visuals().SocketShown(), 0) << "far from the socket";
    rig.SetHand(InputDevice::RightHand, Vector3(1, 1.02f, 1));
    rig.Step(2);
    ASSERT_EQ(rig.Visuals().SocketShown(), 1);
    // The hand is 2 cm above the socket, so the tight tolerance proves the glow sits at the
    // socket, not at the hand.
    EXPECT_LT(glm::length(rig.Visuals().SocketObject(0)->GetTransform().Position() - Vector3(1, 1, 1)),
              1e-4f);

    // Let go there: the socket holds the key and shows nothing more.
    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.SetHand(InputDevice::RightHand, Vector3(1, 1.4f, 1));
    rig.Step(2);
    ASSERT_TRUE(rig.key->IsSelectedBy(*rig.socket));
    EXPECT_EQ(rig.Visuals().SocketShown(), 0);
}

TEST(XRInteractionVisuals, NothingIsMadeWhereNoFrameIsShown) {
    VisualsRig rig(/*showing=*/false);
    // Counted once the rig's own objects exist, so a visual made by the later steps would raise
    // it.
    const std::size_t objects = rig.test.world().ObjectCount();
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Step(2);
    EXPECT_EQ(rig.Visuals().HoverShown(), 0);
    EXPECT_EQ(rig.test.world().ObjectCount(), objects) << "a headless run's world stays as it was";
}

TEST(XRInteractionVisuals, APointingHandDrawsItsRayToWhatItMeets) {
    VisualsRig rig;
    GameObject& wall = rig.test.Create("Wall", Vector3(0, 1, 3));
    wall.AddComponent<BoxCollider>().size = Vector3(4, 4, 0.1f);
    GameObject& pointer = rig.test.Create("Pointer", Vector3(0.5f, 1, 0)); // clear of the key
    pointer.AddComponent<XRRayInteractor>();
    rig.Step();
    ASSERT_EQ(rig.Visuals().RaysShown(), 1);
    const Transform& ray = rig.Visuals().RayObject(0)->GetTransform();
    // A thin box from the hand to the wall's face, 2.95 m on.
    EXPECT_NEAR(ray.LocalScale().z, 2.95f, 1e-3f);
    // The box is placed by its centre, halfway along the ray: 2.95 / 2 = 1.475.
    EXPECT_LT(glm::length(ray.Position() - Vector3(0.5f, 1, 1.475f)), 1e-3f);
}

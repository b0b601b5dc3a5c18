#include "engine/xr/XRInteractionSystem.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bl;
using bl::testing::InteractionRecorder;
using bl::testing::TestWorld;

namespace {

using Objects = std::vector<std::unique_ptr<GameObject>>;
using Events = std::vector<std::string>;

/// Two scenes built in code, "A" and "B": each holds a grab ball "Ball" + the scene's name in
/// front of the player and, unless told otherwise for "B", a manager object of its own. A rig
/// with a touching right hand is made in "A" and kept across loads.
struct KeptRig {
    explicit KeptRig(bool sceneBHasManager) {
        SceneManager& scenes = t.world().Scenes();
        scenes.RegisterScene("A", "A");
        scenes.RegisterScene("B", "B");
        scenes.SetBuilder(
            [sceneBHasManager](World& world, const std::string& name, Objects& objects, std::string&) {
                if (name == "A" || sceneBHasManager) {
                    auto manager = world.CreateDetachedObject("XR Interaction Manager");
                    manager->AddComponent<XRInteractionManager>();
                    objects.push_back(std::move(manager));
                }
                auto ball = world.CreateDetachedObject("Ball" + name);
                ball->GetTransform().SetPosition(Vector3(0, 1, 0.5f));
                ball->AddComponent<SphereCollider>().radius = 0.05f;
                ball->AddComponent<Rigidbody>().useGravity = false;
                ball->AddComponent<XRGrabInteractable>();
                objects.push_back(std::move(ball));
                return true;
            });
        EXPECT_TRUE(scenes.LoadSceneNow("A"));

        GameObject& rig = t.Create("Rig");
        GameObject& handObject = t.CreateChild(rig, "Right Hand");
        handObject.AddComponent<TrackedPoseDriver>().device = InputDevice::RightHand;
        hand = &handObject.AddComponent<XRDirectInteractor>();
        hand->handedness = Handedness::Right;
        t.world().KeepAcrossLoads(rig);
        Touch(false);
        t.Step();
    }

    ScriptedInputSource& Input() { return t.world().System<InputSystem>().Scripted(); }
    void Touch(bool touching) {
        Input().SetPosition(InputDevice::RightHand, touching ? Vector3(0, 1, 0.45f) : Vector3(5, 1, 0));
    }
    void Grip(bool held) {
        Input().SetControl(InputDevice::RightHand, InputControl::Grip, held ? 1.0f : 0.0f);
    }
    XRGrabInteractable* BallOf(const std::string& scene) {
        GameObject* object = t.world().Find("Ball" + scene);
        return object ? object->GetComponent<XRGrabInteractable>() : nullptr;
    }
    /// Loads a scene at the end of the next frame, holding on to what the hand grabbed.
    void Load(const std::string& scene) {
        ASSERT_TRUE(t.world().Scenes().LoadScene(scene));
        t.Step();
        ASSERT_EQ(t.world().Scenes().ActiveScene().Name(), scene);
    }
    /// Lets go and grips again while touching the ball of `scene`: the hand must take it.
    void Regrab(const std::string& scene) {
        XRGrabInteractable* ball = BallOf(scene);
        ASSERT_TRUE(ball);
        Touch(true);
        Grip(false);
        t.Step();
        Grip(true);
        t.Step();
        EXPECT_TRUE(hand->IsSelecting(*ball));
        EXPECT_TRUE(ball->IsGrabbed());
        ASSERT_TRUE(hand->RegisteredManager());
        EXPECT_EQ(hand->RegisteredManager(), ball->RegisteredManager());
        EXPECT_EQ(hand->RegisteredManager()->GetGameObject().GetScene(), t.world().Scenes().ActiveScene())
            << "the manager belongs to the loaded scene, not to the kept rig";
        // The grab follows the hand.
        Input().SetPosition(InputDevice::RightHand, Vector3(0.2f, 1.2f, 0.45f));
        t.Step();
        EXPECT_NEAR(glm::length(ball->GetTransform().Position() - Vector3(0.2f, 1.2f, 0.45f)), 0.0f, 1e-4f);
    }

    TestWorld t;
    XRDirectInteractor* hand = nullptr;
};

} // namespace

TEST(XRInteractionSystem, AHandKeptAcrossLoadsGrabsTheNextScenesInteractables) {
    for (bool sceneBHasManager : {true, false}) {
        SCOPED_TRACE(sceneBHasManager ? "scene B has its own manager" : "scene B's ball makes one");
        KeptRig rig(sceneBHasManager);
        rig.Regrab("A");
        InteractionRecorder recorder;
        recorder.Watch(*rig.hand);
        rig.t.Step();
        recorder.Take();

        // The load takes the held ball away with its scene: the hand hears the end and keeps no
        // entry of the ball or of the old manager.
        rig.Load("B");
        EXPECT_EQ(recorder.Take(),
                  (Events{"interactor.selectExited:Right Hand", "interactor.hoverExited:Right Hand"}));
        EXPECT_TRUE(rig.hand->InteractablesSelected().empty());
        EXPECT_TRUE(rig.hand->InteractablesHovered().empty());
        EXPECT_FALSE(rig.hand->RegisteredManager());

        rig.Regrab("B");
        // And on to a third scene, made afresh: nothing of "B" stays behind with the rig.
        rig.Load("A");
        rig.Regrab("A");
        std::vector<XRInteractionManager*> managers;
        rig.t.world().FindAllOfType(managers, true);
        EXPECT_EQ(managers.size(), 1u);
    }
}

TEST(XRInteractionSystem, PeersOfADestroyedManagerFindANewOneAtTheNextStep) {
    bl::testing::XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    const Ref<XRInteractionManager> old(rig.manager);
    rig.test.world().Destroy(&rig.manager->GetGameObject());
    rig.Step();
    ASSERT_FALSE(old);
    EXPECT_FALSE(ball.RegisteredManager());
    rig.Step();
    XRInteractionManager* manager = ball.RegisteredManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(rig.right->RegisteredManager(), manager);
    EXPECT_EQ(rig.left->RegisteredManager(), manager);
    EXPECT_EQ(manager->InteractorCount(), 2u);
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_TRUE(rig.right->IsSelecting(ball));
}

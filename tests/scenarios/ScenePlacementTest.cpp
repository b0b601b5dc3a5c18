// Where the room's creatures stand, hang and reach and where its lightning comes from, from the
// scene as loaded: skinned meshes are bent on the CPU here exactly as the renderer's skinning
// matrices bend them, so a moved object, a retimed clip or a changed model shows up as a limb
// through the ceiling, a figure floating off the floor or a flash from inside the room.
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/CeilingMonsterJumpscare.h"
#include "scenarios/ScenarioRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace bl {
namespace {

using testing::TestWorld;

/// The lowest and highest world point of every skinned mesh below `root`, in its current pose.
struct Extent {
    Vector3 low{std::numeric_limits<float>::max()};
    Vector3 high{std::numeric_limits<float>::lowest()};
};

Extent SkinnedExtent(const GameObject& root) {
    std::vector<SkinnedMeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    Extent extent;
    std::array<Matrix4, SkinnedMeshRenderer::MaxBones> skin{};
    for (const SkinnedMeshRenderer* renderer : renderers) {
        const Mesh* mesh = renderer->sharedMesh.Get();
        if (!mesh || !mesh->IsSkinned())
            continue;
        const std::size_t bones = renderer->SkinMatrices(skin);
        const Matrix4 toWorld = renderer->GetTransform().LocalToWorldMatrix();
        for (std::size_t v = 0; v < mesh->Vertices().size(); ++v) {
            Matrix4 blend(0.0f);
            for (int k = 0; k < 4; ++k) {
                const std::size_t bone = mesh->BoneIndices()[v][static_cast<std::size_t>(k)];
                if (bone < bones)
                    blend += skin[bone] * mesh->BoneWeights()[v][k];
            }
            const Vector3 world = Vector3(toWorld * blend * Vector4(mesh->Vertices()[v], 1.0f));
            extent.low = glm::min(extent.low, world);
            extent.high = glm::max(extent.high, world);
        }
    }
    return extent;
}

class ScenePlacement : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("BLACKLIGHT_ASSETS");
        ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
        InstallSceneFiles(test.world(), assets);
        std::string error;
        ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
        test.Step();
    }

    /// An object by its path from a root of the scene, active or not.
    GameObject& Find(const std::string& path) {
        const std::size_t slash = path.find('/');
        GameObject* found = test.world().Find(path.substr(0, slash));
        if (found && slash != std::string::npos) {
            Transform* below = found->GetTransform().Find(path.substr(slash + 1));
            found = below ? &below->GetGameObject() : nullptr;
        }
        if (!found)
            ADD_FAILURE() << "the room has no '" << path << "'";
        return found ? *found : *test.world().Find("Room");
    }

    /// The underside of a box collider (the room's ceiling) or its top (the floor).
    float Face(const std::string& path, float side) {
        const GameObject& object = Find(path);
        const auto* box = object.GetComponent<BoxCollider>();
        EXPECT_NE(box, nullptr) << path;
        return box ? object.GetTransform().Position().y + box->center.y + side * box->size.y * 0.5f : 0.0f;
    }

    TestWorld test;
};

TEST_F(ScenePlacement, TheCeilingCrawlerClingsUnderTheCeilingThroughItsClipsAndItsHeadSpin) {
    const float ceiling = Face("Room/Ceiling", -1.0f);
    GameObject& figure = Find("Ceiling Monster/Figure");
    auto* animator = figure.GetComponent<Animator>();
    const auto* scare = test.world().FindFirstOfType<CeilingMonsterJumpscare>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(scare, nullptr);
    const HumanBodyBones torso[] = {HumanBodyBones::Hips, HumanBodyBones::Spine, HumanBodyBones::Chest,
                                    HumanBodyBones::Neck, HumanBodyBones::Head};
    int poses = 0;
    auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        ++poses;
        const Extent extent = SkinnedExtent(figure);
        EXPECT_LT(extent.high.y, ceiling) << "no limb through the ceiling";
        EXPECT_GT(extent.high.y, ceiling - 0.05f) << "its hands and feet grip the ceiling";
        for (HumanBodyBones bone : torso) {
            const Transform* joint = animator->GetBoneTransform(bone);
            ASSERT_NE(joint, nullptr);
            EXPECT_LE(ceiling - joint->Position().y, 0.3f) << "the body hangs within 0.3 m of the ceiling";
            EXPECT_GT(ceiling - joint->Position().y, 0.0f);
        }
    };
    // The idle's whole loop, then the crawl's from the cross-fade on, a frame in five.
    for (int frame = 0; frame < 72 * 4; frame += 5) {
        check("idle, frame " + std::to_string(frame));
        test.Step(5);
    }
    animator->SetTrigger("Crawl");
    for (int frame = 0; frame < 72 * 2; frame += 5) {
        check("crawl, frame " + std::to_string(frame));
        test.Step(5);
    }
    EXPECT_TRUE(animator->IsInState("Crawl"));
    // The head spin turns the head bone about its own axis on top of the animated pose.
    Transform* head = animator->GetBoneTransform(HumanBodyBones::Head);
    ASSERT_NE(head, nullptr);
    const Quaternion pose = head->LocalRotation();
    for (float angle = 0.0f; angle < 360.0f; angle += 20.0f) {
        head->SetLocalRotation(pose * glm::angleAxis(angle * Deg2Rad, glm::normalize(scare->headSpinLocalAxis)));
        check("head spun " + std::to_string(static_cast<int>(angle)) + " degrees");
    }
    EXPECT_GT(poses, 100);
}

TEST_F(ScenePlacement, TheStandingFiguresStandOnTheFloorAndTheWindowFigureOutsideTheWindow) {
    const float floor = Face("Room/Floor", 1.0f);
    struct Case {
        const char* figure;
        const char* where;
    };
    for (const Case& c : {Case{"Behind You Encounter/Monster_MovementRoot/Monster", "in the room"},
                          Case{"Ending Character_MovementRoot/Ending Character/Figure", "in the hallway"},
                          Case{"Window Lightning/Window Monster", "outside the window"}}) {
        SCOPED_TRACE(c.figure);
        const Extent extent = SkinnedExtent(Find(c.figure));
        // The window figure stands on the ground outside, 1.5 m under the room's floor.
        const float ground = std::string(c.where) == "outside the window"
                                 ? Find("Window Lightning").GetTransform().Position().y - 1.5f
                                 : floor;
        EXPECT_NEAR(extent.low.y, ground, 0.05f) << "its feet on the ground " << c.where;
        EXPECT_GT(extent.high.y - extent.low.y, 1.7f) << "standing up";
    }
    // Outside the west wall, its head and shoulders in the window's opening.
    const float wall = Find("Room/West Wall").GetTransform().Position().x -
                       Find("Room/West Wall").GetComponent<BoxCollider>()->size.x * 0.5f;
    const Extent window = SkinnedExtent(Find("Window Lightning/Window Monster"));
    EXPECT_LT(window.high.x, wall) << "nothing of it reaches into the room";
    const float sill = Find("Window Lightning").GetTransform().Position().y - 0.5f;
    EXPECT_GT(window.high.y, sill + 0.3f) << "it shows above the sill";
}

TEST_F(ScenePlacement, TheLightningFlashesFromOutsideInThroughTheWindow) {
    const GameObject& wall = Find("Room/West Wall");
    const float halfThickness = wall.GetComponent<BoxCollider>()->size.x * 0.5f;
    const float inside = wall.GetTransform().Position().x + halfThickness;
    const float outside = wall.GetTransform().Position().x - halfThickness;
    const Vector3 window = Find("Room/Window").GetTransform().Position();
    const float floor = Face("Room/Floor", 1.0f);
    std::vector<Light*> lights;
    Find("Window Lightning/Lightning Flash").GetComponentsInChildren(lights, true);
    int outdoor = 0;
    for (const Light* light : lights) {
        const Transform& at = light->GetTransform();
        SCOPED_TRACE(at.GetGameObject().Name());
        if (at.GetGameObject().Name() == "Bounce") {
            // What the flash throws back off the floor: inside, and dimmer than the flash.
            EXPECT_GT(at.Position().x, inside);
            EXPECT_LT(std::max({light->color.r, light->color.g, light->color.b}), 0.5f);
            continue;
        }
        ++outdoor;
        EXPECT_LT(at.Position().x, outside) << "the flash comes from outside the window wall";
        if (light->type != LightType::Spot)
            continue;
        // The beam's axis crosses the wall inside the window's opening and lands on the floor
        // in the room, within the light's reach.
        const Vector3 forward = at.Forward();
        ASSERT_GT(forward.x, 0.0f);
        const Vector3 through = at.Position() + forward * ((inside - at.Position().x) / forward.x);
        EXPECT_NEAR(through.y, window.y, 0.45f) << "through the opening (1 m high)";
        EXPECT_NEAR(through.z, window.z, 0.45f) << "through the opening (1 m wide)";
        ASSERT_LT(forward.y, 0.0f) << "aimed down";
        const Vector3 landing = at.Position() + forward * ((floor - at.Position().y) / forward.y);
        EXPECT_GT(landing.x, inside + 0.5f) << "on the room's floor";
        EXPECT_LT(landing.x, -inside);
        EXPECT_GT(light->range, glm::distance(at.Position(), landing));
    }
    EXPECT_GE(outdoor, 2);
}

TEST_F(ScenePlacement, WhatDragsTheEndingsFigureHoldsItsAnkleThroughTheDrag) {
    GameObject& character = Find("Ending Character_MovementRoot/Ending Character");
    auto* animator = character.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    GameObject& dragger = Find("Ending Character_MovementRoot/Ending Character/Dragger");
    EXPECT_FALSE(dragger.ActiveSelf()) << "nothing drags it while it stands";
    animator->SetTrigger("Dragged");
    test.StepSeconds(0.5);
    ASSERT_TRUE(dragger.ActiveSelf()) << "the drag shows what drags it";
    const Transform* grip = dragger.GetTransform().Find("Dragger/Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand");
    const Transform* ankle = animator->GetBoneTransform(HumanBodyBones::LeftFoot);
    ASSERT_NE(grip, nullptr);
    ASSERT_NE(ankle, nullptr);
    for (int frame = 0; frame < 72; frame += 6) {
        SCOPED_TRACE(frame);
        EXPECT_LT(glm::distance(grip->Position(), ankle->Position()), 0.15f) << "its hand on the ankle";
        test.Step(6);
    }
}

// The head spin adds a full turn to the head's animated pose and hands the head back to the
// animator when it ends: the frames after the spin continue from where it left the head (in the
// body's frame: the crawl turns the whole body towards its path at the same time), through the
// cross-fade into the crawl.
TEST(ScenePlacementStory, TheCrawlersHeadTurnEndsWhereTheCrawlTakesOverWithoutAJump) {
    testing::ScenarioRun run;
    run.options.replay = testing::ScenarioRun::SourceFile("assets/replays/full-story.jsonl");
    run.options.seconds = 24.0;
    constexpr int FramesAfter = 22; // 0.3 s: the cross-fade into the crawl takes 0.2 s
    int spinFrames = 0, afterSpin = -1;
    Quaternion last{1, 0, 0, 0};
    float largestSpinStep = 0.0f, firstStep = 0.0f, largestStepAfter = 0.0f;
    ASSERT_EQ(run.Run([&](World& world) {
        const auto* scare = world.FindFirstOfType<CeilingMonsterJumpscare>();
        const Transform* head = scare ? scare->headBone.Get() : nullptr;
        if (!head || afterSpin >= FramesAfter)
            return;
        const Quaternion now = head->LocalRotation();
        const float step = math::Angle(last, now);
        last = now;
        if (scare->HeadSpinOverrideActive()) {
            if (spinFrames++ > 0)
                largestSpinStep = std::max(largestSpinStep, step);
        } else if (spinFrames > 0) {
            if (++afterSpin == 0)
                firstStep = step;
            largestStepAfter = std::max(largestStepAfter, step);
        }
    }),
              0);
    ASSERT_GT(spinFrames, 40) << "the story's player meets the ceiling crawler and it turns its head";
    ASSERT_EQ(afterSpin, FramesAfter);
    EXPECT_GT(largestSpinStep, 5.0f) << "the spin itself turns the head fast";
    EXPECT_LT(firstStep, 1.0f) << "the first frame after the spin continues the head's pose";
    EXPECT_LT(largestStepAfter, 4.0f) << "and the cross-fade into the crawl turns it smoothly";
}

} // namespace
} // namespace bl

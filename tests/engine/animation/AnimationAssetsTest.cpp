// The animation files and character templates the game ships: every one loads, and each
// character answers the parameters the game drives it with.
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "support/TestWorld.h"

#include "AnimationTestData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace bl;
using namespace bl::testing;
namespace fs = std::filesystem;

namespace {

using Type = AnimatorControllerParameterType;

// The type must match as well as the name, so a float called "Crawl" does not count as the trigger
// "Crawl".
bool Has(const Animator& animator, std::string_view name, Type type) {
    for (const auto& parameter : animator.Parameters())
        if (parameter.name == name && parameter.type == type)
            return true;
    return false;
}

/// The component types a template file names that no engine plugin registers: those of the
/// layers above, whose types this program's worlds do not have.
std::vector<std::string> TypesAboveTheEngine(const fs::path& file) {
    std::vector<std::string> found;
    // Held in a std::function captured by reference so that the lambda can call itself for
    // children of any depth. Objects without a "components" or "children" key fall back to an
    // empty array. A type used twice is listed twice, which does no harm because the caller only
    // asks whether the list is empty.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (const std::string type = component.value("type", ""); !TypeRegistry::Get().Find(type))
                found.push_back(type);
        for (const auto& child : object.value("children", nlohmann::json::array()))
            walk(child);
    };
    std::ifstream in(file);
    // A file that cannot be opened or parsed makes the parser throw, which fails the calling test
    // instead of passing for a template with nothing unregistered.
    for (const auto& object : nlohmann::json::parse(in).value("objects", nlohmann::json::array()))
        walk(object);
    return found;
}

} // namespace

TEST(AnimationAssets, EveryShippedClipAndControllerLoads) {
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(ShippedAssets());
    // The listing starts from the folder the cache itself reports, so the names found here and the
    // relative names passed to Load share one root.
    const fs::path folder = fs::path(cache.Folder()) / "animation";
    int clips = 0, controllers = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string relative = "animation/" + name;
        SCOPED_TRACE(relative);
        std::string error;
        // The whole file name is compared because the path's own extension would be only ".json"
        // for both kinds. The checks on loading do not stop the test, so one bad file does not
        // hide the others.
        if (name.ends_with(".clip.json")) {
            EXPECT_NE(cache.Load<AnimationClip>(relative, error), nullptr) << error;
            ++clips;
        } else if (name.ends_with(".controller.json")) {
            EXPECT_NE(cache.Load<AnimatorController>(relative, error), nullptr) << error;
            ++controllers;
        } else {
            ADD_FAILURE() << "neither a clip (.clip.json) nor a controller (.controller.json)";
        }
    }
    // Lower bounds, so that an empty or wrong folder cannot pass by looping over nothing. Adding
    // files needs no change here; removing some may.
    EXPECT_GE(clips, 9);
    EXPECT_GE(controllers, 5);
}

TEST(AnimationAssets, EveryTemplateInstantiatesAndItsAnimatorsPoseTheirRigs) {
    const std::string assets = ShippedAssets();
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    int animated = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(assets) / "templates")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // This has to come before Instantiate, since the log is expected to hold no errors or
        // warnings at the end.
        if (!TypesAboveTheEngine(entry.path()).empty())
            continue; // needs the toolkit's or the game's components
        GameObject* root = Instantiate(test.world(), name);
        // The last log message serves as the explanation. The empty check is needed because back()
        // on an empty list is undefined.
        ASSERT_NE(root, nullptr) << (test.log().Messages().empty() ? "" : test.log().Messages().back().text);
        std::vector<Animator*> animators;
        root->GetComponentsInChildren(animators);
        // Adds one per template however many animators it holds, and nothing for a template
        // without any.
        animated += !animators.empty();
        for (Animator* animator : animators) {
            ASSERT_NE(animator->runtimeAnimatorController, nullptr);
            // All templates share one world, so those instantiated earlier are still there and are
            // stepped along with the current one.
            test.Step(3);
            EXPECT_FALSE(animator->CurrentStateName().empty());
        }
    }
    EXPECT_GE(animated, 6) << "the characters, the door and the hand";
    // Checked once after the loop, so it covers the loading and stepping of every template that
    // was not skipped.
    EXPECT_EQ(test.log().Count(LogLevel::Error), 0);
    EXPECT_EQ(test.log().Count(LogLevel::Warning), 0);
}

TEST(AnimationAssets, CharactersHaveAHumanoidBoneMapAndTheParametersTheGameDrives) {
    struct Character {
        const char* templateName;
        std::vector<const char*> triggers;
        /// The trigger that leads on, and the state it reaches.
        const char* firstTrigger;
        const char* stateAfter;
    };
    const Character characters[] = {
        {"CeilingMonster", {"Crawl"}, "Crawl", "Crawl"},
        {"BehindYouMonster", {"Jumpscare", "Jump"}, "Jumpscare", "Jumpscare"},
        {"WindowMonster", {"Appear"}, "Appear", "Appear"},
        {"EndingCharacter", {"Dragged"}, "Dragged", "Dragged"},
    };
    const std::string assets = ShippedAssets();
    for (const Character& character : characters) {
        SCOPED_TRACE(character.templateName);
        // Each character gets its own world, so no other character is present while its trigger
        // and pose are examined.
        TestWorld test;
        InstallSceneFiles(test.world(), assets);
        GameObject* root = Instantiate(test.world(), character.templateName);
        ASSERT_NE(root, nullptr);
        Animator* animator = root->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        for (int bone = 0; bone < HumanBoneCount; ++bone) {
            Transform* transform = animator->GetBoneTransform(static_cast<HumanBodyBones>(bone));
            // Fatal, because the pose loops below dereference every bone's transform without
            // checking it again.
            ASSERT_NE(transform, nullptr) << ToString(static_cast<HumanBodyBones>(bone));
            EXPECT_EQ(transform->GetGameObject().Name(), ToString(static_cast<HumanBodyBones>(bone)));
            EXPECT_TRUE(transform->IsChildOf(root->GetTransform()));
        }
        for (const char* trigger : character.triggers)
            EXPECT_TRUE(Has(*animator, trigger, Type::Trigger)) << trigger;
        EXPECT_FALSE(animator->applyRootMotion) << "the game moves its characters itself";

        // The baseline is recorded after the animator has run for two steps, so the later
        // comparison is not made against the pose as instantiated.
        test.Step(2);
        std::vector<Quaternion> before;
        for (int bone = 0; bone < HumanBoneCount; ++bone)
            before.push_back(animator->GetBoneTransform(static_cast<HumanBodyBones>(bone))->LocalRotation());
        // The order matters: resetting after setting would clear the trigger before any step could
        // see it.
        animator->ResetTrigger(character.firstTrigger);
        animator->SetTrigger(character.firstTrigger);
        test.StepSeconds(0.5);
        EXPECT_TRUE(animator->IsInState(character.stateAfter)) << animator->CurrentStateName();
        // The new state changes the pose: some bone turns by more than 10 degrees.
        float largestTurn = 0;
        for (int bone = 0; bone < HumanBoneCount; ++bone) {
            const Quaternion now =
                animator->GetBoneTransform(static_cast<HumanBodyBones>(bone))->LocalRotation();
            // A quaternion and its negation are the same rotation, hence the absolute value.
            // Rounding can push the dot product just above 1, where acos gives NaN, hence the cap.
            // The angle is twice the arc cosine: a dot of 0.9962 gives about 5 degrees, so a turn
            // of about 10. The index works because the baseline was filled in bone order.
            const float dot = std::min(1.0f, std::abs(glm::dot(now, before[static_cast<std::size_t>(bone)])));
            largestTurn = std::max(largestTurn, 2.0f * std::acos(dot) * Rad2Deg);
        }
        EXPECT_GT(largestTurn, 10.0f);
    }
}

TEST(AnimationAssets, TheDoorSwingsItsLeafAHundredDegreesAboutTheHinge) {
    const std::string assets = ShippedAssets();
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    GameObject* door = Instantiate(test.world(), "Door");
    ASSERT_NE(door, nullptr);
    Animator* animator = door->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    Transform* hinge = door->GetTransform().Find("Hinge");
    ASSERT_NE(hinge, nullptr);
    test.Step(10);
    // A dot product of magnitude 1 with the identity means no rotation. The tolerance allows about
    // 0.16 degrees, so the door must stay shut for ten steps until it is triggered.
    EXPECT_NEAR(std::abs(glm::dot(hinge->LocalRotation(), math::Identity())), 1.0f, 1e-6f);

    animator->ResetTrigger("Open");
    animator->SetTrigger("Open");
    test.StepSeconds(0.6);
    // Partway through, the angle must lie strictly between the ends, which fails a door that snaps
    // open as well as one that has barely moved.
    const float halfway = math::EulerAngles(hinge->LocalRotation()).y;
    EXPECT_GT(halfway, 30.0f);
    EXPECT_LT(halfway, 80.0f);
    // By 1.6 seconds the swing must have finished and be holding at 100 degrees, with the animator
    // still in the open state.
    test.StepSeconds(1.0);
    EXPECT_NEAR(math::EulerAngles(hinge->LocalRotation()).y, 100.0f, 0.01f);
    EXPECT_TRUE(animator->IsInState("Open"));
}

TEST(AnimationAssets, ASceneNamingAFaultyControllerIsRefusedWithTheControllersFault) {
    // The process id keeps test programs running at the same time out of each other's folder; the
    // removal that follows clears anything left under a reused id.
    const fs::path root = fs::temp_directory_path() / ("blacklight-animation-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "animation");
    // The clip that the well-formed controllers play.
    fs::copy_file(fs::path(ShippedAssets()) / "animation" / "hand-grip.clip.json",
                  root / "animation" / "hand-grip.clip.json");
    struct Case {
        const char* controller;
        // Kept as text and pasted unquoted into the scene's JSON, so the number reaches the parser
        // exactly as written here.
        const char* speed;
        const char* expected;
    };
    // The first two cases put the fault in the controller file, the last two in the component's
    // own speed field. 3e38 still fits in a float, so it is the range limit that must refuse it.
    // The expected texts contain "bad-0" and "bad-1", which come from the position in this array,
    // so reordering the cases breaks them.
    const Case cases[] = {
        {R"({ "parameters": [ { "name": "Crawl", "type": "trigger" } ],
              "states": [ { "name": "Idle", "transitions": [ { "to": "Idle",
                  "conditions": [ { "parameter": "Crwal" } ] } ] } ] })",
         "1",
         "object 'Monster', component 'Animator', field 'runtimeAnimatorController': "
         "animation/bad-0.controller.json: states[0].transitions[0].conditions[0].parameter: "
         "unknown parameter 'Crwal'"},
        {R"({ "states": [ { "name": "Idle", "clip": "animation/hand-grip.clip.json", "speed": 1e9 } ] })",
         "1",
         "object 'Monster', component 'Animator', field 'runtimeAnimatorController': "
         "animation/bad-1.controller.json: states[0].speed: expected a speed between -100 and 100"},
        {R"({ "states": [ { "name": "Idle", "clip": "animation/hand-grip.clip.json" } ] })", "3e38",
         "object 'Monster', component 'Animator', field 'speed': value 3e+38 is above the maximum 100"},
        {R"({ "states": [ { "name": "Idle", "clip": "animation/hand-grip.clip.json" } ] })", "-1000",
         "object 'Monster', component 'Animator', field 'speed': value -1000 is below the minimum -100"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.expected);
        const std::string controller = "animation/bad-" + std::to_string(i) + ".controller.json";
        // Both streams are temporaries, closed at the end of their statements, so the files are
        // complete on disk before the scene is loaded. The scene file is overwritten for each
        // case.
        std::ofstream(root / controller) << c.controller;
        std::ofstream(root / "scenes" / "Lair.json")
            << R"({ "objects": [ { "name": "Monster", "components": [ { "type": "Animator",
                "fields": { "runtimeAnimatorController": ")"
            << controller << R"(", "speed": )" << c.speed << R"( } } ] } ] })";
        TestWorld test;
        InstallSceneFiles(test.world(), root.string());
        std::string error;
        EXPECT_FALSE(test.world().Scenes().LoadSceneNow("Lair", &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A refused scene must not leave its object behind in the world.
        EXPECT_EQ(test.world().Find("Monster"), nullptr);
    }
    fs::remove_all(root);
}

TEST(AnimationAssets, TheHandCurlsItsFingersWithGripAndPinch) {
    const std::string assets = ShippedAssets();
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    GameObject* hand = Instantiate(test.world(), "Hand");
    ASSERT_NE(hand, nullptr);
    Animator* animator = hand->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(Has(*animator, "GripAmount", Type::Float));
    ASSERT_TRUE(Has(*animator, "PinchAmount", Type::Float));
    Transform* middle = hand->GetTransform().Find("Hand/Palm/Middle1");
    Transform* index = hand->GetTransform().Find("Hand/Palm/Index1");
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(index, nullptr);
    // The w of a unit quaternion is the cosine of half its angle: 0.866 gives 30 degrees, doubled
    // to 60. This measures the turn away from no rotation about whatever axis, so it reads as curl
    // only because the open hand's finger is checked to be near zero first.
    auto curl = [](const Transform& bone) {
        return 2.0f * std::acos(std::min(1.0f, std::abs(bone.LocalRotation().w))) * Rad2Deg;
    };
    test.Step();
    EXPECT_LT(curl(*middle), 1.0f);
    // Pinch alone must bend the index finger and leave the middle one straight, with one step
    // being enough for the new value to show.
    animator->SetFloat("PinchAmount", 1);
    test.Step();
    EXPECT_LT(curl(*middle), 1.0f);
    EXPECT_GT(curl(*index), 30.0f);
    // PinchAmount stays at 1 here, so the last check is made with both parameters at full.
    animator->SetFloat("GripAmount", 1);
    test.Step();
    EXPECT_GT(curl(*middle), 60.0f);
}

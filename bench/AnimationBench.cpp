// The animation step's cost: one full frame of a world holding 20 animated rigs of 20 bones each,
// every bone turned by a looping clip of 9 rotation keys (and the root bone moved too), against
// the same world with the animators disabled. Measured while one state plays and while a
// cross-fade blends two states. Reports nanoseconds per frame and heap allocations per
// steady-state frame ("allocs_per_frame", which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;
constexpr int Rigs = 20;

/// A bone path per bone: a spine of 6 and two limbs of 7 below the first, like a crude body.
std::vector<std::string> BonePaths() {
    // Gives 6 + 7 + 7 = 20 paths, each parent ahead of its children. Crowd relies on that order
    // when it looks up a bone's parent.
    std::vector<std::string> paths;
    std::string spine;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            spine.append("/");
        spine.append("Spine").append(std::to_string(i));
        paths.push_back(spine);
    }
    for (const char* side : {"Left", "Right"}) {
        // Both limbs start from a copy of "Spine0/Spine1/Spine2", so the first left bone is
        // "Spine0/Spine1/Spine2/Left0" and the right limb does not continue the left one.
        std::string limb = paths[2];
        for (int i = 0; i < 7; ++i) {
            limb.append("/").append(side).append(std::to_string(i));
            paths.push_back(limb);
        }
    }
    return paths;
}

std::shared_ptr<const AnimationClip> Swing(const std::vector<std::string>& paths, float amplitude) {
    std::vector<AnimationTrack> tracks;
    for (const std::string& path : paths) {
        AnimationTrack track;
        track.path = path;
        track.property = AnimationProperty::Rotation;
        // Nine keys from 0 to 1 take the angles once round a full turn, so the last key matches
        // the first and the loop has no jump. With amplitude 20, key 2 (t = 0.25) gives about 20
        // about x and 0 about z.
        for (int k = 0; k <= 8; ++k) {
            const float t = static_cast<float>(k) / 8.0f;
            PoseValue value;
            value.rotation =
                math::Euler(amplitude * std::sin(6.2831853f * t), 0, amplitude * std::cos(6.2831853f * t));
            track.times.push_back(t);
            track.values.push_back(value);
        }
        tracks.push_back(std::move(track));
    }
    AnimationTrack bob;
    bob.path = paths[0];
    bob.property = AnimationProperty::Position;
    // The heights run 1.0, 1.05, 1.0, 1.05, 1.0, ending where they began so that this track loops
    // smoothly too.
    for (int k = 0; k <= 4; ++k) {
        PoseValue value;
        value.vector = Vector3(0, 1.0f + 0.05f * static_cast<float>(k % 2), 0);
        bob.times.push_back(static_cast<float>(k) / 4.0f);
        bob.values.push_back(value);
    }
    tracks.push_back(std::move(bob));
    return std::make_shared<const AnimationClip>("swing", 1.0f, true, std::move(tracks));
}

// A world filled with identical rigs and already stepped past its first frames, ready to be timed.
// The world owns the animators; the pointers here are good only as long as it lives.
struct Crowd {
    World world;
    std::vector<Animator*> animators;

    Crowd(bool enabled, bool crossFade) {
        world.Scenes().CreateScene("Bench");
        const std::vector<std::string> paths = BonePaths();
        AnimatorControllerParameter go;
        go.name = "Go";
        go.type = AnimatorControllerParameterType::Trigger;
        AnimatorStateTransition fade;
        // The index of Run in the list of states handed to the controller below; reordering that
        // list changes where the fade leads.
        fade.destination = 1;
        fade.conditions = {{0, AnimatorConditionMode::If, 0}};
        // Long enough that the fade lasts the whole measurement.
        fade.duration = 1e6f;
        AnimatorState walk;
        walk.name = "Walk";
        walk.clip = Swing(paths, 20);
        walk.transitions = {fade};
        AnimatorState run;
        run.name = "Run";
        run.clip = Swing(paths, 35);
        // One controller, and so one pair of clips, is shared by all the rigs.
        auto controller = std::make_shared<const AnimatorController>(
            "crowd", std::vector{go}, std::vector{walk, run}, std::vector<AnimatorStateTransition>{});
        for (int r = 0; r < Rigs; ++r) {
            GameObject& root = world.CreateObject("Rig" + std::to_string(r));
            for (const std::string& path : paths) {
                // "Spine0/Spine1" splits into the parent path "Spine0" and the name "Spine1";
                // "Spine0" has no slash and hangs from the rig's root.
                const std::size_t slash = path.rfind('/');
                Transform* parent = slash == std::string::npos
                                        ? &root.GetTransform()
                                        : root.GetTransform().Find(path.substr(0, slash));
                GameObject& bone =
                    world.CreateObject(path.substr(slash == std::string::npos ? 0 : slash + 1));
                bone.GetTransform().SetParent(parent, false);
                bone.GetTransform().SetLocalPosition({0, 0.2f, 0});
            }
            Animator& animator = root.AddComponent<Animator>();
            animator.runtimeAnimatorController = controller;
            // Disabled animators keep the same bones and controller, so the two worlds differ only
            // in whether the animators run.
            animator.SetEnabled(enabled);
            animators.push_back(&animator);
        }
        // Walk plays for five frames before the trigger is set, and five more follow so that the
        // fade is under way when measuring starts. Without a fade the world still gets the same
        // ten frames.
        world.StepFrames(5, FrameTime);
        if (crossFade)
            for (Animator* animator : animators)
                animator->SetTrigger("Go");
        world.StepFrames(5, FrameTime);
    }
};

void Measure(benchmark::State& state, bool enabled, bool crossFade) {
    Crowd crowd(enabled, crossFade);
    // Without this check a fade that failed to start would be reported as the cost of plain
    // playing. One animator stands for all, since they are set up and triggered alike.
    if (crossFade && !crowd.animators.front()->IsInTransition())
        state.SkipWithError("the cross-fade did not start");
    // Started after the crowd is built, so the figure is the mean of the stepped frames alone.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        crowd.world.Step(FrameTime);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());

    constexpr int countedFrames = 200;
    // Counted apart from the timed loop and after it, when buffers have had time to grow. The
    // average runs over 200 frames, so a single stray allocation shows as 0.005.
    const long long before = bench::AllocationCount();
    crowd.world.StepFrames(countedFrames, FrameTime);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / countedFrames;
}

void BM_AnimationFramePlaying(benchmark::State& state) {
    Measure(state, true, false);
}
void BM_AnimationFrameCrossFading(benchmark::State& state) {
    Measure(state, true, true);
}
// The baseline: its ns_per_frame taken from either of the others leaves what the animators add to
// a frame.
void BM_AnimationFrameAnimatorsDisabled(benchmark::State& state) {
    Measure(state, false, false);
}
BENCHMARK(BM_AnimationFramePlaying);
BENCHMARK(BM_AnimationFrameCrossFading);
BENCHMARK(BM_AnimationFrameAnimatorsDisabled);

} // namespace
} // namespace bl

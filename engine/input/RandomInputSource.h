#pragma once
#include "engine/core/Random.h"
#include "engine/input/InputSource.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bl {

class TrackedPoseDriver;
class World;

/// A restless player made of seeded random choices, for soak runs: the head wanders about the
/// play area, looks around and crouches; each hand reaches for the world's objects (or for empty
/// air near the head), grabs and pulls what it reaches, pulls triggers, presses every button and
/// pushes the thumbstick about (snap and smooth turns, teleport aims); now and then a hand loses
/// tracking for a moment. The same seed and the same frame times give the same input.
///
/// Motion follows game time between frames, so a longer frame moves further. With a world, reach
/// targets are picked among its active objects that have components, and converted to tracking
/// space through the head's tracked pose driver's parent (the rig's camera offset); nothing of
/// the world is kept from one frame to the next.
class RandomInputSource final : public InputSource {
public:
    /// Half the side of the square play area around the tracking origin, metres.
    static constexpr float PlayAreaHalfSize = 1.5f;

    /// `world` may be null: hands then reach into empty air only.
    explicit RandomInputSource(std::uint32_t seed, World* world = nullptr);

    void Update(double time) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;

    /// Reaches so far that aimed at one of the world's objects.
    std::uint64_t ObjectReaches() const { return objectReaches_; }
    /// Presses so far (a control going from released to pressed), over both hands.
    std::uint64_t Presses() const { return presses_; }

private:
    struct Press {
        float value = 0;
        double until = 0;
    };
    struct HandState {
        Vector3 target{0.0f};
        Vector3 euler{0.0f};
        Vector3 eulerTarget{0.0f};
        double nextGoal = 0;
        bool reachingObject = false;
        bool pulled = false;
        double untrackedUntil = 0;
        std::array<Press, InputControlCount> presses{};
        Vector2 stick{0.0f};
        double stickUntil = 0;
    };

    void StepHead(float dt, double time);
    void StepHand(int device, float dt, double time);
    void PickHandGoal(HandState& hand, int device, double time);
    bool PickObjectTarget(Vector3& trackingPoint);
    void MaybePress(HandState& hand, InputControl control, float ratePerSecond, float minHold,
                    float maxHold, bool analogue, float dt, double time);
    bool Chance(float ratePerSecond, float dt) { return rng_.Value() < ratePerSecond * dt; }
    Vector3 HeadRelative(const Vector3& offset) const;

    Random rng_;
    World* world_ = nullptr;
    double lastTime_ = 0;
    bool started_ = false;

    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};

    Vector3 headTarget_{0.0f, 1.6f, 0.0f};
    float headYaw_ = 0;
    float headPitch_ = 0;
    float yawTarget_ = 0;
    float pitchTarget_ = 0;
    double nextHeadGoal_ = 0;
    std::array<HandState, InputDeviceCount> hands_{};

    /// Kept between reach picks for its capacity only; cleared after each use.
    std::vector<TrackedPoseDriver*> drivers_;
    std::uint64_t objectReaches_ = 0;
    std::uint64_t presses_ = 0;
};

} // namespace bl

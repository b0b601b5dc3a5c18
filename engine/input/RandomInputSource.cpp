#include "engine/input/RandomInputSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TrackedPoseDriver.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

constexpr float HeadSpeed = 0.8f;       // metres per second, a slow walk about the room
constexpr float HeadTurnSpeed = 120.0f; // degrees per second
constexpr float HandSpeed = 1.6f;       // metres per second, a brisk reach
constexpr float HandTurnSpeed = 200.0f; // degrees per second
constexpr float ArmReach = 0.75f;       // from the head, metres: a comfortable reach
constexpr float ArmLength = 1.0f;       // from the head, metres: no hand is ever further
/// Frames longer than this move as if they were this long, so that a stall does not throw a
/// hand across the room in one step.
constexpr float MaxStep = 0.25f;

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = std::fmod(target - current + 540.0f, 360.0f) - 180.0f;
    if (std::fabs(delta) <= maxDelta)
        return target;
    return current + (delta > 0 ? maxDelta : -maxDelta);
}

} // namespace

RandomInputSource::RandomInputSource(std::uint32_t seed, World* world) : rng_(seed), world_(world) {
    for (TrackedPose& pose : poses_)
        pose.isTracked = true;
    poses_[static_cast<int>(InputDevice::Head)].position = Vector3(0.0f, 1.6f, 0.0f);
    poses_[static_cast<int>(InputDevice::LeftHand)].position = Vector3(-0.2f, 1.1f, 0.3f);
    poses_[static_cast<int>(InputDevice::RightHand)].position = Vector3(0.2f, 1.1f, 0.3f);
    for (int device = 1; device < InputDeviceCount; ++device)
        hands_[device].target = poses_[device].position;
    drivers_.reserve(8);
}

void RandomInputSource::Update(double time) {
    if (!started_) {
        started_ = true;
        lastTime_ = time;
    }
    const float dt = static_cast<float>(std::clamp(time - lastTime_, 0.0, static_cast<double>(MaxStep)));
    lastTime_ = time;
    StepHead(dt, time);
    StepHand(static_cast<int>(InputDevice::LeftHand), dt, time);
    StepHand(static_cast<int>(InputDevice::RightHand), dt, time);
}

void RandomInputSource::StepHead(float dt, double time) {
    if (time >= nextHeadGoal_) {
        nextHeadGoal_ = time + rng_.Range(1.5f, 8.0f);
        headTarget_ = Vector3(rng_.Range(-PlayAreaHalfSize, PlayAreaHalfSize), rng_.Range(1.1f, 1.85f),
                              rng_.Range(-PlayAreaHalfSize, PlayAreaHalfSize));
        yawTarget_ = rng_.Range(0.0f, 360.0f);
        pitchTarget_ = rng_.Range(-50.0f, 35.0f);
    }
    // A quick glance over the shoulder now and then, which is how players meet what is behind.
    if (Chance(0.05f, dt))
        yawTarget_ = headYaw_ + 180.0f;
    TrackedPose& head = poses_[static_cast<int>(InputDevice::Head)];
    head.position = math::MoveTowards(head.position, headTarget_, HeadSpeed * dt);
    headYaw_ = MoveTowardsAngle(headYaw_, yawTarget_, HeadTurnSpeed * dt);
    headPitch_ = MoveTowardsAngle(headPitch_, pitchTarget_, HeadTurnSpeed * dt);
    head.rotation = math::Euler(headPitch_, headYaw_, 0.0f);
}

Vector3 RandomInputSource::HeadRelative(const Vector3& offset) const {
    const TrackedPose& head = poses_[static_cast<int>(InputDevice::Head)];
    return head.position + math::Euler(0.0f, headYaw_, 0.0f) * offset;
}

bool RandomInputSource::PickObjectTarget(Vector3& trackingPoint) {
    if (!world_)
        return false;
    // Two walks, counting then picking, so that no list of candidates is built.
    std::size_t count = 0;
    world_->ForEachObject([&](GameObject& object) { count += object.Components().empty() ? 0 : 1; },
                          /*includeInactive=*/false);
    if (count == 0)
        return false;
    std::size_t pick = static_cast<std::size_t>(rng_.Range(0, static_cast<int>(count) - 1));
    GameObject* chosen = nullptr;
    world_->ForEachObject(
        [&](GameObject& object) {
            if (object.Components().empty() || chosen)
                return;
            if (pick-- == 0)
                chosen = &object;
        },
        /*includeInactive=*/false);
    if (!chosen)
        return false;
    Vector3 point = chosen->GetTransform().Position();

    // Tracking space is the space of the head driver's parent (the rig's camera offset).
    world_->FindAllOfType(drivers_);
    const Transform* space = nullptr;
    for (TrackedPoseDriver* driver : drivers_)
        if (driver->device == InputDevice::Head) {
            space = driver->GetTransform().Parent();
            break;
        }
    drivers_.clear();
    if (space)
        point = space->InverseTransformPoint(point);
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    trackingPoint = point;
    return true;
}

void RandomInputSource::PickHandGoal(HandState& hand, int device, double time) {
    hand.pulled = false;
    Vector3 target;
    hand.reachingObject = rng_.Value() < 0.55f && PickObjectTarget(target);
    if (hand.reachingObject) {
        ++objectReaches_;
        // Walk over to it when it is out of reach, staying inside the play area.
        const TrackedPose& head = poses_[static_cast<int>(InputDevice::Head)];
        Vector3 away = target - head.position;
        away.y = 0.0f;
        if (glm::length(away) > ArmReach) {
            Vector3 stand = target - glm::normalize(away) * (ArmReach * 0.6f);
            stand.x = std::clamp(stand.x, -PlayAreaHalfSize, PlayAreaHalfSize);
            stand.z = std::clamp(stand.z, -PlayAreaHalfSize, PlayAreaHalfSize);
            headTarget_ = Vector3(stand.x, std::clamp(target.y + 0.5f, 1.1f, 1.85f), stand.z);
            yawTarget_ = glm::degrees(std::atan2(away.x, away.z));
            nextHeadGoal_ = time + 4.0;
        }
    } else {
        const float side = device == static_cast<int>(InputDevice::LeftHand) ? -1.0f : 1.0f;
        target = HeadRelative(Vector3(side * rng_.Range(-0.2f, 0.6f), rng_.Range(-0.8f, 0.35f),
                                      rng_.Range(0.05f, 0.7f)));
    }
    hand.target = target;
    hand.eulerTarget = Vector3(rng_.Range(-80.0f, 80.0f), rng_.Range(-90.0f, 90.0f), rng_.Range(-120.0f, 120.0f));
    hand.nextGoal = time + rng_.Range(0.6f, 4.0f);
}

void RandomInputSource::MaybePress(HandState& hand, InputControl control, float ratePerSecond, float minHold,
                                   float maxHold, bool analogue, float dt, double time) {
    Press& press = hand.presses[static_cast<int>(control)];
    if (press.value > 0.0f && time >= press.until)
        press.value = 0.0f;
    if (press.value == 0.0f && Chance(ratePerSecond, dt)) {
        press.value = analogue && rng_.Value() < 0.3f ? rng_.Range(0.05f, 1.0f) : 1.0f;
        press.until = time + rng_.Range(minHold, maxHold);
        ++presses_;
    }
}

void RandomInputSource::StepHand(int device, float dt, double time) {
    HandState& hand = hands_[device];
    TrackedPose& pose = poses_[device];

    if (time >= hand.nextGoal)
        PickHandGoal(hand, device, time);
    pose.position = math::MoveTowards(pose.position, hand.target, HandSpeed * dt);
    // A hand stays on its arm: reaching past it waits for the head to walk closer.
    const Vector3 head = poses_[static_cast<int>(InputDevice::Head)].position;
    if (const Vector3 arm = pose.position - head; glm::length(arm) > ArmLength)
        pose.position = head + glm::normalize(arm) * ArmLength;
    for (int axis = 0; axis < 3; ++axis)
        hand.euler[axis] = MoveTowardsAngle(hand.euler[axis], hand.eulerTarget[axis], HandTurnSpeed * dt);
    pose.rotation = math::Euler(hand.euler);

    Press& grip = hand.presses[static_cast<int>(InputControl::Grip)];
    const bool arrived = glm::length(pose.position - hand.target) < 0.02f;
    if (hand.reachingObject && arrived && grip.value == 0.0f && !hand.pulled) {
        // Take hold of what was reached, then pull it somewhere while holding.
        if (rng_.Value() < 0.75f) {
            grip.value = 1.0f;
            grip.until = time + rng_.Range(0.3f, 3.0f);
            ++presses_;
        }
        hand.pulled = true;
        hand.target += Vector3(rng_.Range(-0.5f, 0.5f), rng_.Range(-0.3f, 0.4f), rng_.Range(-0.5f, 0.5f));
        hand.nextGoal = std::max(hand.nextGoal, grip.until + 0.1);
    }
    MaybePress(hand, InputControl::Grip, 0.15f, 0.1f, 2.0f, true, dt, time);
    MaybePress(hand, InputControl::Trigger, 0.5f, 0.1f, 1.5f, true, dt, time);
    MaybePress(hand, InputControl::PrimaryButton, 0.12f, 0.05f, 0.5f, false, dt, time);
    MaybePress(hand, InputControl::SecondaryButton, 0.12f, 0.05f, 0.5f, false, dt, time);
    MaybePress(hand, InputControl::ThumbstickClick, 0.05f, 0.05f, 0.4f, false, dt, time);
    MaybePress(hand, InputControl::MenuButton, 0.02f, 0.05f, 0.3f, false, dt, time);

    // The thumbstick: a sideways flick (a snap turn), a push forward (a teleport aim, released
    // to go), or any direction held (a smooth turn or move).
    if (hand.stickUntil > 0.0 && time >= hand.stickUntil) {
        hand.stick = Vector2(0.0f);
        hand.stickUntil = 0.0;
    }
    if (hand.stickUntil == 0.0 && Chance(0.3f, dt)) {
        const float kind = rng_.Value();
        if (kind < 0.35f)
            hand.stick = Vector2(rng_.Value() < 0.5f ? -1.0f : 1.0f, 0.0f);
        else if (kind < 0.7f)
            hand.stick = Vector2(rng_.Range(-0.3f, 0.3f), 1.0f);
        else {
            const float angle = rng_.Range(0.0f, 6.2831853f);
            const float length = rng_.Range(0.2f, 1.0f);
            hand.stick = Vector2(std::cos(angle) * length, std::sin(angle) * length);
        }
        // A stick's travel is round: no direction reads past 1.
        if (const float length = glm::length(hand.stick); length > 1.0f)
            hand.stick /= length;
        hand.stickUntil = time + rng_.Range(0.1f, 1.2f);
    }

    // Tracking drops out for a moment now and then (a hand behind the back, out of view).
    pose.isTracked = time >= hand.untrackedUntil;
    if (pose.isTracked && Chance(0.02f, dt))
        hand.untrackedUntil = time + rng_.Range(0.1f, 1.0f);

    auto& controls = controls_[device];
    for (int control = 0; control < InputControlCount; ++control)
        controls[control] = Vector2(hand.presses[control].value, 0.0f);
    controls[static_cast<int>(InputControl::Thumbstick)] = hand.stick;
    controls[static_cast<int>(InputControl::Pose)] = Vector2(0.0f);
}

TrackedPose RandomInputSource::Pose(InputDevice device) const {
    return poses_[static_cast<int>(device)];
}

Vector2 RandomInputSource::ControlValue(InputDevice hand, InputControl control) const {
    return controls_[static_cast<int>(hand)][static_cast<int>(control)];
}

} // namespace bl

/*
 * Builds tracks, clips, states, parameters and transitions in a line or two, so that the animation
 * tests need no files. The track helpers feed clips, clips go into states, and states with
 * parameters and transitions make up a controller. References between these parts are indices into
 * the controller's lists, so the order in which a test lists its states and parameters matters.
 */
#pragma once
/// Clips and controllers built in code for the animation tests, and the shipped assets folder.
#include "engine/animation/AnimatorController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace bl::testing {

/// A track of vector keys ({time, value} pairs).
inline AnimationTrack VectorTrack(std::string path, AnimationProperty property,
                                  std::vector<std::pair<float, Vector3>> keys) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    for (const auto& [time, value] : keys) {
        track.times.push_back(time);
        // A fresh value for each key, so the rotation and the active flag keep their defaults.
        PoseValue pose;
        pose.vector = value;
        track.values.push_back(pose);
    }
    return track;
}

/// A track of rotation keys given as Euler degrees.
inline AnimationTrack RotationTrack(std::string path, std::vector<std::pair<float, Vector3>> keys) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = AnimationProperty::Rotation;
    for (const auto& [time, euler] : keys) {
        track.times.push_back(time);
        PoseValue pose;
        // Keys are stored as quaternions, so the conversion from degrees happens once, here.
        pose.rotation = math::Euler(euler);
        track.values.push_back(pose);
    }
    return track;
}

/// A one-second clip holding `path` at `position`.
inline std::shared_ptr<const AnimationClip> HoldClip(const std::string& path, Vector3 position,
                                                     bool loop = true) {
    // With a single key the position is the same at every time, which lets a test tell states
    // apart by where the bone stands.
    return std::make_shared<const AnimationClip>(
        "hold", 1.0f, loop,
        std::vector<AnimationTrack>{VectorTrack(path, AnimationProperty::Position, {{0.0f, position}})});
}

// The clip may be null: the state machine then still runs, but the state has no clip to play.
inline AnimatorState State(std::string name, std::shared_ptr<const AnimationClip> clip,
                           std::vector<AnimatorStateTransition> transitions = {}) {
    AnimatorState state;
    state.name = std::move(name);
    state.clip = std::move(clip);
    state.transitions = std::move(transitions);
    return state;
}

inline AnimatorControllerParameter Parameter(std::string name, AnimatorControllerParameterType type) {
    AnimatorControllerParameter parameter;
    parameter.name = std::move(name);
    parameter.type = type;
    return parameter;
}

// The destination is an index into the controller's states. A duration of 0 switches within one
// frame, and the exit time keeps its default.
inline AnimatorStateTransition Transition(int destination, std::vector<AnimatorCondition> conditions,
                                          float duration = 0) {
    AnimatorStateTransition transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    return transition;
}

/// The shipped assets folder (the test environment names it).
inline std::string ShippedAssets() {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    // A non-fatal check, because gtest's fatal ones cannot be used in a function that returns a
    // value. The fallback below also avoids building a string from a null pointer.
    EXPECT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    return assets ? assets : "assets";
}

} // namespace bl::testing

#pragma once
#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/animation/AnimatorState.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class AssetCache;

/// An immutable state machine that animators run: parameters, states that play clips, and
/// transitions between them on parameter conditions, with cross-fades.
///
/// Controller files (assets/animation/*.controller.json):
///   { "parameters": [ { "name": "Open", "type": "trigger" }, { "name": "Speed", "type": "float", "default":
///   1 } ],
///     "entry": "Closed",
///     "states": [ { "name": "Closed", "clip": "animation/door-closed.clip.json",
///                   "transitions": [ { "to": "Open", "conditions": [ { "parameter": "Open" } ], "duration":
///                   0.1 } ] },
///                 { "name": "Open", "clip": "animation/door-open.clip.json", "speed": 1, "speedParameter":
///                 "Speed" } ],
///     "anyState": [ ...transitions... ] }
/// Parameter types: "trigger", "float", "bool", "int", each with an optional "default". A
/// condition names a parameter and, except for triggers, a "mode": "true"/"false" for bools,
/// "greater"/"less" for floats, "greater"/"less"/"equals"/"notEqual" for ints, with a "threshold".
/// A state may also "blend": [ { "parameter": "GripAmount", "clip": "animation/hand-fist.clip.json" } ]:
/// its pose moves towards each clip by that float's value (0..1), in order.
/// A transition has "to", "conditions", an optional "exitTime" (normalised) and "duration"
/// (cross-fade, seconds); it needs conditions or an exit time. "entry" defaults to the first state.
class AnimatorController {
public:
    /// Most parameters, states, transitions per state and conditions per transition accepted.
    static constexpr std::size_t MaxParameters = 256;
    static constexpr std::size_t MaxStates = 256;
    static constexpr std::size_t MaxTransitions = 64;
    static constexpr std::size_t MaxConditions = 16;

    /// A controller made in code (tests, generated controllers). Indices must be in range;
    /// `trackChannels` of the states is filled in here.
    AnimatorController(std::string path, std::vector<AnimatorControllerParameter> parameters,
                       std::vector<AnimatorState> states, std::vector<AnimatorStateTransition> anyState,
                       int entryState = 0);

    /// Reads a controller file, loading the clips it names through `assets`: the loader of
    /// controllers in a world's asset cache (World::Assets().Load<AnimatorController>). Null, with
    /// one error naming the file and the field, when the file or a clip is missing or faulty.
    static std::shared_ptr<const AnimatorController> Read(AssetCache& assets, const std::string& name,
                                                          const std::string& file, std::string& error);
    /// A controller from the text of a controller file; `path` names it in errors and as its
    /// Path(). Its clips are loaded through `assets`. Not cached itself.
    static std::shared_ptr<const AnimatorController> Parse(AssetCache& assets, const std::string& text,
                                                           const std::string& path, std::string& error);

    /// The path it was loaded from below the assets folder (or the name it was made with).
    const std::string& Path() const { return path_; }
    /// In file order; names are unique.
    const std::vector<AnimatorControllerParameter>& Parameters() const { return parameters_; }
    /// In file order; names are unique.
    const std::vector<AnimatorState>& States() const { return states_; }
    /// Transitions that may leave whichever state plays; they are checked before the state's own.
    const std::vector<AnimatorStateTransition>& AnyStateTransitions() const { return anyState_; }
    /// The state an animator starts in (-1 when there are no states).
    int EntryState() const { return states_.empty() ? -1 : entryState_; }
    /// Every (path, property) that some clip animates, once each.
    const std::vector<AnimatorChannel>& Channels() const { return channels_; }

    /// Index of the parameter with exactly that name, or -1.
    int FindParameter(std::string_view name) const;
    /// Index of the state with exactly that name, or -1.
    int FindState(std::string_view name) const;

private:
    std::string path_;
    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorStateTransition> anyState_;
    int entryState_ = 0;
    std::vector<AnimatorChannel> channels_;
};

} // namespace bl

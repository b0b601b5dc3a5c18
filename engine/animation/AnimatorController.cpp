/*
 * Turns the JSON of an animator controller into an immutable object whose transitions, conditions
 * and blends refer to states and parameters by index instead of by name. Read and Parse both end
 * in ReadController, which reads the parameters first, then the state names, then the full states
 * and the transitions from any state, because the later parts are resolved against the earlier
 * lists. The helpers stop at the first fault through Reader::Fail and rely on it not returning, so
 * a half-read controller is never handed out. The constructor finally gives tracks that animate
 * the same property a common channel index.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/core/AssetCache.h"

#include "engine/animation/AnimationFileReader.h"

#include <cmath>
#include <map>

namespace bl {
namespace {

using Json = AnimationFileReader::Json;
using Reader = AnimationFileReader;

// `earlier` is the list ReadController is still filling. The call finishes before its result is
// appended, so the list holds just the parameters written before this one, and a repeated name is
// reported at its second place.
AnimatorControllerParameter ReadParameter(const Reader& reader, const Json& entry, const std::string& field,
                                          const std::vector<AnimatorControllerParameter>& earlier) {
    reader.CheckObject(entry, {"name", "type", "default"}, field, "a parameter");
    AnimatorControllerParameter parameter;
    const std::string nameField = Reader::Member(field, "name");
    parameter.name = reader.String(reader.Required(entry, "name", field), nameField);
    if (parameter.name.empty())
        reader.Fail(nameField, "a parameter needs a name");
    for (const auto& other : earlier)
        if (other.name == parameter.name)
            reader.Fail(nameField, "a second parameter named '" + parameter.name + "'");
    const std::string typeField = Reader::Member(field, "type");
    const std::string type = reader.String(reader.Required(entry, "type", field), typeField);
    if (type == "float")
        parameter.type = AnimatorControllerParameterType::Float;
    else if (type == "int")
        parameter.type = AnimatorControllerParameterType::Int;
    else if (type == "bool")
        parameter.type = AnimatorControllerParameterType::Bool;
    else if (type == "trigger")
        parameter.type = AnimatorControllerParameterType::Trigger;
    else
        reader.Fail(typeField, "unknown type '" + type + "' (expected trigger, float, bool, int)");

    // Without a default the struct's own initial value stays: 0 for numbers, false for a bool.
    auto found = entry.find("default");
    if (found == entry.end())
        return parameter;
    const std::string defaultField = Reader::Member(field, "default");
    switch (parameter.type) {
    case AnimatorControllerParameterType::Float:
        parameter.defaultFloat = reader.Number(*found, defaultField);
        break;
    case AnimatorControllerParameterType::Int:
        // The test looks at how the number is written: 3 passes, while 3.0 is a floating-point
        // value to the JSON library and is refused.
        if (!found->is_number_integer())
            reader.Fail(defaultField, "expected an integer (got " + Reader::Shown(*found) + ")");
        // The range is tested as long long before the value is narrowed. 3000000000 is refused
        // here, whereas it would not fit a 32-bit int; both bounds do fit.
        if (found->get<long long>() < -1000000000LL || found->get<long long>() > 1000000000LL)
            reader.Fail(defaultField, "expected an integer between -1e9 and 1e9");
        parameter.defaultInt = found->get<int>();
        break;
    case AnimatorControllerParameterType::Bool:
        parameter.defaultBool = reader.Bool(*found, defaultField);
        break;
    case AnimatorControllerParameterType::Trigger:
        // A trigger always starts unset; a default would only mislead.
        reader.Fail(defaultField, "a trigger has no default (it starts unset)");
    }
    return parameter;
}

// Looks up the parameter before the mode, because the parameter's type decides which modes exist
// and whether a threshold belongs. With "Speed" as the second parameter, a float, the entry
// "Speed", "greater", 0.5 becomes index 1, Greater, 0.5. For triggers and bools the threshold
// stays 0.
AnimatorCondition ReadCondition(const Reader& reader, const Json& entry, const std::string& field,
                                const std::vector<AnimatorControllerParameter>& parameters) {
    reader.CheckObject(entry, {"parameter", "mode", "threshold"}, field, "a condition");
    AnimatorCondition condition;
    const std::string parameterField = Reader::Member(field, "parameter");
    const std::string name = reader.String(reader.Required(entry, "parameter", field), parameterField);
    // -1 marks "not found". The loop runs on after a match, which changes nothing because
    // ReadParameter has refused duplicate names.
    int index = -1;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            index = static_cast<int>(i);
    if (index < 0)
        reader.Fail(parameterField, "unknown parameter '" + name + "'");
    condition.parameter = index;
    const AnimatorControllerParameterType type = parameters[static_cast<std::size_t>(index)].type;

    const std::string modeField = Reader::Member(field, "mode");
    const auto mode = entry.find("mode");
    const auto threshold = entry.find("threshold");
    const std::string thresholdField = Reader::Member(field, "threshold");
    switch (type) {
    case AnimatorControllerParameterType::Trigger:
        // is_string has to come first: asking a JSON number for a std::string throws the library's
        // own exception, which Parse does not catch, instead of a Failure that names the field.
        if (mode != entry.end() && !(mode->is_string() && mode->get<std::string>() == "set"))
            reader.Fail(modeField,
                        "a trigger condition holds while the trigger is set: leave out \"mode\" or "
                        "write \"set\"");
        if (threshold != entry.end())
            reader.Fail(thresholdField, "a trigger condition has no threshold");
        // A set trigger is tested with the same mode as a true bool, so whoever evaluates If has
        // to look at the parameter's type to tell them apart.
        condition.mode = AnimatorConditionMode::If;
        return condition;
    case AnimatorControllerParameterType::Bool: {
        if (mode == entry.end())
            reader.Fail(modeField, "missing (\"true\" or \"false\" for the bool '" + name + "')");
        const std::string text = reader.String(*mode, modeField);
        if (text == "true")
            condition.mode = AnimatorConditionMode::If;
        else if (text == "false")
            condition.mode = AnimatorConditionMode::IfNot;
        else
            reader.Fail(modeField,
                        "expected \"true\" or \"false\" for the bool '" + name + "' (got '" + text + "')");
        if (threshold != entry.end())
            reader.Fail(thresholdField, "a bool condition has no threshold");
        return condition;
    }
    case AnimatorControllerParameterType::Float:
    case AnimatorControllerParameterType::Int: {
        // Exact comparison is offered for ints only: a float that steps from 0.49 to 0.51 never
        // equals 0.5. The `expected` text lists the modes that the branches below accept, so
        // change the two together.
        const bool isInt = type == AnimatorControllerParameterType::Int;
        const char* expected =
            isInt ? "\"greater\", \"less\", \"equals\" or \"notEqual\"" : "\"greater\" or \"less\"";
        if (mode == entry.end())
            reader.Fail(modeField, std::string("missing (") + expected + " for '" + name + "')");
        const std::string text = reader.String(*mode, modeField);
        if (text == "greater")
            condition.mode = AnimatorConditionMode::Greater;
        else if (text == "less")
            condition.mode = AnimatorConditionMode::Less;
        else if (isInt && text == "equals")
            condition.mode = AnimatorConditionMode::Equals;
        else if (isInt && text == "notEqual")
            condition.mode = AnimatorConditionMode::NotEqual;
        else
            reader.Fail(modeField, std::string("expected ") + expected + " for the " +
                                       (isInt ? "int" : "float") + " '" + name + "' (got '" + text + "')");
        if (threshold == entry.end())
            reader.Fail(thresholdField, "missing (the value the parameter is compared with)");
        // The threshold is stored as a float for both types, so a fraction has to be refused here.
        // An int compared with 2.5 could never be equal to it.
        if (isInt && !threshold->is_number_integer())
            reader.Fail(thresholdField, "expected an integer (got " + Reader::Shown(*threshold) + ")");
        condition.threshold = reader.Number(*threshold, thresholdField);
        return condition;
    }
    }
    // None of the four types gets here, as each returns or fails inside the switch. A type added
    // to the enum without a case would arrive with mode If, its mode and threshold unchecked.
    return condition;
}

// Resolves the target against `stateNames`, which must already hold the names of all states,
// including those written further down. `fromAnyState` only changes which keys are accepted.
AnimatorStateTransition ReadTransition(const Reader& reader, const Json& entry, const std::string& field,
                                       const std::vector<AnimatorControllerParameter>& parameters,
                                       const std::vector<std::string>& stateNames, bool fromAnyState) {
    // "canTransitionToSelf" is a key for the any-state list alone. A state's own transition may
    // still name that same state in "to"; nothing here forbids it.
    if (fromAnyState)
        reader.CheckObject(entry, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, field,
                           "a transition");
    else
        reader.CheckObject(entry, {"to", "conditions", "exitTime", "duration"}, field, "a transition");
    AnimatorStateTransition transition;
    const std::string toField = Reader::Member(field, "to");
    const std::string to = reader.String(reader.Required(entry, "to", field), toField);
    int destination = -1;
    for (std::size_t i = 0; i < stateNames.size(); ++i)
        if (stateNames[i] == to)
            destination = static_cast<int>(i);
    if (destination < 0)
        reader.Fail(toField, "unknown state '" + to + "'");
    transition.destination = destination;

    // An empty array is the same as leaving the key out: either way the check at the end then
    // demands an exit time.
    if (auto conditions = entry.find("conditions"); conditions != entry.end()) {
        const std::string conditionsField = Reader::Member(field, "conditions");
        reader.CheckArray(*conditions, AnimatorController::MaxConditions, conditionsField);
        for (std::size_t i = 0; i < conditions->size(); ++i)
            transition.conditions.push_back(
                ReadCondition(reader, (*conditions)[i], Reader::Item(conditionsField, i), parameters));
    }
    // An explicit null counts as no exit time. The separate flag is needed because 0 is a valid
    // time, so the number alone could not say "none". There is no upper limit, since the time
    // counts on through loops: 2.5 is halfway through the third play.
    if (auto exitTime = entry.find("exitTime"); exitTime != entry.end() && !exitTime->is_null()) {
        const std::string exitField = Reader::Member(field, "exitTime");
        transition.hasExitTime = true;
        transition.exitTime = reader.Number(*exitTime, exitField);
        if (transition.exitTime < 0)
            reader.Fail(exitField, "expected a normalised time of 0 or more");
    }
    // Left out, the duration stays 0, so there is no cross-fade. Both ends of the range are
    // accepted.
    if (auto duration = entry.find("duration"); duration != entry.end()) {
        const std::string durationField = Reader::Member(field, "duration");
        transition.duration = reader.Number(*duration, durationField);
        if (transition.duration < 0 || transition.duration > 60)
            reader.Fail(durationField, "expected a cross-fade of 0 to 60 seconds");
    }
    if (auto toSelf = entry.find("canTransitionToSelf"); toSelf != entry.end())
        transition.canTransitionToSelf = reader.Bool(*toSelf, Reader::Member(field, "canTransitionToSelf"));
    // Without either it would be taken on every frame, for ever.
    if (transition.conditions.empty() && !transition.hasExitTime)
        reader.Fail(field, "a transition needs conditions or an exit time");
    return transition;
}

// Reads one clip that a state's pose is blended towards. Unlike the state's own clip, this one is
// required, for without it the parameter would have nothing to blend to.
AnimatorBlendMotion ReadBlendMotion(const Reader& reader, AssetCache& assets, const Json& entry, const std::string& field,
                                    const std::vector<AnimatorControllerParameter>& parameters) {
    reader.CheckObject(entry, {"parameter", "clip"}, field, "a blend motion");
    AnimatorBlendMotion motion;
    const std::string parameterField = Reader::Member(field, "parameter");
    const std::string name = reader.String(reader.Required(entry, "parameter", field), parameterField);
    // The field starts at 0, which is a valid index, so it must be set to -1 for the check after
    // the loop to notice an unknown name.
    motion.parameter = -1;
    for (std::size_t p = 0; p < parameters.size(); ++p)
        if (parameters[p].name == name)
            motion.parameter = static_cast<int>(p);
    if (motion.parameter < 0)
        reader.Fail(parameterField, "unknown parameter '" + name + "'");
    // The parameter's value serves as the blend weight from 0 to 1, which only a float can express
    // in between. The index is known to be valid by now, because Fail does not return.
    if (parameters[static_cast<std::size_t>(motion.parameter)].type != AnimatorControllerParameterType::Float)
        reader.Fail(parameterField, "the blend parameter '" + name + "' must be a float");
    const std::string clipField = Reader::Member(field, "clip");
    const std::string clipPath = reader.String(reader.Required(entry, "clip", field), clipField);
    std::string error;
    // A clip that cannot be loaded fails the whole controller. The cache's own message is passed
    // on under this field, so the error shows which entry asked for the clip.
    motion.clip = assets.Load<AnimationClip>(clipPath, error);
    if (!motion.clip)
        reader.Fail(clipField, error);
    return motion;
}

// Builds the controller from a parsed document. The order of the steps matters: conditions, speeds
// and blends need the full parameter list, and transitions need all the state names. The lists are
// moved into the result only at the very end, after the last lookup in them.
std::shared_ptr<const AnimatorController> ReadController(const Reader& reader, AssetCache& assets,
                                                          const Json& document) {
    reader.CheckObject(document, {"parameters", "entry", "states", "anyState"}, "", "a controller");

    std::vector<AnimatorControllerParameter> parameters;
    // With no "parameters" the list stays empty, so any condition, blend or speed parameter
    // further down fails as unknown.
    if (auto found = document.find("parameters"); found != document.end()) {
        reader.CheckArray(*found, AnimatorController::MaxParameters, "parameters");
        for (std::size_t i = 0; i < found->size(); ++i)
            parameters.push_back(
                ReadParameter(reader, (*found)[i], Reader::Item("parameters", i), parameters));
    }

    const Json& statesJson = reader.Required(document, "states", "");
    reader.CheckArray(statesJson, AnimatorController::MaxStates, "states");
    if (statesJson.empty())
        reader.Fail("states", "a controller needs at least one state");
    // Names first, so that a transition may lead to a state written after it.
    std::vector<std::string> stateNames;
    // This first pass also checks the keys of each state, so the second pass can go straight to
    // the values. Position i in `stateNames` is the index that transitions and the entry state
    // will store.
    for (std::size_t i = 0; i < statesJson.size(); ++i) {
        const std::string field = Reader::Item("states", i);
        reader.CheckObject(statesJson[i], {"name", "clip", "speed", "speedParameter", "blend", "transitions"},
                           field, "a state");
        const std::string nameField = Reader::Member(field, "name");
        std::string name = reader.String(reader.Required(statesJson[i], "name", field), nameField);
        if (name.empty())
            reader.Fail(nameField, "a state needs a name");
        for (const std::string& other : stateNames)
            if (other == name)
                reader.Fail(nameField, "a second state named '" + name + "'");
        stateNames.push_back(std::move(name));
    }

    std::vector<AnimatorState> states;
    // Second pass, in the same order, so states[i] belongs to stateNames[i]. Skipping or
    // reordering a state here would make the stored destinations point at the wrong one.
    for (std::size_t i = 0; i < statesJson.size(); ++i) {
        const Json& entry = statesJson[i];
        const std::string field = Reader::Item("states", i);
        AnimatorState state;
        state.name = stateNames[i];
        // A missing or null clip is allowed and leaves the pointer empty: such a state holds the
        // pose it finds.
        if (auto clip = entry.find("clip"); clip != entry.end() && !clip->is_null()) {
            const std::string clipField = Reader::Member(field, "clip");
            const std::string clipPath = reader.String(*clip, clipField);
            std::string error;
            state.clip = assets.Load<AnimationClip>(clipPath, error);
            if (!state.clip)
                reader.Fail(clipField, error);
        }
        if (auto speed = entry.find("speed"); speed != entry.end()) {
            const std::string speedField = Reader::Member(field, "speed");
            state.speed = reader.Number(*speed, speedField);
            // The absolute value lets a clip run backwards: -100 passes and -100.5 does not. Zero
            // passes too and stands still.
            if (std::abs(state.speed) > AnimatorState::MaxSpeed)
                reader.Fail(speedField,
                            "expected a speed between -100 and 100 (got " + Reader::Shown(*speed) + ")");
        }
        // Null means the same as leaving the key out. The index then stays at its initial -1,
        // which stands for "no parameter"; the check below relies on that same -1 to spot an
        // unknown name.
        if (auto speedParameter = entry.find("speedParameter");
            speedParameter != entry.end() && !speedParameter->is_null()) {
            const std::string speedField = Reader::Member(field, "speedParameter");
            const std::string name = reader.String(*speedParameter, speedField);
            for (std::size_t p = 0; p < parameters.size(); ++p)
                if (parameters[p].name == name)
                    state.speedParameter = static_cast<int>(p);
            if (state.speedParameter < 0)
                reader.Fail(speedField, "unknown parameter '" + name + "'");
            if (parameters[static_cast<std::size_t>(state.speedParameter)].type !=
                AnimatorControllerParameterType::Float)
                reader.Fail(speedField, "the speed parameter '" + name + "' must be a float");
        }
        if (auto blend = entry.find("blend"); blend != entry.end()) {
            const std::string blendField = Reader::Member(field, "blend");
            // Blend motions share the limit for conditions, so a state can have up to 16. Changing
            // MaxConditions changes both.
            reader.CheckArray(*blend, AnimatorController::MaxConditions, blendField);
            for (std::size_t b = 0; b < blend->size(); ++b)
                state.blend.push_back(
                    ReadBlendMotion(reader, assets, (*blend)[b], Reader::Item(blendField, b), parameters));
        }
        if (auto transitions = entry.find("transitions"); transitions != entry.end()) {
            const std::string transitionsField = Reader::Member(field, "transitions");
            reader.CheckArray(*transitions, AnimatorController::MaxTransitions, transitionsField);
            for (std::size_t t = 0; t < transitions->size(); ++t)
                state.transitions.push_back(ReadTransition(reader, (*transitions)[t],
                                                           Reader::Item(transitionsField, t), parameters,
                                                           stateNames, false));
        }
        states.push_back(std::move(state));
    }

    // Read after the states, though only their names are needed. A destination here can be any
    // state, and the last argument allows "canTransitionToSelf".
    std::vector<AnimatorStateTransition> anyState;
    if (auto found = document.find("anyState"); found != document.end()) {
        reader.CheckArray(*found, AnimatorController::MaxTransitions, "anyState");
        for (std::size_t t = 0; t < found->size(); ++t)
            anyState.push_back(ReadTransition(reader, (*found)[t], Reader::Item("anyState", t), parameters,
                                              stateNames, true));
    }

    // Without "entry" the first state is used, which exists because an empty list was refused
    // above. With it, the index is set to -1 first, so an unknown name cannot silently fall back
    // to state 0.
    int entryState = 0;
    if (auto entry = document.find("entry"); entry != document.end()) {
        const std::string name = reader.String(*entry, "entry");
        entryState = -1;
        for (std::size_t i = 0; i < stateNames.size(); ++i)
            if (stateNames[i] == name)
                entryState = static_cast<int>(i);
        if (entryState < 0)
            reader.Fail("entry", "unknown state '" + name + "'");
    }
    return std::make_shared<const AnimatorController>(reader.Label(), std::move(parameters),
                                                      std::move(states), std::move(anyState), entryState);
}

} // namespace

// Also serves controllers made in code, so it does not count on the checks of ReadController.
// Apart from the entry state it verifies no index: parameters and destinations out of range are
// the caller's duty.
AnimatorController::AnimatorController(std::string path, std::vector<AnimatorControllerParameter> parameters,
                                       std::vector<AnimatorState> states,
                                       std::vector<AnimatorStateTransition> anyState, int entryState)
    : path_(std::move(path)), parameters_(std::move(parameters)), states_(std::move(states)),
      anyState_(std::move(anyState)), entryState_(entryState) {
    // Compares with the member `states_`, since the argument `states` has been moved from. With no
    // states the index becomes 0 as well, and EntryState() then answers -1.
    if (entryState_ < 0 || entryState_ >= static_cast<int>(states_.size()))
        entryState_ = 0;
    // One channel per animated (path, property), shared by every state whose clip animates it,
    // so that a cross-fade blends the same transform property from both sides.
    auto channelsOf = [this](const AnimationClip* clip, std::vector<int>& trackChannels) {
        // Whatever the caller put in the list is dropped, so afterwards its size matches the
        // clip's tracks, or is zero without a clip.
        trackChannels.clear();
        if (!clip)
            return;
        // If one clip animates "Door" and its position first, that pair becomes channel 0. A
        // second clip with "Arm" and then "Door", both position, gets the list 1, 0: "Arm" is new
        // and "Door" is found again. Path and property must both match.
        for (const AnimationTrack& track : clip->Tracks()) {
            int channel = -1;
            for (std::size_t c = 0; c < channels_.size(); ++c)
                if (channels_[c].path == track.path && channels_[c].property == track.property)
                    channel = static_cast<int>(c);
            if (channel < 0) {
                channel = static_cast<int>(channels_.size());
                channels_.push_back({track.path, track.property});
            }
            // Pushed once per track, in track order, so trackChannels[t] belongs to track t. The
            // mapping is kept beside the clip and not in it, because the clip is const and the
            // numbers hold for this controller alone.
            trackChannels.push_back(channel);
        }
    };
    // Blend motions draw on the same channels as the states' clips, so a blend acts on the very
    // property the clip has just set. Channel numbers follow from the order of states and motions.
    for (AnimatorState& state : states_) {
        channelsOf(state.clip.get(), state.trackChannels);
        for (AnimatorBlendMotion& motion : state.blend)
            channelsOf(motion.clip.get(), motion.trackChannels);
    }
}

// ReadAnimationAsset supplies the reader and the parsed JSON. The lambda holds `assets` by
// reference, so it must not outlive this call.
std::shared_ptr<const AnimatorController> AnimatorController::Read(AssetCache& assets, const std::string& name,
                                                                   const std::string& file, std::string& error) {
    return ReadAnimationAsset<AnimatorController>(name, file, error, [&](const AnimationFileReader& reader, const auto& json) {
        return ReadController(reader, assets, json);
    });
}

// Does for a text in memory what Read does for a file. `path` is only a label here; nothing is
// opened under it.
std::shared_ptr<const AnimatorController>
AnimatorController::Parse(AssetCache& assets, const std::string& text, const std::string& path, std::string& error) {
    Reader reader(path);
    try {
        // Parsing the text happens inside the try as well, so a Failure from it is reported like a
        // faulty field. On success `error` is left untouched.
        return ReadController(reader, assets, reader.Parse(text));
    } catch (const Reader::Failure& failure) {
        error = failure.message;
        return nullptr;
    }
}

// A linear search that compares names exactly, case included. The index stays valid for the
// controller's whole life because its lists never change, so callers can look it up once and keep
// it.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The index returned is the same one that transitions store as their destination.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace bl

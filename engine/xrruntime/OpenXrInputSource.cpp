/*
 * Feeds the engine's head, hand and button input from an OpenXR session. Create builds one action
 * set shared by both hands, the spaces that locate hands and head, and the suggested bindings,
 * then attaches the set to the session. For a frame, SetFrame stores the display time, base space
 * and session state, and BeginFrame uses them to sync the actions and refill the cached poses,
 * control values and ranges. Pose, AimPose, ControlValue and ControlRange then answer from that
 * cache without calling the runtime. Detach drops the handles, after which the source reports
 * nothing tracked.
 */
#include "engine/xrruntime/OpenXrInputSource.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <cstring>
#include <vector>

namespace bl {
namespace {

/// Which action a binding path drives.
enum class Bound { Grip, Trigger, Thumbstick, Primary, Secondary, Menu, ThumbstickClick, GripPose, AimPose, Haptic };

// Pairs one physical control of a controller with the action it feeds. The path names the hand
// too, so an action used by both hands needs a binding for each. The pointer is kept as given and
// must outlive the table; string literals do.
struct Binding {
    Bound action;
    const char* path;
};

// One controller model and the controls specific to it. Poses and haptics are left out here
// because SuggestBindings appends CommonBindings to every profile.
struct Profile {
    const char* name;
    std::vector<Binding> bindings;
};

/// The controls each common controller has, on the game's actions. A profile that lacks a
/// control leaves it at zero (the simple controller has no thumbstick); the wand's trackpad
/// stands in for the thumbstick.
const std::vector<Profile>& Profiles() {
    // Built on the first call and kept for the run, so the returned reference stays valid. A click
    // path may drive a float action such as Grip: the runtime then reports 0 or 1, so an on/off
    // squeeze reads as either fully open or fully closed.
    static const std::vector<Profile> profiles = {
        {"/interaction_profiles/khr/simple_controller",
         {{Bound::Trigger, "/user/hand/left/input/select/click"},
          {Bound::Trigger, "/user/hand/right/input/select/click"},
          {Bound::Menu, "/user/hand/left/input/menu/click"},
          {Bound::Menu, "/user/hand/right/input/menu/click"}}},
        {"/interaction_profiles/oculus/touch_controller",
         {{Bound::Grip, "/user/hand/left/input/squeeze/value"},
          {Bound::Grip, "/user/hand/right/input/squeeze/value"},
          {Bound::Trigger, "/user/hand/left/input/trigger/value"},
          {Bound::Trigger, "/user/hand/right/input/trigger/value"},
          {Bound::Thumbstick, "/user/hand/left/input/thumbstick"},
          {Bound::Thumbstick, "/user/hand/right/input/thumbstick"},
          {Bound::ThumbstickClick, "/user/hand/left/input/thumbstick/click"},
          {Bound::ThumbstickClick, "/user/hand/right/input/thumbstick/click"},
          {Bound::Primary, "/user/hand/left/input/x/click"},
          {Bound::Secondary, "/user/hand/left/input/y/click"},
          {Bound::Primary, "/user/hand/right/input/a/click"},
          {Bound::Secondary, "/user/hand/right/input/b/click"},
          {Bound::Menu, "/user/hand/left/input/menu/click"}}},
        {"/interaction_profiles/valve/index_controller",
         {{Bound::Grip, "/user/hand/left/input/squeeze/value"},
          {Bound::Grip, "/user/hand/right/input/squeeze/value"},
          {Bound::Trigger, "/user/hand/left/input/trigger/value"},
          {Bound::Trigger, "/user/hand/right/input/trigger/value"},
          {Bound::Thumbstick, "/user/hand/left/input/thumbstick"},
          {Bound::Thumbstick, "/user/hand/right/input/thumbstick"},
          {Bound::ThumbstickClick, "/user/hand/left/input/thumbstick/click"},
          {Bound::ThumbstickClick, "/user/hand/right/input/thumbstick/click"},
          {Bound::Primary, "/user/hand/left/input/a/click"},
          {Bound::Primary, "/user/hand/right/input/a/click"},
          {Bound::Secondary, "/user/hand/left/input/b/click"},
          {Bound::Secondary, "/user/hand/right/input/b/click"}}},
        {"/interaction_profiles/microsoft/motion_controller",
         {{Bound::Grip, "/user/hand/left/input/squeeze/click"},
          {Bound::Grip, "/user/hand/right/input/squeeze/click"},
          {Bound::Trigger, "/user/hand/left/input/trigger/value"},
          {Bound::Trigger, "/user/hand/right/input/trigger/value"},
          {Bound::Thumbstick, "/user/hand/left/input/thumbstick"},
          {Bound::Thumbstick, "/user/hand/right/input/thumbstick"},
          {Bound::ThumbstickClick, "/user/hand/left/input/thumbstick/click"},
          {Bound::ThumbstickClick, "/user/hand/right/input/thumbstick/click"},
          {Bound::Primary, "/user/hand/left/input/trackpad/click"},
          {Bound::Primary, "/user/hand/right/input/trackpad/click"},
          {Bound::Menu, "/user/hand/left/input/menu/click"},
          {Bound::Menu, "/user/hand/right/input/menu/click"}}},
        {"/interaction_profiles/htc/vive_controller",
         {{Bound::Grip, "/user/hand/left/input/squeeze/click"},
          {Bound::Grip, "/user/hand/right/input/squeeze/click"},
          {Bound::Trigger, "/user/hand/left/input/trigger/value"},
          {Bound::Trigger, "/user/hand/right/input/trigger/value"},
          {Bound::Thumbstick, "/user/hand/left/input/trackpad"},
          {Bound::Thumbstick, "/user/hand/right/input/trackpad"},
          {Bound::ThumbstickClick, "/user/hand/left/input/trackpad/click"},
          {Bound::ThumbstickClick, "/user/hand/right/input/trackpad/click"},
          {Bound::Menu, "/user/hand/left/input/menu/click"},
          {Bound::Menu, "/user/hand/right/input/menu/click"}}},
    };
    return profiles;
}

/// Every profile has both hands' poses and haptics.
constexpr Binding CommonBindings[] = {
    {Bound::GripPose, "/user/hand/left/input/grip/pose"},   {Bound::GripPose, "/user/hand/right/input/grip/pose"},
    {Bound::AimPose, "/user/hand/left/input/aim/pose"},     {Bound::AimPose, "/user/hand/right/input/aim/pose"},
    {Bound::Haptic, "/user/hand/left/output/haptic"},       {Bound::Haptic, "/user/hand/right/output/haptic"},
};

} // namespace

// Makes one action in set_ that both hands share, told apart by subaction path. The set and both
// hands' paths must exist before the call. On refusal it names the action and the runtime's reason
// in `error` and returns false.
bool OpenXrInputSource::CreateAction(XrActionType type, const char* name, const char* localizedName,
                                     XrAction& action, std::string& error) {
    XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
    info.actionType = type;
    // The braces above zeroed the whole struct and the copy stops one byte short of the array, so
    // the name always ends in a null, even when it is cut.
    std::strncpy(info.actionName, name, sizeof info.actionName - 1);
    std::strncpy(info.localizedActionName, localizedName, sizeof info.localizedActionName - 1);
    // Declaring both hands here is what lets a later read or haptic call ask for one hand only;
    // the runtime refuses a subaction path the action was not created with.
    const XrPath subactions[2] = {hands_[0].path, hands_[1].path};
    info.countSubactionPaths = 2;
    info.subactionPaths = subactions;
    const XrResult result = xrCreateAction(set_, &info, &action);
    if (XR_FAILED(result)) {
        error = std::string("the OpenXR runtime refused the action '") + name + "': " + xr::ResultText(instance_, result);
        return false;
    }
    return true;
}

// Sets everything up in the order OpenXR needs: hand paths, action set, actions, suggested
// bindings, spaces, and the attach last. It stops at the first refusal with the reason in `error`.
// Handles made up to that point are not destroyed here; they go with the instance.
bool OpenXrInputSource::Create(XrInstance instance, XrSession session, std::string& error) {
    instance_ = instance;
    session_ = session;
    hands_[0].path = xr::Path(instance, "/user/hand/left");
    hands_[1].path = xr::Path(instance, "/user/hand/right");

    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::strcpy(setInfo.actionSetName, "gameplay");
    std::strcpy(setInfo.localizedActionSetName, "Gameplay");
    if (const XrResult result = xrCreateActionSet(instance, &setInfo, &set_); XR_FAILED(result)) {
        error = "the OpenXR runtime refused the action set: " + xr::ResultText(instance, result);
        return false;
    }
    // The chain short-circuits, so the first refused action ends it and its message is the one
    // left in `error`.
    if (!CreateAction(XR_ACTION_TYPE_FLOAT_INPUT, "grip", "Grip", grip_, error) ||
        !CreateAction(XR_ACTION_TYPE_FLOAT_INPUT, "trigger", "Trigger", trigger_, error) ||
        !CreateAction(XR_ACTION_TYPE_VECTOR2F_INPUT, "thumbstick", "Thumbstick", thumbstick_, error) ||
        !CreateAction(XR_ACTION_TYPE_BOOLEAN_INPUT, "primary_button", "Primary button", primary_, error) ||
        !CreateAction(XR_ACTION_TYPE_BOOLEAN_INPUT, "secondary_button", "Secondary button", secondary_, error) ||
        !CreateAction(XR_ACTION_TYPE_BOOLEAN_INPUT, "menu_button", "Menu button", menu_, error) ||
        !CreateAction(XR_ACTION_TYPE_BOOLEAN_INPUT, "thumbstick_click", "Thumbstick click", thumbstickClick_, error) ||
        !CreateAction(XR_ACTION_TYPE_POSE_INPUT, "grip_pose", "Grip pose", gripPose_, error) ||
        !CreateAction(XR_ACTION_TYPE_POSE_INPUT, "aim_pose", "Aim pose", aimPose_, error) ||
        !CreateAction(XR_ACTION_TYPE_VIBRATION_OUTPUT, "haptic", "Haptic", haptic_, error))
        return false;
    // Has to come after the actions exist and before the set is attached, since the runtime takes
    // no more suggestions once a session has its action sets. Refused profiles are only logged, so
    // this step cannot fail Create.
    SuggestBindings();

    // Each hand gets two spaces from the two shared pose actions; the subaction path picks the
    // hand. Locate later turns these spaces into poses.
    for (Hand& hand : hands_) {
        XrActionSpaceCreateInfo spaceInfo{XR_TYPE_ACTION_SPACE_CREATE_INFO};
        spaceInfo.subactionPath = hand.path;
        // A zeroed quaternion is not a rotation and the runtime would reject it. With w = 1 and
        // the rest zero the offset is the identity, so the space sits exactly on the action's
        // pose.
        spaceInfo.poseInActionSpace.orientation.w = 1.0f;
        spaceInfo.action = gripPose_;
        XrResult result = xrCreateActionSpace(session, &spaceInfo, &hand.grip);
        if (XR_SUCCEEDED(result)) {
            // The same struct serves the aim space with only the action changed. `result` is
            // overwritten only if the grip space succeeded, so the single check below covers both
            // calls.
            spaceInfo.action = aimPose_;
            result = xrCreateActionSpace(session, &spaceInfo, &hand.aim);
        }
        if (XR_FAILED(result)) {
            error = "the OpenXR runtime refused a hand's space: " + xr::ResultText(instance, result);
            return false;
        }
    }
    // The view space moves with the headset, so locating it in the base space gives the head's
    // pose without any action.
    XrReferenceSpaceCreateInfo viewInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    viewInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    viewInfo.poseInReferenceSpace.orientation.w = 1.0f;
    if (const XrResult result = xrCreateReferenceSpace(session, &viewInfo, &view_); XR_FAILED(result)) {
        error = "the OpenXR runtime refused the view space: " + xr::ResultText(instance, result);
        return false;
    }
    // A session accepts its action sets once, and attaching freezes them: a new action or binding
    // has to be added above this point.
    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &set_;
    if (const XrResult result = xrAttachSessionActionSets(session, &attach); XR_FAILED(result)) {
        error = "the OpenXR runtime refused the action set: " + xr::ResultText(instance, result);
        return false;
    }
    return true;
}

// Offers the runtime a binding list for each known controller, from which it picks the one
// matching the hardware in use. Each call replaces what was suggested for that profile, so
// specific and common bindings must go in one list.
void OpenXrInputSource::SuggestBindings() {
    // Looks the handle up at call time, so it needs the actions already created. The return after
    // the switch only serves a value outside the enum.
    auto actionOf = [this](Bound bound) {
        switch (bound) {
        case Bound::Grip: return grip_;
        case Bound::Trigger: return trigger_;
        case Bound::Thumbstick: return thumbstick_;
        case Bound::Primary: return primary_;
        case Bound::Secondary: return secondary_;
        case Bound::Menu: return menu_;
        case Bound::ThumbstickClick: return thumbstickClick_;
        case Bound::GripPose: return gripPose_;
        case Bound::AimPose: return aimPose_;
        case Bound::Haptic: return haptic_;
        }
        return grip_;
    };
    // Shared by all profiles to reuse its memory; it is cleared per profile so that one
    // controller's paths do not leak into the next one's suggestion.
    std::vector<XrActionSuggestedBinding> suggested;
    for (const Profile& profile : Profiles()) {
        suggested.clear();
        auto add = [&](const Binding& binding) {
            // A path the runtime could not turn into a handle is left out, because a single bad
            // entry makes the runtime refuse the whole profile.
            const XrPath path = xr::Path(instance_, binding.path);
            if (path != XR_NULL_PATH)
                suggested.push_back({actionOf(binding.action), path});
        };
        for (const Binding& binding : profile.bindings)
            add(binding);
        for (const Binding& binding : CommonBindings)
            add(binding);
        XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        info.interactionProfile = xr::Path(instance_, profile.name);
        info.countSuggestedBindings = static_cast<std::uint32_t>(suggested.size());
        info.suggestedBindings = suggested.data();
        // A runtime that does not know a profile refuses it; the others still apply.
        if (const XrResult result = xrSuggestInteractionProfileBindings(instance_, &info); XR_FAILED(result))
            Log::Warning(std::string("OpenXR: the runtime refused the bindings for ") + profile.name + ": " +
                         xr::ResultText(instance_, result));
    }
}

// Afterwards LocateHead, ReadInteractionProfiles and SendHapticImpulse do nothing, and BeginFrame
// only clears the hands, so the source may stay in use after the session is gone.
void OpenXrInputSource::Detach() {
    // The instance frees every handle made from it; the source only stops using them.
    instance_ = XR_NULL_HANDLE;
    session_ = XR_NULL_HANDLE;
    running_ = focused_ = false;
    // Resets the whole pose, position included, whereas an ordinary loss of tracking in BeginFrame
    // or Locate clears only isTracked and keeps the last place.
    head_ = {};
    for (Hand& hand : hands_) {
        hand.gripPose = hand.aimPose = {};
        hand.controls = {};
        hand.ranges = {};
        hand.onOff = {};
    }
}

// Only stores the values; nothing is read until BeginFrame or LocateHead. It must therefore run
// first in a frame, or the poses are located for the previous frame's display time.
void OpenXrInputSource::SetFrame(XrTime displayTime, XrSpace baseSpace, bool running, bool focused) {
    time_ = displayTime;
    base_ = baseSpace;
    running_ = running;
    focused_ = focused;
}

// Refreshes the head alone for the stored time, without syncing actions or touching the hands.
// When the session cannot be located in, head_ stays as it was, while BeginFrame would mark it
// untracked.
void OpenXrInputSource::LocateHead() {
    if (session_ != XR_NULL_HANDLE && running_ && base_ != XR_NULL_HANDLE && time_ > 0)
        Locate(view_, head_);
}

// Asks which controller model is bound to each hand and reports only changes, so repeated calls do
// not flood the log or trace. A failed query or a null path counts as an empty profile, meaning no
// controller.
void OpenXrInputSource::ReadInteractionProfiles() {
    if (session_ == XR_NULL_HANDLE)
        return;
    for (std::size_t index = 0; index < hands_.size(); ++index) {
        Hand& hand = hands_[index];
        XrInteractionProfileState state{XR_TYPE_INTERACTION_PROFILE_STATE};
        std::string profile;
        if (XR_SUCCEEDED(xrGetCurrentInteractionProfile(session_, hand.path, &state)) &&
            state.interactionProfile != XR_NULL_PATH) {
            char text[XR_MAX_PATH_LENGTH] = {};
            std::uint32_t length = 0;
            if (XR_SUCCEEDED(xrPathToString(instance_, state.interactionProfile, sizeof text, &length, text)))
                profile = text;
        }
        if (profile == hand.profile)
            continue;
        hand.profile = profile;
        const char* handName = index == 0 ? "LeftHand" : "RightHand";
        Log::Info(std::string("OpenXR: the ") + (index == 0 ? "left" : "right") + " hand uses " +
                  (profile.empty() ? std::string("no controller") : profile));
        if (trace_.Enabled())
            trace_.Emit("xr_interaction_profile", {{"hand", handName}, {"profile", profile}});
    }
}

// Returns a reference, so a device that is not a hand needs a string that outlives the call; hence
// the static empty one.
const std::string& OpenXrInputSource::InteractionProfile(InputDevice hand) const {
    static const std::string none;
    const Hand* found = HandOf(hand);
    return found ? found->profile : none;
}

// Index 0 is left and 1 is right, as Create assigned the paths. The head and any other device give
// null, which callers must check.
OpenXrInputSource::Hand* OpenXrInputSource::HandOf(InputDevice device) {
    return device == InputDevice::LeftHand ? &hands_[0] : device == InputDevice::RightHand ? &hands_[1] : nullptr;
}

// Reuses the lookup above. The cast is sound because that overload changes nothing, and the result
// becomes const again on return.
const OpenXrInputSource::Hand* OpenXrInputSource::HandOf(InputDevice device) const {
    return const_cast<OpenXrInputSource*>(this)->HandOf(device);
}

// Locates `space` in base_ at time_, both of which the caller must have checked. isTracked is
// cleared first and set only at the end, so every early return leaves the old position and
// rotation marked as untracked.
void OpenXrInputSource::Locate(XrSpace space, TrackedPose& pose) const {
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    pose.isTracked = false;
    if (XR_FAILED(xrLocateSpace(space, base_, time_, &location)))
        return;
    // Both bits are required: a runtime that knows only the orientation gives an untracked pose.
    // The bits say valid, not actively tracked, so a position the runtime estimates during a short
    // loss still counts.
    constexpr XrSpaceLocationFlags valid = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if ((location.locationFlags & valid) != valid)
        return;
    xr::ToEngine(location.pose, pose.position, pose.rotation);
    pose.isTracked = true;
}

// Refills one hand's values, ranges and button history from the last sync. Values are stored as
// Vector2 for all controls; a trigger or button uses x and leaves y at zero.
void OpenXrInputSource::ReadControls(Hand& hand) {
    XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
    info.subactionPath = hand.path;
    auto readFloat = [&](XrAction action) {
        info.action = action;
        XrActionStateFloat state{XR_TYPE_ACTION_STATE_FLOAT};
        return XR_SUCCEEDED(xrGetActionStateFloat(session_, &info, &state)) && state.isActive ? state.currentState
                                                                                               : 0.0f;
    };
    auto readButton = [&](XrAction action, InputControl control) {
        info.action = action;
        XrActionStateBoolean state{XR_TYPE_ACTION_STATE_BOOLEAN};
        const bool active = XR_SUCCEEDED(xrGetActionStateBoolean(session_, &info, &state)) && state.isActive;
        const bool on = active && state.currentState;
        // Holds the previous frame's reading until it is overwritten below. For example, a button
        // off last frame, pressed and released since, reads off again but with a newer change
        // time, which makes `flicked` true and keeps the click from being lost.
        OnOffRead& last = hand.onOff[static_cast<int>(control)];
        // The runtime marks a change since the previous sync that the two states do not show:
        // the button went the other way and back in between (a click within one frame).
        const bool flicked = active && synced_ && last.known && on == last.on &&
                             (state.changedSinceLastSync || state.lastChangeTime != last.lastChange);
        // Without a known earlier reading the current state stands in for it. A button already
        // held when focus returns thus gives (on, on, false), not a fresh press.
        hand.ranges[static_cast<int>(control)] = OnOffRange(last.known ? last.on : on, on, flicked);
        // Must follow the two uses of the old reading above. An inactive action is stored as not
        // known, so its next active reading starts a new history.
        last = {on, active ? state.lastChangeTime : 0, active};
        return on ? 1.0f : 0.0f;
    };
    auto& controls = hand.controls;
    controls[static_cast<int>(InputControl::Grip)] = Vector2(readFloat(grip_), 0.0f);
    controls[static_cast<int>(InputControl::Trigger)] = Vector2(readFloat(trigger_), 0.0f);
    info.action = thumbstick_;
    XrActionStateVector2f stick{XR_TYPE_ACTION_STATE_VECTOR2F};
    controls[static_cast<int>(InputControl::Thumbstick)] =
        XR_SUCCEEDED(xrGetActionStateVector2f(session_, &info, &stick)) && stick.isActive
            ? Vector2(stick.currentState.x, stick.currentState.y)
            : Vector2(0.0f);
    // The runtime gives an analogue action's value at the sync only, so its range is that value.
    for (InputControl control : {InputControl::Grip, InputControl::Trigger, InputControl::Thumbstick}) {
        // Lowest and highest are the same here: a trigger whose magnitude is 0.4 gets the range
        // 0.4 to 0.4. Buttons get theirs inside readButton instead.
        const float magnitude = ControlMagnitude(control, controls[static_cast<int>(control)]);
        hand.ranges[static_cast<int>(control)] = {magnitude, magnitude};
    }
    // readButton also updates the button's range and history, so call it once per button and
    // frame; a second call would compare the reading with itself.
    controls[static_cast<int>(InputControl::PrimaryButton)] =
        Vector2(readButton(primary_, InputControl::PrimaryButton), 0.0f);
    controls[static_cast<int>(InputControl::SecondaryButton)] =
        Vector2(readButton(secondary_, InputControl::SecondaryButton), 0.0f);
    controls[static_cast<int>(InputControl::MenuButton)] =
        Vector2(readButton(menu_, InputControl::MenuButton), 0.0f);
    controls[static_cast<int>(InputControl::ThumbstickClick)] =
        Vector2(readButton(thumbstickClick_, InputControl::ThumbstickClick), 0.0f);
}

// Refreshes the cache in one of three ways: with no running session or no usable time or space,
// everything is cleared; running but unfocused, only the head is located; focused, actions are
// synced and both hands are read.
void OpenXrInputSource::BeginFrame(double /*gameTime*/, double /*displayTime*/) {
    // The host hands over the runtime's own display time (SetFrame): the world's seconds would
    // lose the nanoseconds the runtime predicts for.
    if (session_ == XR_NULL_HANDLE || !running_ || base_ == XR_NULL_HANDLE || time_ <= 0) {
        // Poses lose only their flag, but controls, ranges and history are wiped, so a button held
        // as the session stops does not stay down.
        head_.isTracked = false;
        for (Hand& hand : hands_) {
            hand.gripPose.isTracked = hand.aimPose.isTracked = false;
            hand.controls = {};
            hand.ranges = {};
            hand.onOff = {};
        }
        return;
    }
    // Done before the focus check because the game may still be visible behind the runtime's own
    // menu and needs a head pose.
    Locate(view_, head_);
    if (focused_) {
        // The null path syncs the set for both hands at once.
        const XrActiveActionSet active{set_, XR_NULL_PATH};
        XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
        sync.countActiveActionSets = 1;
        sync.activeActionSets = &active;
        // Action states change only at a sync, so this must precede the hand loop. After a failed
        // sync the states are still read, but synced_ being false stops them from counting as
        // quick clicks.
        synced_ = XR_SUCCEEDED(xrSyncActions(session_, &sync));
        if (synced_)
            ++syncedFrames_;
    }
    for (Hand& hand : hands_) {
        if (!focused_) {
            // Only a focused session gets input: the runtime shows something else over the game.
            hand.gripPose.isTracked = hand.aimPose.isTracked = false;
            hand.controls = {};
            hand.ranges = {};
            hand.onOff = {};
            continue;
        }
        Locate(hand.grip, hand.gripPose);
        Locate(hand.aim, hand.aimPose);
        ReadControls(hand);
    }
}

// For a hand this is the grip pose; the aim pose has its own getter. Another device gets a default
// pose, not an error.
TrackedPose OpenXrInputSource::Pose(InputDevice device) const {
    if (device == InputDevice::Head)
        return head_;
    const Hand* hand = HandOf(device);
    return hand ? hand->gripPose : TrackedPose{};
}

// Only hands have an aim pose, so the head gets the default one here, unlike in Pose.
TrackedPose OpenXrInputSource::AimPose(InputDevice device) const {
    const Hand* hand = HandOf(device);
    return hand ? hand->aimPose : TrackedPose{};
}

// Pose is turned away before indexing, as it has no value in the controls array; use Pose or
// AimPose for it.
Vector2 OpenXrInputSource::ControlValue(InputDevice device, InputControl control) const {
    const Hand* hand = HandOf(device);
    if (!hand || control == InputControl::Pose)
        return Vector2(0.0f);
    return hand->controls[static_cast<int>(control)];
}

// Gives the lowest and highest magnitude for the frame, through which a click that began and ended
// between two syncs can show although ControlValue reads zero.
InputControlRange OpenXrInputSource::ControlRange(InputDevice device, InputControl control) const {
    const Hand* hand = HandOf(device);
    if (!hand || control == InputControl::Pose)
        return {};
    return hand->ranges[static_cast<int>(control)];
}

// Sends one vibration to a hand, with duration in seconds turned into the runtime's nanoseconds:
// 0.25 becomes 250,000,000. Without a hand, session or focus the impulse is dropped silently and
// lastHapticResult_ keeps its earlier value.
void OpenXrInputSource::SendHapticImpulse(InputDevice device, float amplitude, float duration) {
    const Hand* hand = HandOf(device);
    if (!hand || session_ == XR_NULL_HANDLE || !focused_)
        return;
    XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO};
    info.action = haptic_;
    info.subactionPath = hand->path;
    XrHapticVibration vibration{XR_TYPE_HAPTIC_VIBRATION};
    // OpenXR defines amplitude from 0 to 1, so a stronger request is capped at full strength.
    vibration.amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    // Zero asks for the runtime's shortest pulse, which is what a click of feedback wants.
    vibration.duration = duration > 0.0f ? static_cast<XrDuration>(static_cast<double>(duration) * 1e9)
                                         : XR_MIN_HAPTIC_DURATION;
    // Leaves the frequency to the runtime, which knows what the controller's motor does best.
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    // The call takes the common header type and the runtime tells the kind of effect from its type
    // field, hence the cast. A refusal is kept and logged but does not reach the caller.
    lastHapticResult_ = xrApplyHapticFeedback(session_, &info, reinterpret_cast<const XrHapticBaseHeader*>(&vibration));
    if (XR_FAILED(lastHapticResult_))
        Log::Warning("OpenXR: the runtime refused a haptic impulse: " + xr::ResultText(instance_, lastHapticResult_));
}

} // namespace bl

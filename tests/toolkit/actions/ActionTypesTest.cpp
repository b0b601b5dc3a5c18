// Every component of the sound, video, appearance and interaction actions, the clock, the
// frame-rate readout, notes and the platform pieces they drive is registered under its own name
// with the fields and operations that scenes bind to.
#include "engine/core/Reflection.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

// Fields and operations are checked one way, so extra ones on a type pass, but the requirements
// must match exactly. A new field or operation needs its own entry here to be covered, whereas a
// new requirement fails until its row is updated.
TEST(ActionTypes, EveryTypeIsRegisteredWithItsFieldsAndOperations) {
    // One row holds what a scene may rely on for one type. An empty fields or operations list
    // checks nothing, but an empty requires_ list demands that the type has no requirements.
    struct Case {
        const char* type;
        std::vector<std::string> fields;
        std::vector<std::pair<std::string, ArgumentKind>> operations;
        std::vector<std::string> requires_;
    };
    using A = ArgumentKind;
    // The strings must match the registered names letter for letter, "updateInteval" included,
    // because scene files use the same spelling. The exclusive play and stop operations take an
    // Object, the owner on whose behalf they act, while plain Play and Stop take nothing.
    const std::vector<Case> cases = {
        {"PlayContinuousSound",
         {"sound", "playOnStart", "volume"},
         {{"Play", A::None},
          {"Pause", A::None},
          {"PlayWithExclusivity", A::Object},
          {"StopWithExclusivity", A::Object},
          {"TogglePlay", A::None},
          {"SetPlay", A::Bool},
          {"SetClip", A::String}},
         {"AudioSource"}},
        {"PlayQuickSound", {"sound", "volume", "randomPitchVariance"}, {{"Play", A::None}}, {"AudioSource"}},
        {"PlaySoundsFromList",
         {"shouldLoop", "audioClips"},
         {{"NextClip", A::None},
          {"PreviousClip", A::None},
          {"RandomClip", A::None},
          {"PlayAtIndex", A::Int},
          {"PauseClip", A::None},
          {"StopClip", A::None},
          {"PlayCurrentClip", A::None}},
         {"AudioSource"}},
        {"PlayVideo",
         {"playAtStart", "videoMaterial", "videoClips"},
         {{"NextClip", A::None},
          {"PreviousClip", A::None},
          {"RandomClip", A::None},
          {"PlayAtIndex", A::Int},
          {"Play", A::None},
          {"Stop", A::None},
          {"TogglePlayStop", A::None},
          {"TogglePlayPause", A::None},
          {"SetPlay", A::Bool}},
         {"VideoPlayer", "MeshRenderer"}},
        {"SetVolume",
         {"step"},
         {{"SetAudioVolume", A::Float}, {"IncreaseVolume", A::None}, {"DecreaseVolume", A::None}},
         {"AudioSource"}},
        {"ChangeMaterial",
         {"otherMaterial"},
         {{"SetOtherMaterial", A::None}, {"SetOriginalMaterial", A::None}, {"ToggleMaterial", A::None}},
         {"MeshRenderer"}},
        {"ConvertValueToHue", {"saturation", "value", "OnColorChange"}, {{"SetHue", A::Float}}, {}},
        {"SetMaterialColor", {}, {{"SetColor", A::Color}, {"SetHue", A::Float}}, {"MeshRenderer"}},
        {"SetLightColor",
         {},
         {{"SetColor", A::Color}, {"SetHue", A::Float}, {"ResetColor", A::None}},
         {"Light"}},
        {"SetLightIntensity", {}, {{"SetIntensity", A::Float}}, {"Light"}},
        {"ToggleLight", {"isOn"}, {{"TurnOn", A::None}, {"TurnOff", A::None}, {"Flip", A::None}}, {"Light"}},
        {"ToggleVisibility", {}, {{"Toggle", A::None}}, {"Renderer"}},
        {"ToggleInterface", {"enableOnStart"}, {{"Toggle", A::None}}, {"Canvas"}},
        {"ShowMessageFromList",
         {"messageOutput", "OnComplete", "messages"},
         {{"NextMessage", A::None}, {"PreviousMessage", A::None}, {"ShowMessageAtIndex", A::Int}},
         {}},
        {"CreateTrail",
         {"trailTemplate"},
         {{"StartTrail", A::None}, {"EndTrail", A::None}, {"SetWidth", A::Float}, {"SetColor", A::Color}},
         {}},
        {"SetParticleRate", {}, {{"SetRate", A::Float}}, {"ParticleSystem"}},
        {"ToggleParticle",
         {},
         {{"Play", A::None},
          {"Stop", A::None},
          {"PlayWithExclusivity", A::Object},
          {"StopWithExclusivity", A::Object}},
         {"ParticleSystem"}},
        {"PlayAnimation",
         {},
         {{"SetBoolTrue", A::String}, {"SetBoolFalse", A::String}, {"SetTrigger", A::String}},
         {"Animator"}},
        {"VibrateController",
         {"strongVibrate", "weakVibrate"},
         {{"VibrateWeak", A::Float}, {"VibrateStrong", A::Float}},
         {"XRController"}},
        {"ManuallySelectObject",
         {"interactable"},
         {{"ManuallySelect", A::None}, {"ManuallyDeselect", A::None}},
         {"XRBaseInputInteractor"}},
        {"SetInteractionLayer",
         {"targetLayer"},
         {{"SetTargetLayer", A::None}, {"SetOriginalLayer", A::None}, {"ToggleTargetLayer", A::Bool}},
         {"XRBaseInteractor"}},
        {"ToggleRay",
         {"forceToggle", "directInteractor"},
         {{"ActivateRay", A::None}, {"DeactivateRay", A::None}},
         {"XRRayInteractor"}},
        {"ClockController", {"hourHand", "minuteHand", "secondHand", "continuous", "invertRotation"}, {}, {}},
        {"DisplayFPS", {"updateInteval"}, {}, {}},
        {"Notes", {"notes"}, {}, {}},
        {"ParticleSystem",
         {"playOnAwake", "emissionRate", "startLifetime", "startColor", "maxParticles"},
         {{"Play", A::None}, {"Stop", A::None}, {"Pause", A::None}, {"Clear", A::None}},
         {}},
        {"TrailRenderer",
         {"time", "emitting", "widthMultiplier", "startColor", "endColor"},
         {{"Clear", A::None}},
         {}},
        {"VideoPlayer",
         {"clip", "playOnAwake", "isLooping", "prepareCompleted", "loopPointReached"},
         {{"Play", A::None}, {"Pause", A::None}, {"Stop", A::None}, {"Prepare", A::None}},
         {}},
    };
    // Must come before the first lookup; without a world there may be nothing in the registry to
    // find.
    TestWorld w; // registers every type
    for (const Case& c : cases) {
        // Names the row in the failures below. Play, for example, appears in several rows, so the
        // operation name alone would not tell which type broke.
        SCOPED_TRACE(c.type);
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        // Ends the test at the first type that is missing, since the following lines read through
        // the pointer.
        ASSERT_NE(type, nullptr) << "not registered";
        // A type can be in the registry and still have no factory. Such a type would pass the
        // lookup, yet a scene that lists it as a component could not build it.
        ASSERT_TRUE(type->create) << "scenes cannot make it";
        // EXPECT rather than ASSERT, so that one run reports all the missing fields of a type.
        // Presence alone is tested: hooks such as OnColorChange and OnComplete are looked up like
        // plain fields, and neither their kind nor their argument is compared.
        for (const std::string& field : c.fields)
            EXPECT_NE(type->FindField(field), nullptr) << "field " << field;
        // Operations live in their own list, apart from the fields, so a type may have a field
        // "volume" and set it through something else entirely.
        for (const auto& [name, argument] : c.operations) {
            const OperationInfo* operation = type->FindOperation(name);
            // The argument is read through this pointer next, so a missing operation has to end
            // the test here.
            ASSERT_NE(operation, nullptr) << "operation " << name;
            // Finding the name is not enough for a binding to work. SetVolume shows why:
            // SetAudioVolume must accept a Float, while IncreaseVolume in the same row must accept
            // none.
            EXPECT_EQ(operation->argument, argument) << "operation " << name;
        }
        // Order counts as well as content: PlayVideo has to list VideoPlayer before MeshRenderer.
        // Names are compared as written, so ToggleVisibility must require Renderer, and
        // MeshRenderer in its place would fail.
        EXPECT_EQ(type->requires_, c.requires_);
    }
}

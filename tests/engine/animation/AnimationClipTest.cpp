/*
 * Checks how clips turn a play time into a pose value and how clip files become tracks. The
 * sampling tests build clips in code with the shared track helpers, then compare Sample, WrapTime,
 * Constant or Still with values worked out by hand. The parsing tests hand JSON text to
 * AnimationClip::Parse, and two of them hold the clip read from one spelling against another
 * through ExpectSameClip. Sample takes a track index and a play time that need not be wrapped, so
 * the order in which tracks are given to a clip decides the index used to read them.
 */
#include "engine/animation/AnimationClip.h"

#include "AnimationTestData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>

using namespace bl;
using namespace bl::testing;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

/// The same clip, bit for bit: length, loop, and every track's path, property, times and values.
void ExpectSameClip(const AnimationClip& clip, const AnimationClip& expected) {
    EXPECT_EQ(clip.Length(), expected.Length());
    EXPECT_EQ(clip.Loop(), expected.Loop());
    // A fatal assertion returns from this helper alone, not from the test that called it. It has
    // to come before the loop, because with differing counts the index t could run past the end of
    // one list.
    ASSERT_EQ(clip.Tracks().size(), expected.Tracks().size());
    for (std::size_t t = 0; t < clip.Tracks().size(); ++t) {
        const AnimationTrack& track = clip.Tracks()[t];
        const AnimationTrack& wanted = expected.Tracks()[t];
        EXPECT_EQ(track.path, wanted.path);
        EXPECT_EQ(track.property, wanted.property);
        EXPECT_EQ(track.times, wanted.times);
        // Times and values are separate arrays matched by index, so the number of values is
        // checked on its own before k walks both lists.
        ASSERT_EQ(track.values.size(), wanted.values.size());
        for (std::size_t k = 0; k < track.values.size(); ++k) {
            // All three fields are compared whatever the track's property is, so the fields a
            // property does not use must agree too. The comparison is ==, under which 0 and -0
            // match.
            EXPECT_EQ(track.values[k].vector, wanted.values[k].vector);
            EXPECT_EQ(track.values[k].rotation, wanted.values[k].rotation);
            EXPECT_EQ(track.values[k].active, wanted.values[k].active);
        }
    }
}

} // namespace

// The first key sits at 0.5 and the clip does not loop, so the times before it and those past the
// last key must both hold the nearest key's value.
TEST(AnimationClip, VectorKeysInterpolateLinearlyAndHoldBeyondTheEnds) {
    const AnimationClip clip(
        "move", 2.0f, false,
        {VectorTrack("Arm", AnimationProperty::Position,
                     {{0.5f, Vector3(0, 0, 0)}, {1.0f, Vector3(2, 0, 0)}, {2.0f, Vector3(2, 4, 0)}})});
    // 0.625 is a quarter of the way from 0.5 to 1.0, so x = 0.25 * 2 = 0.5. 1.25 is a quarter of
    // the way from 1.0 to 2.0, so y = 0.25 * 4 = 1. The times 5 and -1 lie outside the clip and
    // give the last and the first value.
    const std::pair<float, Vector3> cases[] = {
        {0.0f, {0, 0, 0}},  {0.5f, {0, 0, 0}}, {0.625f, {0.5f, 0, 0}}, {1.0f, {2, 0, 0}},
        {1.25f, {2, 1, 0}}, {2.0f, {2, 4, 0}}, {5.0f, {2, 4, 0}},      {-1.0f, {0, 0, 0}},
    };
    for (const auto& [time, expected] : cases) {
        SCOPED_TRACE(time);
        ExpectNear(clip.Sample(0, time).vector, expected);
    }
}

TEST(AnimationClip, RotationKeysTurnSphericallyTheShortWay) {
    const AnimationClip clip(
        "turn", 1.0f, false,
        {RotationTrack("", {{0.0f, Vector3(0, 0, 0)}, {1.0f, Vector3(0, 90, 0)}}),
         RotationTrack("Head", {{0.0f, Vector3(0, 10, 0)}, {1.0f, Vector3(0, 350, 0)}})});
    // Halfway through a 90 degree turn about y the forward points 45 degrees to the right.
    ExpectNear(clip.Sample(0, 0.5f).rotation * math::Forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    // A third of the way: 30 degrees, which a linear blend of the quaternions would miss.
    ExpectNear(clip.Sample(0, 1.0f / 3.0f).rotation * math::Forward(), {0.5f, 0, std::sqrt(0.75f)});
    // From 10 to 350 degrees the short way passes through 0, not 180.
    EXPECT_NEAR(math::EulerAngles(clip.Sample(1, 0.5f).rotation).y, 0.0f, 1e-3f);
    // The short way spans 20 degrees, so a quarter of it is 5 and the angle is 10 - 5 = 5. The
    // long way of 340 degrees would give 10 + 85 = 95 here.
    EXPECT_NEAR(math::EulerAngles(clip.Sample(1, 0.25f).rotation).y, 5.0f, 1e-3f);
}

// A flag is not blended: it keeps one key's value up to the next key and takes the new value
// exactly at that key's time. So 0.49 is still true while 0.5 is already false.
TEST(AnimationClip, ActiveFlagStepsAtItsKeys) {
    AnimationTrack flag;
    flag.path = "Eyes";
    flag.property = AnimationProperty::Active;
    flag.times = {0.0f, 0.5f, 0.75f};
    // A default PoseValue is active, which the expected true at 0 and 0.75 depends on, so just the
    // middle key has to be changed.
    flag.values = {PoseValue{}, PoseValue{}, PoseValue{}};
    flag.values[1].active = false;
    const AnimationClip clip("blink", 1.0f, false, {flag});
    const std::pair<float, bool> cases[] = {{0.0f, true},   {0.49f, true}, {0.5f, false},
                                            {0.74f, false}, {0.75f, true}, {1.0f, true}};
    for (const auto& [time, expected] : cases)
        EXPECT_EQ(clip.Sample(0, time).active, expected) << time;
}

TEST(AnimationClip, LoopingClipsWrapAndOthersHoldTheirEnds) {
    const auto track = VectorTrack("", AnimationProperty::Scale, {{0.0f, Vector3(1)}, {1.0f, Vector3(3)}});
    const AnimationClip looping("loop", 1.0f, true, {track});
    const AnimationClip once("once", 1.0f, false, {track});
    EXPECT_FLOAT_EQ(looping.WrapTime(2.25f), 0.25f);
    // The end of a looping clip is the start of its next round: a time equal to the length wraps
    // to 0, not to the length.
    EXPECT_FLOAT_EQ(looping.WrapTime(1.0f), 0.0f);
    // A negative time counts back from the end, 1 - 0.25 = 0.75, which is what playing backwards
    // needs.
    EXPECT_FLOAT_EQ(looping.WrapTime(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(once.WrapTime(2.25f), 1.0f);
    // 3.5 wraps to 0.5, halfway between the scales 1 and 3, which gives 2. The clip that does not
    // loop is held at time 1 and gives its last key, 3.
    ExpectNear(looping.Sample(0, 3.5f).vector, Vector3(2));
    ExpectNear(once.Sample(0, 3.5f).vector, Vector3(3));
}

TEST(AnimationClip, AnyPlayTimeSamplesAValueBetweenItsKeys) {
    const auto track = VectorTrack("", AnimationProperty::Scale, {{0.0f, Vector3(1)}, {1.0f, Vector3(3)}});
    const AnimationClip looping("loop", 1.0f, true, {track});
    const AnimationClip once("once", 1.0f, false, {track});
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // What a play time reaches when huge speeds multiply: past every float, or inf - inf.
    const float times[] = {nan, infinity, -infinity, 3e38f, -3e38f, 1e9f, -1e9f, -0.25f};
    // Both kinds of clip run through all the times, since wrapping and holding are different paths
    // to a time inside the clip.
    for (const AnimationClip* clip : {&looping, &once})
        for (float time : times) {
            SCOPED_TRACE(std::string(clip->Path()) + " at " + std::to_string(time));
            const float wrapped = clip->WrapTime(time);
            // NaN compares false with every number, so these bounds also fail for a NaN result.
            // The upper bound is inclusive because a clip that does not loop stops exactly at its
            // length.
            EXPECT_GE(wrapped, 0.0f);
            EXPECT_LE(wrapped, clip->Length());
            const float scale = clip->Sample(0, time).vector.x;
            EXPECT_GE(scale, 1.0f);
            EXPECT_LE(scale, 3.0f);
        }
    // Exact results are asked of the clip that does not loop. An infinite time has no meaningful
    // place within a loop, so the looping clip only has to stay in range.
    EXPECT_FLOAT_EQ(once.WrapTime(infinity), 1.0f) << "a clip played for ever holds its end";
    EXPECT_FLOAT_EQ(once.WrapTime(-infinity), 0.0f);
    // The track itself, handed a time no clip wrapped.
    for (float time : times)
        EXPECT_FALSE(std::isnan(track.Sample(time).vector.x)) << time;
    // NaN is neither before nor after any key, so the rule is fixed here: it gives the first key's
    // value, 1.
    EXPECT_FLOAT_EQ(track.Sample(nan).vector.x, 1.0f);
}

TEST(AnimationClip, ParsesTracksFromAFileWithEulerDegrees) {
    std::string error;
    auto clip = AnimationClip::Parse(R"({ "length": 1.2, "loop": true, "tracks": [
        { "path": "Hinge", "property": "rotation", "keys": [ { "time": 0, "value": [0, 0, 0] },
                                                            { "time": 1.2, "value": [0, 100, 0] } ] },
        { "property": "active", "keys": [ { "time": 0, "value": false } ] } ] })",
                                     "animation/test.clip.json", error);
    // The assertion is fatal because the lines below dereference the clip. Parse reports a refusal
    // as a null clip with the reason in error.
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Path(), "animation/test.clip.json");
    EXPECT_FLOAT_EQ(clip->Length(), 1.2f);
    EXPECT_TRUE(clip->Loop());
    ASSERT_EQ(clip->Tracks().size(), 2u);
    EXPECT_EQ(clip->Tracks()[0].path, "Hinge");
    const Quaternion end = clip->Tracks()[0].values[1].rotation;
    // A quaternion and its negation are the same rotation, so the absolute value of the dot
    // product is compared with 1 instead of the components.
    EXPECT_NEAR(std::abs(glm::dot(end, math::Euler(0, 100, 0))), 1.0f, 1e-6f);
    // The second track in the text has no path; it is read as the empty path, which stands for the
    // animated object itself.
    EXPECT_EQ(clip->Tracks()[1].path, "");
    EXPECT_FALSE(clip->Tracks()[1].values[0].active);
}

TEST(AnimationClip, ReadsTheSameClipWhateverTheOrderAndSpellingOfItsFile) {
    // The game's files are read straight into tracks; any other order goes through the document.
    // Each spelling must give the first one's clip, bit for bit.
    const char* spellings[] = {
        R"({ "length": 2, "loop": true, "tracks": [
            { "path": "Arm/Hand", "property": "rotation", "keys": [ { "time": 0, "value": [10, 20, 30] },
                                                                   { "time": 1.5, "value": [0, 90.5, 0] } ] },
            { "property": "position", "keys": [ { "time": 0.25, "value": [1, -2, 0.125] } ] },
            { "path": "Lamp", "property": "active", "keys": [ { "time": 0, "value": true },
                                                              { "time": 2, "value": false } ] } ] })",
        // Numbers spelled otherwise, no whitespace.
        R"({"length":2.0,"loop":true,"tracks":[{"path":"Arm/Hand","property":"rotation","keys":[{"time":0.0,"value":[1e1,20.0,30]},{"time":1.5,"value":[-0,90.5,0]}]},{"property":"position","keys":[{"time":25e-2,"value":[1.0,-2,0.125]}]},{"path":"Lamp","property":"active","keys":[{"time":0,"value":true},{"time":2.0,"value":false}]}]})",
        // The length after the tracks, keys before their property, a value before its time.
        R"({ "tracks": [
            { "keys": [ { "value": [10, 20, 30], "time": 0 }, { "time": 1.5, "value": [0, 90.5, 0] } ],
              "property": "rotation", "path": "Arm/Hand" },
            { "keys": [ { "time": 0.25, "value": [1, -2, 0.125] } ], "property": "position" },
            { "property": "active", "path": "Lamp", "keys": [ { "time": 0, "value": true },
                                                              { "time": 2, "value": false } ] } ],
            "loop": true, "length": 2 })",
        // A key given twice: the last one counts.
        R"({ "length": 2, "loop": false, "loop": true, "tracks": [
            { "path": "Arm/Hand", "property": "rotation", "keys": [ { "time": 0, "value": [10, 20, 30] },
                                                                   { "time": 1.5, "value": [0, 90.5, 0] } ] },
            { "property": "position", "keys": [ { "time": 0.25, "value": [1, -2, 0.125] } ] },
            { "path": "Lamp", "property": "active", "keys": [ { "time": 0, "value": true },
                                                              { "time": 2, "value": false } ] } ] })",
    };
    std::string error;
    const auto expected = AnimationClip::Parse(spellings[0], "animation/a.clip.json", error);
    ASSERT_NE(expected, nullptr) << error;
    ASSERT_EQ(expected->Tracks().size(), 3u);
    // These values pin down the reference clip itself. Without them, a mistake made alike for all
    // the spellings would go unnoticed, because the loop only compares clips with one another.
    EXPECT_EQ(expected->Tracks()[0].values[1].rotation, math::Euler(0, 90.5f, 0));
    EXPECT_EQ(expected->Tracks()[1].values[0].vector, Vector3(1, -2, 0.125f));
    EXPECT_FALSE(expected->Tracks()[2].values[1].active);
    for (const char* text : spellings) {
        SCOPED_TRACE(text);
        const auto clip = AnimationClip::Parse(text, "animation/a.clip.json", error);
        ASSERT_NE(clip, nullptr) << error;
        ExpectSameClip(*clip, *expected);
    }
}

TEST(AnimationClip, EveryShippedClipReadsTheSameWithItsLengthWrittenLast) {
    // Written last, the length sends the file through the document reader: both readers must
    // give each of the game's clips bit for bit.
    std::size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedAssets() + "/animation")) {
        // The folder holds controller files as well, and those are not clips.
        if (!entry.path().string().ends_with(".clip.json"))
            continue;
        SCOPED_TRACE(entry.path().string());
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        // An ordered document keeps its keys in the order they were added. The default nlohmann
        // object sorts them by name, which would put the length back before loop and tracks and
        // undo the reordering.
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(text.str());
        // Copied before the erase, since the member no longer exists afterwards. Assigning it
        // again then appends it behind the remaining keys.
        const nlohmann::ordered_json length = document["length"];
        document.erase("length");
        document["length"] = length;
        std::string error;
        const auto asWritten = AnimationClip::Parse(text.str(), "animation/a.clip.json", error);
        ASSERT_NE(asWritten, nullptr) << error;
        const auto reordered = AnimationClip::Parse(document.dump(), "animation/a.clip.json", error);
        ASSERT_NE(reordered, nullptr) << error;
        ExpectSameClip(*asWritten, *reordered);
        ++read;
    }
    // Guards against an empty run: if the folder held no clips, the loop would compare nothing and
    // the test would still pass.
    EXPECT_GE(read, 14u);
}

// Values are compared exactly, not within a tolerance. Blending two equal keys can round to a
// slightly different number, whereas a constant track has to return the very value its keys hold.
TEST(AnimationClip, ATrackWhoseKeysHoldOneValueGivesItAtEveryTime) {
    const Vector3 degrees(0, 33, 0);
    // RotationTrack converts its degrees with the same function, so the key and this value can be
    // equal to the last bit.
    const Quaternion turned = math::Euler(degrees);
    const AnimationClip clip(
        "still", 2.0f, true,
        {VectorTrack(
             "Hips", AnimationProperty::Position,
             {{0.0f, Vector3(0, -0.8f, 0)}, {1.0f, Vector3(0, -0.8f, 0)}, {2.0f, Vector3(0, -0.8f, 0)}}),
         RotationTrack("Head", {{0.0f, degrees}, {0.7f, degrees}, {2.0f, degrees}}),
         VectorTrack("Arm", AnimationProperty::Position, {{0.0f, Vector3(0)}, {2.0f, Vector3(1, 0, 0)}})});
    EXPECT_TRUE(clip.Constant(0));
    EXPECT_TRUE(clip.Constant(1));
    EXPECT_FALSE(clip.Constant(2)) << "keys that differ interpolate";
    // One track that moves is enough to make the whole clip not still, even though the other two
    // are constant.
    EXPECT_FALSE(clip.Still());
    // The times fall on keys, between them, just before the end and past it; 5.5 wraps to 1.5 in
    // this two-second loop.
    for (float time : {0.0f, 0.3f, 0.7f, 1.3f, 1.999f, 5.5f}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(clip.Sample(0, time).vector, Vector3(0, -0.8f, 0));
        EXPECT_EQ(clip.Sample(1, time).rotation, turned);
    }
    ExpectNear(clip.Sample(2, 1.0f).vector, Vector3(0.5f, 0, 0));
    // A clip is still when its tracks are constant, whether or not it loops.
    EXPECT_TRUE(
        AnimationClip("held", 1.0f, false, {RotationTrack("Head", {{0.0f, degrees}, {1.0f, degrees}})})
            .Still());
}

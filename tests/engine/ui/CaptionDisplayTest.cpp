/*
 * Plays silent clips that carry caption tracks and checks the text the display puts on its label,
 * the backing panel behind it and the caption events left in the trace. Caption times are
 * positions in the clip, so they follow the source's pitch and not the game clock. The tests start
 * or pause sources, step the world by a known time and then read the label, which makes each
 * expected line a matter of adding up the steps.
 */
#include "engine/ui/CaptionDisplay.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace {

using testing::TestWorld;

/// A silent clip of `seconds` with the caption track `captions` (the JSON of a caption file).
std::shared_ptr<const AudioClip> CaptionedClip(const std::string& name, float seconds, const std::string& captions) {
    // With 1000 samples to the second, 4.0 seconds become 4000 samples, and the vector fills them
    // with zeros, which is silence.
    auto clip = std::make_shared<AudioClip>(name, 1000, 1, std::vector<float>(static_cast<std::size_t>(seconds * 1000)));
    std::string error;
    auto track = CaptionTrack::Parse(name + ".captions.json", captions, error);
    // An EXPECT and not an ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(track, nullptr) << error;
    clip->AttachCaptions(std::move(track));
    return clip;
}

/// A world with a narrator (a source that does not play by itself) and the caption display on
/// its label, with a backing panel; the trace records into memory.
struct CaptionFixture {
    TestWorld test;
    AudioSource* narrator = nullptr;
    Text* label = nullptr;
    GameObject* backing = nullptr;
    CaptionDisplay* display = nullptr;
    CaptionFixture() {
        // Opened before any sound can play, so that no caption event is missed.
        test.world().GetTrace().OpenMemory();
        narrator = &test.Create("Narrator").AddComponent<AudioSource>();
        narrator->playOnAwake = false;
        // The two lines meet at 1.5 s, with nothing before 0.5 s or after 3.0 s, so the tests can
        // check the hand-over as well as an empty label on either side.
        narrator->clip = CaptionedClip("audio/story.ogg", 4.0f, R"({"captions": [
            {"start": 0.5, "end": 1.5, "text": "The house was sealed."},
            {"start": 1.5, "end": 3.0, "text": "Find the key, and do not look back at what follows you."}]})");
        GameObject& canvas = test.Create("Captions");
        backing = &test.CreateChild(canvas, "Backing");
        // Starts hidden, so a visible panel later on is the display's doing.
        backing->SetActive(false);
        label = &test.CreateChild(canvas, "Line").AddComponent<Text>();
        display = &canvas.AddComponent<CaptionDisplay>();
        display->label = label;
        display->background = backing;
    }
    ~CaptionFixture() { test.world().GetTrace().Close(); }
    // Keeps just the caption events, in the order the trace holds them, so other kinds of event do
    // not upset the counts.
    std::vector<nlohmann::json> Traced() {
        std::vector<nlohmann::json> captions;
        for (const auto& event : test.world().GetTrace().Events())
            if (event["event"] == "caption")
                captions.push_back(event);
        return captions;
    }
};

TEST(CaptionDisplay, ShowsEachLineFromItsStartToItsEndInClipTime) {
    CaptionFixture f;
    f.narrator->Play();
    f.test.StepSeconds(0.4);
    EXPECT_EQ(f.label->text, "") << "nothing said yet";
    EXPECT_FALSE(f.backing->ActiveSelf());
    f.test.StepSeconds(0.2);
    EXPECT_EQ(f.label->text, "The house was sealed.");
    EXPECT_TRUE(f.backing->ActiveSelf());
    f.test.StepSeconds(1.0);
    EXPECT_EQ(f.label->text, "Find the key, and do not look back at what\nfollows you.") << "wrapped at a space";
    // At half speed the clip's time runs slower: the line stays up longer in game time.
    f.narrator->pitch = 0.5f;
    // The clip stands at 0.4 + 0.2 + 1.0 = 1.6 s. Two seconds at half speed add 1.0 s and make 2.6
    // s, before the line's end at 3.0 s; the next second adds 0.5 s and passes it at 3.1 s. At
    // full speed the clip would be at 3.6 s already and the line gone.
    f.test.StepSeconds(2.0);
    EXPECT_NE(f.label->text, "") << "2.6 s of clip time";
    f.test.StepSeconds(1.0);
    EXPECT_EQ(f.label->text, "") << "past the last line's end";
    EXPECT_FALSE(f.backing->ActiveSelf());

    const auto traced = f.Traced();
    ASSERT_EQ(traced.size(), 2u) << "each line once";
    EXPECT_EQ(traced[0]["text"], "The house was sealed.");
    EXPECT_EQ(traced[0]["clip"], "audio/story.ogg");
    EXPECT_EQ(traced[0]["object"], "Narrator");
    EXPECT_DOUBLE_EQ(traced[1]["start"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(traced[1]["end"].get<double>(), 3.0);
}

TEST(CaptionDisplay, StacksLinesOfSoundsHeardTogetherNewestLast) {
    CaptionFixture f;
    f.display->maxLines = 2;
    f.narrator->Play();
    f.test.StepSeconds(0.6);
    auto thunder = CaptionedClip("audio/thunder.ogg", 2.0f, R"({"captions": [{"start": 0, "end": 1, "text": "[Thunder]"}]})");
    auto scream = CaptionedClip("audio/scream.ogg", 2.0f, R"({"captions": [{"start": 0, "end": 1, "text": "[A scream]"}]})");
    AudioSource& sky = f.test.Create("Sky").AddComponent<AudioSource>();
    sky.PlayOneShot(thunder);
    f.test.Step();
    EXPECT_EQ(f.label->text, "The house was sealed.\n[Thunder]");
    // Both one-shots come from the same source, so their captions have to be followed sound by
    // sound and not as one line per source.
    sky.PlayOneShot(scream);
    f.test.Step();
    // The narrator's line runs until 1.5 s and is still due here, so it is the limit of two that
    // drops it and not its own end.
    EXPECT_EQ(f.label->text, "[Thunder]\n[A scream]") << "two lines at most: the oldest gives way";
    // Paused, a sound says nothing.
    sky.Pause();
    f.narrator->Pause();
    f.test.Step();
    EXPECT_EQ(f.label->text, "");
}

TEST(CaptionDisplay, DisabledItClearsTheLabelAndShowsNothing) {
    CaptionFixture f;
    f.narrator->Play();
    f.test.StepSeconds(0.6);
    ASSERT_EQ(f.label->text, "The house was sealed.");
    f.display->SetEnabled(false);
    // The narrator plays on while the display is off and reaches 0.6 + 1.0 = 1.6 s, inside the
    // second line. That line is therefore not traced yet, but shows one step after the display is
    // enabled again.
    f.test.StepSeconds(1.0);
    EXPECT_EQ(f.label->text, "");
    EXPECT_FALSE(f.backing->ActiveSelf());
    EXPECT_EQ(f.Traced().size(), 1u) << "the second line was never shown";
    f.display->SetEnabled(true);
    f.test.Step();
    EXPECT_EQ(f.label->text, "Find the key, and do not look back at what\nfollows you.");
}

} // namespace
} // namespace bl

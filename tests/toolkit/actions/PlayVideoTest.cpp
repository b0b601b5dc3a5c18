/*
 * Checks PlayVideo, which drives a VideoPlayer from a list of clips and shows the picture through
 * a material of its own on the renderer. Each test builds a Screen, in most cases steps the world
 * once so that the start behaviour has run, then calls the action and reads back the loaded clip,
 * the player's state or the material's colour. That colour follows the state: white while playing
 * or paused, black once stopped.
 */
#include "toolkit/actions/PlayVideo.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <set>

using namespace bl;
using bl::testing::TestWorld;

namespace {

std::shared_ptr<const VideoClip> Clip(const std::string& name) {
    return VideoClip::FromDescription(name, {.length = 2.0, .frameRate = 24.0, .frameCount = 48});
}

/// A screen: renderer with its own material, video player, and the action on top, set up as a
/// scene would before the object comes alive.
struct Screen {
    // The references are initialised in declaration order, so the object has to stay first: it is
    // deactivated there, before any component is added to it.
    GameObject& object;
    MeshRenderer& renderer;
    VideoPlayer& player;
    PlayVideo& action;
    Material* original;

    Screen(TestWorld& w, int clips, bool playAtStart = false)
        : object(Inactive(w.Create("Screen"))), renderer(object.AddComponent<MeshRenderer>()),
          player(object.AddComponent<VideoPlayer>()), action(object.AddComponent<PlayVideo>()),
          original(Material::Create(w.world(), Shader::Find(shaders::Lit), "Wall")) {
        renderer.SetSharedMaterial(original);
        // Off, so that any playback the tests see comes from the action or from an explicit Play
        // call.
        player.playOnAwake = false;
        // The clips are named A, B, C in list order, so the path from Loaded tells which index was
        // chosen.
        for (int i = 0; i < clips; ++i)
            action.videoClips.push_back(Clip(std::string(1, static_cast<char>('A' + i))));
        action.playAtStart = playAtStart;
        object.SetActive(true);
    }
    std::string Loaded() const { return player.clip ? player.clip->Path() : ""; }
    Color ScreenColor() const { return action.VideoMaterial()->GetColor(); }

private:
    static GameObject& Inactive(GameObject& object) {
        object.SetActive(false);
        return object;
    }
};

} // namespace

TEST(PlayVideo, LoadsTheFirstClipOnCreationAndPlaysOrStopsAtStart) {
    for (bool playAtStart : {false, true}) {
        SCOPED_TRACE(playAtStart);
        TestWorld w;
        Screen screen(w, 3, playAtStart);
        // Read before the first step: the clip is loaded on creation, while playing or stopping is
        // only checked after the step.
        EXPECT_EQ(screen.Loaded(), "A");
        w.Step();
        EXPECT_EQ(screen.player.IsPlaying(), playAtStart);
        EXPECT_EQ(screen.ScreenColor(), playAtStart ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
    }
}

TEST(PlayVideo, ShowsItsMaterialWhenTheClipIsPreparedAndOnlyWhileEnabled) {
    TestWorld w;
    Screen screen(w, 2);
    w.Step();
    EXPECT_EQ(screen.renderer.SharedMaterial(), screen.action.VideoMaterial());
    screen.action.Stop();
    // The wall material is put back by hand so that a later change shows up. Play then prepares
    // the clip while the action is disabled, which must leave the wall in place; NextClip on the
    // enabled action must bring the video material back.
    screen.renderer.SetSharedMaterial(screen.original);
    screen.action.SetEnabled(false);
    screen.player.Play(); // prepares again, unheard
    EXPECT_EQ(screen.renderer.SharedMaterial(), screen.original);
    screen.action.SetEnabled(true);
    screen.action.NextClip();
    EXPECT_EQ(screen.renderer.SharedMaterial(), screen.action.VideoMaterial());
}

TEST(PlayVideo, StopTurnsTheScreenBlackEvenWhenNothingPlayed) {
    TestWorld w;
    Screen screen(w, 0);
    ASSERT_NE(screen.action.VideoMaterial(), nullptr);
    // Neither black nor white, so a Stop that left the colour alone because nothing was playing
    // would be noticed.
    screen.action.VideoMaterial()->SetColor(Color(0.3f, 0.6f, 0.9f, 1));
    screen.action.Stop();
    EXPECT_EQ(screen.ScreenColor(), Color(0, 0, 0, 1));
}

TEST(PlayVideo, StepsThroughTheListAsTheSoundListDoes) {
    struct Case {
        const char* name;
        void (PlayVideo::*call)();
        std::vector<std::string> loaded;
    };
    // Creation has already loaded A, so the first call lands on B, and the third wraps from C to
    // A.
    const Case cases[] = {
        {"next", &PlayVideo::NextClip, {"B", "C", "A", "B"}},
        {"previous", &PlayVideo::PreviousClip, {"B", "C", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Screen screen(w, 3);
        w.Step();
        for (const std::string& expected : c.loaded) {
            (screen.action.*c.call)();
            EXPECT_EQ(screen.Loaded(), expected);
            EXPECT_TRUE(screen.player.IsPlaying());
            EXPECT_EQ(screen.player.Time(), 0.0) << "a new clip starts from its beginning";
            EXPECT_EQ(screen.ScreenColor(), Color(1, 1, 1, 1));
        }
    }
    TestWorld w;
    Screen screen(w, 3);
    w.Step();
    // Indices outside the list are clamped to its ends: -4 becomes 0 and 99 becomes 2.
    screen.action.PlayAtIndex(-4);
    EXPECT_EQ(screen.Loaded(), "A");
    screen.action.PlayAtIndex(99);
    EXPECT_EQ(screen.Loaded(), "C");
    std::set<std::string> picked;
    // If the three clips are equally likely, the chance that 60 picks miss one is about 3 *
    // (2/3)^60, less than one in a billion.
    for (int i = 0; i < 60; ++i) {
        screen.action.RandomClip();
        picked.insert(screen.Loaded());
    }
    EXPECT_EQ(picked.size(), 3u);
}

TEST(PlayVideo, TogglesBetweenPlayingAndStoppedOrPaused) {
    TestWorld w;
    Screen screen(w, 1);
    w.Step();
    screen.action.TogglePlayStop();
    EXPECT_TRUE(screen.player.IsPlaying());
    // Moves the time off zero but not to the end of the 2 second clip, so that resuming can be
    // told from restarting.
    w.StepSeconds(0.5);
    screen.action.TogglePlayPause();
    EXPECT_TRUE(screen.player.IsPaused());
    EXPECT_EQ(screen.ScreenColor(), Color(1, 1, 1, 1)) << "pausing leaves the colour";
    const double held = screen.player.Time();
    w.Step(10);
    EXPECT_EQ(screen.player.Time(), held);
    screen.action.TogglePlayPause();
    EXPECT_TRUE(screen.player.IsPlaying());
    EXPECT_EQ(screen.player.Time(), held) << "continues where it paused";
    screen.action.TogglePlayStop();
    EXPECT_FALSE(screen.player.IsPlaying());
    EXPECT_EQ(screen.ScreenColor(), Color(0, 0, 0, 1));
    screen.action.SetPlay(true);
    EXPECT_TRUE(screen.player.IsPlaying());
    screen.action.SetPlay(false);
    EXPECT_FALSE(screen.player.IsPlaying());
}

TEST(PlayVideo, AnEmptyListOnlyPlaysWhenSteppedAndIgnoresRandomAndIndex) {
    TestWorld w;
    Screen screen(w, 0);
    // Given to the player directly, as the action has no list to load from.
    screen.player.clip = Clip("own");
    w.Step();
    screen.action.RandomClip();
    screen.action.PlayAtIndex(1);
    EXPECT_FALSE(screen.player.IsPlaying());
    // With no list there is nothing to load, yet stepping still starts the player on the clip it
    // already holds.
    screen.action.NextClip();
    EXPECT_TRUE(screen.player.IsPlaying());
    EXPECT_EQ(screen.Loaded(), "own");
}

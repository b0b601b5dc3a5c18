#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace bl {
class World;
class MainMenuIntroSequence;
class SnapTurnProvider;
class CeilingMonsterJumpscare;
class BehindYouMonsterJumpscare;
class WindowLightningJumpscare;
class SocketDoorLock;
class DoorUnlockStorySequence;
} // namespace bl

namespace bl::app {

/// Tells a run's story as it plays, one line per beat with its game time ("[  22.38 s] ..."):
/// every scene load, a change of snap turning in the menu, the intro's start, each scare's end, the unlock, the ending's steps and the
/// quit; and at the end the game time against the wall time and the most expensive frame.
/// It only watches: the scene-loaded notification, and after each frame the public state of the
/// scene's encounters, lock and ending, found once per load. Reading them allocates nothing.
class StoryBeats {
public:
    /// Listens to `world`'s scene loads from now on, so make it before the first scene loads.
    /// The wall clock starts here. Lines go to `out`, flushed one by one; none for null.
    explicit StoryBeats(World& world, std::FILE* out = stdout);
    ~StoryBeats();
    StoryBeats(const StoryBeats&) = delete;
    StoryBeats& operator=(const StoryBeats&) = delete;

    /// Called after every frame: prints the beats that frame brought and times it.
    void AfterFrame(World& world);
    /// Prints the quit (when `quitRequested`) and the summary line of a run of `frames` frames.
    void Finish(std::uint64_t frames, bool quitRequested);

    /// Called with each beat's game time and text as it is told (the summary line is no beat).
    std::function<void(double, const std::string&)> onBeat;

    /// Wall time of the most expensive frame so far, seconds, and its frame number (0: none yet).
    double LongestFrameSeconds() const { return longestFrame_; }
    std::uint64_t LongestFrameNumber() const { return longestFrameNumber_; }

private:
    void OnSceneLoaded(Scene scene, LoadSceneMode mode);
    void Say(double time, const char* text, bool beat = true);

    using Clock = std::chrono::steady_clock;

    World& world_;
    std::FILE* out_;
    CallbackKey subscription_;
    Clock::time_point started_;
    Clock::time_point lastFrameEnd_;
    double longestFrame_ = 0.0;
    std::uint64_t longestFrameNumber_ = 0;
    int menuLoads_ = 0;

    // What the current scene holds, found when it loads; none where the scene has no such part.
    Ref<MainMenuIntroSequence> intro_;
    Ref<SnapTurnProvider> menuSnapTurn_;
    Ref<CeilingMonsterJumpscare> ceiling_;
    Ref<BehindYouMonsterJumpscare> behind_;
    Ref<WindowLightningJumpscare> window_;
    Ref<SocketDoorLock> lock_;
    Ref<DoorUnlockStorySequence> ending_;

    // The last values seen, so that each beat is told once, the frame it happens.
    bool introPlaying_ = false;
    /// Snap turning as the scene's first frame left it, once that frame has run: the settings
    /// are applied as the scene starts, which is no choice of the player's.
    bool snapTurnKnown_ = false;
    bool snapTurning_ = false;
    bool ceilingFinished_ = false;
    bool behindFinished_ = false;
    bool windowFinished_ = false;
    bool unlocked_ = false;
    int endingState_ = 0;
};

} // namespace bl::app

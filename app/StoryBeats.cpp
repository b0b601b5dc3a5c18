/*
 * Turns a running game into timed lines of text by comparing what the scene's parts report after
 * each frame with what they reported before. A scene load finds those parts and forgets the old
 * values; AfterFrame then looks for changes, and both hand their lines to Say, which feeds the
 * listener and the output. Finish closes the run with its own lines. Nothing is watched until a
 * first load has been heard.
 */
#include "app/StoryBeats.h"

#include "engine/core/World.h"
// The game headers below hold references to these types, which need them whole.
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/xr/SnapTurnProvider.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/DoorUnlockStorySequence.h"
#include "game/MainMenuIntroSequence.h"
#include "game/SocketDoorLock.h"
#include "game/WindowLightningJumpscare.h"

#include <string>

namespace bl::app {
namespace {

/// What the ending's steps look like to the player, by `DoorUnlockStorySequence::SequenceState`.
const char* EndingBeat(DoorUnlockStorySequence::SequenceState state) {
    using State = DoorUnlockStorySequence::SequenceState;
    // Null marks a silent step: AfterFrame stores the new state all the same, so it asks again
    // only at the next change.
    switch (state) {
    case State::WaitingForUnlock: return nullptr;
    case State::WaitingForVoiceline: return "The ending: a suspense sting behind the open door";
    case State::PlayingVoiceline: return "The ending: someone breathes in the dark";
    case State::DraggingAway: return "The ending: a scream, and the figure is dragged away";
    case State::ShowingEnding: return "The ending: the view fades out to the logo";
    // Finished comes with the menu's load, whose line tells it.
    case State::Finished: return nullptr;
    }
    return nullptr;
}

} // namespace

// lastFrameEnd_ can copy started_ because the class declares started_ first. The first frame is
// therefore timed from construction and takes in whatever runs before the first AfterFrame, such
// as a scene load.
StoryBeats::StoryBeats(World& world, std::FILE* out)
    : world_(world), out_(out), started_(Clock::now()), lastFrameEnd_(started_) {
    subscription_ = world_.Scenes().sceneLoaded.Add(
        [this](Scene scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

// The callback captured `this`, so it has to go before the object does; the world must still be
// alive here.
StoryBeats::~StoryBeats() { world_.Scenes().sceneLoaded.Remove(subscription_); }

void StoryBeats::Say(double time, const char* text, bool beat) {
    // Comes before the test of out_, so a listener hears the beats of a run that prints nothing.
    if (beat && onBeat)
        onBeat(time, text);
    if (!out_)
        return;
    std::fprintf(out_, "[%7.2f s] %s\n", time, text);
    std::fflush(out_);
}

void StoryBeats::OnSceneLoaded(Scene scene, LoadSceneMode) {
    const double time = world_.GetClock().time;
    const std::string name = scene.Name();
    if (name == "MainMenu") {
        Say(time, ++menuLoads_ == 1 ? "\"MainMenu\" loads: the menu floats in front of the player"
                                    : "\"MainMenu\" loads again: the ending has brought the player back");
    } else if (name == "EscapeRoom") {
        Say(time, "\"EscapeRoom\" loads: the player stands in the dark, locked in");
    } else {
        // The joined string is a temporary that lives until the whole statement ends, so its
        // c_str() stays valid throughout Say.
        Say(time, ("\"" + name + "\" loads").c_str());
    }
    // The parts of the new scene; the old scene's are gone with it.
    intro_ = world_.FindFirstOfType<MainMenuIntroSequence>(true);
    // Only the menu's own toggle is a beat; the room takes the setting over as it loads.
    menuSnapTurn_ = intro_ ? world_.FindFirstOfType<SnapTurnProvider>(true) : nullptr;
    snapTurnKnown_ = false;
    ceiling_ = world_.FindFirstOfType<CeilingMonsterJumpscare>(true);
    behind_ = world_.FindFirstOfType<BehindYouMonsterJumpscare>(true);
    window_ = world_.FindFirstOfType<WindowLightningJumpscare>(true);
    lock_ = world_.FindFirstOfType<SocketDoorLock>(true);
    ending_ = world_.FindFirstOfType<DoorUnlockStorySequence>(true);
    // With the flags cleared, a part that already reports its end when the scene loads has its
    // beat told after the first frame.
    introPlaying_ = ceilingFinished_ = behindFinished_ = windowFinished_ = unlocked_ = false;
    endingState_ = 0;
}

void StoryBeats::AfterFrame(World& world) {
    const Clock::time_point now = Clock::now();
    // Measured from the previous call to this one, so it also counts what the caller does between
    // frames and the printing of the last frame's beats.
    const double frameSeconds = std::chrono::duration<double>(now - lastFrameEnd_).count();
    lastFrameEnd_ = now;
    if (frameSeconds > longestFrame_) {
        longestFrame_ = frameSeconds;
        longestFrameNumber_ = world.GetClock().frameCount;
    }

    const double time = world.GetClock().time;
    if (const SnapTurnProvider* turn = menuSnapTurn_.Get()) {
        if (snapTurnKnown_ && turn->Enabled() != snapTurning_)
            Say(time, turn->Enabled() ? "Settings: snap turning on" : "Settings: snap turning off");
        snapTurnKnown_ = true;
        snapTurning_ = turn->Enabled();
    }
    // Both the start and the stop are stored but only the start is told; a second start in the
    // same scene would be told again.
    if (const MainMenuIntroSequence* intro = intro_.Get(); intro && intro->IsPlaying() != introPlaying_) {
        introPlaying_ = intro->IsPlaying();
        if (introPlaying_)
            Say(time, "Play: the intro's crawl and narration begin");
    }
    if (const CeilingMonsterJumpscare* ceiling = ceiling_.Get(); ceiling && !ceilingFinished_ && ceiling->HasFinished()) {
        ceilingFinished_ = true;
        Say(time, "The ceiling monster turns its head, crawls off and is gone");
    }
    if (const BehindYouMonsterJumpscare* behind = behind_.Get(); behind && !behindFinished_ && behind->HasFinished()) {
        behindFinished_ = true;
        Say(time, "The behind-you monster lunges and is gone");
    }
    // The end is deduced from two answers, because "not running" alone would also hold before the
    // scare has been triggered.
    if (const WindowLightningJumpscare* window = window_.Get();
        window && !windowFinished_ && window->HasTriggeredSequence() && !window->IsSequenceRunning()) {
        windowFinished_ = true;
        Say(time, "Lightning: the monster at the window stood in the dark between two flashes");
    }
    if (const SocketDoorLock* lock = lock_.Get(); lock && !unlocked_ && lock->IsUnlocked()) {
        unlocked_ = true;
        Say(time, "The key turns in the lock: the door is unlocked");
    }
    if (const DoorUnlockStorySequence* ending = ending_.Get();
        ending && static_cast<int>(ending->State()) != endingState_) {
        // Stored before the text is looked up, so silent steps count as seen too. If several steps
        // pass within one frame, only the last is told.
        endingState_ = static_cast<int>(ending->State());
        if (const char* beat = EndingBeat(ending->State()))
            Say(time, beat);
    }
}

void StoryBeats::Finish(std::uint64_t frames, bool quitRequested) {
    const double time = world_.GetClock().time;
    const double wall = std::chrono::duration<double>(Clock::now() - started_).count();
    char line[256];
    if (quitRequested) {
        std::snprintf(line, sizeof line, "Quit: the program ends after frame %llu",
                      static_cast<unsigned long long>(frames));
        Say(time, line);
    }
    // 60 s of game time in 2 s of wall time reads as 30 times real time; a wall time of zero gives
    // 0 instead of a division by zero.
    std::snprintf(line, sizeof line,
                  "%.2f s of game time in %.3f s of wall time (%.0f times real time), %llu frames; "
                  "the most expensive frame: %llu, %.2f ms",
                  time, wall, wall > 0.0 ? time / wall : 0.0, static_cast<unsigned long long>(frames),
                  static_cast<unsigned long long>(longestFrameNumber_), longestFrame_ * 1000.0);
    Say(time, line, /*beat=*/false);
}

} // namespace bl::app

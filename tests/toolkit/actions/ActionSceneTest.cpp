// The actions as a scene file uses them: every field kind they take is read from the file, and
// event hooks reach their operations with the hook's own argument or a fixed one.
#include "toolkit/actions/ConvertValueToHue.h"
#include "toolkit/actions/PlaySoundsFromList.h"
#include "toolkit/actions/PlayVideo.h"
#include "toolkit/actions/ShowMessageFromList.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace bl;
using bl::testing::TestWorld;
namespace fs = std::filesystem;

namespace {

/// A temporary assets folder holding one scene and the game's own data folders beside it.
struct SceneFolder {
    // The process id keeps test programs that run at the same time out of each other's folder. As
    // a member initialiser it is set before the constructor body uses it.
    fs::path root = fs::temp_directory_path() / ("blacklight-actions-" + std::to_string(::getpid()));
    explicit SceneFolder(const std::string& scene) {
        // Clears what an earlier run with the same id may have left; creating a link whose name
        // already exists would throw.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        // The fallback is relative to the working directory, so without the variable the test must
        // run from the folder that holds assets.
        const fs::path assets =
            std::getenv("BLACKLIGHT_ASSETS") ? std::getenv("BLACKLIGHT_ASSETS") : "assets";
        // The target has to be absolute: a relative one would be resolved from the folder holding
        // the link, not from the working directory.
        for (const char* folder : {"audio", "video", "materials", "templates", "animation"})
            fs::create_directory_symlink(fs::absolute(assets / folder), root / folder);
        // The stream is a temporary that closes at the end of this statement, so the scene is
        // complete on disk before it is loaded.
        std::ofstream(root / "scenes" / "Actions.json") << scene;
    }
    // remove_all deletes symbolic links without following them, so the game's own data stays.
    ~SceneFolder() { fs::remove_all(root); }
};

// The hue binding has no argument and passes on the hook's colour, while the two OnComplete
// bindings carry fixed ones, "Open" and 1. Hue Dial names Lamp before Lamp is listed, so targets
// cannot be resolved in a single pass down the file. In the raw string \n stays two characters,
// which the JSON reader turns into a line break.
const char* const kScene = R"({ "objects": [
  { "name": "Hue Dial", "components": [ { "type": "ConvertValueToHue", "fields": {
      "saturation": 1, "value": 1,
      "OnColorChange": [ { "target": { "object": "Lamp", "component": "SetLightColor" }, "operation": "SetColor" } ] } } ] },
  { "name": "Lamp", "components": [ { "type": "Light" }, { "type": "SetLightColor" } ] },
  { "name": "Board", "components": [ { "type": "Text" }, { "type": "ShowMessageFromList", "fields": {
      "messageOutput": { "object": "Board", "component": "Text" },
      "messages": [ "Pull the lever.", "Now the knob.\nGently." ],
      "OnComplete": [
        { "target": { "object": "Door", "component": "PlayAnimation" }, "operation": "SetBoolTrue", "argument": "Open" },
        { "target": { "object": "Jukebox", "component": "PlaySoundsFromList" }, "operation": "PlayAtIndex", "argument": 1 } ] } } ] },
  { "name": "Door", "components": [
      { "type": "Animator", "fields": { "runtimeAnimatorController": "animation/hand.controller.json" } },
      { "type": "PlayAnimation" } ] },
  { "name": "Jukebox", "components": [
      { "type": "AudioSource", "fields": { "playOnAwake": false } },
      { "type": "PlaySoundsFromList", "fields": { "audioClips": [ "audio/torch-click.wav", "audio/footstep.wav" ] } } ] },
  { "name": "Screen", "components": [
      { "type": "MeshFilter", "fields": { "primitive": "Quad" } },
      { "type": "VideoPlayer", "fields": { "playOnAwake": false, "isLooping": true } },
      { "type": "PlayVideo", "fields": { "playAtStart": true, "videoMaterial": "materials/TorchBody.json",
          "videoClips": [ "video/test-pattern.webm", "video/colour-sweep.webm" ] } } ] }
] })";

} // namespace

TEST(ActionScene, FieldsAndHookBindingsComeFromTheSceneFile) {
    // Declared before the world so that it is destroyed after it: the files exist as long as the
    // world may read them.
    SceneFolder folder(kScene);
    TestWorld w;
    InstallSceneFiles(w.world(), folder.root.string());
    std::string error;
    ASSERT_TRUE(w.world().Scenes().LoadSceneNow("Actions", &error)) << error;
    w.Step();

    // A hue of 2/3 is 240 degrees, pure blue at saturation and value 1. The light therefore ends
    // with blue at 1 and red plus green at 0, which shows that the colour passed through
    // SetLightColor.
    w.world().Find("Hue Dial")->GetComponent<ConvertValueToHue>()->SetHue(2.0f / 3);
    const Color lamp = w.world().Find("Lamp")->GetComponent<Light>()->color;
    EXPECT_NEAR(lamp.b, 1.0f, 1e-5f);
    EXPECT_NEAR(lamp.r + lamp.g, 0.0f, 1e-5f);

    auto& board = *w.world().Find("Board")->GetComponent<ShowMessageFromList>();
    EXPECT_EQ(w.world().Find("Board")->GetComponent<Text>()->text, "Pull the lever.");
    // The board has two messages, so this call shows the last one and the next call runs past the
    // end and raises OnComplete.
    board.NextMessage();
    EXPECT_EQ(w.world().Find("Board")->GetComponent<Text>()->text, "Now the knob.\nGently.");
    board.NextMessage(); // complete: both bindings run
    const AudioSource& jukebox = *w.world().Find("Jukebox")->GetComponent<AudioSource>();
    ASSERT_TRUE(jukebox.IsPlaying());
    // The fixed argument 1 picks the second clip; index 0 would have given torch-click.wav.
    EXPECT_EQ(jukebox.clip->Path(), "audio/footstep.wav");
    // The hand controller has no "Open" bool: the binding reached the animator, which warns.
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Open"));

    GameObject& screen = *w.world().Find("Screen");
    // A reference to the live component, so the checks after NextClip see the new clip without
    // another lookup.
    const auto& video = *screen.GetComponent<VideoPlayer>();
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ(video.clip->Path(), "video/test-pattern.webm");
    EXPECT_NE(screen.GetComponent<MeshRenderer>(), nullptr) << "added as the action requires";
    // The scene sets the material on PlayVideo, not on a renderer, so finding the same one here
    // shows that the action handed it over.
    EXPECT_EQ(screen.GetComponent<MeshRenderer>()->SharedMaterial(),
              screen.GetComponent<PlayVideo>()->VideoMaterial());
    screen.GetComponent<PlayVideo>()->NextClip();
    EXPECT_EQ(video.clip->Path(), "video/colour-sweep.webm");
    // Checking the length as well as the path shows that the player reports on the new clip. The
    // tolerance allows for a video that is not exactly three seconds long.
    EXPECT_NEAR(video.Length(), 3.0, 0.05);
}

#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/VideoPlayer.h"

#include <vector>

namespace bl {

/// Plays, stops and pauses video clips out of a list on a screen surface: its object's video
/// player plays, and its renderer shows `videoMaterial`, at full brightness while playing and
/// black when stopped.
class PlayVideo : public Component {
public:
    /// = false. "Whether video should play on load".
    bool playAtStart = false;
    /// = none. The material shown on the screen while video plays: a material file, of which the
    /// component makes its own material on creation. Without one it uses its renderer's own
    /// material.
    std::shared_ptr<const MaterialFile> videoMaterial;
    /// = empty. "List of video clips to pull from".
    std::vector<std::shared_ptr<const VideoClip>> videoClips;

    /// Steps forward through the list (wrapping), loads the entry and plays.
    void NextClip();
    /// Steps back, loads the entry and plays.
    void PreviousClip();
    /// Loads a random entry and plays.
    void RandomClip();
    /// Loads entry `value` (held to the list) and plays.
    void PlayAtIndex(int value);
    /// Brightens the screen to opaque white and starts the player.
    void Play();
    /// Darkens the screen to opaque black and stops the player.
    void Stop();
    /// Stop while playing, else Play.
    void TogglePlayStop();
    /// Pauses while playing (the screen keeps its colour), else Play.
    void TogglePlayPause();
    /// Play when true, else Stop.
    void SetPlay(bool value);
    /// The selection; it may be negative after stepping back, and selects its absolute value.
    int Index() const { return index_; }
    /// The material the screen shows while video plays (nullptr without a file or a renderer).
    Material* VideoMaterial() const { return material_.Get(); }

    void OnCreate() override;
    void OnDestroy() override;
    /// Listens for the player's prepared clips.
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    static void Reflect(TypeBuilder<PlayVideo>& type);

private:
    int Count() const { return static_cast<int>(videoClips.size()); }
    void LoadSelected();
    void ShowVideoMaterial();
    void SetScreenColor(const Color& color);

    Ref<VideoPlayer> videoPlayer_;
    Ref<Renderer> meshRenderer_;
    Ref<Material> material_;
    /// Whether material_ was made here (and goes with the component).
    bool ownsMaterial_ = false;
    int index_ = 0;
};

} // namespace bl

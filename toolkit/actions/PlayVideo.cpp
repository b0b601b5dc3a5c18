/*
 * Drives a video player and the colour of the material its picture appears on. Selecting a clip
 * moves `index_`, loads that entry into the player and ends in Play; Play and Stop set the colour
 * before they command the player. The material itself reaches the renderer only when the player
 * reports a prepared clip, through a listener held while the component is enabled.
 */
#include "toolkit/actions/PlayVideo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace bl {

void PlayVideo::OnCreate() {
    meshRenderer_ = GetGameObject().GetComponent<Renderer>();
    videoPlayer_ = GetGameObject().GetComponent<VideoPlayer>();
    // A material made from the file belongs to this component, while the renderer's own is only
    // borrowed. `ownsMaterial_` records which, so that OnDestroy leaves a borrowed one alone.
    if (videoMaterial) {
        material_ = videoMaterial->CreateMaterial(GetWorld());
        ownsMaterial_ = true;
    } else if (Renderer* renderer = meshRenderer_.Get()) {
        material_ = renderer->GetMaterial();
    }
    // Loads the first entry ahead of OnStart, since Play itself never chooses a clip.
    if (Count() > 0)
        LoadSelected();
}

void PlayVideo::OnDestroy() {
    // The reference may already read as none if the material was destroyed elsewhere.
    if (Material* made = material_.Get(); made && ownsMaterial_)
        RenderAsset::Destroy(made);
}

void PlayVideo::OnEnable() {
    if (VideoPlayer* player = videoPlayer_.Get())
        player->prepareCompleted.Add(this, &PlayVideo::ShowVideoMaterial);
}

void PlayVideo::OnDisable() {
    // Pairs with OnEnable; without the removal, enabling again would add the listener a second
    // time.
    if (VideoPlayer* player = videoPlayer_.Get())
        player->prepareCompleted.Remove(this, &PlayVideo::ShowVideoMaterial);
}

void PlayVideo::OnStart() {
    // Stopping here also turns the screen black, so an idle screen does not begin with the
    // material's own colour.
    if (playAtStart)
        Play();
    else
        Stop();
}

void PlayVideo::ShowVideoMaterial() {
    if (Renderer* renderer = meshRenderer_.Get())
        renderer->SetSharedMaterial(material_.Get());
}

void PlayVideo::SetScreenColor(const Color& color) {
    if (Material* material = material_.Get())
        material->SetColor(color);
}

void PlayVideo::LoadSelected() {
    const std::size_t entry = math::IndexEntry(index_);
    // The index can be negative or, after the public list was changed, too large; in the latter
    // case the player keeps its present clip.
    if (VideoPlayer* player = videoPlayer_.Get(); player && entry < videoClips.size())
        player->SetClip(videoClips[entry]);
}

void PlayVideo::NextClip() {
    if (Count() > 0) {
        index_ = math::StepIndex(index_, 1, Count());
        LoadSelected();
    }
    // Runs even with an empty list and then plays whatever clip the player already has; RandomClip
    // and PlayAtIndex do nothing in that case.
    Play();
}

void PlayVideo::PreviousClip() {
    if (Count() > 0) {
        index_ = math::StepIndex(index_, -1, Count());
        LoadSelected();
    }
    Play();
}

void PlayVideo::RandomClip() {
    if (Count() == 0)
        return;
    index_ = GetWorld().Rng().Range(0, Count() - 1);
    LoadSelected();
    Play();
}

void PlayVideo::PlayAtIndex(int value) {
    if (Count() == 0)
        return;
    index_ = math::ClampIndex(value, Count());
    LoadSelected();
    Play();
}

void PlayVideo::Play() {
    // The colour multiplies the picture in the usual way, so white shows it unchanged and black
    // hides it.
    SetScreenColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (VideoPlayer* player = videoPlayer_.Get())
        player->Play();
}

void PlayVideo::Stop() {
    SetScreenColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    if (VideoPlayer* player = videoPlayer_.Get())
        player->Stop();
}

void PlayVideo::TogglePlayStop() {
    const VideoPlayer* player = videoPlayer_.Get();
    if (player && player->IsPlaying())
        Stop();
    else
        Play();
}

void PlayVideo::TogglePlayPause() {
    VideoPlayer* player = videoPlayer_.Get();
    // Pausing goes straight to the player, past Stop, so the picture is not blackened. The
    // following Play loads no clip, which leaves the paused one in place.
    if (player && player->IsPlaying())
        player->Pause();
    else
        Play();
}

void PlayVideo::SetPlay(bool value) {
    if (value)
        Play();
    else
        Stop();
}

void PlayVideo::Reflect(TypeBuilder<PlayVideo>& type) {
    using P = PlayVideo;
    type.Field("playAtStart", &P::playAtStart, {.tooltip = "Whether video should play on load"})
        .AssetField<MaterialFile>("videoMaterial", &P::videoMaterial)
        .AssetListField<VideoClip>("videoClips", &P::videoClips,
                                   {.tooltip = "List of video clips to pull from"})
        .State("index", &P::Index)
        .Operation("NextClip", &P::NextClip)
        .Operation("PreviousClip", &P::PreviousClip)
        .Operation("RandomClip", &P::RandomClip)
        .Operation("PlayAtIndex", &P::PlayAtIndex)
        .Operation("Play", &P::Play)
        .Operation("Stop", &P::Stop)
        .Operation("TogglePlayStop", &P::TogglePlayStop)
        .Operation("TogglePlayPause", &P::TogglePlayPause)
        .Operation("SetPlay", &P::SetPlay)
        .Requires("VideoPlayer")
        .Requires("MeshRenderer");
}

} // namespace bl

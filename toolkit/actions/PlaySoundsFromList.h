#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace bl {

/// Plays one clip out of a list on its object's audio source, stepping forward or back through
/// the list, picking one at random or by number. The selection is kept between calls.
class PlaySoundsFromList : public Component {
public:
    /// = false. "Loop the currently playing sound"; the audio source's loop flag is set from it
    /// while scenes are edited, never at run time.
    bool shouldLoop = false;
    /// = empty. "The list of audio clips to play from".
    std::vector<std::shared_ptr<const AudioClip>> audioClips;

    /// Steps forward (wrapping at the end) and plays.
    void NextClip();
    /// Steps back and plays; from the first entry it walks the list from its second entry on.
    void PreviousClip();
    /// Selects a random entry and plays it.
    void RandomClip();
    /// Selects `value` held to the list and plays it.
    void PlayAtIndex(int value);
    void PauseClip();
    void StopClip();
    /// Plays the selected entry from its start.
    void PlayCurrentClip();
    /// The selection; it may be negative after stepping back, and selects its absolute value.
    int Index() const { return index_; }

    void OnCreate() override;

    static void Reflect(TypeBuilder<PlaySoundsFromList>& type);

private:
    int Count() const { return static_cast<int>(audioClips.size()); }
    void PlaySelected();

    Ref<AudioSource> audioSource_;
    int index_ = 0;
};

} // namespace bl

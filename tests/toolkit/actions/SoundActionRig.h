#pragma once
/// An object with an audio source and one sound action, made the way a scene makes it (the
/// action's fields set before the object comes alive), and short silent clips to play.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace bl::testing {

/// A silent mono clip of `seconds`, named `name`.
inline std::shared_ptr<const AudioClip> SilentClip(std::string name, float seconds = 1.0f) {
    return AudioClip::FromSamples(std::move(name), 1000, 1,
                                  std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.0f));
}

template <class Action> struct SoundActionRig {
    GameObject& object;
    AudioSource& source;
    Action& action;

    /// `configure` sets the action's fields before it is created.
    template <class Configure>
    SoundActionRig(TestWorld& w, Configure configure)
        : object(w.Create("Speaker")), source(Inactive(object).template AddComponent<AudioSource>()),
          action(object.AddComponent<Action>()) {
        source.playOnAwake = false;
        configure(action);
        object.SetActive(true);
    }
    explicit SoundActionRig(TestWorld& w) : SoundActionRig(w, [](Action&) {}) {}

    /// The clip the source's main voice plays, or "" when it plays none.
    std::string Playing() const {
        return source.IsPlaying() && source.clip ? source.clip->Path() : std::string();
    }

private:
    static GameObject& Inactive(GameObject& object) {
        object.SetActive(false);
        return object;
    }
};

} // namespace bl::testing

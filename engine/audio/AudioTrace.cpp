/*
 * Writes one trace event for an audio action, describing the voice it concerns, or the source's
 * own settings when no voice is given.
 */
#include "engine/audio/AudioTrace.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace bl {

void TraceAudio(const char* action, const AudioSource& source, const AudioVoice* voice) {
    Trace& trace = source.GetWorld().GetTrace();
    // Tested before anything is built, so a disabled trace costs no JSON and no object path.
    if (!trace.Enabled())
        return;
    const bool oneShot = voice && voice->oneShot;
    nlohmann::json fields = nlohmann::json::object();
    fields["action"] = action;
    fields["object"] = source.GetGameObject().Path();
    fields["clip"] = voice && voice->clip ? nlohmann::json(voice->clip->Path()) : nlohmann::json(nullptr);
    fields["volume"] = reflection::RoundStateNumber(source.volume * (voice ? voice->volumeScale : 1.0f));
    // A one-shot reports the pitch it was started with, other events the source's current one.
    fields["pitch"] = reflection::RoundStateNumber(oneShot ? voice->pitch : source.pitch);
    fields["loop"] = !oneShot && source.loop;
    fields["oneShot"] = oneShot;
    trace.Emit("audio", std::move(fields));
}

} // namespace bl

/*
 * Each late update gathers the caption lines whose time range covers the current position of a
 * sounding voice and compares them with the set kept from the previous change. Only a different
 * set goes further: new lines are traced, the set is stored, and Show rebuilds the wrapped text
 * and updates the label and background. Enabling and disabling both reset the stored set to empty
 * through the same Show.
 */
#include "engine/ui/CaptionDisplay.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <algorithm>

namespace bl {
namespace {

/// Appends `text` to `out`, breaking it at the last space before each `column` characters.
void AppendWrapped(const std::string& text, std::size_t column, std::string& out) {
    // With column 10, "hello brave world" becomes three lines: the last space at or before index
    // 10 is 5, then the one at or before 16 is 11, and the remaining five characters fit.
    std::size_t start = 0;
    while (text.size() - start > column) {
        std::size_t cut = text.rfind(' ', start + column);
        if (cut == std::string::npos || cut <= start)
            cut = text.find(' ', start + column); // one word longer than a line stays whole
        if (cut == std::string::npos)
            break;
        out.append(text, start, cut - start);
        out += '\n';
        // The space at the cut is dropped, as the line break replaces it. A cut on the last
        // character leaves start equal to the size, which ends the loop and appends nothing more.
        start = cut + 1;
    }
    out.append(text, start, std::string::npos);
}

} // namespace

// The label is looked up only here. If none is found, Show still builds the text but has nowhere
// to write it.
void CaptionDisplay::OnCreate() {
    if (!label)
        label = GetGameObject().GetComponent<Text>();
    // Room for a few long lines, so showing one does not allocate.
    shown_.reserve(512);
}

// Forgetting the stored lines makes the next late update treat whatever is still being said as
// new, so it is shown and traced again.
void CaptionDisplay::OnEnable() {
    showingCount_ = 0;
    Show(showing_, 0);
}

void CaptionDisplay::OnDisable() {
    showingCount_ = 0;
    Show(showing_, 0);
}

void CaptionDisplay::OnLateUpdate(const Clock&) {
    // Every voice of the world in the order its source became live, main clip before one-shots;
    // the last lines found are the newest and the ones kept.
    const int limit = std::clamp(maxLines, 1, MaxLines);
    std::array<Showing, MaxLines> lines{};
    int count = 0;
    auto consider = [&](const AudioVoice& voice) {
        const CaptionTrack* track = voice.clip ? voice.clip->Captions() : nullptr;
        if (!track)
            return;
        for (const CaptionTrack::Caption& caption : track->Captions()) {
            // Stopping here relies on the track being sorted by start time.
            if (caption.start > voice.time)
                break;
            // The end is exclusive: a line from 1.0 to 3.0 shows at 1.0 and no longer at 3.0.
            // Later lines may still be running, so the search goes on.
            if (voice.time >= caption.end)
                continue;
            // Drops the first line found to make room: with a limit of 2, A and B followed by C
            // leave B and C.
            if (count == limit) {
                std::move(lines.begin() + 1, lines.begin() + limit, lines.begin());
                --count;
            }
            lines[static_cast<std::size_t>(count++)] = {&caption, voice.id};
        }
    };
    for (const AudioSource* source : GetWorld().System<AudioSystem>().Sources()) {
        if (const AudioVoice* main = source->MainVoice(); main && source->IsPlaying())
            consider(*main);
        // One-shots depend only on the pause state, so they are captioned even when the main clip
        // is not playing.
        if (!source->IsPaused())
            for (const AudioVoice& voice : source->OneShots())
                consider(voice);
    }
    // Order counts, and so does the voice: the same line spoken by a second voice is a change.
    if (count == showingCount_ && std::equal(lines.begin(), lines.begin() + count, showing_.begin()))
        return;
    // Newly shown lines go into the trace, once each.
    Trace& trace = GetWorld().GetTrace();
    if (trace.Enabled())
        for (int i = 0; i < count; ++i) {
            const Showing& line = lines[static_cast<std::size_t>(i)];
            if (std::find(showing_.begin(), showing_.begin() + showingCount_, line) != showing_.begin() + showingCount_)
                continue;
            const AudioSource* playing = nullptr;
            const AudioClip* clip = nullptr;
            // A shown line keeps only its voice id, so the clip and object are searched for again.
            for (const AudioSource* source : GetWorld().System<AudioSystem>().Sources()) {
                if (const AudioVoice* main = source->MainVoice(); main && main->id == line.voice)
                    playing = source, clip = main->clip.get();
                for (const AudioVoice& voice : source->OneShots())
                    if (voice.id == line.voice)
                        playing = source, clip = voice.clip.get();
            }
            trace.Emit("caption", {{"text", line.caption->text},
                                   {"clip", clip ? nlohmann::json(clip->Path()) : nlohmann::json(nullptr)},
                                   {"object", playing ? nlohmann::json(playing->GetGameObject().Path()) : nlohmann::json(nullptr)},
                                   {"start", line.caption->start},
                                   {"end", line.caption->end}});
        }
    // Stored after tracing, which needs the previous set to tell which lines are new. The kept
    // caption pointers are only compared, never followed.
    showing_ = lines;
    showingCount_ = count;
    Show(lines, count);
}

void CaptionDisplay::Show(const std::array<Showing, MaxLines>& lines, int count) {
    shown_.clear();
    // Repeats the field's lower limit for values set directly from code.
    const auto column = static_cast<std::size_t>(std::max(wrapColumn, 10));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            shown_ += '\n';
        AppendWrapped(lines[static_cast<std::size_t>(i)].caption->text, column, shown_);
    }
    // Writes only on a difference, so an unchanged label is left untouched.
    if (Text* text = label.Get(); text && text->text != shown_)
        text->text = shown_;
    if (GameObject* panel = background.Get(); panel && panel->ActiveSelf() != (count > 0))
        panel->SetActive(count > 0);
}

void CaptionDisplay::Reflect(TypeBuilder<CaptionDisplay>& type) {
    // The upper limit matches the size of the line arrays, and OnLateUpdate clamps to it as well.
    type.SinglePerObject()
        .Field("label", &CaptionDisplay::label)
        .Field("background", &CaptionDisplay::background)
        .Field("maxLines", &CaptionDisplay::maxLines, {.limit = FieldLimit::Range(1, MaxLines)})
        .Field("wrapColumn", &CaptionDisplay::wrapColumn, {.limit = FieldLimit::Min(10)});
}

} // namespace bl

/*
 * Turns the JSON caption file beside a clip into an immutable, shared list of timed lines, or into
 * a null pointer and one readable reason. Control runs from the file name derived from the clip,
 * through a bounded read of the file, to the parser, which can also be given text directly. The
 * parser goes from cheap checks to detailed ones: size, nesting, JSON syntax, the outer object,
 * then each line in turn. The first fault ends the work, so a caller gets either a whole track or
 * none.
 */
#include "engine/audio/CaptionTrack.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bl {
namespace {

/// Caption files are a few hundred bytes; anything this long is not one.
constexpr std::size_t MaxFileBytes = std::size_t{1} << 20;
/// Levels of lists and objects a caption file may nest: it needs three.
constexpr int MaxDepth = 8;

// An empty `field` marks a fault of the file as a whole and drops that part. With the field
// "captions[2].end" the message begins "caption file 'x.captions.json', field 'captions[2].end':
// ".
std::string Refusal(const std::string& name, const std::string& field, const std::string& reason) {
    return "caption file '" + name + "'" + (field.empty() ? "" : ", field '" + field + "'") + ": " + reason;
}

} // namespace

// Only the last extension is replaced: "audio/x.take2.ogg" gives "audio/x.take2.captions.json".
// Clips that differ only in that extension share one caption file.
std::string CaptionTrack::FileNameOf(const std::string& clipName) {
    const std::filesystem::path clip(clipName);
    return (clip.parent_path() / (clip.stem().string() + ".captions.json")).generic_string();
}

std::shared_ptr<const CaptionTrack> CaptionTrack::Read(const std::string& name, const std::string& file,
                                                       std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = Refusal(name, "", "cannot be read");
        return nullptr;
    }
    std::string text;
    text.reserve(4096);
    char buffer[4096];
    // The last, short block makes the read fail but still counts its bytes, so gcount keeps it:
    // 5000 bytes arrive as 4096, then 904, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so an oversized file is given up at most one block past the
        // limit instead of being loaded whole.
        if (text.size() > MaxFileBytes) {
            error = Refusal(name, "", "longer than " + std::to_string(MaxFileBytes) + " bytes");
            return nullptr;
        }
    }
    return Parse(name, text, error);
}

// `error` is written only on failure; on success it keeps what it held before.
std::shared_ptr<const CaptionTrack> CaptionTrack::Parse(const std::string& name, const std::string& text,
                                                        std::string& error) {
    if (text.size() > MaxFileBytes) {
        error = Refusal(name, "", "longer than " + std::to_string(MaxFileBytes) + " bytes");
        return nullptr;
    }
    // A caption file nests three levels (the file, its list, a line). Deeper input is refused
    // before parsing, so a file of a million '[' never becomes a value per level.
    int depth = 0;
    // Brackets within quotes are text, as in "[door creaks]", and must not count as nesting. An
    // escaped quote does not end the string.
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth) {
                error = Refusal(name, "", "nested deeper than " + std::to_string(MaxDepth) + " levels");
                return nullptr;
            }
        } else if (c == ']' || c == '}') {
            // Unmatched closers can take the count below zero; the parser then refuses such text.
            --depth;
        }
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& failure) {
        error = Refusal(name, "", std::string("is not valid JSON: ") + failure.what());
        return nullptr;
    }
    if (!root.is_object()) {
        error = Refusal(name, "", "must be an object with a 'captions' list");
        return nullptr;
    }
    // Runs before the list is looked up, so a misspelt "caption" is named as unknown instead of
    // being reported as a missing list.
    for (const auto& [key, value] : root.items())
        if (key != "captions") {
            error = Refusal(name, key, "unknown field (a caption file holds only 'captions')");
            return nullptr;
        }
    const auto list = root.find("captions");
    // An empty list passes and gives a track without lines.
    if (list == root.end() || !list->is_array()) {
        error = Refusal(name, "captions", "must be a list of lines");
        return nullptr;
    }
    if (list->size() > MaxCaptions) {
        error = Refusal(name, "captions", "more than " + std::to_string(MaxCaptions) + " lines");
        return nullptr;
    }
    auto track = std::make_shared<CaptionTrack>();
    track->path_ = name;
    track->captions_.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& line = (*list)[i];
        const std::string field = "captions[" + std::to_string(i) + "]";
        if (!line.is_object()) {
            error = Refusal(name, field, "must be an object with 'start', 'end' and 'text'");
            return nullptr;
        }
        for (const auto& [key, value] : line.items())
            if (key != "start" && key != "end" && key != "text") {
                error = Refusal(name, field + "." + key, "unknown field (a line has 'start', 'end' and 'text')");
                return nullptr;
            }
        Caption caption;
        for (const auto& [key, target] : {std::pair<const char*, double*>{"start", &caption.start}, {"end", &caption.end}}) {
            const auto value = line.find(key);
            if (value == line.end() || !value->is_number() || !std::isfinite(value->get<double>()) ||
                value->get<double>() < 0) {
                error = Refusal(name, field + "." + key, "must be a number of seconds, 0 or more");
                return nullptr;
            }
            *target = value->get<double>();
        }
        // Equal times are refused too, so every kept line has a length above zero.
        if (caption.end <= caption.start) {
            error = Refusal(name, field + ".end", "must come after its start (" + std::to_string(caption.start) + " s)");
            return nullptr;
        }
        // Only starts are compared, and equal ones pass: after a line from 2 to 6, one from 2 to 3
        // is accepted, one starting at 1.5 is not.
        if (!track->captions_.empty() && caption.start < track->captions_.back().start) {
            error = Refusal(name, field + ".start", "lines must come in the order they start");
            return nullptr;
        }
        const auto words = line.find("text");
        if (words == line.end() || !words->is_string() || words->get_ref<const std::string&>().empty()) {
            error = Refusal(name, field + ".text", "must be the words shown, not empty");
            return nullptr;
        }
        // Counts bytes, not characters: an accented letter in UTF-8 takes two or more.
        if (words->get_ref<const std::string&>().size() > MaxTextBytes) {
            error = Refusal(name, field + ".text", "longer than " + std::to_string(MaxTextBytes) + " bytes");
            return nullptr;
        }
        caption.text = words->get<std::string>();
        track->captions_.push_back(std::move(caption));
    }
    return track;
}

} // namespace bl

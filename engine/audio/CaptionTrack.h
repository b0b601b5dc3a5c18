#pragma once
#include <memory>
#include <string>
#include <vector>

namespace bl {

/// What a clip says or sounds like, line by line, timed in seconds of the clip: the text shown
/// while a listener hears it. Read from a small JSON file beside the clip, named after it
/// ("audio/breathing.ogg" has "audio/breathing.captions.json"):
///
///     {"captions": [{"start": 0.3, "end": 3.7, "text": "The house was sealed."}, ...]}
///
/// Lines come in the order they start; each ends after it starts; they may overlap.
class CaptionTrack {
public:
    /// One line: shown from `start` to `end`, seconds of clip time.
    struct Caption {
        double start = 0;
        double end = 0;
        std::string text;
    };

    /// Most lines a track holds, and the longest text of one, in bytes: far above any real clip.
    static constexpr std::size_t MaxCaptions = 1000;
    static constexpr std::size_t MaxTextBytes = 500;

    /// The caption file of the clip `clipName` ("audio/x.ogg" gives "audio/x.captions.json").
    static std::string FileNameOf(const std::string& clipName);

    /// Reads a caption file: the loader of caption tracks in a world's asset cache. `name` is the
    /// file's path below the assets folder. Null with a reason naming the file and the field in
    /// `error` when the file is not JSON or a line is faulty; nothing of it is kept then.
    static std::shared_ptr<const CaptionTrack> Read(const std::string& name, const std::string& file,
                                                    std::string& error);
    /// The same from the file's text.
    static std::shared_ptr<const CaptionTrack> Parse(const std::string& name, const std::string& text,
                                                     std::string& error);

    const std::string& Path() const { return path_; }
    const std::vector<Caption>& Captions() const { return captions_; }

private:
    std::string path_;
    std::vector<Caption> captions_;
};

} // namespace bl

/*
 * Builds shared, read-only clip descriptions, either from a file that ReadVideoFile has examined
 * or from values handed in and taken unchecked.
 */
#include "engine/render/VideoClip.h"

#include "engine/render/VideoFileReader.h"

#include <filesystem>

namespace bl {
VideoClip::VideoClip(std::string path, const Description& description)
    : path_(std::move(path)), description_(description) {}

std::shared_ptr<const VideoClip> VideoClip::Read(const std::string& name, const std::string& file,
                                                  std::string& error) {
    Description description;
    std::string reason;
    // ReadVideoFile can fail after filling in `description`, for instance when no frame decodes,
    // so a false result discards it whole.
    if (!video::ReadVideoFile(file, description, reason)) {
        error = "cannot decode video clip '" + name + "': " + reason;
        return nullptr;
    }
    return std::make_shared<const VideoClip>(name, description);
}

std::shared_ptr<const VideoClip> VideoClip::FromDescription(std::string name,
                                                            const Description& description) {
    return std::make_shared<const VideoClip>(std::move(name), description);
}

} // namespace bl

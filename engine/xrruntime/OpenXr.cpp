#include "engine/xrruntime/OpenXr.h"

#include <algorithm>

namespace bl::xr {

std::string ResultText(XrInstance instance, XrResult result) {
    char text[XR_MAX_RESULT_STRING_SIZE] = {};
    if (instance != XR_NULL_HANDLE && XR_SUCCEEDED(xrResultToString(instance, result, text)))
        return text;
    // Without an instance the runtime cannot name results: name the ones that come before one.
    switch (result) {
    case XR_ERROR_RUNTIME_UNAVAILABLE: return "XR_ERROR_RUNTIME_UNAVAILABLE";
    case XR_ERROR_RUNTIME_FAILURE: return "XR_ERROR_RUNTIME_FAILURE";
    case XR_ERROR_INSTANCE_LOST: return "XR_ERROR_INSTANCE_LOST";
    case XR_ERROR_EXTENSION_NOT_PRESENT: return "XR_ERROR_EXTENSION_NOT_PRESENT";
    case XR_ERROR_API_VERSION_UNSUPPORTED: return "XR_ERROR_API_VERSION_UNSUPPORTED";
    case XR_ERROR_INITIALIZATION_FAILED: return "XR_ERROR_INITIALIZATION_FAILED";
    default: return "XrResult " + std::to_string(static_cast<int>(result));
    }
}

void ToEngine(const XrPosef& pose, Vector3& position, Quaternion& rotation) {
    // Mirroring the z axis turns OpenXR's right-handed space into the engine's: z flips in
    // positions, and the x and y parts of a rotation's axis flip with it.
    position = Vector3(pose.position.x, pose.position.y, -pose.position.z);
    rotation = Quaternion(pose.orientation.w, -pose.orientation.x, -pose.orientation.y, pose.orientation.z);
}

XrPath Path(XrInstance instance, const char* text) {
    XrPath path = XR_NULL_PATH;
    if (XR_FAILED(xrStringToPath(instance, text, &path)))
        return XR_NULL_PATH;
    return path;
}

void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

} // namespace bl::xr

#include "engine/xrruntime/OpenXr.h"

namespace bl::xr {

std::string ResultText(XrInstance instance, XrResult result) {
    char text[XR_MAX_RESULT_STRING_SIZE] = {};
    if (instance != XR_NULL_HANDLE && XR_SUCCEEDED(xrResultToString(instance, result, text)))
        return text;
    return "XrResult " + std::to_string(static_cast<int>(result));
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

} // namespace bl::xr

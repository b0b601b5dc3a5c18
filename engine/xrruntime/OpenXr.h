#pragma once
// The OpenXR headers with the platform parts this library uses (Xlib and OpenGL). Only the
// files of engine/xrruntime include it: the loader is reachable from nowhere else.
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <time.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_TIMESPEC
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl::xr {

/// The runtime's name for a result ("XR_ERROR_SESSION_LOST"), or its number when unknown.
std::string ResultText(XrInstance instance, XrResult result);
/// An OpenXR pose (right-handed, −z forward) in the engine's axes (z forward).
void ToEngine(const XrPosef& pose, Vector3& position, Quaternion& rotation);
/// The path of `text`; XR_NULL_PATH when the runtime refuses it.
XrPath Path(XrInstance instance, const char* text);
/// Turns RGBA rows of `width` x `height` pixels upside down (OpenGL's bottom-up rows to an image's top-down ones).
void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace bl::xr

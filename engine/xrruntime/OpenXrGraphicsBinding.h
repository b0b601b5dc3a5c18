#pragma once
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/xrruntime/OpenXr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bl {

/// One eye's image as a readback gives it: RGBA, top row first.
struct OpenXrEyePixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

/// How an OpenXR session gets its pictures: the graphics API the runtime's swapchains are made
/// in, and how the OpenGL device's drawing reaches them. The host drives it in this order: Bind
/// (before the session), AddEye for each eye's swapchain, then each frame Target for each eye
/// (after the image was acquired), the world's step, and Present (before the images are
/// released). The window's OpenGL context is current throughout.
class OpenXrGraphicsBinding {
public:
    virtual ~OpenXrGraphicsBinding() = default;
    /// "vulkan" or "opengl": how the trace and the log name it.
    virtual const char* Name() const = 0;
    /// The instance extension the binding needs.
    virtual const char* Extension() const = 0;
    /// Makes what the session is bound to for `system` and chains its graphics binding to
    /// `session.next`; false with a one-line reason naming what is missing.
    virtual bool Bind(XrInstance instance, XrSystemId system, XrSessionCreateInfo& session,
                      std::string& error) = 0;
    /// The swapchain format to ask for among the runtime's, sRGB first; 0 for none of ours.
    virtual std::int64_t ChooseFormat(const std::vector<std::int64_t>& formats) const = 0;
    /// What the swapchain images are used for.
    virtual XrSwapchainUsageFlags SwapchainUsage() const = 0;
    /// Takes eye `eye`'s swapchain (made with ChooseFormat's format at this size) and makes the
    /// framebuffer the device draws that eye into; false with a reason.
    virtual bool AddEye(std::size_t eye, XrSwapchain swapchain, std::int64_t format, int width, int height,
                        std::string& error) = 0;
    /// The framebuffer to draw eye `eye` into while swapchain image `image` is acquired.
    virtual OpenGlRenderDevice::EyeTarget Target(std::size_t eye, std::uint32_t image) = 0;
    /// After both eyes are drawn: gets the pictures into the acquired images `images`, reading each
    /// eye back into `capture` first when it is given (the binding's own image, before any
    /// copy); false with a reason.
    virtual bool Present(const std::array<std::uint32_t, 2>& images, std::array<OpenXrEyePixels, 2>* capture,
                         std::string& error) = 0;
};

} // namespace bl

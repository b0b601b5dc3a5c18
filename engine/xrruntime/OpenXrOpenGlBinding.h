/*
 * Declares the OpenGL kind of graphics binding, which keeps the GLX description given to the
 * session and, for each of two eyes, the swapchain's textures and the one framebuffer that draws
 * into them.
 */
#pragma once
#include "engine/xrruntime/OpenXrGraphicsBinding.h"

namespace bl {

/// The session bound to the window's OpenGL context (XR_KHR_opengl_enable): the runtime's
/// swapchain images are OpenGL textures, and the device draws into them directly.
class OpenXrOpenGlBinding final : public OpenXrGraphicsBinding {
public:
    OpenXrOpenGlBinding() = default;
    ~OpenXrOpenGlBinding() override;
    // The destructor deletes the framebuffers and depth buffers, so a copy would delete the same
    // names a second time.
    OpenXrOpenGlBinding(const OpenXrOpenGlBinding&) = delete;
    OpenXrOpenGlBinding& operator=(const OpenXrOpenGlBinding&) = delete;

    const char* Name() const override { return "opengl"; }
    const char* Extension() const override { return XR_KHR_OPENGL_ENABLE_EXTENSION_NAME; }
    bool Bind(XrInstance instance, XrSystemId system, XrSessionCreateInfo& session,
              std::string& error) override;
    std::int64_t ChooseFormat(const std::vector<std::int64_t>& formats) const override;
    XrSwapchainUsageFlags SwapchainUsage() const override;
    bool AddEye(std::size_t eye, XrSwapchain swapchain, std::int64_t format, int width, int height,
                std::string& error) override;
    OpenGlRenderDevice::EyeTarget Target(std::size_t eye, std::uint32_t image) override;
    bool Present(const std::array<std::uint32_t, 2>& images, std::array<OpenXrEyePixels, 2>* capture,
                 std::string& error) override;

private:
    struct Eye {
        std::vector<XrSwapchainImageOpenGLKHR> images;
        // OpenGL names made by AddEye; 0 means not made yet, which the destructor tests.
        unsigned framebuffer = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Bind hands out this member's address, so it must outlive the creation of the session.
    XrGraphicsBindingOpenGLXlibKHR binding_{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
    std::array<Eye, 2> eyes_{};
};

} // namespace bl

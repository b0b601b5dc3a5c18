#pragma once
#include "engine/xrruntime/OpenXrGraphicsBinding.h"

#include <memory>

namespace bl {

/// The session bound to a Vulkan device made as the runtime asks (XR_KHR_vulkan_enable2), for
/// runtimes whose OpenGL path is broken. The runtime's Vulkan images cannot be drawn into by
/// OpenGL (their memory is the runtime's), so each eye has an image of the program's own,
/// allocated in Vulkan with exportable memory and imported into OpenGL
/// (GL_EXT_memory_object_fd): the OpenGL device draws into it, OpenGL is finished with it, and a
/// Vulkan command buffer blits it into the runtime's image, turned from OpenGL's bottom-up rows
/// to Vulkan's top-down ones.
class OpenXrVulkanBinding final : public OpenXrGraphicsBinding {
public:
    OpenXrVulkanBinding();
    ~OpenXrVulkanBinding() override;
    OpenXrVulkanBinding(const OpenXrVulkanBinding&) = delete;
    OpenXrVulkanBinding& operator=(const OpenXrVulkanBinding&) = delete;

    const char* Name() const override { return "vulkan"; }
    const char* Extension() const override;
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
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace bl

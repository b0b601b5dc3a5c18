/*
 * Ties an OpenXR session to the OpenGL context current on an X display and lets that context draw
 * straight into the runtime's swapchain textures. Bind chains the GLX details into the session's
 * create info, so it runs before the session is made; ChooseFormat and SwapchainUsage settle what
 * the swapchains are made of, and AddEye lists a swapchain's textures and builds one framebuffer
 * for that eye. In a frame, Target attaches the acquired texture to the eye's framebuffer, and
 * Present copies nothing unless a capture is asked for. The framebuffers are kept from frame to
 * frame, so the context that made them must be current for these calls.
 */
#include "engine/xrruntime/OpenXrOpenGlBinding.h"

#include <algorithm>

namespace bl {

// Needs the context that made the names to be current. The swapchain textures belong to the
// runtime and are left alone.
OpenXrOpenGlBinding::~OpenXrOpenGlBinding() {
    for (Eye& eye : eyes_) {
        if (eye.framebuffer)
            glDeleteFramebuffers(1, &eye.framebuffer);
        if (eye.depth)
            glDeleteRenderbuffers(1, &eye.depth);
    }
}

bool OpenXrOpenGlBinding::Bind(XrInstance instance, XrSystemId system, XrSessionCreateInfo& session,
                               std::string& error) {
    // Starts null, so that a lookup which finds nothing is caught below. OpenXR also demands this
    // query before a session with a graphics binding may be created.
    PFN_xrGetOpenGLGraphicsRequirementsKHR getRequirements = nullptr;
    xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR",
                          reinterpret_cast<PFN_xrVoidFunction*>(&getRequirements));
    XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    if (!getRequirements || XR_FAILED(getRequirements(instance, system, &requirements))) {
        error = "the OpenXR runtime gives no OpenGL requirements";
        return false;
    }

    // The window's context is current: bind the session to it, with the frame-buffer
    // configuration and visual it was made with.
    binding_.xDisplay = glXGetCurrentDisplay();
    binding_.glxContext = glXGetCurrentContext();
    binding_.glxDrawable = glXGetCurrentDrawable();
    if (!binding_.xDisplay || !binding_.glxContext) {
        error = "the OpenXR session needs an OpenGL context on an X display (GLX), and the window has none";
        return false;
    }
    int configId = 0;
    glXQueryContext(binding_.xDisplay, binding_.glxContext, GLX_FBCONFIG_ID, &configId);
    // GLX ignores other attributes once a configuration id is given, so the search finds the
    // context's own configuration or nothing.
    const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(binding_.xDisplay, DefaultScreen(binding_.xDisplay), attributes, &count);
    if (configs && count > 0) {
        binding_.glxFBConfig = configs[0];
        if (XVisualInfo* visual = glXGetVisualFromFBConfig(binding_.xDisplay, configs[0])) {
            binding_.visualid = static_cast<std::uint32_t>(visual->visualid);
            XFree(visual);
        }
    }
    // This frees just the list; the configuration handle kept in the binding stays valid.
    if (configs)
        XFree(configs);
    // Only the address is stored, so this object must stay alive until the session has been
    // created.
    session.next = &binding_;
    return true;
}

// The order of preference is the list's below, not the runtime's: offered GL_RGBA8 and then
// GL_SRGB8_ALPHA8, it still picks GL_SRGB8_ALPHA8. 0 means that neither is offered.
std::int64_t OpenXrOpenGlBinding::ChooseFormat(const std::vector<std::int64_t>& formats) const {
    // The device writes colours as the window shows them; an sRGB image stores them that way
    // too (GL_FRAMEBUFFER_SRGB stays off), so the headset shows what the window does.
    for (std::int64_t wanted : {std::int64_t(GL_SRGB8_ALPHA8), std::int64_t(GL_RGBA8)})
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end())
            return wanted;
    return 0;
}

XrSwapchainUsageFlags OpenXrOpenGlBinding::SwapchainUsage() const {
    return XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
}

bool OpenXrOpenGlBinding::AddEye(std::size_t index, XrSwapchain swapchain, std::int64_t /*format*/, int width,
                                 int height, std::string& error) {
    Eye& eye = eyes_[index];
    eye.width = width;
    eye.height = height;
    std::uint32_t imageCount = 0;
    xrEnumerateSwapchainImages(swapchain, 0, &imageCount, nullptr);
    // The first call asked for the count alone. Each element needs its type set before the second
    // call fills it in.
    eye.images.assign(imageCount, XrSwapchainImageOpenGLKHR{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    if (imageCount == 0 || XR_FAILED(xrEnumerateSwapchainImages(
                               swapchain, imageCount, &imageCount,
                               reinterpret_cast<XrSwapchainImageBaseHeader*>(eye.images.data())))) {
        error = "the OpenXR runtime gave the swapchain no OpenGL images";
        return false;
    }
    glGenFramebuffers(1, &eye.framebuffer);
    glGenRenderbuffers(1, &eye.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, eye.depth);
    // One depth buffer serves all images of the swapchain, so it takes their size. The colour
    // attachment is left to Target, as it changes with the acquired image.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, eye.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// `image` is the index acquired for this frame. The attachment stays in place afterwards, and that
// is what a capture in Present reads.
OpenGlRenderDevice::EyeTarget OpenXrOpenGlBinding::Target(std::size_t index, std::uint32_t image) {
    Eye& eye = eyes_[index];
    glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.images[image].image, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return {eye.framebuffer, eye.width, eye.height};
}

bool OpenXrOpenGlBinding::Present(const std::array<std::uint32_t, 2>& /*images*/,
                                  std::array<OpenXrEyePixels, 2>* capture, std::string& /*error*/) {
    // The device drew straight into the runtime's textures; releasing them hands them over.
    if (!capture)
        return true;
    for (std::size_t index = 0; index < eyes_.size(); ++index) {
        const Eye& eye = eyes_[index];
        OpenXrEyePixels& pixels = (*capture)[index];
        pixels.width = eye.width;
        pixels.height = eye.height;
        pixels.rgba.resize(static_cast<std::size_t>(eye.width) * eye.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, eye.framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, eye.width, eye.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // glReadPixels gives the bottom row first, hence this step.
        xr::FlipRows(pixels.rgba, eye.width, eye.height);
    }
    return true;
}

} // namespace bl

#pragma once
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "support/TestWorld.h"

#include <memory>
#include <string>

namespace bl::testing {

/// The picture tests' common start: a hidden `width` x `height` window, a fresh test world, and
/// the OpenGL device drawing that world into the window with its frames captured. False, with
/// the reason in `error`, when the window does not open.
inline bool OpenGlPictureWorld(int width, int height, std::unique_ptr<OpenGlWindow>& window,
                               std::unique_ptr<TestWorld>& world, OpenGlRenderDevice*& device,
                               std::string& error) {
    window = OpenGlWindow::Open({.width = width, .height = height, .visible = false, .verticalSync = false},
                                error);
    if (!window)
        return false;
    world = std::make_unique<TestWorld>();
    auto made = std::make_unique<OpenGlRenderDevice>(*window, world->world());
    device = made.get();
    device->SetCapture(true);
    world->world().System<RenderSystem>().SetDevice(std::move(made));
    return true;
}

} // namespace bl::testing

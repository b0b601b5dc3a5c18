#pragma once
#include "engine/render/Shader.h"

#include <string_view>

namespace bl {

/// The shader a full-view overlay (the head-clip fade, the ending's fade) is drawn with: the first
/// of sprite, unlit transparent, pipeline unlit and unlit colour that exists, or nullptr.
inline Shader* FindOverlayShader() {
    for (std::string_view name :
         {shaders::Sprite, shaders::UnlitTransparent, shaders::PipelineUnlit, shaders::UnlitColor})
        if (Shader* shader = Shader::Find(name))
            return shader;
    return nullptr;
}

} // namespace bl

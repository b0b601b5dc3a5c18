#include "engine/render/RenderTypes.h"

namespace bl {

void RegisterRenderTypes() {}

} // namespace bl

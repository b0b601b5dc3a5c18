#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "toolkit/ToolkitTypes.h"

namespace bl {

void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterToolkitTypes();
}

} // namespace bl

#include "engine/EngineTypes.h"

namespace bl {

void RegisterEngineTypes() {}

} // namespace bl

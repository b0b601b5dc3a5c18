#include "engine/input/InputTypes.h"

namespace bl {

void RegisterInputTypes() {}

} // namespace bl

#include "engine/ui/UiTypes.h"

namespace bl {

void RegisterUiTypes() {}

} // namespace bl

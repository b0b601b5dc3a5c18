#include "toolkit/ToolkitTypes.h"

namespace bl {

void RegisterToolkitTypes() {}

} // namespace bl

/*
 * Turns a parameter kind into the lower-case word controller files use; a value outside the
 * enumeration yields "?" rather than a null pointer.
 */
#include "engine/animation/AnimatorControllerParameter.h"

namespace bl {

const char* ToString(AnimatorControllerParameterType type) {
    switch (type) {
    case AnimatorControllerParameterType::Float:
        return "float";
    case AnimatorControllerParameterType::Int:
        return "int";
    case AnimatorControllerParameterType::Bool:
        return "bool";
    case AnimatorControllerParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

} // namespace bl

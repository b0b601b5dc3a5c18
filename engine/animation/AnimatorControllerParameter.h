#pragma once
#include <string>

namespace bl {

/// The kind of an animator parameter.
enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

/// The name of a parameter kind as controller files write it ("float", "int", "bool", "trigger").
const char* ToString(AnimatorControllerParameterType type);

/// One parameter of a controller: its name, its kind and the value it starts with. A trigger
/// starts unset; it is a bool that the transition using it clears.
struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

} // namespace bl

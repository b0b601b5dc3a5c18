/*
 * Enters Animator in the type registry under the name "Animator".
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Reflection.h"

namespace bl {

void RegisterAnimationTypes() {
    TypeRegistry::Get().Register<Animator>("Animator");
}

} // namespace bl

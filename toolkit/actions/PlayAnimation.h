#pragma once
#include "engine/animation/Animator.h"
#include "engine/core/Reflection.h"

#include <string>

namespace bl {

/// Sets parameters of its object's animator, named by the hook's fixed string argument.
class PlayAnimation : public Component {
public:
    /// The bool parameter named `parameter` := true.
    void SetBoolTrue(std::string parameter);
    /// The bool parameter named `parameter` := false.
    void SetBoolFalse(std::string parameter);
    /// Sets the trigger parameter named `parameter`.
    void SetTrigger(std::string parameter);

    void OnCreate() override;

    static void Reflect(TypeBuilder<PlayAnimation>& type);

private:
    Ref<Animator> animator_;
};

} // namespace bl

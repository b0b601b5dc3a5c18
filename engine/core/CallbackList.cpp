/*
 * Words the warning for a callback list raised inside its own raise, using reflection to name the
 * hook.
 */
#include "engine/core/CallbackList.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace bl {

// Finds the hook's name by address: the owner's field whose hookOf yields this very list. The
// general wording stays when the owner no longer resolves, is no component or has no registered
// type.
void CallbackListBase::WarnReentered() const {
    std::string hook = "An event hook";
    Object* owner = Object::Resolve(owner_);
    if (auto* component = dynamic_cast<Component*>(owner))
        if (const TypeInfo* type = TypeRegistry::Get().TypeOf(*component))
            for (const FieldInfo& field : type->fields)
                if (field.hookOf && &field.hookOf(*component) == this)
                    hook = "Event hook '" + field.name + "' of the " + type->name + " of '" +
                           component->GetGameObject().Path() + "'";
    Log::Warning(hook + " was raised again from inside its own raise (one of its callbacks leads back to "
                        "it): the inner raise is skipped. Said once per hook.",
                 owner);
}

} // namespace bl

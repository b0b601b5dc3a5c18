#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/WorldSystem.h"

#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace bl {

class Component;

/// Writes the changes of state fields (fields and properties declared as state) to the trace, as
/// {"event":"state","object":path,"component":type,"field":name,"value":v}. Once per frame, at
/// the end of the frame, it compares the state of every live component (enabled, on an object
/// active in the hierarchy) with the value last written; a component seen for the first time
/// writes all of its state. A component that stops being live keeps its last values, so it
/// writes again only what changed meanwhile. Numbers are compared and written rounded to 3
/// decimals. Does nothing while the trace is off (the core plugin adds it to every world).
class StateTracer final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::StateTracing;
    explicit StateTracer(World& world);

    void EndFrame() override;
    /// Compares and writes now (EndFrame does this); nothing while the trace is off.
    void Check();
    /// Components whose state is followed: live or once live, and not destroyed.
    std::size_t TrackedCount() const { return tracked_.size(); }

private:
    /// The state fields of one registered component type (empty for types without state).
    struct TypeStates {
        const TypeInfo* type = nullptr;
        std::vector<const FieldInfo*> fields;
    };
    /// The values last written for one component, in the order of its type's state fields.
    struct Tracked {
        std::vector<StateValue> values;
        std::uint64_t lastSeenPass = 0;
    };

    const TypeStates& StatesOf(const Component& component);
    void Visit(const Component& component);
    void Emit(const Component& component, const TypeStates& states, std::size_t field,
                     const StateValue& value);

    std::unordered_map<std::type_index, TypeStates> types_;
    std::unordered_map<std::uint64_t, Tracked> tracked_;
    std::uint64_t pass_ = 0;
};

} // namespace bl

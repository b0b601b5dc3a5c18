/*
 * Finds state changes by polling. EndFrame runs Check, which starts a new numbered pass and visits
 * the undestroyed components the world hands it, on inactive objects too. Visit takes the field
 * list that StatesOf caches per type, compares each field with its stored value and passes
 * differences to Emit. Entries not stamped with the current pass number are dropped when the pass
 * ends.
 */
#include "engine/core/StateTracer.h"

#include "engine/core/ReflectionJson.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace bl {
namespace {

// Index in the high 32 bits, generation in the low ones: index 2 with generation 5 gives
// 0x200000005. The same index under another generation is therefore a separate entry.
std::uint64_t KeyOf(const Component& component) {
    const ObjectId id = component.Id();
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

} // namespace

StateTracer::StateTracer(World& world) : WorldSystem(world) {}

void StateTracer::EndFrame() {
    Check();
}

void StateTracer::Check() {
    if (!world_.GetTrace().Enabled())
        return;
    ++pass_;
    world_.ForEachObject(
        [this](GameObject& object) {
            for (const auto& component : object.Components())
                if (!component->IsDestroyed())
                    Visit(*component);
        },
        /*includeInactive=*/true);
    // Destroyed components, and those of scenes no longer loaded, were not visited.
    std::erase_if(tracked_, [this](const auto& entry) { return entry.second.lastSeenPass != pass_; });
}

// Even an empty result is cached, so the registry is searched once per type. References into an
// unordered_map survive later insertions, so Visit may hold the returned one.
const StateTracer::TypeStates& StateTracer::StatesOf(const Component& component) {
    const std::type_index type(typeid(component));
    if (auto found = types_.find(type); found != types_.end())
        return found->second;
    TypeStates states;
    states.type = TypeRegistry::Get().Find(type);
    if (states.type)
        for (const FieldInfo& field : states.type->fields)
            if (field.state && field.getState)
                states.fields.push_back(&field);
    return types_.emplace(type, std::move(states)).first->second;
}

void StateTracer::Visit(const Component& component) {
    const TypeStates& states = StatesOf(component);
    if (states.fields.empty())
        return;
    const bool live = component.IsActiveAndEnabled();
    auto found = tracked_.find(KeyOf(component));
    if (found == tracked_.end()) {
        if (!live)
            return;
        Tracked& tracked = tracked_[KeyOf(component)];
        tracked.lastSeenPass = pass_;
        tracked.values.reserve(states.fields.size());
        for (std::size_t i = 0; i < states.fields.size(); ++i) {
            tracked.values.push_back(states.fields[i]->getState(component));
            Emit(component, states, i, tracked.values.back());
        }
        return;
    }
    Tracked& tracked = found->second;
    // Stamped before the live check, so a disabled component keeps its entry and old values
    // through the erase in Check.
    tracked.lastSeenPass = pass_;
    if (!live)
        return;
    for (std::size_t i = 0; i < states.fields.size(); ++i) {
        StateValue now = states.fields[i]->getState(component);
        if (now == tracked.values[i])
            continue;
        tracked.values[i] = now;
        Emit(component, states, i, now);
    }
}

void StateTracer::Emit(const Component& component, const TypeStates& states, std::size_t field,
                       const StateValue& value) {
    const FieldInfo& info = *states.fields[field];
    // A field's text form replaces the value only in the output; Visit still compares the
    // StateValue.
    nlohmann::json written = info.getText ? nlohmann::json(info.getText(component)) : reflection::StateToJson(info, value);
    world_.GetTrace().Emit("state", {{"object", component.GetGameObject().Path()},
                                     {"component", states.type->name},
                                     {"field", info.name},
                                     {"value", std::move(written)}});
}

} // namespace bl

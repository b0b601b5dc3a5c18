/*
 * Gives each object a slot in a process-wide registry, which weak references are checked against.
 * The constructor reuses a freed slot or adds one; Retire empties the slot and frees it for the
 * next object.
 */
#include "engine/core/Object.h"

#include <vector>

namespace bl {
namespace {

using Slot = detail::ObjectSlot;

// Function-local statics so that objects made during static initialisation find the registry.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1); // slot 0 stays empty: the none id
    return slots;
}
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}

} // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
        // push_back may move the slots, so the inline lookup's pointer must follow.
        detail::objectTable = {slots.data(), slots.size()};
    }
    slots[index].object = this;
    id_ = {index, slots[index].generation};
}

const std::string& Object::NoName() {
    static const std::string none;
    return none;
}

Object::~Object() {
    Retire();
}

void Object::Retire() {
    auto& slots = Slots();
    if (id_.index == 0 || id_.index >= slots.size())
        return;
    Slot& slot = slots[id_.index];
    // A second call, such as the destructor's after an early Retire, stops here.
    if (slot.object != this || slot.generation != id_.generation)
        return;
    slot.object = nullptr;
    // Ids already handed out stop matching, even once the slot is reused.
    ++slot.generation;
    FreeSlots().push_back(id_.index);
}

} // namespace bl

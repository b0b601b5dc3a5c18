#include "engine/core/SequenceScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace bl {
namespace {
// Live schedulers, so that a sequence handle (which names its scheduler by serial) can find its
// own or learn that it has gone; the newest is also kept in a plain pointer, which most lookups
// hit without a static guard.
std::vector<SequenceScheduler*>& Schedulers() {
    static std::vector<SequenceScheduler*> schedulers;
    return schedulers;
}
SequenceScheduler* g_current = nullptr;
// Game time accumulates float frame steps, which can fall a hair short of an exact sum: a wait of
// t seconds counts as over this close to its end.
constexpr double WaitTolerance = 1e-5;
} // namespace

SequenceScheduler* SequenceScheduler::WithSerial(std::uint32_t serial) {
    if (g_current && g_current->serial_ == serial)
        return g_current;
    for (SequenceScheduler* scheduler : Schedulers())
        if (scheduler->serial_ == serial)
            return scheduler;
    return nullptr;
}

SequenceScheduler::SequenceScheduler() {
    static std::uint32_t lastSerial = 0;
    serial_ = ++lastSerial;
    Schedulers().push_back(this);
    g_current = this;
    slots_.resize(1); // slot 0 is the none handle
    slots_.reserve(256);
    active_.reserve(256);
}

SequenceScheduler::~SequenceScheduler() {
    for (std::uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].inUse && slots_[i].coroutine)
            slots_[i].coroutine.destroy();
    std::erase(Schedulers(), this);
    g_current = Schedulers().empty() ? nullptr : Schedulers().back();
}

bool SequenceHandle::IsRunning() const {
    SequenceScheduler* owner = SequenceScheduler::WithSerial(scheduler);
    return owner && owner->IsRunning(*this);
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    if (handle.scheduler != serial_ || handle.index == 0 || handle.index >= slots_.size())
        return false;
    const Slot& slot = slots_[handle.index];
    return slot.inUse && slot.generation == handle.generation && !slot.stopRequested;
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
    auto coroutine = sequence.Release();
    if (!coroutine)
        return {};
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.coroutine = coroutine;
    slot.owner = owner.Id();
    slot.wait = Wait::None;
    slot.inUse = true;
    slot.stopRequested = false;
    coroutine.promise().slot = index;
    coroutine.promise().scheduler = this;
    active_.push_back(index);
    SequenceHandle handle{index, slot.generation, serial_};
    Resume(index); // the first step runs at once, up to its first wait
    return handle;
}

void SequenceScheduler::Resume(std::uint32_t index) {
    {
        Slot& slot = slots_[index];
        slot.running = true;
        slot.wait = Wait::None;
        auto coroutine = slot.coroutine;
        coroutine.resume();
    }
    // The coroutine may have started sequences, which can grow slots_: look the slot up again.
    Slot& slot = slots_[index];
    slot.running = false;
    if (slot.coroutine.done() || slot.stopRequested)
        Release(index);
}

void SequenceScheduler::Release(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.inUse)
        return;
    auto coroutine = slot.coroutine;
    slot.coroutine = {};
    slot.inUse = false;
    slot.stopRequested = false;
    slot.wait = Wait::None;
    ++slot.generation;
    ++releases_;
    freeSlots_.push_back(index);
    // active_ is compacted lazily in ResumeDue; outside it, drop the entry now.
    auto it = std::find(active_.begin(), active_.end(), index);
    if (it != active_.end()) {
        *it = 0;
        activeHoles_ = true;
    }
    if (coroutine)
        coroutine.destroy();
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    if (!IsRunning(handle))
        return;
    Slot& slot = slots_[handle.index];
    if (slot.running)
        slot.stopRequested = true; // destroyed once it suspends
    else
        Release(handle.index);
}

void SequenceScheduler::StopAllOwnedBy(ObjectId owner) {
    for (std::uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].inUse && slots_[i].owner == owner)
            Stop({i, slots_[i].generation, serial_});
}

void SequenceScheduler::ResumeDue(std::uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
    // Sequences started during this pass have run their first step and wait for a later frame.
    std::uint64_t releasesSeen = releases_;
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = active_[i];
        if (index == 0)
            continue;
        Slot& slot = slots_[index];
        if (!slot.inUse || slot.running)
            continue;
        if (!Object::Resolve(slot.owner)) {
            Release(index);
            continue;
        }
        bool due = false;
        switch (slot.wait) {
        case Wait::None:
            due = false;
            break;
        case Wait::Frame:
            due = frame > slot.frame;
            break;
        case Wait::Time:
            due = frame > slot.frame && time >= slot.until - WaitTolerance;
            break;
        case Wait::Other:
            due = !IsRunning(slot.other);
            break;
        }
        if (due)
            Resume(index);
    }
    // A sequence that ended in this pass releases the ones waiting on it in this frame too,
    // whichever of them came first in the list.
    while (releases_ != releasesSeen) {
        releasesSeen = releases_;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            std::uint32_t index = active_[i];
            if (index == 0)
                continue;
            Slot& slot = slots_[index];
            if (!slot.inUse || slot.running || slot.wait != Wait::Other || IsRunning(slot.other))
                continue;
            if (!Object::Resolve(slot.owner))
                Release(index);
            else
                Resume(index);
        }
    }
    if (activeHoles_) {
        active_.erase(std::remove(active_.begin(), active_.end(), 0u), active_.end());
        activeHoles_ = false;
    }
}

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Timed sequence ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Timed sequence ended by an unknown exception");
    }
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(NextFrame) {
    SequenceScheduler* s = scheduler;
    auto& slot = s->slots_[this->slot];
    slot.wait = SequenceScheduler::Wait::Frame;
    slot.frame = s->frame_;
    return {false};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitSeconds wait) {
    SequenceScheduler* s = scheduler;
    auto& slot = s->slots_[this->slot];
    slot.wait = SequenceScheduler::Wait::Time;
    slot.frame = s->frame_;
    slot.until = s->time_ + wait.seconds;
    return {false};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(SequenceHandle other) {
    SequenceScheduler* s = scheduler;
    if (!s->IsRunning(other))
        return {true};
    auto& slot = s->slots_[this->slot];
    slot.wait = SequenceScheduler::Wait::Other;
    slot.other = other;
    return {false};
}

} // namespace bl

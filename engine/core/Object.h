#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace bl {

/// Generational id of an engine object. Index 0 is the none id.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object;

namespace detail {
/// A registry slot: the object in it and the generation its ids carry.
struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
/// The registry's slots as the inline lookup reads them. Constant-initialised, so that objects
/// made during static initialisation find it, and read without a guard on every lookup.
struct ObjectTable {
    ObjectSlot* slots = nullptr;
    std::size_t count = 0;
};
inline constinit ObjectTable objectTable{};
} // namespace detail

/// Base of everything a scene holds (game objects and components). Each object owns a slot in a
/// process-wide registry; a destroyed object's slot is retired at once, so weak references read
/// as none from the moment of destruction even while the memory lives on to the end of the frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    const std::string& Name() const { return name_ ? *name_ : NoName(); }
    void SetName(std::string name) { name_ = std::make_shared<const std::string>(std::move(name)); }
    /// Takes the name of `other` without copying its text, so that an object's components carry
    /// its name at no cost per component, however long the name.
    void ShareName(const Object& other) { name_ = other.name_; }

    /// Objects marked don't-save are made at run time and never written to a scene file.
    bool DontSave() const { return dontSave_; }
    void SetDontSave(bool value) { dontSave_ = value; }

    /// True until the object is destroyed (or its destruction requested).
    bool IsAlive() const { return Resolve(id_) == this; }

    /// The live object with that id, or nullptr.
    static Object* Resolve(ObjectId id) {
        // Inline: weak references resolve on every use, millions of times a run.
        const detail::ObjectTable& table = detail::objectTable;
        if (id.index == 0 || id.index >= table.count)
            return nullptr;
        const detail::ObjectSlot& slot = table.slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

protected:
    friend class World;
    /// World::Destroy of an object that is neither a game object nor a component (an asset): the
    /// object releases itself, at the end of the frame or, when `immediate`, now. Does nothing by
    /// default.
    virtual void DestroyRequested(bool /*immediate*/) {}
    /// Retires the registry slot: every reference to this object reads as none afterwards.
    void Retire();

private:
    static const std::string& NoName();

    ObjectId id_;
    /// Shared and never changed in place: SetName replaces it.
    std::shared_ptr<const std::string> name_;
    bool dontSave_ = false;
};

/// Weak, checked reference to an engine object: reads as none once the target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        Object* object = Object::Resolve(id_);
        // A reference is only ever made from a T, and a retired slot never resolves, so the
        // object found is that T.
        return static_cast<T*>(object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    ObjectId id_;
};

} // namespace bl

#pragma once
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace bl {

/// Identifies one subscription so that it can be removed again: a free function, an
/// (object, member function) pair, or a token handed out for a plain callable.
struct CallbackKey {
    const void* object = nullptr;
    std::array<unsigned char, 16> code{};
    bool operator==(const CallbackKey&) const = default;
};

/// What every callback list has whatever it is raised with: the raise in progress, and the
/// component that holds the list as a hook field, so that a warning about it can name it.
class CallbackListBase {
public:
    /// The component holding this list as a hook field (GameObject sets it when the component is
    /// added to an object).
    void SetOwner(const Object& owner) { owner_ = owner.Id(); }

protected:
    /// False, with one warning per list naming it, when this list is already being raised: a
    /// callback that leads back to its own hook would otherwise recurse until the stack runs out.
    bool BeginRaise() const {
        if (!raising_)
            return raising_ = true;
        if (!warnedReentry_) {
            warnedReentry_ = true;
            WarnReentered();
        }
        return false;
    }
    void EndRaise() const { raising_ = false; }

private:
    void WarnReentered() const;

    ObjectId owner_;
    mutable bool raising_ = false;
    mutable bool warnedReentry_ = false;
};

/// Ordered list of callbacks. Duplicates are allowed and each is called; removing a callback
/// removes one subscription of it (the last one added); raising calls the list as it was when
/// the raise began, so callbacks that subscribe or unsubscribe during a raise affect only later
/// raises. A raise from inside a raise of the same list is skipped (with one warning per list).
/// Raising allocates nothing.
template <class... Args> class CallbackList : public CallbackListBase {
public:
    using Function = std::function<void(Args...)>;

    /// Adds a free function.
    void Add(void (*function)(Args...)) { Append(KeyOf(function), Function(function)); }
    /// Removes one subscription of a free function; nothing if it is not subscribed.
    void Remove(void (*function)(Args...)) { RemoveKey(KeyOf(function)); }

    /// Adds a member function of an object. For engine objects the callback is skipped once the
    /// object is destroyed, so a forgotten subscription never calls into freed memory.
    template <class T> void Add(T* object, void (T::*method)(Args...)) {
        Function call;
        if constexpr (std::is_base_of_v<Object, T>) {
            Ref<T> ref(object);
            call = [ref, method](Args... args) {
                if (T* target = ref.Get())
                    (target->*method)(args...);
            };
        } else {
            call = [object, method](Args... args) { (object->*method)(args...); };
        }
        Append(KeyOf(object, method), std::move(call));
    }
    template <class T> void Remove(T* object, void (T::*method)(Args...)) {
        RemoveKey(KeyOf(object, method));
    }

    /// Adds any callable under a fresh key, which Remove(key) takes back.
    CallbackKey Add(Function function) {
        CallbackKey key;
        key.object = this;
        std::uint64_t token = ++nextToken_;
        std::memcpy(key.code.data(), &token, sizeof token);
        Append(key, std::move(function));
        return key;
    }
    /// Adds a lambda or other callable object under a fresh key. Without this a lambda without
    /// captures would fit both the free-function and the std::function overload.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Function> &&
                                                !std::is_pointer_v<std::decay_t<F>>>>
    CallbackKey Add(F&& callable) {
        return Add(Function(std::forward<F>(callable)));
    }
    /// Adds any callable under a key chosen by the caller.
    void Add(const CallbackKey& key, Function function) { Append(key, std::move(function)); }
    void Remove(const CallbackKey& key) { RemoveKey(key); }

    /// Calls every callback in subscription order; nothing while this list is already being
    /// raised (a callback that raises it again).
    void Invoke(Args... args) const {
        std::shared_ptr<const Entries> snapshot = entries_;
        if (!snapshot || !BeginRaise())
            return;
        struct End {
            const CallbackList& list;
            ~End() { list.EndRaise(); }
        } end{*this};
        for (const Entry& entry : *snapshot)
            entry.function(args...);
    }

    std::size_t Count() const { return entries_ ? entries_->size() : 0; }
    bool Empty() const { return Count() == 0; }
    void Clear() { entries_.reset(); }

    template <class T> static CallbackKey KeyOf(T* object, void (T::*method)(Args...)) {
        static_assert(sizeof method <= 16, "member function pointer larger than expected");
        CallbackKey key;
        key.object = object;
        std::memcpy(key.code.data(), &method, sizeof method);
        return key;
    }
    static CallbackKey KeyOf(void (*function)(Args...)) {
        CallbackKey key;
        std::memcpy(key.code.data(), &function, sizeof function);
        return key;
    }

private:
    struct Entry {
        CallbackKey key;
        Function function;
    };
    using Entries = std::vector<Entry>;

    // Copy on write: a raise in progress keeps its own snapshot alive.
    void Append(const CallbackKey& key, Function function) {
        auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
        next->push_back({key, std::move(function)});
        entries_ = std::move(next);
    }
    void RemoveKey(const CallbackKey& key) {
        if (!entries_)
            return;
        for (std::size_t i = entries_->size(); i-- > 0;) {
            if ((*entries_)[i].key == key) {
                auto next = std::make_shared<Entries>(*entries_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = std::move(next);
                return;
            }
        }
    }

    std::shared_ptr<const Entries> entries_;
    std::uint64_t nextToken_ = 0;
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bl::testing {

/// Ordered record of hook calls shared by the probes of one test, as "label.Hook" entries.
struct HookLog {
    std::vector<std::string> calls;

    void Add(const std::string& entry) { calls.push_back(entry); }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    /// Position of the first such entry, or -1.
    int IndexOf(const std::string& entry) const {
        auto it = std::find(calls.begin(), calls.end(), entry);
        return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
    }
    /// The entries recorded since `mark` (a earlier size of `calls`).
    std::vector<std::string> Since(std::size_t mark) const {
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(mark, calls.size())), calls.end()};
    }
    void Clear() { calls.clear(); }
};

/// What a probe does in its hooks besides recording them.
struct ProbeActions {
    std::function<void(class Probe&)> onCreate, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate,
        onDisable, onDestroy;
};

/// A component that records each lifecycle hook into a HookLog and then runs an optional action.
/// The actions are given at construction, because adding a component to an active object runs
/// OnCreate and OnEnable before AddComponent returns.
class Probe : public Component {
public:
    Probe(HookLog& log, std::string label, ProbeActions actions = {})
        : log_(&log), label_(std::move(label)), actions_(std::move(actions)) {}
    /// The actions, for a probe made by code that could not give them (a scene builder).
    ProbeActions& Actions() { return actions_; }

    const std::string& Label() const { return label_; }
    /// The clock the running frame hook was handed (null outside the frame hooks), for actions
    /// that check what a hook is told.
    const Clock* HandedClock() const { return clock_; }

    void OnCreate() override { Run("Create", actions_.onCreate); }
    void OnEnable() override { Run("Enable", actions_.onEnable); }
    void OnStart() override { Run("Start", actions_.onStart); }
    void OnUpdate(const Clock& clock) override { Run("Update", actions_.onUpdate, &clock); }
    void OnLateUpdate(const Clock& clock) override { Run("Late", actions_.onLateUpdate, &clock); }
    void OnFixedUpdate(const Clock& clock) override { Run("Fixed", actions_.onFixedUpdate, &clock); }
    void OnDisable() override { Run("Disable", actions_.onDisable); }
    void OnDestroy() override { Run("Destroy", actions_.onDestroy); }

private:
    void Run(const char* hook, const std::function<void(Probe&)>& action, const Clock* clock = nullptr) {
        log_->Add(label_ + "." + hook);
        clock_ = clock;
        if (action)
            action(*this);
        clock_ = nullptr;
    }

    HookLog* log_;
    std::string label_;
    ProbeActions actions_;
    const Clock* clock_ = nullptr;
};

/// Records "Sequence" at each frame's resumption of timed sequences, from its start on, to place
/// that step among the hooks.
class SequenceProbe : public Component {
public:
    explicit SequenceProbe(HookLog& log) : log_(&log) {}
    void OnStart() override { StartSequence(EveryFrame()); }

private:
    Sequence EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            log_->Add("Sequence");
        }
    }
    HookLog* log_;
};

} // namespace bl::testing

#pragma once
// Records hook raises as short strings ("begin", "x:0.5"), in the order they were raised.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl::testing {

class HookRecorder {
public:
    /// A callback that notes `name` each time it is called.
    auto Note(std::string name) {
        return [events = events_, name](auto&&...) { events->push_back(name); };
    }
    /// A callback for a float hook that notes "name:value".
    auto NoteValue(std::string name) {
        return [events = events_, name](float value) {
            char text[64];
            std::snprintf(text, sizeof text, "%s:%g", name.c_str(), value);
            events->push_back(text);
        };
    }
    /// The raises since the last call.
    std::vector<std::string> Take() { return std::exchange(*events_, {}); }

private:
    std::shared_ptr<std::vector<std::string>> events_ = std::make_shared<std::vector<std::string>>();
};

} // namespace bl::testing

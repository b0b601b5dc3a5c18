#pragma once
/// Runs the game in-process as the blacklight program would (headless, with a trace file and a
/// settings file of its own), lets a test watch the world after every frame, and reads the trace.
#include "app/Application.h"
#include "app/Options.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bl::testing {

class ScenarioRun {
public:
    ScenarioRun() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("blacklight-scenario-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        options.headless = true;
        options.trace = (folder / "trace.jsonl").string();
        options.prefs = (folder / "prefs.json").string();
    }
    ~ScenarioRun() { std::filesystem::remove_all(folder); }

    /// A file of the source tree ("assets/replays/...").
    static std::string SourceFile(const std::string& relative) {
        return std::string(BLACKLIGHT_SOURCE_DIR) + "/" + relative;
    }

    /// Runs to the end, calling `observe` after every frame; returns the exit code and reads the trace.
    int Run(std::function<void(World&)> observe = {}) {
        app::Application application(options);
        application.SetFrameObserver(std::move(observe));
        const int exitCode = application.Run();
        std::ifstream lines(options.trace);
        for (std::string line; std::getline(lines, line);)
            events.push_back(nlohmann::json::parse(line));
        return exitCode;
    }

    /// The trace's "state" events of one component type and field, in order.
    std::vector<nlohmann::json> States(const std::string& component, const std::string& field) const {
        std::vector<nlohmann::json> found;
        for (const auto& event : events)
            if (event["event"] == "state" && event["component"] == component && event["field"] == field)
                found.push_back(event);
        return found;
    }

    /// The texts of the trace's log messages at `level` ("warning", "error").
    std::vector<std::string> Logs(const std::string& level) const {
        std::vector<std::string> texts;
        for (const auto& event : events)
            if (event["event"] == "log" && event["level"] == level)
                texts.push_back(event["text"]);
        return texts;
    }

    std::filesystem::path folder;
    app::Options options;
    std::vector<nlohmann::json> events;
};

} // namespace bl::testing

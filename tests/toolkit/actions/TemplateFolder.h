#pragma once
// An assets folder of its own (scenes/ and templates/) in the temporary folder, installed in a
// test's world so that Instantiate and scene loads read from it.
#include "engine/core/SceneFile.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bl::testing {

struct TemplateFolder {
    std::filesystem::path root;
    explicit TemplateFolder(TestWorld& w) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("blacklight-actions-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates");
        world = &w.world();
    }
    ~TemplateFolder() { std::filesystem::remove_all(root); }
    void WriteTemplate(const std::string& name, const std::string& text) const {
        std::ofstream(root / "templates" / (name + ".json")) << text;
    }
    void WriteScene(const std::string& name, const std::string& text) const {
        std::ofstream(root / "scenes" / (name + ".json")) << text;
    }
    /// A template of one object named `name`, tagged `tag`, with the given components (JSON).
    void WriteObject(const std::string& name, const std::string& tag = "Untagged",
                     const std::string& components = "") const {
        WriteTemplate(name, R"({ "objects": [ { "name": ")" + name + R"(", "tag": ")" + tag +
                                R"(", "components": [ )" + components + " ] } ] }");
    }
    /// Makes the files written so far readable by the world.
    void Install() const { InstallSceneFiles(*world, root.string()); }
    /// Loads a scene of this folder now; "" when it loaded, else the error.
    std::string Load(const std::string& scene) const {
        Install();
        std::string error;
        return world->Scenes().LoadSceneNow(scene, &error) ? "" : error;
    }

    World* world = nullptr;
};

} // namespace bl::testing

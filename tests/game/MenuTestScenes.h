#pragma once
// Fixtures shared by the menu tests: a world's settings store on a file of the test's own, and a world
// in which "EscapeRoom" can be loaded (an empty scene) so that loads by name are seen when they happen.
#include "engine/core/GameObject.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace bl::testing {

/// Adds a T to `object` with its fields set by `configure` before its creation hooks run, as a
/// scene load does.
template <class T, class F> T& AddConfigured(GameObject& object, F&& configure) {
    auto component = std::make_unique<T>();
    component->SetFrameHooks(FrameHooksOf<T>());
    configure(*component);
    return static_cast<T&>(object.AddComponent(std::move(component)));
}

/// Points a world's settings store at a fresh file (optionally with contents) for the test's
/// lifetime; made before anything of the world reads its settings.
class ScopedSettingsFile {
public:
    explicit ScopedSettingsFile(World& world, const std::string& contents = {}) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Numbered as well, so that two worlds of one test keep two files.
        static int made = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("blacklight-menu-" + std::string(test->name()) + "-" + std::to_string(::getpid()) + "-" +
                   std::to_string(++made));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "prefs.json";
        if (!contents.empty())
            std::ofstream(file_) << contents;
        world.Store().SetFilePath(file_.string());
    }
    ~ScopedSettingsFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    /// The file's text as it is on disk now.
    std::string Text() const {
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

/// Makes "EscapeRoom" loadable as an empty scene and counts its loads with the frame of each.
struct SceneLoadWatch {
    explicit SceneLoadWatch(World& world) {
        world.Scenes().SetBuilder([](World&, const std::string&, auto&, std::string&) { return true; });
        world.Scenes().RegisterScene("EscapeRoom", "EscapeRoom.json");
        world.Scenes().sceneLoaded.Add([this, &world](Scene scene, LoadSceneMode) {
            ++loads;
            lastFrame = world.GetClock().frameCount;
            lastName = scene.Name();
        });
    }
    int loads = 0;
    std::uint64_t lastFrame = 0;
    std::string lastName;
};

} // namespace bl::testing

#include "app/SceneTools.h"

#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneSchema.h"
#include "engine/core/World.h"
#include "game/GamePlugin.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bl::app {
namespace {

/// Output that fails (a full disk, a closed pipe) fails the command, with one line saying so.
int Finish(std::FILE* out, const char* what) {
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(stderr, "blacklight: cannot write %s to standard output\n", what);
        return 1;
    }
    return 0;
}

} // namespace

int WriteSceneSchema(std::FILE* out) {
    // A world registers every type the game knows (the registry is filled by the plugins).
    World world(GamePlugins(), 1);
    const std::string schema = SceneFileSchema();
    std::fwrite(schema.data(), 1, schema.size(), out);
    return Finish(out, "the scene schema");
}

int CheckScene(const Options& options, std::FILE* out) {
    StderrLogSink stderrSink;
    Log::AddSink(&stderrSink);
    World world(GamePlugins(), options.seed);
    const std::filesystem::path file(options.check);
    const std::string assets =
        !options.assets.empty() ? options.assets : file.parent_path().parent_path().lexically_normal().string();
    InstallSceneFiles(world, assets.empty() ? "." : assets);
    std::vector<std::string> faults;
    CheckSceneFile(world, options.check, faults);
    Log::RemoveSink(&stderrSink);
    for (const std::string& fault : faults)
        std::fprintf(out, "%s\n", fault.c_str());
    if (faults.empty())
        std::fprintf(out, "%s: no faults\n", options.check.c_str());
    else
        std::fprintf(out, "%s: %zu fault%s\n", options.check.c_str(), faults.size(), faults.size() == 1 ? "" : "s");
    const int written = Finish(out, "the faults");
    return faults.empty() ? written : 1;
}

} // namespace bl::app

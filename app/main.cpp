#include "app/Application.h"
#include "app/Options.h"
#include "app/SceneTools.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write would kill the program outright; ignored, the
    // write fails instead and the run says which file it could not write.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    bl::app::Options options;
    std::string error;
    if (!bl::app::ParseOptions(arguments, options, error)) {
        std::cerr << "blacklight: " << error << "\n\n" << bl::app::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << bl::app::Usage();
        return 0;
    }
    if (options.sceneSchema)
        return bl::app::WriteSceneSchema(stdout);
    if (!options.check.empty())
        return bl::app::CheckScene(options, stdout);
    return bl::app::Application(std::move(options)).Run();
}

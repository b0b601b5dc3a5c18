#include "FuzzSupport.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bl::fuzz {
namespace {

/// Refusals are the expected outcome of most inputs; printing each one would slow the run
/// down to the speed of the terminal. BLACKLIGHT_FUZZ_LOG=1 shows them (when replaying a crash).
class QuietSink final : public LogSink {
public:
    QuietSink() {
        if (!std::getenv("BLACKLIGHT_FUZZ_LOG"))
            Log::AddSink(this);
    }
    ~QuietSink() override { Log::RemoveSink(this); }
    void Write(const LogMessage&) override {}
};

QuietSink quiet;

} // namespace

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        // Memory-backed when the system has it: every input is written there, and a full or slow
        // disk would otherwise end or throttle the run.
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        // libFuzzer leaves by _Exit, past any exit handler, so each run cleans up after the runs
        // before it instead: a folder is named after its process and goes once that has ended.
        constexpr std::string_view prefix = "blacklight-fuzz-";
        for (const auto& entry : fs::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix))
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), error);
        }
        const fs::path mine = base / (std::string(prefix) + std::to_string(::getpid()));
        fs::remove_all(mine, error);
        if (!fs::create_directory(mine, error)) {
            std::fprintf(stderr, "cannot make the scratch folder %s: %s\n", mine.c_str(), error.message().c_str());
            std::abort();
        }
        return mine.string();
    }();
    return folder;
}

bool ExpectRefusal() {
    static const bool expected = std::getenv("BLACKLIGHT_FUZZ_EXPECT_REFUSAL") != nullptr;
    return expected;
}

void CheckRefused(bool loaded, const char* what) {
    if (loaded && ExpectRefusal()) {
        std::fprintf(stderr, "an input past the bounds was accepted: %s\n", what);
        std::abort();
    }
}

void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write the fuzz input file %s\n", path.c_str());
        std::abort();
    }
}

} // namespace bl::fuzz

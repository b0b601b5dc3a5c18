// The settings file under faults: a process killed at any moment of a save, a folder that takes
// no file, a disk that fills mid-write. The file always holds the old or the new settings,
// whole; a failed save keeps the change in memory with one warning.
#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr int PaddingKeys = 40;

/// One generation of settings: every key derives from `generation`, so a file mixing two
/// generations, or cut short, shows.
void SetGeneration(KeyValueStore& store, int generation) {
    store.SetInt("generation", generation);
    store.SetInt("check", generation * 7 + 1);
    for (int i = 0; i < PaddingKeys; ++i)
        store.SetInt("setting." + std::to_string(i), generation ^ (i * 2654435));
}

/// The generation `store` holds, or -1 when its keys do not make up one whole generation.
int WholeGeneration(KeyValueStore& store) {
    if (store.KeyCount() != PaddingKeys + 2u)
        return -1;
    const int generation = store.GetInt("generation", -1);
    if (store.GetInt("check", 0) != generation * 7 + 1)
        return -1;
    for (int i = 0; i < PaddingKeys; ++i)
        if (store.GetInt("setting." + std::to_string(i), -1) != (generation ^ (i * 2654435)))
            return -1;
    return generation;
}

class KeyValueStoreFault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-kvs-fault-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.json";
        store.SetFilePath(file.string());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path file;
    CapturingLogSink log;
    KeyValueStore store;
};

TEST_F(KeyValueStoreFault, KillAtAnyMomentOfASaveLeavesTheOldOrTheNewSettingsWhole) {
    SetGeneration(store, 0);
    store.Save();
    std::mt19937 random(20261224);
    // Counted from the end of the child's first save, so that the kill lands at a random point
    // of the saves that follow (serialising, writing, syncing, renaming), however long the
    // child took to start.
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    int last = 0;
    constexpr int Kills = 200;
    for (int round = 0; round < Kills; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Rewrites the settings, one new generation after another, until killed.
            ::close(ready[0]);
            KeyValueStore writer;
            writer.SetFilePath(file.string());
            int generation = writer.GetInt("generation", 0);
            SetGeneration(writer, ++generation);
            writer.Save();
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(3);
            for (;;) {
                SetGeneration(writer, ++generation);
                writer.Save();
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the writer did not finish its first save in round " << round;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself in round " << round;

        ASSERT_TRUE(fs::is_regular_file(file)) << "no settings file after the kill in round " << round;
        store.SetFilePath(file.string());
        const int generation = WholeGeneration(store);
        // At least the child's first save is in; the save it was killed in may or may not be.
        ASSERT_GT(generation, last) << "round " << round << " reads back as neither the old nor a new "
                                    << "generation:\n" << ReadText(file);
        ASSERT_EQ(log.Count(LogLevel::Warning, "Preferences"), 0) << "round " << round;
        last = generation;
        // A kill between creating the temporary file and renaming it leaves it behind; it holds
        // nothing the settings file needs.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != file)
                fs::remove(entry.path());
    }
}

/// Runs `body` in a child process and returns its exit code (-signal when killed), so that a
/// process-wide limit it sets goes with it.
template <class F> int InChild(F body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

struct UnwritableCase {
    const char* name;
    /// Makes the place unwritable (for root too) and returns the settings file path there.
    std::function<fs::path(const fs::path& folder)> prepare;
    /// Part of the warning's reason.
    const char* reason;
};

TEST_F(KeyValueStoreFault, UnwritablePlaceKeepsTheChangeInMemoryWithOneWarning) {
    const UnwritableCase cases[] = {
        // The folder to create is a regular file: no permission bit is involved, so root fails too.
        {"parent is a file",
         [](const fs::path& folder) {
             std::ofstream(folder / "blocker") << "not a folder";
             return folder / "blocker" / "prefs.json";
         },
         "cannot create its folder"},
        // A folder that exists and takes no new file, whoever asks: procfs.
        {"folder takes no file", [](const fs::path&) { return fs::path("/proc/self/prefs.json"); },
         "cannot create a temporary file"},
    };
    for (const UnwritableCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const fs::path path = c.prepare(folder);
        store.SetFilePath(path.string());
        // The settings menu saves after every change: three changes, three failed saves.
        for (int value = 1; value <= 3; ++value) {
            store.SetInt("vr_settings.snap_turning", value);
            store.Save();
            EXPECT_EQ(store.GetInt("vr_settings.snap_turning", 0), value);
        }
        EXPECT_EQ(log.Count(LogLevel::Warning, "could not be saved"), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, c.reason), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, path.string()), 1);
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(KeyValueStoreFault, DiskFullMidWriteKeepsTheOldFileAndTheChangeInMemory) {
    SetGeneration(store, 3);
    store.Save();
    const std::string before = ReadText(file);
    // No small file system can be mounted without privileges, and the store writes beside its
    // file, not to a device such as /dev/full; a file size limit makes the write fail part way
    // (EFBIG) exactly as a full disk does (ENOSPC), for root too.
    const int result = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        CapturingLogSink childLog;
        store.SetFilePath(file.string());
        SetGeneration(store, 4);
        store.Save();
        store.SetInt("vr_settings.distance_grab", 1);
        store.Save();
        if (WholeGeneration(store) == 4)
            return 11; // the extra key is held in memory beside generation 4
        if (store.GetInt("generation", 0) != 4 || store.GetInt("vr_settings.distance_grab", 0) != 1)
            return 12;
        if (childLog.Count(LogLevel::Warning, "could not be saved: cannot write") != 1)
            return 13;
        if (childLog.Count(LogLevel::Warning, "") != 1)
            return 14;
        return 0;
    });
    EXPECT_EQ(result, 0) << "10: no limit, 12: change lost, 13/14: not exactly one warning about the write";
    EXPECT_EQ(ReadText(file), before);
    store.SetFilePath(file.string());
    EXPECT_EQ(WholeGeneration(store), 3);
    // The failed temporary file is gone too.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<fs::path>{"prefs.json"});
}

} // namespace
} // namespace bl

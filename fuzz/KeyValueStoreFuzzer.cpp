// The settings file as read at start: any bytes read as some integer keys (or none), with at
// most warnings that name the file, never a crash.
#include "FuzzSupport.h"

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string path;

/// Every message the reader gives about a file must say which file.
class NamesTheFile final : public bl::LogSink {
public:
    NamesTheFile() { bl::Log::AddSink(this); }
    ~NamesTheFile() override { bl::Log::RemoveSink(this); }
    void Write(const bl::LogMessage& message) override {
        if (message.text.find("'" + path + "'") == std::string::npos) {
            std::fprintf(stderr, "a message without the file's name: %s\n", message.text.c_str());
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NamesTheFile check;
    path = bl::fuzz::ScratchFolder() + "/prefs.json";
    bl::fuzz::WriteWholeFile(path, data, size);
    bl::KeyValueStore store;
    store.SetFilePath(path);
    const std::size_t keys = store.KeyCount();
    store.GetInt("vr_settings.snap_turning", -7);
    bl::fuzz::CheckRefused(keys > 0, "settings from the file");
    // Each key takes at least its quotes, a colon and a digit.
    if (keys * 4 > size) {
        std::fprintf(stderr, "%zu keys out of %zu bytes\n", keys, size);
        std::abort();
    }
    return 0;
}

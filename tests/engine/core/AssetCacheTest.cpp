#include "engine/core/AssetCache.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;

/// A text file read as an asset; `reader` tells which loader made it.
struct Note {
    std::string name;
    std::string text;
    std::string reader;
};
/// A second asset type, to show that types keep their own loaders and entries.
struct Sketch {
    std::string text;
};

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// An assets folder of its own with a cache on it whose Note loaders count their calls. A file
/// whose text starts with "bad" is faulty: the loader refuses it with a reason; one starting
/// with "silent" is refused without one.
class AssetCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-assets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        cache.SetFolder(folder.string());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    /// Adds a Note loader named `reader` for those extensions (all others when none).
    void AddNoteLoader(AssetCache& to, const std::string& reader, std::vector<std::string> extensions = {}) {
        to.AddLoaderFunction<Note>(
            [this, reader](const std::string& name, const std::string& file,
                           std::string& error) -> std::shared_ptr<const Note> {
                calls.push_back(reader + " " + name + " " + fs::relative(file, folder).generic_string());
                const std::string text = ReadText(file);
                if (text.rfind("bad", 0) == 0) {
                    error = "'" + name + "': bad header";
                    return nullptr;
                }
                if (text.rfind("silent", 0) == 0)
                    return nullptr;
                return std::make_shared<Note>(Note{name, text, reader});
            },
            std::move(extensions));
    }

    /// The reader of the Note `name` loads as from `from`, or "none: <error>".
    static std::string ReaderOf(AssetCache& from, const std::string& name) {
        std::string error;
        const auto note = from.Load<Note>(name, error);
        return note ? note->reader : "none: " + error;
    }

    fs::path folder;
    AssetCache cache;
    /// "reader name file" for every loader call, the file relative to the folder.
    std::vector<std::string> calls;
};

TEST_F(AssetCacheTest, NamesOutsideTheFolderAreRefusedWithAReason) {
    AddNoteLoader(cache, "any");
    Write("secret.txt", "kept out");
    Write("room/door.txt", "door");
    struct Case {
        const char* name;
        std::string reason; // empty: accepted, resolving to `file`
        std::string file;
    };
    const std::string outside = "is not a path below the assets folder (absolute paths and '..' are refused)";
    const Case cases[] = {
        {"", "an empty name names no asset", ""},
        {"..", "'..' " + outside, ""},
        {"../secret.txt", "'../secret.txt' " + outside, ""},
        {"room/../../secret.txt", "'room/../../secret.txt' " + outside, ""},
        {"./../secret.txt", "'./../secret.txt' " + outside, ""},
        {"/etc/passwd", "'/etc/passwd' " + outside, ""},
        {"//etc/passwd", "'//etc/passwd' " + outside, ""},
        {".", "'.' " + outside, ""},
        {"room/..", "'room/..' " + outside, ""},
        // Names that stay inside the folder, however they are spelt.
        {"room/door.txt", "", "room/door.txt"},
        {"room/../secret.txt", "", "secret.txt"},
        {"./room//door.txt", "", "room/door.txt"},
        {"..secret.txt", "", "..secret.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name '") + c.name + "'");
        std::string file, error;
        const bool resolved = cache.Resolve(c.name, file, error);
        EXPECT_EQ(resolved, c.reason.empty());
        EXPECT_EQ(AssetCache::Normalise(c.name), c.file);
        if (resolved) {
            EXPECT_EQ(fs::path(file), folder / c.file);
            continue;
        }
        EXPECT_EQ(error, c.reason);
        // Loading a refused name reads nothing, not even a file that is there.
        std::string loadError;
        EXPECT_EQ(cache.Load<Note>(c.name, loadError), nullptr);
        EXPECT_EQ(loadError, c.reason);
        EXPECT_EQ(cache.Find<Note>(c.name), nullptr);
    }
    EXPECT_EQ(calls, std::vector<std::string>{});
    EXPECT_EQ(cache.Reads(), 0u);
    EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(AssetCacheTest, AFileIsReadOnceWhateverItsNameIsSpelt) {
    AddNoteLoader(cache, "any");
    Write("room/door.txt", "creak");
    std::string error;
    const std::shared_ptr<const Note> first = cache.Load<Note>("room/door.txt", error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(first->text, "creak");
    EXPECT_EQ(first->name, "room/door.txt");
    for (const char* spelling : {"room/door.txt", "room/./door.txt", "./room/door.txt", "room//door.txt",
                                 "room/hall/../door.txt", "hall/../room/door.txt"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(cache.Load<Note>(spelling, error), first);
        EXPECT_EQ(cache.Find<Note>(spelling), first);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"any room/door.txt room/door.txt"}))
        << "the loader is handed the normalised name";
    EXPECT_EQ(cache.Reads(), 1u);
    EXPECT_EQ(cache.Count(), 1u);

    // A file changed on disk is not read again: the cache keeps what it loaded.
    Write("room/door.txt", "changed");
    EXPECT_EQ(cache.Load<Note>("room/./door.txt", error), first);
    EXPECT_EQ(cache.Reads(), 1u);
}

TEST_F(AssetCacheTest, LoadersAreChosenByExtensionAndTypesKeepTheirOwn) {
    AddNoteLoader(cache, "rest");
    AddNoteLoader(cache, "image", {".png"});
    AddNoteLoader(cache, "model", {".glb", ".gltf"});
    // The same loaders added the other way round choose the same: the order never matters.
    AssetCache reversed;
    reversed.SetFolder(folder.string());
    AddNoteLoader(reversed, "model", {".glb", ".gltf"});
    AddNoteLoader(reversed, "image", {".png"});
    AddNoteLoader(reversed, "rest");
    cache.AddLoaderFunction<Sketch>(
        [](const std::string&, const std::string& file, std::string&) {
            return std::make_shared<const Sketch>(Sketch{ReadText(file)});
        },
        {".png"});
    struct Case {
        const char* name;
        const char* reader; // the Note loader that reads it
    };
    const Case cases[] = {
        {"tex/wall.png", "image"}, {"mesh/key.glb", "model"}, {"mesh/key.gltf", "model"},
        {"notes/a.txt", "rest"},   {"notes/noext", "rest"},   {"tex/wall.png.txt", "rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.name);
        EXPECT_EQ(ReaderOf(cache, c.name), c.reader);
        EXPECT_EQ(ReaderOf(reversed, c.name), c.reader) << "added the other way round";
    }

    // The same file as another type is another entry, read by that type's loader.
    std::string error;
    const auto sketch = cache.Load<Sketch>("tex/wall.png", error);
    ASSERT_NE(sketch, nullptr) << error;
    EXPECT_EQ(sketch->text, "tex/wall.png");
    EXPECT_EQ(cache.Count(), std::size(cases) + 1);
    ASSERT_NE(cache.Find<Note>("tex/wall.png"), nullptr);
    EXPECT_EQ(cache.Find<Note>("tex/wall.png")->reader, "image");
    // A type whose loaders take other extensions only, and a type without any, load nothing.
    EXPECT_EQ(cache.Load<Sketch>("notes/a.txt", error), nullptr);
    EXPECT_NE(error.find("no loader reads 'notes/a.txt'"), std::string::npos) << error;
    EXPECT_FALSE(cache.HasLoader<int>());
    error.clear();
    EXPECT_EQ(cache.Load<int>("notes/a.txt", error), nullptr);
    EXPECT_NE(error.find("no loader reads 'notes/a.txt'"), std::string::npos) << error;

    // A later loader for the same extensions replaces the earlier one.
    AddNoteLoader(cache, "newer image", {".png"});
    Write("tex/floor.png", "floor");
    EXPECT_EQ(ReaderOf(cache, "tex/floor.png"), "newer image");
    EXPECT_EQ(ReaderOf(cache, "tex/wall.png"), "image") << "already loaded";
}

TEST_F(AssetCacheTest, AFaultyOrMissingFileIsRefusedAndNothingOfItKept) {
    AddNoteLoader(cache, "any");
    struct Case {
        const char* name;
        const char* text; // null: no such file
        std::string reason;
        std::size_t reads; // loader calls the attempt makes
    };
    const Case cases[] = {
        {"faulty.txt", "bad data", "'faulty.txt': bad header", 1},
        {"quiet.txt", "silent failure", "cannot load 'quiet.txt'", 1},
        {"missing.txt", nullptr, "'missing.txt' not found in the assets folder", 0},
        {"folder.txt/", nullptr, "not found in the assets folder", 0},
    };
    fs::create_directories(folder / "folder.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            Write(c.name, c.text);
        const std::size_t reads = cache.Reads();
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            EXPECT_EQ(cache.Load<Note>(c.name, error), nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
        EXPECT_EQ(cache.Reads(), reads + 2 * c.reads) << "a refused file is tried again, not remembered";
        EXPECT_EQ(cache.Find<Note>(c.name), nullptr);
        EXPECT_EQ(cache.Count(), 0u);
    }

    // Once mended, the file loads.
    Write("faulty.txt", "mended");
    std::string error;
    const auto note = cache.Load<Note>("faulty.txt", error);
    ASSERT_NE(note, nullptr) << error;
    EXPECT_EQ(note->text, "mended");
    EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(AssetCacheTest, SetFolderEmptiesTheCacheAndClearKeepsAssetsInUse) {
    AddNoteLoader(cache, "any");
    const fs::path other = folder / "other";
    Write("door.txt", "first folder");
    Write("other/door.txt", "second folder");
    std::string error;
    const auto first = cache.Load<Note>("door.txt", error);
    ASSERT_NE(first, nullptr) << error;

    cache.SetFolder(folder.string()); // the same folder: nothing changes
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Find<Note>("door.txt"), first);

    cache.SetFolder(other.string());
    EXPECT_EQ(cache.Folder(), other.string());
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Find<Note>("door.txt"), nullptr) << "an asset of the old folder is handed out";
    const auto second = cache.Load<Note>("door.txt", error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->text, "second folder");
    EXPECT_EQ(first->text, "first folder") << "an asset in use outlives the cache entry";
    EXPECT_EQ(cache.Reads(), 2u);

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(second->text, "second folder");
    EXPECT_TRUE(cache.HasLoader<Note>()) << "the loaders stay";
    EXPECT_NE(cache.Load<Note>("door.txt", error), nullptr) << error;
    EXPECT_EQ(cache.Reads(), 3u);
}

TEST_F(AssetCacheTest, AnAssetMadeInCodeIsHandedOutUnderItsName) {
    AddNoteLoader(cache, "any");
    const auto made = std::make_shared<const Note>(Note{"made/in/code.txt", "generated", "code"});
    cache.Insert<Note>("made/./in/code.txt", made);
    cache.Insert<Note>("../outside.txt", made); // refused by the path rule: not kept
    cache.Insert<Note>("made/nothing.txt", std::shared_ptr<const Note>());
    std::string error;
    EXPECT_EQ(cache.Load<Note>("made/in/code.txt", error), made) << "no file exists, none is read";
    EXPECT_EQ(cache.Find<Note>("../outside.txt"), nullptr);
    EXPECT_EQ(cache.Find<Note>("made/nothing.txt"), nullptr);
    EXPECT_EQ(cache.Find<Sketch>("made/in/code.txt"), nullptr) << "kept as a Note only";
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Reads(), 0u);
}

TEST_F(AssetCacheTest, TwoWorldsKeepTheirOwnCaches) {
    World first, second;
    EXPECT_EQ(first.Assets().Folder(), "assets");
    EXPECT_FALSE(first.Assets().HasLoader<Note>()) << "a bare world has no loaders";
    for (World* world : {&first, &second}) {
        world->Assets().SetFolder(folder.string());
        AddNoteLoader(world->Assets(), world == &first ? "first" : "second");
    }
    Write("door.txt", "creak");
    std::string error;
    const auto inFirst = first.Assets().Load<Note>("door.txt", error);
    ASSERT_NE(inFirst, nullptr) << error;
    EXPECT_EQ(second.Assets().Find<Note>("door.txt"), nullptr);
    EXPECT_EQ(second.Assets().Count(), 0u);
    EXPECT_EQ(second.Assets().Reads(), 0u);

    const auto inSecond = second.Assets().Load<Note>("door.txt", error);
    ASSERT_NE(inSecond, nullptr) << error;
    EXPECT_NE(inSecond, inFirst);
    EXPECT_EQ(inSecond->reader, "second");
    second.Assets().SetFolder((folder / "elsewhere").string());
    EXPECT_EQ(first.Assets().Find<Note>("door.txt"), inFirst) << "the other world's folder change emptied this cache";
    EXPECT_EQ(first.Assets().Folder(), folder.string());
}

} // namespace
} // namespace bl

/*
 * Checks how list fields of a component are set and read through reflection, for lists of assets
 * and lists of strings. A fixture builds a temporary assets folder and gives the world's assets a
 * loader; the tests then find a field by name, pass FieldValue lists to setValue and compare what
 * getValue returns. A list is taken whole or refused whole, and the error names a bad item by its
 * position, counted from 1.
 */
#include "engine/core/Reflection.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace bl;
namespace fs = std::filesystem;

namespace {

/// An asset named by its path, loaded unless its name starts with "bad".
struct Note {
    std::string path;
    const std::string& Path() const { return path; }
    // The error set here comes back from setValue behind the item's position, as in "item 2:
    // cannot read 'bad.txt'".
    static std::shared_ptr<const Note> Read(const std::string& name, const std::string&, std::string& error) {
        if (name.starts_with("bad")) {
            error = "cannot read '" + name + "'";
            return nullptr;
        }
        return std::make_shared<const Note>(Note{name});
    }
};

struct Playlist : Component {
    // An entry may be null, and it keeps its place in the list.
    std::vector<std::shared_ptr<const Note>> notes;
    std::vector<std::string> lines;
    static void Reflect(TypeBuilder<Playlist>& type) {
        type.AssetListField<Note>("notes", &Playlist::notes).Field("lines", &Playlist::lines);
    }
};

const TypeInfo& PlaylistType() {
    return TypeRegistry::Get().Register<Playlist>("ReflectionTestPlaylist");
}

/// A world whose assets folder holds the notes a.txt, b.txt, c.txt and bad.txt.
class ReflectionListField : public ::testing::Test {
protected:
    // mkdtemp replaces the X's inside pattern, so folder is taken from it only afterwards. bad.txt
    // must exist on disk too: its refusal has to come from the loader, not from the file lookup.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-notes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "bad.txt"})
            std::ofstream(folder / name) << name;
        t.world().Assets().SetFolder(folder.string());
        t.world().Assets().AddLoaderFunction<Note>(&Note::Read);
    }
    // The error_code overload reports file system errors without throwing, so a failed cleanup
    // does not fail the test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    bl::testing::TestWorld t;
    fs::path folder;
};

} // namespace

TEST_F(ReflectionListField, AssetListsLoadEveryEntryOrRefuseTheWholeList) {
    const TypeInfo& type = PlaylistType();
    const FieldInfo* field = type.FindField("notes");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, FieldKind::AssetList);
    Playlist& playlist = t.Create("Player").AddComponent<Playlist>();
    std::string error;
    ASSERT_TRUE(field->setValue(playlist, FieldValue{"a.txt", nullptr, "b.txt"}, error)) << error;
    ASSERT_EQ(playlist.notes.size(), 3u);
    EXPECT_EQ(playlist.notes[0]->Path(), "a.txt");
    EXPECT_EQ(playlist.notes[1], nullptr);
    EXPECT_EQ(field->getValue(playlist), (FieldValue{"a.txt", nullptr, "b.txt"}));

    struct Case {
        FieldValue value;
        const char* error;
    };
    // Where the second item is the bad one, c.txt has already passed, which shows that nothing is
    // stored until the whole list is good. Parentheses in the last case make a plain string
    // instead of a list.
    const Case cases[] = {
        {FieldValue{"c.txt", "bad.txt"}, "item 2: cannot read 'bad.txt'"},
        {FieldValue{"c.txt", "missing.txt"}, "item 2: 'missing.txt' not found in the assets folder"},
        {FieldValue{"../a.txt", "c.txt"}, "item 1: '../a.txt' is not a path below the assets folder"},
        {FieldValue{"c.txt", 3}, "item 2: expected an asset path"},
        {FieldValue("a.txt"), "expected a list of asset paths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToText());
        error.clear();
        EXPECT_FALSE(field->setValue(playlist, c.value, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(playlist.notes.size(), 3u) << "the list is left as it was";
    }
}

TEST_F(ReflectionListField, StringListsTakeOnlyStrings) {
    const FieldInfo* field = PlaylistType().FindField("lines");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, FieldKind::StringList);
    EXPECT_STREQ(ToString(field->kind), "string list");
    Playlist playlist;
    std::string error;
    // The newline inside the first string must not split it into two entries.
    ASSERT_TRUE(field->setValue(playlist, FieldValue{"one\ntwo", ""}, error)) << error;
    EXPECT_EQ(playlist.lines, (std::vector<std::string>{"one\ntwo", ""}));
    EXPECT_EQ(field->getValue(playlist), (FieldValue{"one\ntwo", ""}));
    // A bool is refused rather than turned into text.
    EXPECT_FALSE(field->setValue(playlist, FieldValue{"x", true}, error));
    EXPECT_NE(error.find("item 2: expected a string"), std::string::npos) << error;
    EXPECT_FALSE(field->setValue(playlist, FieldValue("x"), error));
    EXPECT_EQ(playlist.lines.size(), 2u);
}

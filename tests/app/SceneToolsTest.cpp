// --scene-schema and --check: the schema accepts every shipped scene and template and refuses
// faulty scenes that the loader refuses; the check prints every fault, each naming its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Debian's interpreter, whose python3-jsonschema scripts/install-deps.sh installs.
constexpr const char* kPython = "/usr/bin/python3";

// Returns the bytes as they stand, newlines included. A file that cannot be opened gives an empty
// string, so a caller sees missing output as a failed text search.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, since ofstream does not create them. The stream is a temporary
// that is closed at the end of its statement, so the text has been flushed before a child process
// is started to read it.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// std::system returns a wait status, not an exit code, so the code is unpacked here. -1 stands for
// a shell that did not exit normally and equals none of the codes the tests expect.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test an empty folder of its own and the steps the tests chain together: the program
// writes its schema, Python judges scene files against it, and the program's own check judges the
// same files.
class SceneTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process run in turn and can share the name, because the folder is
        // emptied before and removed after each.
        folder_ = fs::temp_directory_path() / ("blacklight-scene-tools-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    /// Runs the program; its standard output in `out`, its exit code returned.
    int Blacklight(const std::string& arguments, std::string& out) {
        // Paths made here are quoted, but `arguments` goes in as it is, so a caller must quote the
        // paths it passes. Both output files are overwritten by the next run; read err.txt before
        // calling again.
        const int code = Shell(std::string("'") + BLACKLIGHT_PROGRAM + "' " + arguments + " >'" +
                             (folder_ / "out.txt").string() + "' 2>'" + (folder_ / "err.txt").string() +
                             "' </dev/null");
        out = Read(folder_ / "out.txt");
        return code;
    }
    /// Validates each file against the schema with python3-jsonschema: one line per file,
    /// "valid" or "invalid: reason". Skips the test where the validator is missing.
    std::vector<std::string> Validate(const fs::path& schema, const std::vector<fs::path>& files) {
        const fs::path script = folder_ / "validate.py";
        // check_schema raises on a malformed schema, which ends the script with a non-zero code
        // before any verdict. Each message is cut to 120 characters and loses its newlines, so
        // that one file gives exactly one line and verdict i belongs to file i.
        Write(script, "import json, sys\n"
                      "import jsonschema\n"
                      "schema = json.load(open(sys.argv[1]))\n"
                      "jsonschema.Draft202012Validator.check_schema(schema)\n"
                      "validator = jsonschema.Draft202012Validator(schema)\n"
                      "for name in sys.argv[2:]:\n"
                      "    errors = list(validator.iter_errors(json.load(open(name))))\n"
                      "    print('valid' if not errors else 'invalid: ' + errors[0].message[:120].replace('\\n', ' '))\n");
        std::string command = std::string(kPython) + " '" + script.string() + "' '" + schema.string() + "'";
        for (const fs::path& file : files)
            command += " '" + file.string() + "'";
        // Standard error joins the verdicts so that a Python traceback is shown when this fails.
        EXPECT_EQ(Shell(command + " >'" + (folder_ / "verdicts.txt").string() + "' 2>&1"), 0)
            << Read(folder_ / "verdicts.txt");
        std::vector<std::string> verdicts;
        std::istringstream lines(Read(folder_ / "verdicts.txt"));
        for (std::string line; std::getline(lines, line);)
            verdicts.push_back(line);
        return verdicts;
    }
    // Runs the same interpreter as Validate. The test bodies ask this themselves because
    // GTEST_SKIP returns just from the function it stands in.
    bool HasValidator() { return Shell(std::string(kPython) + " -c 'import jsonschema' >/dev/null 2>&1") == 0; }
    fs::path WriteSchema() {
        std::string schema;
        // EXPECT, since the ASSERT macros return without a value and do not compile in a function
        // that returns a path.
        EXPECT_EQ(Blacklight("--scene-schema", schema), 0) << Read(folder_ / "err.txt");
        Write(folder_ / "schema.json", schema);
        return folder_ / "schema.json";
    }

    fs::path folder_;
};

TEST_F(SceneTools, SchemaAcceptsEveryShippedSceneAndTemplate) {
    if (!HasValidator())
        GTEST_SKIP() << "python3-jsonschema is not installed for /usr/bin/python3 (scripts/install-deps.sh installs it)";
    const fs::path schema = WriteSchema();
    // The schema names the kinds, limits and enumerators editors complete from.
    const std::string text = Read(schema);
    EXPECT_NE(text.find("\"$schema\": \"https://json-schema.org/draft/2020-12/schema\""), std::string::npos);
    EXPECT_NE(text.find("\"CeilingMonsterJumpscare\""), std::string::npos);
    EXPECT_NE(text.find("\"Directional\""), std::string::npos);

    // The folders are listed without their subfolders and in no particular order; that is enough,
    // as verdicts are matched to this list by position.
    std::vector<fs::path> files;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::directory_iterator(fs::path(BLACKLIGHT_SOURCE_DIR) / "assets" / folder))
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
    // Without a lower bound, an empty or moved folder would let the test pass with nothing
    // validated.
    ASSERT_GE(files.size(), 10u);
    const std::vector<std::string> verdicts = Validate(schema, files);
    // Must hold before the loop indexes verdicts by the position of a file.
    ASSERT_EQ(verdicts.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(verdicts[i], "valid") << files[i];
}

// Makes one file per fault by a single text edit of a scene that is itself accepted, then requires
// the schema and the program's check to refuse each. Editing one place at a time ties a refusal to
// the fault named in its row.
TEST_F(SceneTools, SchemaRefusesFaultyScenesTheLoaderRefuses) {
    if (!HasValidator())
        GTEST_SKIP() << "python3-jsonschema is not installed for /usr/bin/python3 (scripts/install-deps.sh installs it)";
    const fs::path schema = WriteSchema();
    // A lamp whose light, collider and turning part each take one fault at a time.
    const std::string base = R"({ "objects": [ { "name": "Lamp", "components": [
        { "type": "Light", "fields": { "type": "Point", "intensity": 1.5, "color": [1, 0.8, 0.6] } },
        { "type": "BoxCollider", "fields": { "size": [1, 2, 1] } },
        { "type": "RotateObject", "fields": { "speed": 20 } } ],
      "children": [ { "name": "Shade" } ] } ] })";
    // `from` must appear in the base scene character for character. The first match is the one
    // replaced, and `to` may be of another length.
    struct Case {
        const char* fault;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"a number where a string belongs", R"("intensity": 1.5)", R"("intensity": "bright")"},
        {"below the field's minimum", R"("intensity": 1.5)", R"("intensity": -1)"},
        {"an unknown enumerator", R"("type": "Point")", R"("type": "Sideways")"},
        {"an unknown field", R"("speed": 20)", R"("sped": 20)"},
        {"an unknown component type", R"("type": "RotateObject")", R"("type": "RotateObjekt")"},
        {"an unknown key of an object", R"("name": "Shade")", R"("name": "Shade", "colour": 1)"},
        {"a vector of two", R"("size": [1, 2, 1])", R"("size": [1, 2])"},
        {"a name with a slash", R"("name": "Shade")", R"("name": "Sha/de")"},
        {"a colour of five numbers", R"([1, 0.8, 0.6])", R"([1, 0.8, 0.6, 1, 1])"},
    };
    // The unedited scene takes index 0, so the file and verdict of case i are at i + 1: nine cases
    // make ten files.
    std::vector<fs::path> files{folder_ / "assets" / "scenes" / "Base.json"};
    Write(files[0], base);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string text = base;
        const std::size_t at = text.find(cases[i].from);
        // If an edit of the base scene breaks a row's search text, the test stops here and names
        // the row, instead of calling replace with npos, which throws.
        ASSERT_NE(at, std::string::npos) << cases[i].fault;
        text.replace(at, std::string(cases[i].from).size(), cases[i].to);
        files.push_back(folder_ / "assets" / "scenes" / ("Fault" + std::to_string(i) + ".json"));
        Write(files.back(), text);
    }
    const std::vector<std::string> verdicts = Validate(schema, files);
    ASSERT_EQ(verdicts.size(), files.size());
    std::string out;
    // The control: were the base refused, the refusals below would prove nothing about the edits.
    EXPECT_EQ(verdicts[0], "valid");
    EXPECT_EQ(Blacklight("--check '" + files[0].string() + "'", out), 0) << out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // rfind with position 0 can match at the start alone, so this is a prefix test; the reason
        // after "invalid" is left open.
        EXPECT_EQ(verdicts[i + 1].rfind("invalid", 0), 0u) << cases[i].fault << ": " << verdicts[i + 1];
        // Exactly 1 is asked for, so a crash or a shell error such as 127 does not pass as a
        // refusal.
        EXPECT_EQ(Blacklight("--check '" + files[i + 1].string() + "'", out), 1) << cases[i].fault << ": " << out;
    }
}

// One scene carries four separate faults: a negative intensity, a text for range, a binding to an
// absent object and an unknown component type. A check that stopped at the first would miss the
// later lines and the total.
TEST_F(SceneTools, CheckPrintsEveryFaultWithItsPlace) {
    const fs::path scene = folder_ / "assets" / "scenes" / "Faulty.json";
    Write(scene, R"({ "objects": [
      { "name": "Lamp", "components": [ { "type": "Light", "fields": { "intensity": -2, "range": "far" } } ] },
      { "name": "Spinner", "components": [
        { "type": "RotateObject", "fields": { "speed": 20 } },
        { "type": "OnTimedInterval", "fields": { "OnIntervalElapsed": [
          { "target": { "object": "Nowhere", "component": "RotateObject" }, "operation": "Begin" } ] } } ] },
      { "name": "Box", "components": [ { "type": "Boxx" } ] } ] })");
    std::string out;
    ASSERT_EQ(Blacklight("--check '" + scene.string() + "'", out), 1) << out;
    const std::string file = scene.string() + ": ";
    // Bindings are counted from 1 in the message: the list above has a single entry and it is
    // reported as binding 1.
    for (const char* fault : {"object 'Lamp', component 'Light', field 'intensity': value -2 is below the minimum 0",
                              "object 'Lamp', component 'Light', field 'range': expected a number",
                              "object 'Spinner', component 'OnTimedInterval', field 'OnIntervalElapsed': binding 1: no "
                              "object 'Nowhere'",
                              "object 'Box', component 'Boxx': unknown component type"})
        EXPECT_NE(out.find(file + fault), std::string::npos) << fault << "\n" << out;
    EXPECT_NE(out.find(file + "4 faults"), std::string::npos) << out;

    // A shipped scene has none; a file that is not there is one fault.
    EXPECT_EQ(Blacklight(std::string("--check '") + BLACKLIGHT_SOURCE_DIR + "/assets/scenes/EscapeRoom.json'", out), 0)
        << out;
    EXPECT_NE(out.find("EscapeRoom.json: no faults"), std::string::npos) << out;
    // Exit code 1 is the same as for a faulty scene, so the file name in the output is checked as
    // well.
    EXPECT_EQ(Blacklight("--check '" + (folder_ / "scenes" / "Missing.json").string() + "'", out), 1) << out;
    EXPECT_NE(out.find("Missing.json"), std::string::npos) << out;
}

} // namespace

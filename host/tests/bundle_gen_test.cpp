// The build-time generator, run as the build runs it, on folders made in the test.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tz {
namespace {

namespace fs = std::filesystem;

// The build puts the generator next to the test program.
fs::path generator_path() { return fs::read_symlink("/proc/self/exe").parent_path() / "tz-bundle-gen"; }

// Single quotes keep spaces, dollar signs and double quotes literal for the shell. A single quote
// cannot stand inside them, so it closes the quoting, adds an escaped quote and opens it again:
// a'b becomes 'a'\''b'.
std::string shell_quoted(const fs::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, because opening a stream does not create them. The temporary
// stream closes at the end of its statement, so the text is written out before the generator runs.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An exit code of -1 means that the command did not end in a normal exit.
struct GeneratorRun {
    int exit_code = -1;
    std::string errors;
};

class BundleGenerator : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(generator_path())) << generator_path();
        // mkdtemp writes the unique name over the six X characters, so it needs a string it can
        // change; afterwards pattern holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tz-bundle-gen-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // With the error code overload a file system error during cleanup does not throw and so
        // cannot fail a test that has passed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // `option` ("--scripts") goes before the folder when given.
    GeneratorRun run_generator(const fs::path& page, const fs::path& out,
                               const std::string& option = "") {
        const fs::path errors = root_ / "stderr.txt";
        const std::string command = shell_quoted(generator_path()) +
                                    (option.empty() ? "" : " " + option) + " " +
                                    shell_quoted(page) + " " + shell_quoted(out) + " 2>" +
                                    shell_quoted(errors);
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(errors)};
    }

    // The generator stops with `message` and writes nothing.
    void expect_refusal(const fs::path& folder, const std::string& message,
                        const std::string& option = "") {
        SCOPED_TRACE(folder);
        const fs::path out = root_ / "refused.cpp";
        const GeneratorRun run = run_generator(folder, out, option);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(out));
    }

    fs::path root_;
};

TEST_F(BundleGenerator, WritesEveryVisibleFileSortedByKey) {
    const fs::path page = root_ / "build";
    write_text(page / "index.html", "<!doctype html>");
    // The hex escape ends before the P, which is no hex digit, so the file has 4 bytes, the size
    // expected in the table below.
    write_text(page / "favicon.png", "\x89PNG");
    write_text(page / "_app/version.json", "{}");
    write_text(page / "_app/immutable/entry/start.js", "start");
    // An empty file must still get its entry, with size 0.
    write_text(page / "_app/immutable/assets/0.css", "");
    write_text(page / "say \"hi\".txt", "quoted");
    write_text(page / ".hidden", "secret");
    write_text(page / ".vite/manifest.json", "{}");
    write_text(page / "_app/.cache/x.js", "x");

    // Nothing has made the generated folder yet, so the run succeeds only if the generator makes
    // it.
    const fs::path out = root_ / "generated/asset_table.cpp";
    const GeneratorRun run = run_generator(page, out);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string source = read_text(out);

    // The order is by byte value: the underscore (0x5F) comes before f (0x66), so the _app files
    // lead. The number after stored_ follows that order, and the last number is the length in
    // bytes, 15 for the doctype line. Quotes in a file name must arrive escaped, since the key is
    // a C++ string literal.
    const std::string keys_in_order[] = {
        "{\"/_app/immutable/assets/0.css\", stored_0, 0}",
        "{\"/_app/immutable/entry/start.js\", stored_1, 5}",
        "{\"/_app/version.json\", stored_2, 2}",
        "{\"/favicon.png\", stored_3, 4}",
        "{\"/index.html\", stored_4, 15}",
        "{\"/say \\\"hi\\\".txt\", stored_5, 6}",
    };
    // Each search starts where the last key was found, so a key that stands earlier in the source
    // counts as missing. This checks presence and order in one pass.
    std::size_t at = 0;
    for (const std::string& key : keys_in_order) {
        const std::size_t found = source.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in\n" << source;
        at = found;
    }
    // Six visible files use stored_0 to stored_5; a seventh array would mean that a hidden file
    // got in.
    EXPECT_EQ(source.find("stored_6"), std::string::npos);
    EXPECT_EQ(source.find("hidden"), std::string::npos);
    // The manifest has a visible name but lies in a hidden folder, so the whole folder has to be
    // skipped, not just names that begin with a dot.
    EXPECT_EQ(source.find("manifest"), std::string::npos);
    EXPECT_EQ(source.find("cache"), std::string::npos);
    EXPECT_NE(source.find("const tz::AssetBundle& tz::asset_bundle()"), std::string::npos);
}

TEST_F(BundleGenerator, SameInputSameOutputAndAnUnchangedFileIsNotRewritten) {
    const fs::path page = root_ / "build";
    write_text(page / "index.html", "<!doctype html>");
    write_text(page / "b/c.js", "c");
    const fs::path out = root_ / "asset_table.cpp";
    ASSERT_EQ(run_generator(page, out).exit_code, 0);
    const std::string first = read_text(out);

    // Mark the file as old: a second run with the same input must leave it as it is.
    const auto old_time = fs::last_write_time(out) - std::chrono::hours(24);
    fs::last_write_time(out, old_time);
    ASSERT_EQ(run_generator(page, out).exit_code, 0);
    EXPECT_EQ(read_text(out), first);
    // Equal text alone would not show a rewrite with the same bytes; the time set a day back does.
    EXPECT_EQ(fs::last_write_time(out), old_time);

    // The same files in another folder give the same source, byte for byte.
    const fs::path copy = root_ / "copy";
    // The copy has another folder name and newly written files, so a path or a file time in the
    // generated source would show up as a difference.
    fs::copy(page, copy, fs::copy_options::recursive);
    const fs::path out_of_copy = root_ / "asset_table_of_copy.cpp";
    ASSERT_EQ(run_generator(copy, out_of_copy).exit_code, 0);
    EXPECT_EQ(read_text(out_of_copy), first);

    // The counterpart: a changed input must reach the output, or a generator that never rewrites
    // would pass the checks above.
    write_text(page / "b/c.js", "changed");
    ASSERT_EQ(run_generator(page, out).exit_code, 0);
    EXPECT_NE(read_text(out), first);
    EXPECT_NE(fs::last_write_time(out), old_time);
}

// The page build's hidden list of inline parts becomes the bundle's policy sources; a line
// that is no digest source stops the build rather than weakening the policy.
TEST_F(BundleGenerator, CarriesTheInlineSourcesIntoTheBundle) {
    const fs::path page = root_ / "build";
    const fs::path out = root_ / "asset_table.cpp";
    write_text(page / "index.html", "<!doctype html>");
    write_text(page / ".inline-sources",
               "script 'sha256-a='\nscript 'sha256-b='\n\nstyle-attribute 'sha256-c='\n");
    ASSERT_EQ(run_generator(page, out).exit_code, 0);
    EXPECT_NE(read_text(out).find("bundle{entries, \"'sha256-a=' 'sha256-b='\", \"'sha256-c='\"}"),
              std::string::npos)
        << read_text(out);

    for (const char* bad : {"script 'unsafe-inline'\n", "script *\n", "style 'sha256-c='\n",
                            "script 'sha256-a=' 'unsafe-eval'\n"}) {
        SCOPED_TRACE(bad);
        write_text(page / ".inline-sources", bad);
        const GeneratorRun run = run_generator(page, out);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_NE(run.errors.find("not a source line"), std::string::npos) << run.errors;
    }
}

TEST_F(BundleGenerator, RefusesAFolderThatIsNoPageBuild) {
    write_text(root_ / "no-index/_app/env.js", "export const env={}");
    write_text(root_ / "hidden-index/.index.html", "");
    write_text(root_ / "nested-index/sub/index.html", "");
    const std::pair<fs::path, std::string> cases[] = {
        {root_ / "missing", "does not exist"},
        {root_ / "no-index", "no index.html"},
        {root_ / "hidden-index", "no index.html"},
        {root_ / "nested-index", "no index.html"},
    };
    for (const auto& [page, message] : cases) expect_refusal(page, message);
}

// The document scripts are embedded as they are, one function per file named after it; a
// name that makes no function, or a folder without scripts, stops the build.
TEST_F(BundleGenerator, WritesEachDocumentScriptAsAFunctionOfItsName) {
    const fs::path scripts = root_ / "page-scripts";
    write_text(scripts / "link-click.js", "(function(){\"use strict\";go(`a\\b`)})();\n");
    write_text(scripts / "bridge.js", "bridge");
    write_text(scripts / "notes.txt", "not a script");
    const fs::path out = root_ / "page_script_sources.cpp";
    const GeneratorRun run = run_generator(scripts, out, "--scripts");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string source = read_text(out);
    const std::size_t bridge = source.find("std::string_view bridge() {\n    return \"bridge\";\n}");
    const std::size_t link = source.find(
        "std::string_view link_click() {\n"
        "    return \"(function(){\\\"use strict\\\";go(`a\\\\b`)})();\\012\";\n}");
    EXPECT_NE(bridge, std::string::npos) << source;
    EXPECT_NE(link, std::string::npos) << source;
    EXPECT_LT(bridge, link);
    EXPECT_EQ(source.find("not a script"), std::string::npos);
    EXPECT_NE(source.find("namespace tz::page_script_sources {"), std::string::npos);

    write_text(root_ / "blank/drag region.js", "x");
    write_text(root_ / "digit/1st.js", "x");
    fs::create_directories(root_ / "empty");
    const std::pair<fs::path, std::string> cases[] = {
        {root_ / "blank", "not a script name"},
        {root_ / "digit", "not a script name"},
        {root_ / "empty", "holds no script"},
        {root_ / "missing", "does not exist"},
    };
    for (const auto& [folder, message] : cases) expect_refusal(folder, message, "--scripts");
}

}  // namespace
}  // namespace tz

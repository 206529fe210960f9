/*
 * Checks a window position from its JSON text to the file that carries it between runs. The parser
 * must take back what the writer produces and name the reason for each refusal, while a separate
 * geometric check decides whether a position can still be used on the present monitors. The
 * fixture's tests then drive KeptPlace through a folder of their own, where the file is all that
 * passes from one KeptPlace to the next.
 */
#include "core/window_place.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tz {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlaceText, ReadsBackWhatItWrites) {
    // Negative coordinates occur on monitors left of or above the primary one. The last point sits
    // on the limits, which are inclusive: 1000000 is read back here, while 1000001 is refused
    // below.
    for (const Point place : {Point{0, 0}, Point{412, 230}, Point{-1920, -40}, Point{1000000, -1000000}}) {
        auto read = parse_window_place(window_place_text(place));
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->x, place.x);
        EXPECT_EQ(read->y, place.y);
    }
}

TEST(WindowPlaceText, RefusesDamagedOrPartialTextsAndSaysWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The last case, -99999999999, does not fit in 32 bits, yet it must be reported as out of
    // range and not as something other than a whole number.
    const std::vector<Case> cases{
        {"", "it is not JSON"},
        {"{\"x\":412,\"y\":2", "it is not JSON"},  // cut short by a crash
        {"\0\0\0\0", "it is not JSON"},
        {"[412, 230]", "it is not a JSON object"},
        {"412", "it is not a JSON object"},
        {"{\"y\":230}", "it has no x"},
        {"{\"x\":412}", "it has no y"},
        {"{\"x\":\"412\",\"y\":230}", "x is not a whole number"},
        {"{\"x\":412.5,\"y\":230}", "x is not a whole number"},
        {"{\"x\":412,\"y\":null}", "y is not a whole number"},
        {"{\"x\":1000001,\"y\":230}", "x is out of range"},
        {"{\"x\":412,\"y\":-99999999999}", "y is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = parse_window_place(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.error);
    }
}

TEST(PlaceIsReachable, NeedsTheTitleStripInsideOneWorkArea) {
    // Two monitors side by side, each with a panel that takes its top 30 pixels.
    const std::vector<Area> areas{{.position = {0, 30}, .size = {1024, 738}},
                                  {.position = {1024, 30}, .size = {1280, 994}}};
    const Size window{350, 180};
    struct Case {
        Point at;
        bool reachable;
        const char* why;
    };
    // The areas span x from 0 to 1024 and from 1024 to 2304. Edges are inclusive: 674 + 350 = 1024
    // still fits. At y 737 only 31 pixels remain above the bottom edge at 768, too few for the
    // strip, while 700 leaves 68. At x 900 the window ends at 1250, so neither area holds the
    // strip alone, though together they cover it.
    const std::vector<Case> cases{
        {{100, 100}, true, "wholly on the first monitor"},
        {{1500, 800}, true, "wholly on the second monitor"},
        {{674, 30}, true, "touching the first one's top and right edges"},
        {{100, 700}, true, "the strip in, the rest below the bottom edge"},
        {{100, 737}, false, "the strip cut by the bottom edge"},
        {{100, 10}, false, "the strip under the panel"},
        {{-5, 100}, false, "off the left edge"},
        {{900, 100}, false, "across the two monitors"},
        {{2000, 100}, false, "off the right edge of the second"},
        {{5000, 5000}, false, "where no monitor is any more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(place_is_reachable(c.at, window, title_strip_height, areas), c.reachable);
    }
    EXPECT_FALSE(place_is_reachable({100, 100}, window, title_strip_height, {}));
}

class KeptPlaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random suffix keeps tests that run at the same time out of each other's folders.
        folder = fs::temp_directory_path() / ("tz-kept-place-" + std::to_string(random()));
        fs::create_directories(folder);
        file = folder / "window-place.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode leaves line ends as they are, so the trailing newline is compared exactly. A
    // missing file reads as empty.
    std::string text() const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write_text(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(KeptPlaceFile, KeepsMovesWhileOnAndForgetsThemWhenOff) {
    // There is no file yet, so keeping starts off: the file's existence is the switch as well as
    // the place.
    KeptPlace kept(file);
    EXPECT_FALSE(kept.keeping());
    kept.move_ended({10, 20});
    EXPECT_FALSE(fs::exists(file)) << "a move is not kept while keeping is off";

    ASSERT_TRUE(kept.keep(true, Point{100, 200}));
    EXPECT_EQ(text(), "{\"x\":100,\"y\":200}\n");
    kept.move_ended({-300, 40});
    EXPECT_EQ(text(), "{\"x\":-300,\"y\":40}\n");
    EXPECT_EQ(names(), std::vector<std::string>{"window-place.json"}) << "no temporary file is left";

    // The next start finds it on, with the place, before the page says anything.
    KeptPlace next(file);
    EXPECT_TRUE(next.keeping());
    ASSERT_TRUE(next.stored());
    EXPECT_EQ(next.stored()->x, -300);
    EXPECT_EQ(next.stored()->y, 40);

    ASSERT_TRUE(next.keep(false, std::nullopt));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(next.stored());
    next.move_ended({1, 2});
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(next.keep(false, std::nullopt)) << "forgetting twice is no error";
}

TEST_F(KeptPlaceFile, TurnedOnWithoutAPlaceWritesNothingYet) {
    KeptPlace kept(file);
    ASSERT_TRUE(kept.keep(true, std::nullopt));
    // Until a move supplies a place, being on lives only in this object, as no file records it.
    EXPECT_FALSE(fs::exists(file));
    kept.move_ended({5, 6});
    EXPECT_EQ(text(), "{\"x\":5,\"y\":6}\n");
}

TEST_F(KeptPlaceFile, ADamagedFileIsIgnoredWithOneLine) {
    write_text("{\"x\":41");
    KeptPlace kept(file);
    ::testing::internal::CaptureStderr();
    // The report must come from this call, since the capture starts after the constructor has run.
    EXPECT_FALSE(kept.stored());
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is not used: it is not JSON"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Keeping stays on (the file is there) and the next move ends the damage.
    kept.move_ended({7, 8});
    EXPECT_EQ(text(), "{\"x\":7,\"y\":8}\n");
}

TEST_F(KeptPlaceFile, AFolderThatCannotBeWrittenIsAnError) {
    write_text("a file where the folder would be");
    // The parent of this path is a regular file, so no folder can be made there, whatever rights
    // the test runs with.
    KeptPlace kept(file / "window-place.json");
    auto kept_now = kept.keep(true, Point{1, 2});
    ASSERT_FALSE(kept_now);
    EXPECT_NE(kept_now.error().find("cannot write the kept window place"), std::string::npos) << kept_now.error();
}

}  // namespace
}  // namespace tz

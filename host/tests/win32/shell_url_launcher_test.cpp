// The link opener hands a URL to the handler the registry names for its scheme. A scheme of
// the test's own, registered in the prefix, records what it was given (the real http handler
// would start a browser).
#include "win32/shell_url_launcher.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tz::win32 {
namespace {

namespace fs = std::filesystem;

// HKEY_CLASSES_ROOT: Wine reads scheme handlers there, not from the per-user classes.
constexpr wchar_t scheme_key[] = L"tz-test-opener";

class RecordingScheme : public ::testing::Test {
protected:
    void SetUp() override {
        record = fs::temp_directory_path() / ("tz-opened-" + std::to_string(GetCurrentProcessId()) + ".txt");
        fs::remove(record);
        const std::wstring command = L"cmd.exe /c echo %1> \"" + record.wstring() + L"\"";
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, scheme_key, L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)),
                  ERROR_SUCCESS);
        const std::wstring command_key = std::wstring(scheme_key) + L"\\shell\\open\\command";
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, command_key.c_str(), nullptr, REG_SZ, command.c_str(),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, scheme_key);
        std::error_code ignored;
        fs::remove(record, ignored);
    }

    // What the handler wrote, once it has written it.
    std::string recorded() {
        for (int i = 0; i < 300; ++i) {
            std::ifstream file(record);
            std::stringstream text;
            text << file.rdbuf();
            auto line = text.str();
            if (line.find('\n') != std::string::npos) return line.substr(0, line.find_first_of("\r\n"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "<nothing recorded>";
    }

    fs::path record;
};

TEST_F(RecordingScheme, OpensTheUrlWithTheSchemesHandler) {
    ShellUrlLauncher launcher;
    auto opened = launcher.launch("tz-test-opener://example/path?a=1");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(recorded(), "tz-test-opener://example/path?a=1");
}

TEST(ShellUrlLauncher, ASchemeWithoutHandlerIsAnErrorThatNamesTheUrl) {
    ShellUrlLauncher launcher;
    auto opened = launcher.launch("tz-no-such-scheme:x");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().rfind("cannot open tz-no-such-scheme:x: ", 0), 0u) << opened.error();
}

}  // namespace
}  // namespace tz::win32

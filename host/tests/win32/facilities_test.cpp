// The Windows backend's small facilities: text conversion, system messages, the data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32/data_folder.hpp"
#include "win32/module_path.hpp"
#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {
namespace {

// Checks the small Windows helpers that other code relies on, each test on its own and without
// shared state. Text conversion and system messages are compared with fixed strings, while the
// data folder and module path are compared with what the running system reports.
TEST(WideText, RoundTripsEveryPlaneAndRepairsBrokenText) {
    const std::string text = "Tzolvan \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x95\x90";
    EXPECT_EQ(widened(text), L"Tzolvan \u00e9t\u00e9 \u20ac \U0001F550");
    EXPECT_EQ(narrowed(widened(text)), text);
    EXPECT_EQ(widened(""), L"");
    // 0xFF is never valid in UTF-8, so it becomes one U+FFFD. The literal is split because "\xFFb"
    // would read the b as another hex digit.
    EXPECT_EQ(widened("a\xFF" "b"), L"a\uFFFDb");
    // A high surrogate without its partner comes out as EF BF BD, which is U+FFFD in UTF-8.
    EXPECT_EQ(narrowed(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a\xEF\xBF\xBD" "b");
}

TEST(SystemMessage, CarriesTheSystemsTextAndTheCode) {
    const auto denied = system_message(ERROR_ACCESS_DENIED);
    EXPECT_NE(denied.find("(5)"), std::string::npos) << denied;
    EXPECT_GT(denied.size(), 5u) << "the system's text is missing";
    EXPECT_EQ(denied.find('\n'), std::string::npos) << denied;
    // A code without system text leaves just the number in decimal: 0x2fffffff is 805306367.
    EXPECT_EQ(system_message(0x2fffffff), "(805306367)");
}

TEST(DataFolder, IsTheIdentifierInsideTheLocalApplicationDataFolder) {
    auto folder = data_folder("com.tzolvan.clock");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->filename(), "com.tzolvan.clock");
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
    // The same place %LOCALAPPDATA% names, and it exists.
    wchar_t expected[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", expected, MAX_PATH), 0u);
    // Compares the folders themselves, so a different spelling of the same path still passes.
    EXPECT_TRUE(std::filesystem::equivalent(folder->parent_path(), expected)) << folder->string();
}

TEST(ModulePath, IsThisTestsOwnExecutable) {
    auto self = running_executable();
    ASSERT_TRUE(self) << self.error();
    EXPECT_TRUE(self->is_absolute());
    EXPECT_EQ(self->filename(), "tz-win32-tests.exe");
    EXPECT_TRUE(std::filesystem::exists(*self));
}

}  // namespace
}  // namespace tz::win32

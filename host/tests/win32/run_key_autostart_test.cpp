// Start at login against the real registry of the Wine prefix the tests run in.
#include "win32/run_key_autostart.hpp"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/module_path.hpp"

namespace tz::win32 {
namespace {

// Drives RunKeyAutostart against two registry values that share one name: the command line in the
// Run key and a binary record in the startup-approved key. The helpers read and write both
// directly, so results are checked against the registry itself. For is_enabled() to be true, the
// command must start this executable and the record must be absent or begin with an even byte. The
// fixture clears both values around each of its tests; the tests after it cover the record's first
// byte, parsing and quoting.
std::wstring run_value() {
    wchar_t text[2048] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, run_key_path.data(), run_value_name.data(),
                     RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
        return L"<none>";
    }
    return text;
}

// The size is in bytes and includes the terminator, so an empty text is stored as 2 bytes. A
// failed ASSERT here leaves only this helper; the calling test records the failure and runs on.
void set_run_value(const std::wstring& text, DWORD type = REG_SZ) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key_path.data(), run_value_name.data(), type,
                              text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void set_approval(std::vector<BYTE> record) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, startup_approved_key_path.data(),
                              run_value_name.data(), REG_BINARY, record.data(),
                              static_cast<DWORD>(record.size())),
              ERROR_SUCCESS);
}

// Asks only for the size, with no buffer, and accepts any type, so a record of any length or
// content counts as present.
bool approval_present() {
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, startup_approved_key_path.data(), run_value_name.data(),
                        RRF_RT_ANY, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

class RunKey : public ::testing::Test {
protected:
    void SetUp() override {
        auto self = running_executable();
        ASSERT_TRUE(self) << self.error();
        executable = *self;
        // Must succeed even when there is nothing to remove, which is the usual state here because
        // TearDown has already cleared up.
        ASSERT_TRUE(RunKeyAutostart(executable, {}).disable());
    }
    void TearDown() override { (void)RunKeyAutostart(executable, {}).disable(); }

    std::filesystem::path executable;
};

TEST_F(RunKey, CountsOnlyAValueThatStartsThisExecutable) {
    RunKeyAutostart autostart(executable, {"--minimized"});
    const std::wstring self = executable.wstring();
    std::wstring upper = self;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    std::wstring forward = self;
    for (auto& c : forward) c = c == L'\\' ? L'/' : c;
    struct Case {
        std::wstring value;
        bool enabled;
    };
    // The false cases rule out looser matching: a longer file name that merely begins with this
    // path, and this path given as an argument to another program.
    const std::vector<Case> cases{
        {L"\"" + self + L"\" --minimized", true},
        {L"\"" + self + L"\"", true},                       // the arguments do not decide
        {L"  \"" + upper + L"\" --minimized", true},        // paths ignore case
        {L"\"" + forward + L"\" --minimized", true},
        {L"\"C:\\Other\\tzolvan-clock.exe\" --minimized", false},
        {L"\"" + self + L".old\" --minimized", false},
        {L"notepad.exe \"" + self + L"\"", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        set_run_value(c.value);
        EXPECT_EQ(autostart.is_enabled(), c.enabled);
    }
    // An expandable value counts by what it expands to.
    SetEnvironmentVariableW(L"TZ_TEST_SELF", self.c_str());
    // The variable exists only in this process's environment, so the expansion has to happen here
    // for the path to match.
    set_run_value(L"\"%TZ_TEST_SELF%\" --minimized", REG_EXPAND_SZ);
    EXPECT_EQ(autostart.is_enabled(), true);
    // A value that is no text starts nothing.
    DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key_path.data(), run_value_name.data(),
                              REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS);
    EXPECT_EQ(autostart.is_enabled(), false);
}

// At start, a Run value for another build is written for the running executable; the
// startup list's switch-off stays the user's, and no value is made where there was none.
TEST_F(RunKey, AtStartAValueOfAnotherBuildFollowsTheRunningExecutable) {
    RunKeyAutostart autostart(executable, {"--minimized"});
    ASSERT_TRUE(autostart.follow_running_program());
    EXPECT_EQ(run_value(), L"<none>");

    // The second value already names this executable but lacks --minimized. It would count as
    // enabled, yet it must still be rewritten to the full command line.
    for (const std::wstring& before : {std::wstring(L"\"C:\\Old build\\tzolvan-clock.exe\" --minimized"),
                                       L"\"" + executable.wstring() + L"\""}) {
        SCOPED_TRACE(std::string(before.begin(), before.end()));
        set_run_value(before);
        ASSERT_TRUE(autostart.follow_running_program());
        EXPECT_EQ(run_value(), autostart.command_line());
        EXPECT_EQ(autostart.is_enabled(), true);
    }

    // The first byte, 0x03, is odd and means off. The Run value gets corrected while this record
    // stays, so is_enabled() remains false.
    const std::vector<BYTE> off{0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
    set_run_value(L"\"C:\\Old build\\tzolvan-clock.exe\" --minimized");
    set_approval(off);
    ASSERT_TRUE(autostart.follow_running_program());
    EXPECT_EQ(run_value(), autostart.command_line());
    EXPECT_TRUE(approval_present());
    EXPECT_EQ(autostart.is_enabled(), false);
}

TEST_F(RunKey, FollowsTheStartupListsSwitch) {
    RunKeyAutostart autostart(executable, {"--minimized"});
    ASSERT_TRUE(autostart.enable());
    const std::vector<BYTE> on{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<BYTE> off{0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
    set_approval(on);
    EXPECT_EQ(autostart.is_enabled(), true);
    set_approval(off);
    EXPECT_EQ(autostart.is_enabled(), false);
    // 0x07 is odd, so this reads as off. The 300 bytes check that a record longer than the usual
    // 12 is still read and not taken for a missing one, which would count as on.
    set_approval(std::vector<BYTE>(300, 0x07));  // longer than usual: still its first byte
    EXPECT_EQ(autostart.is_enabled(), false);

    // Switching it on in the widget takes the switch-off back.
    ASSERT_TRUE(autostart.enable());
    // enable() deletes the record instead of writing an "on" one; absence is enough for
    // is_enabled() to be true.
    EXPECT_FALSE(approval_present());
    EXPECT_EQ(autostart.is_enabled(), true);

    // disable() has to remove the record even when it says on, so that neither value is left
    // behind.
    set_approval(on);
    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(approval_present());
    EXPECT_EQ(autostart.is_enabled(), false);
}

TEST(StartupApproval, OddFirstBytesSwitchOff) {
    EXPECT_FALSE(approval_switches_off(""));
    // The explicit length keeps the zero bytes; built from the bare literal, the string would end
    // after its first byte.
    EXPECT_FALSE(approval_switches_off(std::string("\x02\0\0\0", 4)));
    EXPECT_FALSE(approval_switches_off(std::string("\x06\0\0\0", 4)));
    EXPECT_TRUE(approval_switches_off(std::string("\x03\0\0\0", 4)));
    EXPECT_TRUE(approval_switches_off("\x63\x60\x60\x60"));
}

// Leading spaces and tabs are skipped, a quoted program runs to the closing quote or, without one,
// to the end of the text, and a blank line gives an empty program.
TEST(RunValueProgram, IsTheFirstArgumentUnquoted) {
    EXPECT_EQ(program_of(L"\"C:\\Program Files\\x.exe\" --minimized"), L"C:\\Program Files\\x.exe");
    EXPECT_EQ(program_of(L"C:\\x.exe --minimized"), L"C:\\x.exe");
    EXPECT_EQ(program_of(L"\t\"C:\\x.exe"), L"C:\\x.exe");
    EXPECT_EQ(program_of(L"   "), L"");
}

// A round trip through Windows' own parser. The hard cases are inner quotes, a trailing backslash,
// which would escape a closing quote placed right after it, and an empty argument, which vanishes
// unless written as a pair of quotes.
TEST(RunValueCommandLine, QuotesWhatCommandLineToArgvWouldSplit) {
    RunKeyAutostart autostart("C:\\Program Files\\Tzolvan\\tzolvan-clock.exe",
                              {"--minimized", "two words", "say \"hi\"", "dir\\", ""});
    const std::wstring line = autostart.command_line();
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    const std::vector<std::wstring> expected{L"C:\\Program Files\\Tzolvan\\tzolvan-clock.exe",
                                             L"--minimized", L"two words", L"say \"hi\"", L"dir\\",
                                             L""};
    EXPECT_EQ(std::vector<std::wstring>(argv, argv + count), expected);
    // The array and its strings are one block, so a single LocalFree releases them, after the
    // comparison has copied the strings.
    LocalFree(argv);
}

TEST(RunValueCommandLine, RefusesARelativeExecutable) {
    auto enabled = RunKeyAutostart("tzolvan-clock.exe", {"--minimized"}).enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find("is not absolute"), std::string::npos) << enabled.error();
}

}  // namespace
}  // namespace tz::win32

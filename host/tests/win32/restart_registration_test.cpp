// The restart registration: the arguments kept for a restart after an update, and the
// registration itself as Wine's kernel takes it.
#include "win32/restart_registration.hpp"

#include <gtest/gtest.h>

namespace tz::win32 {
namespace {

TEST(RestartRegistration, KeepsTheArgumentsWithoutTheProgram) {
    struct Case {
        const wchar_t* command_line;
        const wchar_t* arguments;
    };
    const Case cases[] = {
        {L"\"C:\\Users\\a b\\tzolvan-clock.exe\" --minimized", L"--minimized"},
        {L"C:\\tz\\tzolvan-clock.exe --minimized", L"--minimized"},
        {L"  \"C:\\tz\\tzolvan-clock.exe\"   --minimized \"x y\"", L"--minimized \"x y\""},
        {L"\"C:\\tz\\tzolvan-clock.exe\"", L""},
        {L"C:\\tz\\tzolvan-clock.exe", L""},
        {L"\"C:\\tz\\tzolvan-clock.exe\"   ", L""},
        {L"", L""},
        // A backslash before a quote in the program's part escapes nothing.
        {L"\"C:\\tz\\\" --minimized", L"--minimized"},
    };
    for (const auto& [line, arguments] : cases) {
        EXPECT_EQ(arguments_of(line), arguments) << "command line: " << testing::PrintToString(std::wstring(line));
    }
}

TEST(RestartRegistration, NeverAfterACrashAHangOrAReboot) {
    EXPECT_EQ(restart_flags & RESTART_NO_CRASH, RESTART_NO_CRASH);
    EXPECT_EQ(restart_flags & RESTART_NO_HANG, RESTART_NO_HANG);
    EXPECT_EQ(restart_flags & RESTART_NO_REBOOT, RESTART_NO_REBOOT);
    EXPECT_EQ(restart_flags & RESTART_NO_PATCH, 0u) << "an update's restart is the point";
}

TEST(RestartRegistration, IsTakenByTheSystem) {
    const auto registered = register_for_restart();
    ASSERT_TRUE(registered) << registered.error();
    // Read back where the system keeps it (Wine answers this, or says it cannot).
    WCHAR line[RESTART_MAX_CMD_LINE] = L"";
    DWORD size = RESTART_MAX_CMD_LINE;
    DWORD flags = 0;
    const HRESULT hr = GetApplicationRestartSettings(GetCurrentProcess(), line, &size, &flags);
    if (hr == E_NOTIMPL) GTEST_SKIP() << "this system does not read registrations back";
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(flags, restart_flags);
    EXPECT_EQ(std::wstring(line), std::wstring(arguments_of(GetCommandLineW())));
}

}  // namespace
}  // namespace tz::win32

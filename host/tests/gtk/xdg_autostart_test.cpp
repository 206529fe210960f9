/*
 * Drives XdgAutostart against a configuration folder inside a temporary one and judges it by the
 * desktop entry it leaves on disk. The tests write or enable an entry, then read it back as raw
 * text, as the argument list GLib parses from it, or by letting GLib launch it. Others look at
 * file modes, at hand-written entries, and at the error text when the file system refuses. The
 * fixture gives each test its own folder, but the cases looped over within one test share a single
 * entry path, so what one case leaves is there for the next.
 */
#include "gtk/xdg_autostart.hpp"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gtk/temporary_folder.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller and not as an exception.
std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes the missing parent folders first, since opening a file for writing does not create them,
// and replaces whatever text the file held.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The command line as a desktop session reads it from the entry: GLib's key file and
// argument parsing, then the `%%` field code.
std::vector<std::string> command_line_of(const fs::path& entry) {
    GKeyFile* file = g_key_file_new();
    // One error pointer serves all three GLib calls: each runs only if the one before succeeded,
    // so it is never passed on already set.
    GError* error = nullptr;
    std::vector<std::string> argv;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, &error)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
        gchar** parsed = nullptr;
        // Two layers come off in turn. The key file turns "/opt/a\\"b/clock" into
        // "/opt/a\"b/clock", and the argument parser then drops the quotes and the last backslash,
        // giving /opt/a"b/clock.
        if (exec && g_shell_parse_argv(exec, nullptr, &parsed, &error)) {
            for (gchar** arg = parsed; *arg; ++arg) {
                std::string text = *arg;
                // Searching on from at + 1 steps over the "%" just kept, so each pair yields one:
                // "100%%/%%f" becomes "100%/%f", and "%%%%" becomes "%%", not "%".
                for (auto at = text.find("%%"); at != std::string::npos;
                     at = text.find("%%", at + 1)) {
                    text.erase(at, 1);
                }
                argv.push_back(text);
            }
            g_strfreev(parsed);
        }
        g_free(exec);
    }
    // A program whose path holds a "%" is started through the shell, which runs "$0" "$@".
    const std::vector<std::string> by_shell{"/bin/sh", "-c", R"(exec "$0" "$@")"};
    // Dropping the three shell words leaves the program and its arguments, so callers compare with
    // the same list whichever form was written. Asking for more than three words means a program
    // must follow.
    if (argv.size() > by_shell.size() && std::equal(by_shell.begin(), by_shell.end(), argv.begin())) {
        argv.erase(argv.begin(), argv.begin() + static_cast<std::ptrdiff_t>(by_shell.size()));
    }
    if (error) {
        ADD_FAILURE() << "GLib cannot read the entry: " << error->message;
        g_error_free(error);
    }
    g_key_file_free(file);
    return argv;
}

class XdgAutostartEntry : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it in declaration order.
    // Neither is created here, so enable() has to make the folders itself.
    TemporaryFolder folder{"tz-autostart"};
    fs::path config_home = folder.path() / "config";
    fs::path entry = config_home / "autostart" / "tzolvan-clock.desktop";

    XdgAutostart autostart_for(const fs::path& executable) {
        return XdgAutostart(config_home, executable, {"--minimized"});
    }
};

// At start, an entry switched on for another build (moved, removed, or the installed one) is
// written for the running program; one switched off, or none, is left alone.
TEST_F(XdgAutostartEntry, AtStartAnEnabledEntryFollowsTheRunningProgram) {
    const std::string running = "/usr/bin/tzolvan-clock";
    const std::string ours = "[Desktop Entry]\nType=Application\nName=Tzolvan Clock\n"
                             "Exec=/usr/bin/tzolvan-clock --minimized\nTryExec=/usr/bin/tzolvan-clock\n"
                             "X-GNOME-Autostart-enabled=true\nTerminal=false\n";
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nothing: no entry
        std::optional<std::string> after;   // nothing: no entry
    };
    const std::string moved = "[Desktop Entry]\nType=Application\nExec=/home/ann/build/tzolvan-clock --minimized\n"
                              "TryExec=/home/ann/build/tzolvan-clock\n";
    const std::string older = "[Desktop Entry]\nType=Application\nExec=/usr/bin/tzolvan-clock --minimized\n";
    // The extra key makes this text differ from a newly written entry, so a needless rewrite would
    // lose it and fail the comparison.
    const std::string kept = ours + "X-GNOME-Autostart-Delay=5\n";
    // Both disabled texts build on the entry for the other build, so they show that being switched
    // off outweighs naming the wrong program.
    const std::string off = moved + "X-GNOME-Autostart-enabled=false\n";
    const std::string hidden = moved + "Hidden=true\n";
    const std::vector<Case> cases{
        {"another build's", moved, ours},
        {"one without TryExec", older, ours},
        {"already this program's, with a key of the user's", kept, kept},
        {"switched off", off, off},
        {"hidden", hidden, hidden},
        {"none", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The cases share one path. Without this, the last case, which expects no entry, would
        // find the one written for "hidden".
        fs::remove(entry, ignored);
        if (c.before) write_text(entry, *c.before);
        // Success is also expected when there is nothing to do: no entry, or a disabled one, is
        // not an error.
        ASSERT_TRUE(autostart_for(running).follow_running_program());
        if (c.after) {
            EXPECT_EQ(read_text(entry), *c.after);
        } else {
            EXPECT_FALSE(fs::exists(entry));
        }
    }
}

TEST_F(XdgAutostartEntry, QuotesTheExecutableSoTheSessionRunsExactlyIt) {
    const std::vector<std::string> executables{
        "/usr/bin/tzolvan-clock",
        "/home/ann/My Apps/tzolvan-clock",
        "/home/ann/\"quoted\"/tzolvan-clock",
        "/home/ann/back\\slash/tzolvan-clock",
        "/home/ann/$HOME/tzolvan-clock",
        "/home/ann/`date`/tzolvan-clock",
        "/home/ann/it's; rm -rf ~ & (x) | <y> * ? #z/tzolvan-clock",
        "/home/ann/100%/%f %u/tzolvan-clock",
        "/home/ann/tab\there/new\nline/tzolvan-clock",
        "/home/ann/\\\\\"$`mix`$\"\\\\/tzolvan-clock",
    };
    for (const auto& executable : executables) {
        SCOPED_TRACE(executable);
        auto autostart = autostart_for(executable);
        ASSERT_TRUE(autostart.enable());
        EXPECT_EQ(command_line_of(entry), (std::vector<std::string>{executable, "--minimized"}));
        // Compared with true because the result holds either a bool or an error; a bare truth test
        // would only tell that the query worked.
        EXPECT_EQ(autostart.is_enabled(), true);
    }
}

TEST_F(XdgAutostartEntry, WritesTheQuotingTheDesktopEntryRulesAsk) {
    struct Case {
        std::string executable;
        std::string exec_line;
    };
    const std::vector<Case> cases{
        {"/opt/My Apps/clock", R"(Exec="/opt/My Apps/clock" --minimized)"},
        {"/opt/a\"b/clock", R"(Exec="/opt/a\\"b/clock" --minimized)"},
        {"/opt/a\\b/clock", R"(Exec="/opt/a\\\\b/clock" --minimized)"},
        {"/opt/$x/clock", R"(Exec="/opt/\\$x/clock" --minimized)"},
        {"/opt/`x`/clock", R"(Exec="/opt/\\`x\\`/clock" --minimized)"},
        {"/opt/100%/clock", R"(Exec=/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/100%%/clock --minimized)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        ASSERT_TRUE(autostart_for(c.executable).enable());
        // The line breaks on both sides make this match a whole line, so extra text before or
        // after the command fails.
        EXPECT_NE(read_text(entry).find("\n" + c.exec_line + "\n"), std::string::npos)
            << read_text(entry);
    }
}

// What a session does with the entry: GLib loads it and starts the program with its argument,
// whatever the program's path holds.
TEST_F(XdgAutostartEntry, GLibLoadsTheEntryAndStartsTheProgram) {
    for (const char* folder_name : {"plain", "100%", "%f %u", "a=b %%"}) {
        SCOPED_TRACE(folder_name);
        const fs::path program = folder.path() / folder_name / "tzolvan-clock";
        const fs::path ran = folder.path() / "ran";
        // A file left by the round before would end the wait below at once and be read as this
        // round's result.
        fs::remove(ran);
        // The script writes under another name and renames at the end, so the polling loop never
        // sees a half-written file.
        write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + ran.string() + ".new\"\nmv \"" +
                                ran.string() + ".new\" \"" + ran.string() + "\"\n");
        // Has to come before the entry is loaded: GLib turns away an entry whose TryExec names
        // something that cannot be executed.
        fs::permissions(program, fs::perms::owner_all);
        ASSERT_TRUE(autostart_for(program).enable());
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
        ASSERT_NE(info, nullptr) << "GLib does not load\n" << read_text(entry);
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
            << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(info);
        // Launching does not wait for the program, so this polls every 20 ms, up to 1000 times or
        // about 20 seconds. If the file never appears, the comparison below sees an empty string
        // and fails.
        for (int waited = 0; !fs::exists(ran) && waited < 1000; ++waited) g_usleep(20000);
        EXPECT_EQ(read_text(ran), program.string() + "\n--minimized\n");
    }
}

// Nobody else may replace what starts at login: the folder it makes is 0700, the entry 0600.
TEST_F(XdgAutostartEntry, IsTheUsersAloneWhateverTheUmask) {
    // With no bits masked, files and folders get exactly the mode the code asks for, so one that
    // relied on the umask to narrow it would show here.
    const mode_t umask_before = umask(0);
    ASSERT_TRUE(autostart_for("/usr/bin/tzolvan-clock").enable());
    umask(umask_before);
    const auto mode = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray
        // one of those fails the comparison too.
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(config_home), 0700u);
    EXPECT_EQ(mode(entry.parent_path()), 0700u);
    EXPECT_EQ(mode(entry), 0600u);
}

TEST_F(XdgAutostartEntry, CountsOnlyAnEntryThatWouldStart) {
    struct Case {
        std::string text;
        bool enabled;
    };
    // Only keys in the [Desktop Entry] group count, and either switch alone turns the entry off.
    // Text that is no valid key file must give false, not an error. The "\x7f" literal is split
    // because the E after it would otherwise be read as another hex digit.
    const std::vector<Case> cases{
        {"[Desktop Entry]\nType=Application\nExec=/x\n", true},
        {"# written by hand\n\n[Desktop Entry]\r\nExec=/x\r\nHidden=false\r\n", true},
        {"[Desktop Entry]\nExec=/x\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=true\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden=true\nHidden=false\n", true},  // the last one holds
        {"[Desktop Action quit]\nHidden=true\n[Desktop Entry]\nExec=/x\n", true},
        {"[Desktop Entry]\nExec=/x\n[Other]\nHidden=true\n", true},
        {"", false},
        {"Exec=/x\n[Desktop Entry]\nExec=/x\n", false},
        {"[Other]\nExec=/x\n", false},
        {"[Desktop Entry\nExec=/x\n", false},
        {"[Desktop Entry]\nthis is not a key file\n", false},
        {"\x7f" "ELF binary junk", false},
    };
    auto autostart = autostart_for("/usr/bin/tzolvan-clock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(entry, c.text);
        EXPECT_EQ(autostart.is_enabled(), c.enabled);
    }

    // Registering replaces a disabled entry with one that starts.
    write_text(entry, "[Desktop Entry]\nExec=/x\nHidden=true\n");
    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.is_enabled(), true);
}

TEST_F(XdgAutostartEntry, ReportsTheSystemsReasonWhenTheEntryCannotBeTouched) {
    auto autostart = autostart_for("/usr/bin/tzolvan-clock");

    // A file where the autostart folder belongs.
    write_text(config_home / "autostart", "not a folder");
    auto enabled = autostart.enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find((config_home / "autostart").string()), std::string::npos)
        << enabled.error();
    // The expected reason is built with strerror, as its wording belongs to the platform's C
    // library.
    EXPECT_NE(enabled.error().find(std::strerror(ENOTDIR)), std::string::npos) << enabled.error();
    auto query = autostart.is_enabled();
    // An unreadable location must come back as an error, not as "not enabled".
    ASSERT_FALSE(query);
    EXPECT_NE(query.error().find(std::strerror(ENOTDIR)), std::string::npos) << query.error();
    // Makes room for the real folder that the next part creates at this path.
    fs::remove(config_home / "autostart");

    // A folder where the entry belongs.
    fs::create_directories(entry / "inside");
    enabled = autostart.enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find(std::strerror(EISDIR)), std::string::npos) << enabled.error();
    auto disabled = autostart.disable();
    ASSERT_FALSE(disabled);
    EXPECT_NE(disabled.error().find(entry.string()), std::string::npos) << disabled.error();
    EXPECT_TRUE(fs::exists(entry / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), {}), 1);  // no temp

    // The entry path is still a folder here, yet the expected message is about the executable, so
    // a relative path is refused on its own account.
    auto relative = autostart_for("bin/tzolvan-clock").enable();
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.error().find("not absolute"), std::string::npos) << relative.error();
}

TEST_F(XdgAutostartEntry, ReportsAFolderThatRefusesWriting) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directories(entry.parent_path());
    // Read and execute still let the folder be listed and entered, but no file can be created in
    // it.
    fs::permissions(entry.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto enabled = autostart_for("/usr/bin/tzolvan-clock").enable();
    // Write access returns before any assertion can leave the test. Otherwise a file left in the
    // folder could not be deleted, and the fixture's removal ignores errors, so it would stay
    // behind unnoticed.
    fs::permissions(entry.parent_path(), fs::perms::owner_all);
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find(std::strerror(EACCES)), std::string::npos) << enabled.error();
    EXPECT_FALSE(fs::exists(entry));
}

}  // namespace
}  // namespace tz::gtk

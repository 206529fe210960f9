#include "gtk/xdg_autostart.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/identity.hpp"
#include "gtk/exec_argument.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/private_files.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* entry_group = "Desktop Entry";

// GLib looks for the program of an Exec line before it expands its field codes, so it takes
// "100%%" literally and loads no entry whose program's path holds a "%". Such a program is
// started by the shell instead, which is given the path as an argument.
std::vector<std::string> launch_words(const fs::path& executable) {
    if (executable.string().find('%') == std::string::npos) return {executable.string()};
    return {"/bin/sh", "-c", R"(exec "$0" "$@")", executable.string()};
}

// The Exec line before GLib's string escapes.
std::string exec_line(const fs::path& executable, const std::vector<std::string>& args) {
    std::string exec;
    for (const auto& word : launch_words(executable)) {
        if (!exec.empty()) exec += ' ';
        exec += exec_argument(word);
    }
    for (const auto& arg : args) {
        exec += ' ';
        exec += exec_argument(arg);
    }
    return exec;
}

// The entry, as GLib's key file writes it: its string escapes apply to the Exec line after
// our quoting. TryExec lets the session skip the entry once the program is gone.
std::string entry_text(const fs::path& executable, const std::vector<std::string>& args) {
    const std::string exec = exec_line(executable, args);
    const KeyFilePtr entry(g_key_file_new());
    g_key_file_set_string(entry.get(), entry_group, "Type", "Application");
    g_key_file_set_string(entry.get(), entry_group, "Name", std::string(app_identity.display_name).c_str());
    g_key_file_set_string(entry.get(), entry_group, "Exec", exec.c_str());
    g_key_file_set_string(entry.get(), entry_group, "TryExec", executable.c_str());
    g_key_file_set_boolean(entry.get(), entry_group, "X-GNOME-Autostart-enabled", TRUE);
    g_key_file_set_boolean(entry.get(), entry_group, "Terminal", FALSE);
    gsize length = 0;
    const GCharPtr text(g_key_file_to_data(entry.get(), &length, nullptr));
    return std::string(text.get(), length);
}

// A key the entry sets to true (for true) or false (for false).
bool key_says(GKeyFile* entry, const char* key, bool value) {
    GErrorPtr error;
    const bool set = g_key_file_get_boolean(entry, entry_group, key, error.out());
    return !error && set == value;
}

}  // namespace

XdgAutostart::XdgAutostart(fs::path config_home, fs::path executable,
                           std::vector<std::string> args)
    : config_home_(std::move(config_home)),
      executable_(std::move(executable)),
      args_(std::move(args)) {}

fs::path XdgAutostart::entry_path() const {
    return config_home_ / "autostart" / (std::string(app_identity.product_name) + ".desktop");
}

// The entry when the session would start it; nothing when it would not (no entry, text that
// is no key file, a folder in its place, no entry group, an entry it is told to skip).
Result<KeyFilePtr> XdgAutostart::read_enabled_entry() const {
    const auto path = entry_path();
    KeyFilePtr entry(g_key_file_new());
    GErrorPtr error;
    if (!g_key_file_load_from_file(entry.get(), path.c_str(), G_KEY_FILE_NONE, error.out())) {
        if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return KeyFilePtr();
        if (error->domain == G_KEY_FILE_ERROR) return KeyFilePtr();
        return fail("cannot read the login entry " + path.string() + ": " + error->message);
    }
    if (!g_key_file_has_group(entry.get(), entry_group) || key_says(entry.get(), "Hidden", true) ||
        key_says(entry.get(), "X-GNOME-Autostart-enabled", false)) {
        return KeyFilePtr();
    }
    return entry;
}

Result<bool> XdgAutostart::is_enabled() {
    auto entry = read_enabled_entry();
    if (!entry) return fail(entry.error());
    return static_cast<bool>(*entry);
}

Result<> XdgAutostart::follow_running_program() {
    auto entry = read_enabled_entry();
    if (!entry) return fail(entry.error());
    if (!*entry) return {};
    const auto value = [&](const char* key) {
        const GCharPtr text(g_key_file_get_string(entry->get(), entry_group, key, nullptr));
        return std::string(text ? text.get() : "");
    };
    if (value("Exec") == exec_line(executable_, args_) && value("TryExec") == executable_.string()) return {};
    return enable();
}

Result<> XdgAutostart::enable() {
    if (!executable_.is_absolute()) {
        return fail("cannot write the login entry: the executable path " + executable_.string() +
                    " is not absolute");
    }
    auto path = entry_path();
    if (auto made = make_private_folders(path.parent_path()); !made) return fail(made.error());
    // Written beside it, then moved over it: a reader sees the old entry or the new one.
    const std::string text = entry_text(executable_, args_);
    GErrorPtr failed;
    if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_DURABLE),
                                  private_file_mode, failed.out())) {
        return fail("cannot write the login entry " + path.string() + ": " + failed->message);
    }
    return {};
}

Result<> XdgAutostart::disable() {
    auto path = entry_path();
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return fail("cannot remove the login entry " + path.string() + ": " + std::strerror(errno));
    }
    return {};
}

}  // namespace tz::gtk

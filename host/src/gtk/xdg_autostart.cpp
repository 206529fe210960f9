#include "gtk/xdg_autostart.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "core/identity.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

std::string os_error(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Characters that oblige an Exec argument to be quoted.
bool needs_quoting(std::string_view argument) {
    if (argument.empty()) return true;
    return argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
}

// One Exec argument: quoted when it carries a reserved character, with `"`, `` ` ``, `$`
// and `\` escaped inside the quotes; `%` doubled, since field codes are expanded after
// unquoting.
std::string exec_argument(std::string_view argument) {
    std::string quoted;
    bool quote = needs_quoting(argument);
    if (quote) quoted.push_back('"');
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    if (quote) quoted.push_back('"');
    return quoted;
}

// A key file's string escapes, applied to the whole value after the Exec quoting.
std::string escaped_value(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped.push_back(c);
        }
    }
    if (!escaped.empty() && escaped.front() == ' ') {
        escaped[0] = 's';
        escaped.insert(escaped.begin(), '\\');
    }
    return escaped;
}

std::string entry_text(const fs::path& executable, const std::vector<std::string>& args) {
    std::string exec = exec_argument(executable.string());
    for (const auto& arg : args) {
        exec += ' ';
        exec += exec_argument(arg);
    }
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=";
    text += app_identity.display_name;
    text += "\nExec=";
    text += escaped_value(exec);
    text += "\nX-GNOME-Autostart-enabled=true\n";
    text += "Terminal=false\n";
    return text;
}

std::string_view trimmed(std::string_view text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The keys of the [Desktop Entry] group, or nothing when the text is not a desktop entry.
std::optional<std::map<std::string, std::string, std::less<>>> desktop_entry_keys(
    std::string_view text) {
    std::map<std::string, std::string, std::less<>> keys;
    bool seen_entry_group = false;
    bool in_entry_group = false;
    bool in_group = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line = trimmed(line.substr(0, line.size() - 1));
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return std::nullopt;
            in_group = true;
            in_entry_group = line == "[Desktop Entry]";
            seen_entry_group = seen_entry_group || in_entry_group;
            continue;
        }
        if (!in_group) return std::nullopt;  // a key before any group
        auto equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        auto key = trimmed(line.substr(0, equals));
        if (key.empty()) return std::nullopt;
        if (in_entry_group) keys.insert_or_assign(std::string(key),
                                                 std::string(trimmed(line.substr(equals + 1))));
    }
    if (!seen_entry_group) return std::nullopt;
    return keys;
}

bool key_is(const std::map<std::string, std::string, std::less<>>& keys, std::string_view key,
            std::string_view value_a, std::string_view value_b) {
    auto it = keys.find(key);
    return it != keys.end() && (it->second == value_a || it->second == value_b);
}

// The file's text, or nothing when there is no such file.
Result<std::optional<std::string>> read_file(const fs::path& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        return fail(os_error("cannot read the login entry", path, errno));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        auto n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(os_error("cannot read the login entry", path, errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Writes the whole text next to `path`, then moves it over `path`: a reader sees the old
// entry or the new one, never half of one.
Result<> write_atomically(const fs::path& path, const std::string& text) {
    auto temp_name = path.filename().string();
    temp_name.insert(0, 1, '.');
    temp_name += ".XXXXXX";
    std::string temp = (path.parent_path() / temp_name).string();
    UniqueFd fd(mkstemp(temp.data()));
    if (!fd) return fail(os_error("cannot write the login entry in", path.parent_path(), errno));

    auto give_up = [&](const char* what) {
        int error = errno;
        fd = UniqueFd();
        unlink(temp.c_str());
        return fail(os_error(what, path, error));
    };
    if (fchmod(fd.get(), 0644) != 0) return give_up("cannot write the login entry");
    std::size_t written = 0;
    while (written < text.size()) {
        auto n = write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return give_up("cannot write the login entry");
        written += static_cast<std::size_t>(n);
    }
    if (fsync(fd.get()) != 0) return give_up("cannot write the login entry");
    if (fd.close() != 0) {
        int error = errno;
        unlink(temp.c_str());
        return fail(os_error("cannot write the login entry", path, error));
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temp.c_str());
        return fail(os_error("cannot write the login entry", path, error));
    }
    return {};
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

Result<bool> XdgAutostart::is_enabled() {
    auto path = entry_path();
    auto content = read_file(path);
    if (!content) return fail(content.error());
    if (!*content) return false;

    // An entry that is not a desktop entry, or that the session is told to skip, does not
    // start anything at login.
    auto keys = desktop_entry_keys(**content);
    if (!keys) return false;
    if (key_is(*keys, "Hidden", "true", "1")) return false;
    if (key_is(*keys, "X-GNOME-Autostart-enabled", "false", "0")) return false;
    return true;
}

Result<> XdgAutostart::enable() {
    if (!executable_.is_absolute()) {
        return fail("cannot write the login entry: the executable path " + executable_.string() +
                    " is not absolute");
    }
    auto path = entry_path();
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        return fail("cannot create " + path.parent_path().string() + ": " + error.message());
    }
    return write_atomically(path, entry_text(executable_, args_));
}

Result<> XdgAutostart::disable() {
    auto path = entry_path();
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return fail(os_error("cannot remove the login entry", path, errno));
    }
    return {};
}

}  // namespace tz::gtk

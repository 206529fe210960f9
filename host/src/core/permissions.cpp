#include "core/permissions.hpp"

#include <array>
#include <string>

#include "core/identity.hpp"

namespace tz {
namespace {

// Has static storage because the grant's span points at it without owning it.
constexpr std::array<std::string_view, 1> main_window_only{main_window_label};

constexpr Grant local_main_window{.local_only = true, .window_patterns = main_window_only};

// Each entry gets its own copy of the grant, but the copies share one pattern array.
constexpr PermissionEntry granted(std::string_view operation) {
    return {.operation = operation, .grant = local_main_window};
}

// Exactly the operations the request channel carries out; everything else is refused.
constexpr std::array permission_entries{
    // window reads
    granted("window.scale_factor"),
    granted("window.inner_position"),
    granted("window.outer_position"),
    granted("window.inner_size"),
    granted("window.outer_size"),
    granted("window.is_fullscreen"),
    granted("window.is_minimized"),
    granted("window.is_maximized"),
    granted("window.is_focused"),
    granted("window.is_decorated"),
    granted("window.is_resizable"),
    granted("window.is_maximizable"),
    granted("window.is_minimizable"),
    granted("window.is_closable"),
    granted("window.is_visible"),
    granted("window.is_enabled"),
    granted("window.is_always_on_top"),
    granted("window.title"),
    granted("window.theme"),
    granted("window.cursor_position"),
    granted("window.current_monitor"),
    granted("window.primary_monitor"),
    granted("window.available_monitors"),
    // window actions
    granted("window.toggle_maximize"),
    granted("window.minimize"),
    granted("window.hide"),
    granted("window.show"),
    granted("window.start_dragging"),
    granted("window.set_always_on_top"),
    granted("window.set_size"),
    granted("window.keep_place"),
    granted("window.hide_over_fullscreen"),
    // application
    granted("app.name"),
    granted("app.version"),
    granted("app.identifier"),
    granted("app.shell_version"),
    // start at login
    granted("autostart.is_enabled"),
    granted("autostart.enable"),
    granted("autostart.disable"),
    // link opener
    granted("opener.open_url"),
    // the system's time-zone database (read only)
    granted("timezone.list"),
    granted("timezone.offsets"),
    // what the host tells the page (answered by the next event)
    granted("events.listen"),
    // whether the settings reach the disk (read only)
    granted("storage.status"),
};

constexpr PermissionSet built_in_permissions{.entries = permission_entries};

// One matching pattern is enough; a grant with an empty pattern list matches no window.
bool grant_matches(const Grant& grant, std::string_view window_label, bool local) {
    if (grant.local_only && !local) return false;
    for (auto pattern : grant.window_patterns) {
        if (wildcard_match(pattern, window_label)) return true;
    }
    return false;
}

}  // namespace

const PermissionSet& permission_set() { return built_in_permissions; }

// Example: "a*bc" against "abbc". The star first takes nothing, "b" matches, then "c" fails
// against the second "b". The star takes one "b", matching resumes at the second one, and "bc"
// fits to the end.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    // Greedy match that, on a mismatch, lets the last `*` swallow one more character.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;  // position of the last `*` in pattern
    std::size_t star_text = 0;                  // where in text that `*` currently ends
    while (t < text.size()) {
        // Tested before the literal comparison, so a star in the pattern is a wildcard even when
        // the text has a star at that place.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Going back to the latest star suffices: earlier stars never need to take more.
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up, so anything left in the pattern besides stars means no match.
    return p == pattern.size();
}

// A matching name whose grant does not fit does not end the search, so several entries may name
// one operation with different grants.
Result<> check_permission(const PermissionSet& set, std::string_view operation,
                          std::string_view window_label, bool local) {
    for (const auto& entry : set.entries) {
        if (entry.operation == operation && grant_matches(entry.grant, window_label, local)) {
            return {};
        }
    }
    return fail("Command " + std::string(operation) + " not allowed by ACL");
}

}  // namespace tz

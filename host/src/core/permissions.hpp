#pragma once
// Which operations the page may ask of the host, from which window.
#include <string_view>
#include <span>

#include "core/result.hpp"

namespace tz {

struct Grant {
    bool local_only = true;                          // only the page served from the bundle
    std::span<const std::string_view> window_patterns;  // wildcard patterns for window labels
};

struct PermissionEntry {
    std::string_view operation;  // "window.minimize"
    Grant grant;
};

struct PermissionSet {
    std::span<const PermissionEntry> entries;
};

// The constant permission set built into the executable.
const PermissionSet& permission_set();

// `*` stands for any run of characters; everything else matches itself.
bool wildcard_match(std::string_view pattern, std::string_view text);

// Ok when a grant for the operation matches the window label and the request's context;
// otherwise "Command <operation> not allowed by ACL".
Result<> check_permission(const PermissionSet& set, std::string_view operation,
                          std::string_view window_label, bool local);

// Ok for mailto:, tel:, http:// and https:// addresses; otherwise
// "Not allowed to open url <url>".
Result<> check_url_scope(std::string_view url);

}  // namespace tz

#include <array>
#include <string>

#include "core/permissions.hpp"

namespace tz {
namespace {

constexpr std::array<std::string_view, 4> allowed_url_patterns{
    "mailto:*", "tel:*", "http://*", "https://*"};

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A URL parser drops or rewrites control characters and surrounding spaces; the launcher
// gets the text as it stands, so such text is not taken as a URL at all.
bool has_control_or_outer_space(std::string_view url) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return !url.empty() && (url.front() == ' ' || url.back() == ' ');
}

// The scheme is case-insensitive ("HTTPS:" is "https:"), the rest is compared as it stands.
// Text without a valid scheme keeps its form, so it cannot match any pattern.
std::string with_lowercase_scheme(std::string_view url) {
    std::string result(url);
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(url[0])) return result;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') {
            return result;
        }
        result[i] = ascii_lower(c);
    }
    return result;
}

}  // namespace

Result<> check_url_scope(std::string_view url) {
    if (!has_control_or_outer_space(url)) {
        auto normalized = with_lowercase_scheme(url);
        for (auto pattern : allowed_url_patterns) {
            if (wildcard_match(pattern, normalized)) return {};
        }
    }
    return fail("Not allowed to open url " + std::string(url));
}

}  // namespace tz

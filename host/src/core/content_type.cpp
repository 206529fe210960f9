/*
 * Picks a content type from a file's leading bytes or its name, with the name deciding when the
 * bytes are not recognised. The results are views of string literals, so they stay valid after the
 * path and bytes are gone.
 */
#include "core/content_type.hpp"

#include <algorithm>
#include <utility>

namespace tz {
namespace {

// What the page build writes (documents, scripts, style sheets, its version record), and the
// plain text, SVG and raw data a page may add without a change here.
constexpr std::pair<std::string_view, std::string_view> types_by_extension[] = {
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
    if (bytes.size() < at + magic.size()) return false;
    // Both sides are compared as unsigned bytes: where char is signed, 0x89 in the magic would be
    // negative and never equal the file's 137.
    return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

}  // namespace

std::string_view content_type_by_extension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    // The match is exact and case-sensitive: "app.js" gives "js" and is found, while "app.JS" or
    // "settings" falls through to the default.
    for (const auto& [known, type] : types_by_extension) {
        if (known == extension) return type;
    }
    return "text/html";
}

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
    return std::nullopt;
}

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
    // The name wins here even over PNG bytes.
    if (!path.ends_with(".svg")) {
        if (const auto sniffed = sniff_content_type(bytes)) return *sniffed;
    }
    return content_type_by_extension(path);
}

}  // namespace tz

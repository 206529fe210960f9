#pragma once
// The content type the host announces for a file of the page.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tz {

// By the text after the path's last "." (the whole path if it has none); "text/html" for
// anything not in the table, so client-side routes come out as documents.
std::string_view content_type_by_extension(std::string_view path);

// Recognises the page's images by their leading bytes (PNG).
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// SVG by its name (it is text and cannot be told from other XML); everything else by its
// content first, then by its name.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace tz

// Which content type the host announces for a file of the page.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/content_type.hpp"

namespace tz {
namespace {

using namespace std::string_literals;

// Converts each char to its unsigned value, so 0x89 stays 0x89 even where char is signed.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ContentType, ByExtension) {
    // The name alone decides here. A PNG or MP4 name therefore gives text/html: this function does
    // not know those extensions, and the PNG type comes from the content, as the tests below show.
    // With several dots the last part counts, so a.js.map is not a script.
    const std::pair<std::string, std::string> cases[] = {
        {"data.bin", "application/octet-stream"},
        {"a.css", "text/css"},
        {"index.html", "text/html"},
        {"_app/immutable/entry/start.CLkZtX7F.js", "text/javascript"},
        {"_app/version.json", "application/json"},
        {"icon.svg", "image/svg+xml"},
        {"notes.txt", "text/plain"},
        // Everything else is a document, client-side routes included.
        {"settings", "text/html"},
        {"", "text/html"},
        {"photo.png", "text/html"},
        {"clip.mp4", "text/html"},
        {"archive.tar.gz", "text/html"},
        {"a.js.map", "text/html"},
        {"dir.js/file", "text/html"},
        {"trailing.", "text/html"},
        {".css", "text/css"},
        // Without a dot the whole path counts as the extension.
        {"js", "text/javascript"},
        {"css", "text/css"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(content_type_by_extension(path), type) << path;
    }
}

TEST(ContentType, RecognisesBinaryFormatsByTheirLeadingBytes) {
    // The s suffix keeps the zero bytes; a string built from a plain literal would end at the
    // first one.
    const std::pair<std::string, std::string> recognised[] = {
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
    };
    for (const auto& [content, type] : recognised) {
        const auto sniffed = sniff_content_type(bytes_of(content));
        ASSERT_TRUE(sniffed) << type;
        EXPECT_EQ(*sniffed, type);
    }
    // The second entry has seven of the eight bytes of the PNG signature, so a partial match must
    // not be enough. An empty file must give no type either.
    const std::string unknown[] = {
        "",
        "\x89PNG\r\n\x1A"s,      // cut short
        "<!doctype html>",
        "export const env={}",
        "{\"version\":\"1\"}",
        "RIFF\x24\0\0\0WAVEfmt "s,
        "GIF89a\1\0\1\0"s,      // images the page does not have
        "\xFF\xD8\xFF\xE0\0\x10JFIF"s,
    };
    for (const std::string& content : unknown) {
        // PrintToString escapes zero and control bytes, so a failure message stays readable.
        EXPECT_FALSE(sniff_content_type(bytes_of(content))) << testing::PrintToString(content);
    }
}

// Recognised content wins over the name, so image.txt with PNG bytes is image/png. The svg
// extension is the exception and wins even over PNG bytes. Where the content is not recognised, or
// is empty as for index.html here, the extension decides.
TEST(ContentType, ContentFirstExceptForSvg) {
    const auto png = bytes_of("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
    const auto text = bytes_of("body{margin:0}");
    struct Case {
        std::string path;
        std::vector<std::uint8_t> bytes;
        std::string type;
    };
    const Case cases[] = {
        {"favicon.png", png, "image/png"},
        {"image.txt", png, "image/png"},
        {"settings", png, "image/png"},
        {"logo.svg", png, "image/svg+xml"},
        {"logo.svg", text, "image/svg+xml"},
        {"a.css", text, "text/css"},
        {"index.html", {}, "text/html"},
        {"settings", text, "text/html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.path;
    }
}

}  // namespace
}  // namespace tz

#include "core/permissions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tz {
namespace {

TEST(UrlScope, OpensWebMailAndPhoneAddresses) {
    const std::array allowed{
        "https://example.com/",
        "https://example.com/path?q=1#top",
        "http://localhost:8080",
        "https://",
        "mailto:someone@example.com",
        "mailto:",
        "tel:+49301234567",
        // The scheme is case-insensitive, as a URL parser reads it.
        "HTTPS://example.com/",
        "Http://example.com/",
        "MAILTO:someone@example.com",
        "Tel:110",
    };
    for (std::string url : allowed) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(check_url_scope(url));
    }
}

TEST(UrlScope, RefusesEverythingElseNamingTheAddress) {
    // Near misses of the allowed forms: a missing slash, a missing colon, a letter before the
    // scheme, and spaces or control characters anywhere in the text.
    const std::array refused{
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "javascript:alert(1)",
        "data:text/html,<script>alert(1)</script>",
        "tzolvan://localhost/index.html",
        "ftp://example.com/",
        "smb://server/share",
        "http:/example.com",        // no authority slashes
        "http:example.com",
        "https:",
        "//example.com/",           // relative: no scheme at all
        "/index.html",
        "example.com",
        "mailto",
        "",
        "xhttps://example.com/",
        "https ://example.com/",
        " https://example.com/",    // a parser would trim these; the launcher would not
        "https://example.com/ ",
        "https://example.com/\n--new-window",
        "https://exa\tmple.com/",
        "https://example.com/\x7f",
        "\x01https://example.com/",
    };
    for (std::string url : refused) {
        SCOPED_TRACE(url);
        auto result = check_url_scope(url);
        // Stops this test on a wrongly accepted address, since error() needs a failed result.
        ASSERT_FALSE(result);
        // The address is repeated unchanged, even when it is empty or holds a newline.
        EXPECT_EQ(result.error(), "Not allowed to open url " + url);
    }
}

}  // namespace
}  // namespace tz

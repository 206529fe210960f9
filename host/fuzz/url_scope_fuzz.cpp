// The link opener's scope and the text helpers behind it, with any URL a page can hand over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/permissions.hpp"
#include "core/url_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto checked = tz::check_url_scope(text);
    // A refusal names the URL it refused.
    if (!checked && checked.error().find("Not allowed to open url ") != 0) std::abort();

    // Before the first newline a pattern, after it the text it is matched against.
    const auto split = text.find('\n');
    if (split != std::string_view::npos) {
        (void)tz::wildcard_match(text.substr(0, split), text.substr(split + 1));
    }

    (void)tz::percent_decode(text);
    // Making text valid UTF-8 leaves valid UTF-8 alone.
    const std::string valid = tz::to_valid_utf8(text);
    if (tz::to_valid_utf8(valid) != valid) std::abort();
    return 0;
}

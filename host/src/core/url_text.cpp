/*
 * Decodes percent escapes to raw bytes and, as a separate step, makes bytes into well-formed
 * UTF-8. The second walks its input one sequence at a time: a helper measures what starts at the
 * current position, and the loop either copies that many bytes or writes one replacement character
 * and skips the ill-formed part. Neither step can fail.
 */
#include "core/url_text.hpp"

#include <cstdint>

namespace tz {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// How many bytes of a well-formed sequence start at `bytes[at]`, or 0 when none does. On 0,
// `invalid_length` says how many bytes make up the ill-formed part to replace.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t at, std::size_t& invalid_length) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    // At least one byte is counted as ill-formed, so the caller's loop moves on even when the lead
    // byte itself is wrong.
    invalid_length = 1;
    if (lead < 0x80) return 1;

    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return 0;
        const std::uint8_t next = byte(at + i);
        const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        if (!fits) return 0;
        // The bytes accepted so far form one ill-formed part if a later one fails: E2 82 41 gives
        // 2, so E2 82 becomes a single U+FFFD and 41 is read again as "A".
        invalid_length = i + 1;
    }
    return length;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text, so a trailing "%4" is copied as it stands.
        const int high = text[i] == '%' && i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            // With the loop's own step this passes the whole escape, so its result is not decoded
            // again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalid_length = 0;
        if (const std::size_t length = valid_sequence_length(bytes, at, invalid_length)) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append(replacement_character);
            at += invalid_length;
        }
    }
    return text;
}

}  // namespace tz

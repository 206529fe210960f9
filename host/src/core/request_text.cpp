#include "core/request_text.hpp"

#include <cstdint>

#include "core/url_text.hpp"

namespace tz {
namespace {

// The code unit of the escape \uXXXX that starts at `at`, if one does.
std::optional<std::uint32_t> unicode_escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        unit <<= 4;
        if (c >= '0' && c <= '9') unit |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
    }
    return unit;
}

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

std::optional<std::string> repair_request_text(std::string_view text) {
    const std::string valid = to_valid_utf8(text);
    bool repaired = valid != text;
    std::string out;
    out.reserve(valid.size());
    const std::string_view in = valid;
    for (std::size_t at = 0; at < in.size();) {
        if (in[at] != '\\' || at + 1 >= in.size()) {
            out += in[at++];
            continue;
        }
        const auto unit = unicode_escape_at(in, at);
        if (!unit) {
            // any other escape (\\, \", \n ...) is two characters, kept as they are
            out.append(in.substr(at, 2));
            at += 2;
            continue;
        }
        if (is_high_surrogate(*unit)) {
            const auto next = unicode_escape_at(in, at + 6);
            if (next && is_low_surrogate(*next)) {
                out.append(in.substr(at, 12));
                at += 12;
                continue;
            }
        }
        if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) {
            out += "\\ufffd";
            repaired = true;
        } else {
            out.append(in.substr(at, 6));
        }
        at += 6;
    }
    if (!repaired) return std::nullopt;
    return out;
}

}  // namespace tz

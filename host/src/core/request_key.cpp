/*
 * Fills the key from a random source, writes it as hex and compares it with the text a request
 * presents.
 */
#include "core/request_key.hpp"

#include <algorithm>

namespace tz {

std::string RequestKey::hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto byte : bytes) {
        // High half first: 0x3f becomes "3f".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

Result<RequestKey> read_request_key(const RandomSource& source) {
    RequestKey key;
    std::size_t filled = 0;
    while (filled < key.bytes.size()) {
        // Asks just for the part still unfilled, so a short read continues where the last one
        // stopped.
        auto got = source(std::span(key.bytes).subspan(filled));
        if (!got) return fail("cannot read the system's random source: " + got.error());
        // Without this a source that keeps giving nothing would loop forever.
        if (*got == 0) return fail("the system's random source gave no bytes");
        filled += std::min(*got, key.bytes.size() - filled);
    }
    return key;
}

bool key_matches(const RequestKey& key, std::string_view presented) {
    auto expected = key.hex();
    if (presented.size() != expected.size()) return false;  // the length is no secret
    // Differences are gathered over the whole length instead of returning at the first one.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(expected[i] ^ presented[i]);
    }
    return difference == 0;
}

}  // namespace tz

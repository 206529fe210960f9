#pragma once
// The per-start secret that the page's bridge carries in every request.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tz {

// A random 128-bit key made at each start; the page's bridge carries it in every request.
struct RequestKey {
    std::array<std::uint8_t, 16> bytes{};
    std::string hex() const;  // 32 lowercase hex digits
};

// The system's source of secret random bytes: fills up to `buffer.size()` bytes and
// answers how many, or the system's error text. Each platform supplies one
// (system_random_source in core/platform.hpp).
using RandomSource = std::function<Result<std::size_t>(std::span<std::uint8_t> buffer)>;

// Fills a key from `source`, reading again after short reads. Fails with the source's error
// text; there is no weaker fallback: without a key any page could drive the window, so the
// start fails.
Result<RequestKey> read_request_key(const RandomSource& source);

// Whether `presented` is the key's hex text. Takes the same time wherever the texts differ.
bool key_matches(const RequestKey& key, std::string_view presented);

}  // namespace tz

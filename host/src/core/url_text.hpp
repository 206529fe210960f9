#pragma once
// Turning the text of an address into the text it stands for.
#include <string>
#include <string_view>

namespace tz {

// Replaces each "%" followed by two hex digits with that byte; any other "%" stays as it is.
// The result is raw bytes and need not be valid UTF-8.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8, each ill-formed sequence (its longest invalid prefix, as browsers do)
// replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace tz

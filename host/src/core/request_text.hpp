#pragma once
// Reading a posted request whose text JSON cannot take as it stands. A page's string may hold
// a lone UTF-16 surrogate (JSON.stringify writes it as an escape such as \ud800), and a
// conversion on the way may leave bytes that are not UTF-8; either makes the whole text
// unreadable to a strict parser, and with it the id the page waits on.
#include <optional>
#include <string>
#include <string_view>

namespace tz {

// The text with each lone surrogate escape replaced by \ufffd and each ill-formed UTF-8
// sequence by U+FFFD, or nothing when it holds neither (it is unreadable for another reason,
// or readable as it is).
std::optional<std::string> repair_request_text(std::string_view text);

}  // namespace tz

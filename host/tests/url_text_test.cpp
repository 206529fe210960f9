// Decoding the text of an address.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/url_text.hpp"

namespace tz {
namespace {

using namespace std::string_literals;

TEST(PercentDecode, DecodesEscapesAndLeavesTheRestAlone) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain/path.js", "plain/path.js"},
        {"index%2Ehtml", "index.html"},
        {"%2e%2E", ".."},
        {"a%20b%2Fc", "a b/c"},
        {"%C3%A9", "\xC3\xA9"},
        {"%00", "\0"s},
        {"%FF%fe", "\xFF\xFE"},
        {"%", "%"},
        {"%4", "%4"},
        {"100%", "100%"},
        {"%zz", "%zz"},
        {"%4g", "%4g"},
        {"%%41", "%A"},
        {"%2541", "%41"},  // decoded once, not twice
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(percent_decode(text), decoded) << text;
    }
}

TEST(ToValidUtf8, ReplacesEachIllFormedSequenceOnce) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"ascii", "ascii"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // euro sign
        {"\xF0\x9F\x95\x92", "\xF0\x9F\x95\x92"},  // clock face, four bytes
        {"\xEF\xBF\xBD", fffd},
        {"\xFF", fffd},
        {"a\xC3", "a" + fffd},                    // cut short at the end
        {"\xE2\x82z", fffd + "z"},                // cut short in the middle: one replacement
        {"\xF0\x9F\x95", fffd},
        {"\x80\x80", fffd + fffd},                // lone continuation bytes
        {"\xC0\xAF", fffd + fffd},                // overlong "/"
        {"\xE0\x80\xAF", fffd + fffd + fffd},     // overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},     // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF5\x80", fffd + fffd},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF itself
        {"\0"s, "\0"s},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(to_valid_utf8(bytes), text) << testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace tz

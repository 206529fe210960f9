#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/request_text.hpp"

namespace tz {
namespace {

TEST(RequestText, RepairsOnlyLoneSurrogatesAndIllFormedBytes) {
    struct Case {
        const char* text;
        std::optional<std::string> repaired;
    };
    const Case cases[] = {
        {R"({"a":"plain été"})", std::nullopt},
        {R"({"a":"\ud83d\ude00"})", std::nullopt},                 // a pair is one character
        {R"({"a":"\\ud800"})", std::nullopt},                       // an escaped backslash, then text
        {R"({"a":"\"\u00e9"})", std::nullopt},
        {R"({"a":"x\ud800"})", R"({"a":"x\ufffd"})"},               // high, then the string ends
        {R"({"a":"\uD800\u0041"})", R"({"a":"\ufffd\u0041"})"},     // high, then no low
        {R"({"a":"\udc00\ud83d\ude00"})", R"({"a":"\ufffd\ud83d\ude00"})"},  // low alone
        {R"({"a":"\ud800\ud800\udc00"})", R"({"a":"\ufffd\ud800\udc00"})"},
        {R"({"a":"\\\ud800"})", R"({"a":"\\\ufffd"})"},
        {"{\"a\":\"\xff\"}", "{\"a\":\"\xef\xbf\xbd\"}"},           // a byte that is not UTF-8
        {"{\"a\":\"\xed\xa0\x80\"}", "{\"a\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}"},  // an encoded surrogate
        {R"({"a":"\u12"})", std::nullopt},                          // broken, but not by these
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repair_request_text(c.text), c.repaired) << c.text;
    }
}

}  // namespace
}  // namespace tz

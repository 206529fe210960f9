// The random source each backend supplies: keys from it are full, well formed and new.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/platform.hpp"

namespace tz {
namespace {

TEST(SystemRandomSource, FillsWholeKeysThatDifferEachTime) {
    auto source = system_random_source();
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto key = read_request_key(source);
        ASSERT_TRUE(key) << key.error();
        auto text = key->hex();
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(SystemRandomSource, AnswersLargeAndEmptyRequests) {
    auto source = system_random_source();
    std::vector<std::uint8_t> buffer(4096, 0);
    auto got = source(buffer);
    ASSERT_TRUE(got) << got.error();
    EXPECT_GT(*got, 0u);
    EXPECT_LE(*got, buffer.size());
    // 4 KiB of zero bytes from a working generator would be a fault, not chance.
    EXPECT_NE(std::count(buffer.begin(), buffer.begin() + static_cast<long>(*got), 0),
              static_cast<long>(*got));
    auto none = source(std::span<std::uint8_t>{});
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, 0u);
}

}  // namespace
}  // namespace tz

// The channel's conformance cases (e2e/channel_cases.json) against the platform-free host:
// the same table the end-to-end tests run against each backend's real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets.hpp"
#include "core/requests.hpp"
#include "fake_services.hpp"

namespace tz::test {
// Without extern this would define a second, empty view private to this file, since
// namespace-scope constants have internal linkage.
extern const std::string_view channel_cases_json;
}

namespace tz {
namespace {

using nlohmann::json;

// Bytes count up from `first` and wrap past 0xff, so 0x10 gives 10, 11, 12 and so on. The two keys
// the test builds, from 0x10 and 0x90, differ in every byte.
RequestKey key_from(std::uint8_t first) {
    RequestKey key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(first + i);
    return key;
}

// The case's request with its placeholders replaced.
json filled(const json& value, const RequestKey& key, const RequestKey& other) {
    // A placeholder counts only when it is the whole string; one inside a longer string stays as
    // it is, unlike in with_key.
    if (value.is_string()) {
        auto text = value.get<std::string>();
        if (text == "$KEY") return key.hex();
        if (text == "$OTHER_KEY") return other.hex();
        if (text == "$KEY_UPPER") {
            // The loop's range is the assignment itself: text becomes the key's hex first, then is
            // upper-cased in place. The unsigned char cast is needed because toupper is undefined
            // for negative values.
            for (auto& c : text = key.hex()) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text;
        }
        return value;
    }
    if (value.is_structured()) {
        json copy = value;
        // Iterating an object yields its values, so member names are never replaced.
        for (auto& item : copy) item = filled(item, key, other);
        return copy;
    }
    return value;
}

// A case's text as it stands, with "$KEY" replaced by the key.
std::string with_key(std::string text, const RequestKey& key) {
    // The search resumes where the replacement starts; this ends because hex digits contain no
    // "$".
    for (auto at = text.find("$KEY"); at != std::string::npos; at = text.find("$KEY", at)) {
        text.replace(at, 4, key.hex());
    }
    return text;
}

TEST(ChannelConformance, EveryCaseGetsExactlyItsAnswerOrNone) {
    const json table = json::parse(test::channel_cases_json);
    // A table with no cases would pass every loop below without checking anything.
    ASSERT_GE(table.at("cases").size(), 20u);

    const RequestKey key = key_from(0x10);
    const RequestKey other = key_from(0x90);
    FakeHost host;
    FakeWindow& main_window = host.main_window;
    // A new FakeWindow has this false; starting from true lets the last checks notice a case that
    // switched it off.
    main_window.always_on_top = true;
    // A named string, because `own` is only a view and would dangle over a temporary.
    const std::string own_text = std::string(page_origin) + "/";
    const std::string_view own = own_text, elsewhere = "https://example.com/";

    // What reaches each document after its text, by case name.
    std::map<std::string, std::vector<json>> later;

    for (const auto& c : table.at("cases")) {
        const auto name = c.at("name").get<std::string>();
        SCOPED_TRACE(name);
        // The name is captured by copy: a waiting case is answered after this loop, when the
        // iteration's own variables are gone.
        const PageEvents::Deliver answer_later = [&later, name](const std::string& text) {
            later[name].push_back(json::parse(text));
        };
        // "text" is sent as written, so a case can hold something that isn't valid JSON; "request"
        // is filled in as JSON and then serialised.
        const std::string text = c.contains("text") ? with_key(c.at("text").get<std::string>(), key)
                                                    : filled(c.at("request"), key, other).dump();
        const bool foreign = c.value("document", "own") == "foreign";
        const RequestSource source{.window_label = "main",
                                   .document_url = foreign ? elsewhere : own,
                                   .answer_later = &answer_later};

        ::testing::internal::CaptureStderr();
        auto answer = answer_page_request(text, key, source, host.services);
        const std::string said = ::testing::internal::GetCapturedStderr();

        // A waiting case must be silent for now, with neither an answer nor a line on stderr; its
        // "answer" is compared after the clock event.
        if (c.value("waits", false)) {
            EXPECT_FALSE(answer.has_value()) << *answer;
            EXPECT_TRUE(said.empty()) << said;
        } else if (c.at("answer").is_null()) {
            EXPECT_FALSE(answer.has_value()) << *answer;
            // A dropped request must leave exactly one line, and that line must contain the case's
            // "logged" text.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.at("logged").get<std::string>()), std::string::npos) << said;
            EXPECT_EQ(said.find(key.hex()), std::string::npos) << "the line shows the key";
            EXPECT_EQ(said.find(other.hex()), std::string::npos) << "the line shows a key";
        } else {
            // Fatal, because the next line dereferences the answer; a failure here also ends the
            // test for the remaining cases.
            ASSERT_TRUE(answer.has_value()) << "dropped: " << said;
            EXPECT_EQ(json::parse(*answer), c.at("answer")) << *answer;
            EXPECT_TRUE(said.empty()) << said;
        }
    }
    // The clock is set: each waiting case, and nothing else, hears of it once.
    host.events.send("clock.changed", {{"reason", "set"}});
    for (const auto& c : table.at("cases")) {
        const auto name = c.at("name").get<std::string>();
        SCOPED_TRACE(name);
        const auto heard = later.find(name);
        if (c.value("waits", false)) {
            ASSERT_NE(heard, later.end());
            // Comparing the whole list checks the content and that it came once: a second delivery
            // would make it two entries long.
            EXPECT_EQ(heard->second, std::vector<json>{c.at("answer")});
        } else {
            // The message is evaluated only on failure, when `heard` points at a real entry;
            // entries are created by a delivery, so front() exists.
            EXPECT_EQ(heard, later.end()) << heard->second.front();
        }
    }
    // No case hid the window, opened anything or touched the login entry.
    EXPECT_TRUE(main_window.visible);
    EXPECT_TRUE(main_window.always_on_top);
    EXPECT_TRUE(host.launcher.launched.empty());
    // FakeAutostart also records is_enabled, so merely asking about the login entry would fail
    // this.
    EXPECT_TRUE(host.autostart.calls.empty());
}

}  // namespace
}  // namespace tz

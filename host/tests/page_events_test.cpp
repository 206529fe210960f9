// What the host tells the page: events answer the page's `events.listen` requests by their
// ids, are kept while nobody listens, and reach only a listen that passed the channel's checks.
#include "core/page_events.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets.hpp"
#include "core/requests.hpp"
#include "fake_services.hpp"

namespace tz {
namespace {

using nlohmann::json;

// The event answer for the request `id`, as the page's bridge reads it.
json event_answer(std::uint64_t id, std::string_view name, std::string_view reason) {
    return {{"id", id}, {"ok", true}, {"value", {{"event", name}, {"detail", {{"reason", reason}}}}}};
}

struct Heard {
    std::vector<json> answers;
    PageEvents::Deliver deliver() {
        return [this](const std::string& text) { answers.push_back(json::parse(text)); };
    }
};

TEST(PageEvents, AnEventAnswersEachWaitingListenOnceAndIsKeptWhileNobodyListens) {
    PageEvents events;
    Heard page, other;

    // Sent before anyone listens: kept, the latest of each name, oldest name first.
    events.send("clock.changed", {{"reason", "set"}});
    events.send("window.on_top", {{"reason", "tray"}});
    events.send("clock.changed", {{"reason", "resumed"}});
    events.listen(1, page.deliver());
    events.listen(2, page.deliver());
    EXPECT_EQ(page.answers, (std::vector<json>{event_answer(1, "window.on_top", "tray"),
                                               event_answer(2, "clock.changed", "resumed")}));
    EXPECT_EQ(events.listeners(), 0u);

    // Waiting listens, of this document and of another, each hear the next event once.
    events.listen(3, page.deliver());
    events.listen(9, other.deliver());
    events.send("clock.changed", {{"reason", "zone"}});
    events.send("clock.changed", {{"reason", "set"}});  // nobody listens: kept
    EXPECT_EQ(page.answers.back(), event_answer(3, "clock.changed", "zone"));
    EXPECT_EQ(other.answers, std::vector<json>{event_answer(9, "clock.changed", "zone")});
    events.listen(4, page.deliver());
    EXPECT_EQ(page.answers.back(), event_answer(4, "clock.changed", "set"));
}

TEST(PageEvents, OnlyTheLatestFewListensAreHeld) {
    PageEvents events;
    Heard page;
    for (std::uint64_t id = 1; id <= PageEvents::most_listeners + 2; ++id) events.listen(id, page.deliver());
    EXPECT_EQ(events.listeners(), PageEvents::most_listeners);
    events.send("clock.changed", {{"reason", "set"}});
    ASSERT_EQ(page.answers.size(), PageEvents::most_listeners);
    EXPECT_EQ(page.answers.front().at("id"), 3);  // the two oldest were let go
}

// Through the channel: a listen is a request like any other (key, form, origin, permission);
// granted, it gets no answer now and no line, and the next event answers it by its id.
TEST(PageEvents, AListenPassesTheChannelsChecksAndWaits) {
    FakeHost host;
    RequestKey key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(i + 1);
    const std::string own = std::string(page_origin) + "/";
    Heard page;
    const PageEvents::Deliver later = page.deliver();
    const auto listen = [&](const json& presented_key, std::string_view document, const PageEvents::Deliver* wait) {
        const json request{{"key", presented_key}, {"id", 5}, {"cmd", "events.listen"}, {"args", json::object()}};
        return answer_page_request(request.dump(), key, {.window_label = "main", .document_url = document,
                                                        .answer_later = wait},
                                   host.services);
    };

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(listen(std::string(32, '0'), own, &later));
    EXPECT_FALSE(listen(key.hex(), "https://example.com/", &later));
    EXPECT_EQ(host.events.listeners(), 0u) << "a dropped listen was held";
    // A channel that cannot answer later is told so at once.
    EXPECT_EQ(listen(key.hex(), own, nullptr),
              R"({"id":5,"ok":false,"error":"events.listen: this channel cannot answer later"})");
    const std::string dropped_lines = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(dropped_lines.begin(), dropped_lines.end(), '\n'), 2) << dropped_lines;

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(listen(key.hex(), own, &later));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a waiting listen is no drop";
    EXPECT_TRUE(page.answers.empty());
    host.events.send("clock.changed", {{"reason", "resumed"}});
    EXPECT_EQ(page.answers, std::vector<json>{event_answer(5, "clock.changed", "resumed")});
}

}  // namespace
}  // namespace tz

// The bridge script under node with a transport of the test's own (page_bridge_harness.mjs):
// what it posts, how answers settle the right request by id, what it ignores.
#include "core/page_bridge.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace tz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view test_transport =
    "(receive) => { window.__test.receive = receive; return (text) => window.__test.post(text); }";

std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

json run_bridge(const std::string& script) {
    std::string pattern = (fs::temp_directory_path() / "tz-bridge-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    const fs::path folder = pattern;
    std::ofstream(folder / "bridge.js") << script;
    const fs::path harness = fs::path(TZ_SOURCE_DIR) / "host/tests/page_bridge_harness.mjs";
    const std::string command = "node '" + harness.string() + "' '" + (folder / "bridge.js").string() +
                                "' > '" + (folder / "out.json").string() + "' 2> '" +
                                (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    const auto out = read_text(folder / "out.json");
    const auto err = read_text(folder / "err.txt");
    fs::remove_all(folder);
    if (status != 0) throw std::runtime_error("node failed: " + err);
    return json::parse(out);
}

TEST(PageBridge, PostsKeyedRequestsAndSettlesEachByItsOwnAnswer) {
    RequestKey key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
    const json seen = run_bridge(bridge_script(key, test_transport));

    // Each invoke posts {key, id, cmd, args} with a fresh id; args default to {}.
    const json& requests = seen.at("requests");
    ASSERT_EQ(requests.size(), 4u);
    const json expected_commands = {"app.name", "window.hide", "window.is_visible", "autostart.enable"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].dump());
        EXPECT_EQ(requests[i].at("key"), key.hex());
        EXPECT_EQ(requests[i].at("cmd"), expected_commands[i]);
        EXPECT_TRUE(requests[i].at("id").is_number_unsigned());
        EXPECT_EQ(requests[i].size(), 4u);
    }
    EXPECT_EQ(requests[0].at("args"), json::object());
    EXPECT_EQ(requests[1].at("args"), json({{"label", "main"}}));
    const auto& ids = seen.at("ids");
    EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), ids.size()) << ids;

    // Answers out of order, as text or as objects, settle their own request; noise, unknown
    // ids and a second answer change nothing.
    const json& outcomes = seen.at("outcomes");
    EXPECT_EQ(outcomes.at("a"), json({{"state", "resolved"}, {"value", "tzolvan-clock"}}));
    EXPECT_EQ(outcomes.at("b"),
              json({{"state", "rejected"}, {"error", "Command window.hide not allowed by ACL"}}));
    EXPECT_EQ(outcomes.at("c"), json({{"state", "resolved"}, {"value", false}}));
    EXPECT_EQ(outcomes.at("d"), json({{"state", "pending"}}));  // no answer: it waits
    // A transport that throws rejects that request; the next one works.
    EXPECT_EQ(outcomes.at("e"), json({{"state", "rejected"}, {"error", "the channel is gone"}}));
    EXPECT_EQ(outcomes.at("f"), json({{"state", "resolved"}, {"value", nullptr}}));

    // The page cannot swap the bridge for its own.
    EXPECT_TRUE(seen.at("sameHost"));
    EXPECT_EQ(seen.at("replaced"), "threw");
    EXPECT_EQ(seen.at("changed"), "threw");
    EXPECT_TRUE(seen.at("frozen"));
    EXPECT_EQ(seen.at("property"),
              json({{"writable", false}, {"configurable", false}, {"enumerable", false}}));

    // Host events: how many events.listen requests were posted after each step.
    const json& events = seen.at("events");
    EXPECT_EQ(events.at("steps"), json::parse(R"([["three listeners",1],["told",2],["malformed",8],
        ["other name",9],["stopped",10],["refused",10],["listened again",11]])"));
    EXPECT_EQ(events.at("heard"), json::parse(R"([["a",{"reason":"set"}],["b",{"value":true}],
        ["c",{"reason":"zone"}]])"));
    // the failing listener of clock.changed, told three times, never stopped the others
    ASSERT_EQ(events.at("consoleErrors").size(), 3u) << events.at("consoleErrors");
    EXPECT_NE(events.at("consoleErrors")[0].get<std::string>().find("a listener fault"), std::string::npos);
    EXPECT_EQ(events.at("badListens"), json({"TypeError", "TypeError", "TypeError"}));
    for (const auto& request : events.at("listenRequests")) {
        EXPECT_EQ(request.at("key"), key.hex());
        EXPECT_EQ(request.at("args"), json::object());
    }
}

}  // namespace
}  // namespace tz

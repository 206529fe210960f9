// The request fuzz target's seeds: each is the byte that picks the sender, then a request;
// the host carries them out, so the fuzzer starts from every operation, not from refusals.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/assets.hpp"
#include "core/requests.hpp"
#include "fake_services.hpp"

namespace tz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RequestFuzzSeeds, ReachEveryWindowActionAndTheZoneCommands) {
    const fs::path folder = fs::path(TZ_SOURCE_DIR) / "host/fuzz/seeds/request";
    std::set<std::string> carried_out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string seed = read_bytes(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_GE(seed.size(), 2u);
        // the target reads bit 0 as "our page" and bit 1 as "the window main"
        const std::string document = (seed[0] & 1) ? std::string(page_origin) + "/" : "https://example.com/";
        const RequestSource source{.window_label = (seed[0] & 2) ? "main" : "other", .document_url = document};
        json request = json::parse(seed.substr(1), nullptr, false);
        ASSERT_TRUE(request.is_object()) << seed;
        FakeHost host;
        RequestKey key;
        request["key"] = key.hex();
        const auto answer = answer_page_request(request.dump(), key, source, host.services);
        ASSERT_TRUE(answer);
        const json reply = json::parse(*answer);
        // one seed is there to be refused: a pattern for a label, from another window
        if (entry.path().filename() == "wildcard_label") {
            EXPECT_EQ(reply["ok"], false) << *answer;
            continue;
        }
        EXPECT_EQ(reply["ok"], true) << *answer;
        carried_out.insert(request["cmd"].get<std::string>());
    }
    for (const char* cmd : {"window.minimize", "window.hide", "window.show", "window.set_always_on_top",
                            "window.start_dragging", "window.toggle_maximize", "window.is_visible",
                            "window.outer_size", "timezone.list", "timezone.offsets",
                            "autostart.enable", "opener.open_url"}) {
        EXPECT_TRUE(carried_out.contains(cmd)) << "no seed carries out " << cmd;
    }
}

}  // namespace
}  // namespace tz

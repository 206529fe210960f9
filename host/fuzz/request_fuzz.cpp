// Any text a page (ours, or one pretending to be) can post to the request channel, after one
// byte that picks the sender (the seeds begin with one whose two low bits are set: our page,
// the window main). A text that parses as a JSON object goes in a second time with the right
// key, so the id and form checks, the permission table and the operations behind them are
// reached as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/assets.hpp"
#include "core/requests.hpp"
#include "fake_services.hpp"

namespace {

using namespace tz;

struct Host {
    FakeShell shell;
    FakeAutostart autostart;
    FakeLauncher launcher;
    FakeTimeZones zones;
    PageEvents events;
    StorageStatus storage;
    RequestKey key;
    HostServices services{.shell = shell, .autostart = autostart, .launcher = launcher,
                          .zones = zones, .events = events, .storage = storage,
                          .permissions = permission_set(), .identity = app_identity,
                          .engine_version = "fuzz"};
    Host() {
        shell.add_window(std::string(main_window_label));
        for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(i * 17);
    }
    // What the fakes record would only grow over a long run.
    void forget() {
        shell.calls.clear();
        shell.windows.front().calls.clear();
        autostart.calls.clear();
        launcher.launched.clear();
        zones.read.clear();
    }
};

void answer(Host& host, std::string_view message, const RequestSource& source) {
    const auto text = answer_page_request(message, host.key, source, host.services);
    // An answer is always one JSON object that names the request's id.
    if (text && !nlohmann::json::parse(*text, nullptr, false).contains("id")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host host;
    host.forget();
    if (size == 0) return 0;
    // The first byte picks who posts: our page or another, from `main` or another window.
    const std::string document = (data[0] & 1) ? std::string(page_origin) + "/" : "https://example.com/";
    const RequestSource source{.window_label = (data[0] & 2) ? "main" : "other",
                               .document_url = document};
    const std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
    answer(host, message, source);

    auto request = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (request.is_object()) {
        request["key"] = host.key.hex();
        answer(host, request.dump(), source);
    }
    return 0;
}

#pragma once
// The page-to-host request channel, the same on every platform. The page's bridge
// (core/page_bridge.hpp) posts each request as the JSON text {key, id, cmd, args}; the
// host answers it by its id with {"id":N,"ok":true,"value":...} or
// {"id":N,"ok":false,"error":"<text>"}. A request whose key, id or origin is wrong gets no
// answer at all; one with the right three always gets one, an error when the rest of it
// cannot be read. A backend only carries the texts: it hands each posted text here with
// where it came from, and posts the answer text, if any, back to the same page. The one
// request answered later is `events.listen`, by the host's next event (core/page_events.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/autostart.hpp"
#include "core/identity.hpp"
#include "core/page_events.hpp"
#include "core/permissions.hpp"
#include "core/request_key.hpp"
#include "core/result.hpp"
#include "core/shell.hpp"
#include "core/storage_status.hpp"
#include "core/time_zones.hpp"

namespace tz {

// Hands a URL to the system's default handler (no shell involved).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual Result<> launch(const std::string& url) = 0;
};

struct RequestSource {
    std::string_view window_label;  // the window whose web view posted the request
    std::string_view document_url;  // the address of the document that posted it
    // How an answer reaches that document later; null where the backend cannot wait.
    const PageEvents::Deliver* answer_later = nullptr;
};

struct HostServices {
    Shell& shell;
    Autostart& autostart;
    UrlLauncher& launcher;
    TimeZoneDatabase& zones;
    PageEvents& events;
    const StorageStatus& storage;  // read as each request asks, the backend fills it in
    const PermissionSet& permissions;
    const AppIdentity& identity;
    std::string_view engine_version;
};

// The answer text for one posted request, or nothing when it is dropped: its text is not a
// JSON object with the right key and a whole number id (0 to 2^53 - 1), or its document is
// not of the page's origin. Each drop writes one line on stderr that shows neither the key
// nor the request. A cmd that is not a string, args that are not an object, and a text that
// holds a lone surrogate or bytes that are not UTF-8 are answered with an error. A granted
// `events.listen` with an `answer_later` gets nothing now, and no line: the next event
// answers it.
std::optional<std::string> answer_page_request(std::string_view message, const RequestKey& key,
                                               const RequestSource& source,
                                               HostServices& services);

// The answer text for the request `id`: its value, or the error text.
std::string answer_text(std::uint64_t id, const Result<nlohmann::json>& outcome);

}  // namespace tz

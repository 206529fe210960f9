#pragma once
// The page-to-host request channel: one JSON request {key, cmd, args}, one answer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/autostart.hpp"
#include "core/identity.hpp"
#include "core/permissions.hpp"
#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz {

// A random 128-bit key made at each start; the page's bridge carries it in every request.
struct RequestKey {
    std::array<std::uint8_t, 16> bytes{};
    std::string hex() const;
};
RequestKey make_request_key();  // from the system's random source

// A random source with getrandom(2)'s contract: fills up to `size` bytes of `buffer` and
// answers how many, or -1 with errno set.
using RandomSource = std::function<long(void* buffer, std::size_t size)>;
// Fills a key from `source`, reading again after short reads and interruptions. Fails with
// the source's error text; there is no weaker fallback.
Result<RequestKey> read_request_key(const RandomSource& source);
// Whether `presented` is the key's hex text. Takes the same time wherever the texts differ.
bool key_matches(const RequestKey& key, std::string_view presented);

// Hands a URL to the system's default handler (no shell involved).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual Result<> launch(const std::string& url) = 0;
};

struct RequestSource {
    std::string_view window_label;  // the window whose page sent the request
    bool local = false;             // the page was served from our own bundle
};

struct HostServices {
    Shell& shell;
    Autostart& autostart;
    UrlLauncher& launcher;
    const PermissionSet& permissions;
    const AppIdentity& identity;
    std::string_view shell_version;
};

// nullopt: the request is dropped without an answer (its key did not match; one line says
// so on stderr, without either key). Otherwise the result or the error text for the page.
std::optional<Result<nlohmann::json>> handle_request(std::string_view message,
                                                     const RequestKey& key,
                                                     const RequestSource& source,
                                                     HostServices& services);

}  // namespace tz

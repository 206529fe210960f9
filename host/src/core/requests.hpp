#pragma once
// The page-to-host request channel: one JSON request {key, cmd, args}, one answer.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/autostart.hpp"
#include "core/identity.hpp"
#include "core/permissions.hpp"
#include "core/request_key.hpp"
#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz {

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

#pragma once
#include "core/requests.hpp"

namespace tz::win32 {

// Hands a URL to the user's default handler for its scheme with ShellExecuteW. The request
// channel has already checked the URL against the opener's scope (http, https, mailto, tel).
class ShellUrlLauncher final : public UrlLauncher {
public:
    Result<> launch(const std::string& url) override;
};

}  // namespace tz::win32

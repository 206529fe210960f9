#pragma once
#include "core/requests.hpp"

namespace tz::gtk {

// Hands a URL to the desktop's default handler through GIO, never through a shell.
class GioUrlLauncher final : public UrlLauncher {
public:
    Result<> launch(const std::string& url) override;
};

}  // namespace tz::gtk

#pragma once
// Start at login: a per-user login entry that starts the executable with fixed arguments.
// Each platform keeps the entry where its session looks for one.
#include "core/result.hpp"

namespace tz {

class Autostart {
public:
    virtual ~Autostart() = default;
    virtual Result<bool> is_enabled() = 0;
    virtual Result<> enable() = 0;
    virtual Result<> disable() = 0;
};

}  // namespace tz

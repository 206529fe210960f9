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
    // Called at start: an entry that is switched on but starts another program (a build
    // moved, removed or replaced by an installed one) is made to start this one, as it was
    // switched on for whichever program ran then. Any other entry stays as it is.
    virtual Result<> follow_running_program() = 0;
};

}  // namespace tz

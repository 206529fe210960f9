#include "core/platform.hpp"

namespace tz {

// A program started from a terminal writes to it as it is.
void attach_terminal_output() {}

}  // namespace tz

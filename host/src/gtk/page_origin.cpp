// WebKitGTK serves a scheme of the program's own from memory.
#include "core/assets.hpp"

namespace tz {

extern const std::string_view page_scheme = "tzolvan";
extern const std::string_view page_origin = "tzolvan://localhost";

}  // namespace tz

// WebView2 lets a host serve only http(s) addresses from memory: a host name of the reserved
// .localhost domain, which never reaches the network.
#include "core/assets.hpp"

namespace tz {

extern const std::string_view page_scheme = "http";
extern const std::string_view page_origin = "http://tzolvan.localhost";

}  // namespace tz

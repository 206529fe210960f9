#include "core/page_bridge.hpp"

#include "core/page_script_sources.hpp"

namespace tz {

// The built bridge reads the key and the transport as names of the block around it, so neither
// becomes a global of the page.
std::string bridge_script(const RequestKey& key, std::string_view connect_transport) {
    std::string script = "{\nconst requestKey = \"";
    script += key.hex();
    script += "\";\nconst connectTransport = ";
    script += connect_transport;
    script += ";\n";
    script += page_script_sources::bridge();
    script += "\n}\n";
    return script;
}

}  // namespace tz

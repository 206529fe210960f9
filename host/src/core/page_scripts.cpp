#include "core/page_scripts.hpp"

#include "core/page_bridge.hpp"
#include "core/page_script_sources.hpp"

namespace tz {

std::string_view link_click_script() { return page_script_sources::link_click(); }

std::string_view drag_region_script() { return page_script_sources::drag_region(); }

// The two constant views are copied into strings because the list owns its texts.
std::vector<std::string> document_scripts(const RequestKey& key, std::string_view transport) {
    return {bridge_script(key, transport), std::string(link_click_script()),
            std::string(drag_region_script())};
}

}  // namespace tz

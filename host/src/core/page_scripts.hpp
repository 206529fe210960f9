#pragma once
// Scripts the host adds to every document of the window: the bridge (which defines
// window.__tzHost.invoke), then the link and drag scripts that use it. Their sources are the
// page's (page/src/injected/), built with it and embedded by the build
// (core/page_script_sources.hpp).
#include <string>
#include <string_view>
#include <vector>

#include "core/request_key.hpp"

namespace tz {

inline constexpr std::string_view drag_region_attribute = "data-drag-region";

// Sends clicks on links with target "_blank" (or with Ctrl/Shift) to opener.open_url.
std::string_view link_click_script();
// Turns a primary press on a marked element into window.start_dragging or, on a double
// click, window.toggle_maximize.
std::string_view drag_region_script();

// All of them, in the order they are added: the bridge with `key` over the web view's
// `transport` (core/page_bridge.hpp), the link-click script, the drag-region script.
std::vector<std::string> document_scripts(const RequestKey& key, std::string_view transport);

}  // namespace tz

#pragma once
// Scripts the host adds to every document of the window, after the bridge
// (which defines window.__tzHost.invoke).
#include <string_view>

namespace tz {

inline constexpr std::string_view drag_region_attribute = "data-drag-region";

// Sends clicks on links with target "_blank" (or with Ctrl/Shift) to opener.open_url.
std::string_view link_click_script();
// Turns a primary press on a marked element into window.start_dragging or, on a double
// click, window.toggle_maximize.
std::string_view drag_region_script();

}  // namespace tz

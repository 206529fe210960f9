#pragma once
// The document scripts as the page build made them (page/src/injected/), compiled into the
// executable (generated at build time). core/page_scripts.hpp puts them together.
#include <string_view>

namespace tz::page_script_sources {

// Defines window.__tzHost; expects `requestKey` and `connectTransport` in scope.
std::string_view bridge();
std::string_view link_click();
std::string_view drag_region();

}  // namespace tz::page_script_sources

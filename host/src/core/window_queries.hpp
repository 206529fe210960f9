#pragma once
// The window reads the page may ask for ("window.inner_size", ...): their names and the JSON
// shapes of their answers, the same on every platform.
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz {

using WindowQuery = Result<nlohmann::json> (*)(Window&);

// By operation name: "window.scale_factor" -> the window's scale_factor(), as JSON.
const std::map<std::string_view, WindowQuery>& window_queries();

}  // namespace tz

#pragma once
// The sizes the page may give the window: from the two zone rows at 100 % to four more rows
// at 150 %, in logical (CSS) pixels.
#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz {

inline constexpr Size smallest_window_size{.width = 350, .height = 180};
inline constexpr Size largest_window_size{.width = 525, .height = 618};  // (180 + 4 x 58) x 1.5

// Ok for a size within the bounds; otherwise an error that names the bound it breaks.
Result<> check_window_size(Size size);

}  // namespace tz

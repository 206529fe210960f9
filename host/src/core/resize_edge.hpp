#pragma once
// A window without a frame resizes from a thin band along its edges, as a frame would.
#include <optional>

namespace tz {

// Width of that band, in logical pixels.
inline constexpr int resize_border = 5;

enum class ResizeEdge { north_west, north, north_east, west, east, south_west, south, south_east };

// The edge under the point (x, y), measured from the window's top-left corner, of a window
// `width` x `height` whose band is `border` wide; nothing inside the band.
std::optional<ResizeEdge> resize_edge_at(int x, int y, int width, int height, int border);

}  // namespace tz

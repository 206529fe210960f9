/*
 * Tests the point against four edge bands, then names the corner or side that the hits add up to.
 */
#include "core/resize_edge.hpp"

namespace tz {

std::optional<ResizeEdge> resize_edge_at(int x, int y, int width, int height, int border) {
    const bool left = x < border;
    const bool right = x >= width - border;
    const bool top = y < border;
    const bool bottom = y >= height - border;
    // Corners come before sides: with border 5, (2, 3) is in both the top and left bands, and
    // testing top alone first would answer north.
    if (top && left) return ResizeEdge::north_west;
    if (top && right) return ResizeEdge::north_east;
    if (bottom && left) return ResizeEdge::south_west;
    if (bottom && right) return ResizeEdge::south_east;
    if (top) return ResizeEdge::north;
    if (bottom) return ResizeEdge::south;
    if (left) return ResizeEdge::west;
    if (right) return ResizeEdge::east;
    return std::nullopt;
}

}  // namespace tz
